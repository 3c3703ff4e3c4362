// Timer3's Qt timer.
#pragma once

#include <QObject>
#include <functional>

#include "UiTimerBase.h"

class QTimer;

// Enabled and Interval are kept as set, and an enabled timer whose interval is 0 or below stays
// enabled but never fires (TimerSettings::Ticks). One QTimer, a child of this object, runs
// exactly while it ticks (a QTimer of 0 would fire on every pass of the event loop). Setting a
// value that differs from the current one while enabled restarts it, so the next tick comes a
// full new interval later; setting the same value again changes nothing. The QTimer is
// precise, so a short interval means what the operator typed. Ticks are timer events of the
// thread that owns this object (the UI thread) and never overlap: a tick that takes longer
// than the interval delays the next one instead of queueing more.
class UiTimer : public QObject, public UiTimerBase {
  Q_OBJECT
 public:
  explicit UiTimer(QObject* parent = nullptr);
  ~UiTimer() override;
  // True while the underlying QTimer runs, i.e. ticks will come (Enabled and Interval > 0).
  bool Active() const;

 private:
  void Restart() override;
  QTimer* timer_ = nullptr;
};
