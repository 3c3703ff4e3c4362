// A form view that records what the form core asks of it, in order, instead of showing it.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "FormView.h"
#include "TimerSettings.h"

// The lines of a text joined by '\n'; none for an empty text.
inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = text.find('\n', from);
    lines.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
    if (end == std::string::npos) return lines;
    from = end + 1;
  }
}

class RecordingView : public FormView {
 public:
  void ReplaceBoardList(const std::vector<std::string>& lines) override {
    boardLines = lines;
    ++boardListsShown;
  }
  void SetDetailsText(const std::string& text) override { details.push_back(text); }
  void AppendLogText(const std::string& block) override {
    logOps.push_back(block);
    if (!log.empty()) log.push_back('\n');
    log += block;
  }
  void ClearLog() override {
    logOps.push_back(kCleared);
    log.clear();
  }
  void ShowErrorBox(const std::string& text) override { boxes.push_back(text); }
  void ShowDefaultErrorReport(const std::string& message) override { reports.push_back(message); }
  void SetLedTimer(const TimerSettings& settings) override {
    timer = settings;
    ++timerSets;
    if (onLedTimer) onLedTimer(settings);
  }
  void StartLogGathering(int ms) override { gatheringStarts.push_back(ms); }
  void StopLogGathering() override { ++gatheringStops; }
  bool PostLogWake() override {
    wakesPosted.fetch_add(1);
    return true;
  }
  bool PostLogDrain() override {
    ++drainsPosted;
    return drainPostsSucceed;
  }

  // The event log's lines as Memo1 would hold them (without its trimming).
  std::vector<std::string> LogLines() const { return SplitLines(log); }
  // The details as last set, line by line.
  std::vector<std::string> DetailLines() const {
    return details.empty() ? std::vector<std::string>{} : SplitLines(details.back());
  }

  static constexpr const char* kCleared = "<cleared>";

  std::vector<std::string> boardLines;
  int boardListsShown = 0;
  std::vector<std::string> details;  // every text set, in order ("" clears)
  std::string log;
  std::vector<std::string> logOps;  // appended blocks and kCleared, in order
  std::vector<std::string> boxes;
  std::vector<std::string> reports;
  TimerSettings timer;
  int timerSets = 0;
  std::function<void(const TimerSettings&)> onLedTimer;
  std::vector<int> gatheringStarts;
  int gatheringStops = 0;
  std::atomic<int> wakesPosted{0};
  int drainsPosted = 0;
  bool drainPostsSucceed = true;  // false: every PostLogDrain fails, as on a full queue
};
