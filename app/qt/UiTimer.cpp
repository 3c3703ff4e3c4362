#include "UiTimer.h"

#include <QTimer>
#include <utility>

UiTimer::UiTimer(QObject* parent) : QObject(parent), timer_(new QTimer(this)) {
  timer_->setTimerType(Qt::PreciseTimer);
  connect(timer_, &QTimer::timeout, this, [this] {
    if (onTimer_) onTimer_();
  });
}

UiTimer::~UiTimer() = default;

void UiTimer::SetEnabled(bool enabled) {
  if (settings_.SetEnabled(enabled)) Restart();
}

void UiTimer::SetInterval(int milliseconds) {
  if (settings_.SetInterval(milliseconds)) Restart();
}

void UiTimer::Apply(const TimerSettings& settings) {
  if (settings_.Assign(settings)) Restart();
}

void UiTimer::SetOnTimer(std::function<void()> onTimer) {
  onTimer_ = std::move(onTimer);
}

bool UiTimer::Active() const {
  return timer_->isActive();
}

void UiTimer::Restart() {
  timer_->stop();
  if (settings_.Ticks()) timer_->start(settings_.interval);
}
