#include "UiTimer.h"

#include <QTimer>
#include <algorithm>
#include <chrono>

UiTimer::UiTimer(QObject* parent) : QObject(parent), timer_(new QTimer(this)) {
  timer_->setTimerType(Qt::PreciseTimer);
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, [this] { Fired(); });
}

UiTimer::~UiTimer() = default;

bool UiTimer::Active() const {
  return Settings().Ticks();
}

void UiTimer::Restart() {
  timer_->stop();
  if (!Settings().Ticks()) return;
  const auto now = TickSchedule::Clock::now();
  schedule_.Start(now, std::chrono::milliseconds(Settings().interval));
  Arm(now);
}

void UiTimer::Fired() {
  Tick();
  // The tick may have stopped or restarted the timer: then it is armed already, or not at all.
  if (timer_->isActive() || !Settings().Ticks()) return;
  const auto now = TickSchedule::Clock::now();
  schedule_.Next(now);
  Arm(now);
}

void UiTimer::Arm(TickSchedule::Clock::time_point now) {
  // Qt's timers count whole milliseconds: the nearest, so that the ticks average the interval.
  const auto wait = std::chrono::round<std::chrono::milliseconds>(schedule_.Due() - now);
  timer_->start(std::max(std::chrono::milliseconds(0), wait));
}
