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
  if (enabled == settings_.enabled) return;
  settings_.enabled = enabled;
  Restart();
}

void UiTimer::SetInterval(int milliseconds) {
  if (milliseconds == settings_.interval) return;
  settings_.interval = milliseconds;
  Restart();
}

void UiTimer::Apply(const TimerSettings& settings) {
  if (settings.enabled == settings_.enabled && settings.interval == settings_.interval) return;
  settings_ = settings;
  Restart();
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
