// Timer3's Qt timer.
#pragma once

#include <QObject>
#include <functional>

#include "TimerSettings.h"

class QTimer;

// Enabled and Interval are kept as set, and an enabled timer whose interval is 0 or below stays
// enabled but never fires (TimerSettings::Ticks). One QTimer, a child of this object, runs
// exactly while it ticks (a QTimer of 0 would fire on every pass of the event loop). Setting a
// value that differs from the current one while enabled restarts it, so the next tick comes a
// full new interval later; setting the same value again changes nothing. The QTimer is
// precise, so a short interval means what the operator typed. Ticks are timer events of the
// thread that owns this object (the UI thread) and never overlap: a tick that takes longer
// than the interval delays the next one instead of queueing more.
class UiTimer : public QObject {
  Q_OBJECT
 public:
  explicit UiTimer(QObject* parent = nullptr);
  ~UiTimer() override;
  bool Enabled() const { return settings_.enabled; }
  int Interval() const { return settings_.interval; }
  void SetEnabled(bool enabled);
  void SetInterval(int milliseconds);
  // Applies both at once (what the form core computed).
  void Apply(const TimerSettings& settings);
  const TimerSettings& Settings() const { return settings_; }
  // Called on every tick, on the UI thread.
  void SetOnTimer(std::function<void()> onTimer);
  // True while the underlying QTimer runs, i.e. ticks will come (Enabled and Interval > 0).
  bool Active() const;

 private:
  void Restart();
  TimerSettings settings_;
  QTimer* timer_ = nullptr;
  std::function<void()> onTimer_;
};
