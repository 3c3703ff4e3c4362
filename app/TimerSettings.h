// The settings of a window's timer: the LED speed test sets them (LedBlink.h), each window's
// UiTimer runs by them.
#pragma once

// Enabled flag and interval of a window's timer, kept as set: an enabled timer
// with an interval of 0 or below never ticks.
struct TimerSettings {
  bool enabled = false;
  int interval = 1000;
  bool Ticks() const { return enabled && interval > 0; }
  // A window's timer restarts when its settings change, and only then: each of these
  // changes one setting (or all) and tells whether anything changed.
  bool SetEnabled(bool value) { return Change(enabled, value); }
  bool SetInterval(int value) { return Change(interval, value); }
  bool Assign(const TimerSettings& other) {
    const bool changed = other.enabled != enabled || other.interval != interval;
    *this = other;
    return changed;
  }

 private:
  template <typename T>
  static bool Change(T& setting, T value) {
    if (setting == value) return false;
    setting = value;
    return true;
  }
};
