// A UI timer with the original platform's rules: Enabled and Interval are kept as set, and an
// enabled timer whose interval is 0 or below stays enabled but never fires.
#pragma once

#include <QObject>
#include <functional>

#include "LedSpeedTest.h"

class QTimer;

class UiTimer : public QObject {
  Q_OBJECT
 public:
  explicit UiTimer(QObject* parent = nullptr);
  bool Enabled() const { return settings_.enabled; }
  int Interval() const { return settings_.interval; }
  void SetEnabled(bool enabled);
  void SetInterval(int milliseconds);
  // Applies both at once (what TestLedSpeedPress computed).
  void Apply(const TimerSettings& settings);
  const TimerSettings& Settings() const { return settings_; }
  // Called on every tick, on the UI thread.
  void SetOnTimer(std::function<void()> onTimer);

 private:
  void Restart();
  TimerSettings settings_;
  QTimer* timer_ = nullptr;
  std::function<void()> onTimer_;
};
