// A check-out view that records what the core asked of it.
#pragma once

#include <string>
#include <vector>

#include "CheckOutView.h"

// Each override stores its argument or counts the call, so a test can check what the core asked
// for, how often and, within each kind, in what order.
class RecordingCheckOutView : public CheckOutView {
 public:
  void SetWalkTimer(const TimerSettings& settings) override { walkTimers.push_back(settings); }
  void SetAnalogTimer(const TimerSettings& settings) override { analogTimers.push_back(settings); }
  void WalkChanged() override { ++walkChanges; }
  void AnalogChanged() override { ++analogChanges; }
  void CopyToClipboard(const std::string& text) override { clipboard.push_back(text); }
  void ShowSaveError(const std::string& reason) override { saveErrors.push_back(reason); }

  // Every settings passed, in call order; the last is the most recent request.
  std::vector<TimerSettings> walkTimers;
  std::vector<TimerSettings> analogTimers;
  int walkChanges = 0;
  int analogChanges = 0;
  std::vector<std::string> clipboard;
  std::vector<std::string> saveErrors;
};
