// The LED speed test: the blink phase, one tick, and the start/stop press.
#pragma once

#include <string>

// The blink phase: false at program start, never reset by the console.
bool LedTestState();
// Sets the phase (tests only: the console never resets it).
void SetLedTestState(bool state);

// One tick on the selected board (-1 for none): LEDs First..Last get the phase, the phase
// inverts, then digits First..Last show "1" (phase now true) or "0".
void LedSpeedTick(int selected);

// Enabled flag and interval of a timer as the original platform kept them: an enabled timer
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

// "Test LED Speed": converts intervalText (ConvertError leaves timer unchanged), stores it as
// the interval, then toggles enabled.
void TestLedSpeedPress(TimerSettings& timer, const std::string& intervalText);
