// The LED speed test: the blink phase, one tick over a board's LEDs and digits, and the
// start/stop press that drives the console's timer (TimerSettings.h).
#pragma once

#include <string>

#include "TimerSettings.h"

// The blink phase: false at program start, never reset by the console.
bool LedTestState();
// Sets the phase (tests only: the console never resets it).
void SetLedTestState(bool state);

// One tick on the selected board (-1 for none): LEDs First..Last get the phase, the phase
// inverts, then digits First..Last show "1" (phase now true) or "0".
void LedSpeedTick(int selected);

// "Test LED Speed": converts intervalText (ConvertError leaves timer unchanged), stores it as
// the interval, then toggles enabled.
void TestLedSpeedPress(TimerSettings& timer, const std::string& intervalText);
