// What a window does for the form core: show what the core decided, and run its timers and posts.
#pragma once

#include <string>
#include <vector>

#include "TimerSettings.h"

// Implemented by each window. Every text is 8-bit, as the device library speaks it; the window
// converts it for its controls. Every member runs on the UI thread except PostLogWake.
class FormView {
 public:
  virtual ~FormView() = default;

  // ListBox1: replaces every line.
  virtual void ReplaceBoardList(const std::vector<std::string>& lines) = 0;
  // memo2: replaces the whole text (lines joined by '\n'; empty clears it).
  virtual void SetDetailsText(const std::string& text) = 0;
  // Memo1: appends a block of lines joined by '\n' in one edit.
  virtual void AppendLogText(const std::string& block) = 0;
  // Memo1: clears it.
  virtual void ClearLog() = 0;

  // The error box of the board loading: modal, waits for OK.
  virtual void ShowErrorBox(const std::string& text) = 0;
  // The default error report of a failed handler: modal, error icon, the text of
  // WithFinalStop(message).
  virtual void ShowDefaultErrorReport(const std::string& message) = 0;

  // Timer3: takes over enabled and interval; it calls TForm1Core::Timer3Timer on each tick,
  // and never while !settings.Ticks().
  virtual void SetLedTimer(const TimerSettings& settings) = 0;

  // The event log's one-shot gathering timer: calls TForm1Core::LogGatheringDone ms from now.
  virtual void StartLogGathering(int ms) = 0;
  virtual void StopLogGathering() = 0;
  // Any thread, under the log queue's lock: only posts; the UI thread then calls
  // TForm1Core::LogWake. Never calls back into the core, never blocks. False when the post
  // failed.
  virtual bool PostLogWake() = 0;
  // Has the UI thread call TForm1Core::DrainLog on a later turn of its event loop. False when
  // the post failed.
  virtual bool PostLogDrain() = 0;
};
