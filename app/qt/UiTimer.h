// Timer3's Qt timer.
#pragma once

#include <QObject>
#include <functional>

#include "TickSchedule.h"
#include "UiTimerBase.h"

class QTimer;

// Enabled and Interval are kept as set, and an enabled timer whose interval is 0 or below stays
// enabled but never fires (TimerSettings::Ticks). One single-shot QTimer, a child of this
// object, is armed exactly while it ticks (a QTimer of 0 would fire on every pass of the event
// loop), each time for the next tick's due time (TickSchedule): a repeating QTimer taken late
// by a fraction of a millisecond starts its next interval from then, and a 1 ms timer would
// lose a tick in ten. Setting a value that differs from the current one while enabled restarts
// it, so the next tick comes a full new interval later; setting the same value again changes
// nothing. The QTimer is precise, so a short interval means what the operator typed. Ticks are
// timer events of the thread that owns this object (the UI thread) and never overlap: a tick
// that takes longer than the interval delays the next one instead of queueing more.
class UiTimer : public QObject, public UiTimerBase {
  Q_OBJECT
 public:
  explicit UiTimer(QObject* parent = nullptr);
  ~UiTimer() override;
  // True while ticks will come (Enabled and Interval > 0).
  bool Active() const;

 private:
  void Restart() override;
  void Fired();
  void Arm(TickSchedule::Clock::time_point now);
  QTimer* timer_ = nullptr;
  TickSchedule schedule_;
};
