// What a board check-out window does for the check-out core: run its timers, show what
// changed, and reach the clipboard and the error box.
#pragma once

#include <string>

#include "TimerSettings.h"

// Implemented by each check-out window; every member runs on the UI thread. The switch map is
// not pushed: the window compares CheckOutCore::SwitchVersion on its frame timer and repaints
// when it moved, at most once a frame, however fast the events come.
class CheckOutView {
 public:
  virtual ~CheckOutView() = default;

  // The walk's timer (Auto, and retries of outputs left on): calls CheckOutCore::WalkTimer on
  // each tick, and never while !settings.Ticks().
  virtual void SetWalkTimer(const TimerSettings& settings) = 0;
  // The analog reads' timer: calls CheckOutCore::AnalogTimer on each tick.
  virtual void SetAnalogTimer(const TimerSettings& settings) = 0;
  // The walk's step, marks or state changed.
  virtual void WalkChanged() = 0;
  // New analog figures.
  virtual void AnalogChanged() = 0;
  // "Copy report": the plain-text report to the clipboard.
  virtual void CopyToClipboard(const std::string& text) = 0;
  // "Save report…" failed: a modal box with the reason.
  virtual void ShowSaveError(const std::string& reason) = 0;
};
