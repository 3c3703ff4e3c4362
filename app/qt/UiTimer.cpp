#include "UiTimer.h"

#include <QTimer>
#include <utility>

UiTimer::UiTimer(QObject* parent) : QObject(parent), timer_(new QTimer(this)) {
  timer_->setTimerType(Qt::PreciseTimer);
  connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
}

UiTimer::~UiTimer() = default;

bool UiTimer::Active() const {
  return timer_->isActive();
}

void UiTimer::Restart() {
  timer_->stop();
  if (Settings().Ticks()) timer_->start(Settings().interval);
}
