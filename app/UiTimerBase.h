// What both windows' Timer3 share: the settings kept as set, restarting the platform's clock
// only when they change, and the tick's receiver. Each window's UiTimer derives from it and
// runs its clock by Settings().
#pragma once

#include <functional>
#include <utility>

#include "TimerSettings.h"

class UiTimerBase {
 public:
  UiTimerBase(const UiTimerBase&) = delete;
  UiTimerBase& operator=(const UiTimerBase&) = delete;

  bool Enabled() const { return settings_.enabled; }
  int Interval() const { return settings_.interval; }
  void SetEnabled(bool enabled) {
    if (settings_.SetEnabled(enabled)) Restart();
  }
  void SetInterval(int milliseconds) {
    if (settings_.SetInterval(milliseconds)) Restart();
  }
  // Applies both at once (what the form core computed).
  void Apply(const TimerSettings& settings) {
    if (settings_.Assign(settings)) Restart();
  }
  const TimerSettings& Settings() const { return settings_; }
  // Called on every tick, on the UI thread.
  void SetOnTimer(std::function<void()> onTimer) { onTimer_ = std::move(onTimer); }

 protected:
  UiTimerBase() = default;
  ~UiTimerBase() = default;
  // The settings changed: the next tick comes a full new interval from now, or none.
  virtual void Restart() = 0;
  // One tick, on the UI thread.
  void Tick() {
    if (onTimer_) onTimer_();
  }

 private:
  TimerSettings settings_;
  std::function<void()> onTimer_;
};
