// The board check-out without any window: switch coverage from the events beside the event
// log, walks over the outputs with the operator's marks, the analog figures, and the report.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "AnalogMonitor.h"
#include "CheckOutReport.h"
#include "CorvalaAPI.h"
#include "OutputWalk.h"
#include "SwitchCoverage.h"
#include "SwitchTap.h"
#include "TimerSettings.h"
#include "UnitBoardcaps.h"

class CheckOutView;
struct DeviceTable;

// The board under check-out, as the registry holds it.
struct CheckOutBoard {
  std::string identifier;
  CorvalaHandle handle = 0;
  BOARDCAPS caps{};
  // Its line in the board list: what tells one board from another, as two boards of a rack
  // may share a handle. The console keeps one check-out per line.
  int line = -1;
};

struct CheckOutOptions {
  int chatterWindowMs = 10;
  int autoIntervalMs = 500;
  int analogReadsPerSecond = 20;
  int plotSeconds = 10;  // how much the analog plot shows
  // "Seen" and "Not seen" go on to the next step after marking (the operator may choose to
  // stay and look twice).
  bool advanceAfterMark = true;
  std::string consoleVersion;
  std::string libraryFile;
  // The steady clock in nanoseconds that stamps switch events when received (tests give
  // their own); empty: std::chrono::steady_clock.
  std::function<std::int64_t()> clockNs;
  // Local date and time as "YYYY-MM-DD HH:MM:SS" for the report; empty: the system's.
  std::function<std::string()> wallClock;
};

// One per check-out window, on the UI thread; SwitchEvent alone runs on the library's thread.
class CheckOutCore : public SwitchListener {
 public:
  // view and table must outlive the core; tap, when given, is listened to until Close and must
  // outlive it (the form core's tap does while the form is open).
  // Starts the analog reads when the board has an analog input.
  CheckOutCore(CheckOutView& view, const DeviceTable& table, CheckOutBoard board,
               CheckOutOptions options, SwitchTap* tap);
  // Close, when the window did not.
  ~CheckOutCore() override;
  CheckOutCore(const CheckOutCore&) = delete;
  CheckOutCore& operator=(const CheckOutCore&) = delete;

  // The window closes: the walk stops leaving its outputs off, timers stop, the tap is left.
  // Runs once; later calls do nothing.
  void Close();

  // Any thread: one switch event, counted at once.
  void SwitchEvent(CorvalaHandle board, std::int32_t switchNumber, std::int32_t direction) override;
  const SwitchCoverage& Switches() const { return coverage_; }
  std::uint64_t SwitchVersion() const { return coverage_.Version(); }
  // Back to untouched; UndoReset puts the counts back.
  void ResetSwitches();
  void SetChatterWindowMs(int ms);
  int ChatterWindowMs() const { return chatterWindowMs_; }

  // Walks (OutputWalk.h). Starting one stops the one under way.
  bool StartWalk(WalkKind kind, std::vector<std::int32_t> brightnessLevels = {});
  void NextStep();
  void PreviousStep();
  void StopWalk();
  // Marks the step's output and, when set to, goes on to the next step; on the all-on step
  // it only goes on. Nothing without a running walk.
  void MarkSeen();
  void MarkNotSeen();
  void SetAdvanceAfterMark(bool on) { options_.advanceAfterMark = on; }
  bool AdvanceAfterMark() const { return options_.advanceAfterMark; }
  // Auto: a step every interval; it stops at the last step.
  void SetAuto(bool on);
  void SetAutoInterval(int ms);
  bool Auto() const { return auto_; }
  // A tick of the walk's timer.
  void WalkTimer();
  const OutputWalk& Walk() const { return walk_; }
  const TimerSettings& WalkTimerSettings() const { return walkTimer_; }

  // Analog reads.
  bool HasAnalog() const;
  void SetAnalogReadsPerSecond(int perSecond);
  // The figures and the plot start again; UndoReset puts them back.
  void ResetAnalog();

  // What a reset cleared; the last reset not undone yet is the one UndoReset undoes.
  enum class Reset { Switches, Analog };
  // The last reset undone (its counts back, with what came since on top); none when there is
  // none to undo.
  std::optional<Reset> UndoReset();
  void AnalogTimer();
  const AnalogMonitor& Analog() const { return analog_; }
  const TimerSettings& AnalogTimerSettings() const { return analogTimer_; }

  // The report of what was found so far.
  CheckOutReport Report() const;
  // What the report says of one walk; no outputs when the board has none of its kind.
  CheckOutReport::Walk WalkFound(WalkKind kind) const;
  // "Copy report": the text to the clipboard.
  void CopyReport();
  // "Save report…": HTML at htmlPath and CSV beside it; a failure goes to the view's box.
  bool SaveReportTo(const std::string& htmlPath);

 private:
  std::int64_t NowNs() const;
  std::string WallClock() const;
  void UpdateWalkTimer();
  void Mark(OutputMark mark);

  CheckOutView& view_;
  const DeviceTable& table_;
  CheckOutBoard board_;
  CheckOutOptions options_;
  SwitchTap* tap_;
  SwitchCoverage coverage_;
  OutputWalk walk_;
  AnalogMonitor analog_;
  int chatterWindowMs_;
  bool auto_ = false;
  TimerSettings walkTimer_;
  TimerSettings analogTimer_;
  std::string started_;
  std::string ended_;
  bool closed_ = false;
  std::vector<Reset> resets_;  // not undone yet, the last at the back; each kind once
};
