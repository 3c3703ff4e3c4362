/*
 * Runs a board's check-out: it owns the switch coverage, the output walk and the analog monitor,
 * and tells the view when their state or their timers change. Switch events reach it through
 * SwitchEvent once the constructor has added it to the tap. Two timers drive it: the view calls
 * WalkTimer to step automatically or to retry turning outputs off, and AnalogTimer to read the
 * input. Resets of switches and of analog figures are stacked so UndoReset undoes the latest
 * first. Close, which the destructor also calls, stops everything once, and Report gathers all of
 * it for copying or saving.
 */
#include "CheckOutCore.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <exception>

#include "CheckOutView.h"
#include "DeviceLibrary.h"
#include "IntText.h"
#include "LibraryText.h"
#include "LocalTime.h"
#include "UnitConst.h"

namespace {

constexpr std::int64_t kNsPerMs = 1000000;

// The catalogue's name of a board type, as the detail report finds it; empty when none.
std::string TypeName(const std::string& type) {
  // Any std::exception thrown while converting the type text gives an empty name, the same as a
  // code with no row in BoardTypeTable.
  try {
    const std::int32_t code = StrToInt("$" + type);
    for (const BoardTypeRow& row : BoardTypeTable) {
      if (row.Code == code) return row.Name;
    }
  } catch (const std::exception&) {
  }
  return {};
}

std::string SystemWallClock() {
  const std::time_t now = std::time(nullptr);
  const std::tm local = LocalTime(now);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

int ReadInterval(int perSecond) {
  // 3 reads per second gives a 333 ms interval; 0 turns reading off, and the result is never below
  // 1 ms.
  return perSecond > 0 ? std::max(1, 1000 / perSecond) : 0;
}

std::size_t PlotLength(const CheckOutOptions& o) {
  // The plot holds the reads of plotSeconds, but always at least one value, even when reading is
  // off.
  return static_cast<std::size_t>(std::max(1, o.analogReadsPerSecond * o.plotSeconds));
}

}  // namespace

CheckOutCore::CheckOutCore(CheckOutView& view, const DeviceTable& table, CheckOutBoard board,
                           CheckOutOptions options, SwitchTap* tap)
    : view_(view),
      table_(table),
      board_(std::move(board)),
      options_(std::move(options)),
      tap_(tap),
      coverage_(board_.handle, Channels(board_.caps, ChannelKind::Switch),
                std::int64_t{options_.chatterWindowMs} * kNsPerMs),
      walk_(table_, board_.handle, board_.caps),
      analog_(table_, board_.handle, PlotLength(options_)),
      chatterWindowMs_(options_.chatterWindowMs) {
  started_ = WallClock();
  walkTimer_.interval = options_.autoIntervalMs;
  if (HasAnalog()) {
    analogTimer_.enabled = true;
    analogTimer_.interval = ReadInterval(options_.analogReadsPerSecond);
    view_.SetAnalogTimer(analogTimer_);
  }
  // From here the tap can deliver switch events, until Close removes the core again.
  if (tap_ != nullptr) tap_->Add(*this);
}

CheckOutCore::~CheckOutCore() {
  Close();
}

void CheckOutCore::Close() {
  // Close runs its steps only once, so calling it before the destructor does no harm.
  if (closed_) return;
  closed_ = true;
  if (tap_ != nullptr) tap_->Remove(*this);
  walk_.Stop();
  auto_ = false;
  // The view is given new timer settings only when SetEnabled reports true.
  if (walkTimer_.SetEnabled(false)) view_.SetWalkTimer(walkTimer_);
  if (analogTimer_.SetEnabled(false)) view_.SetAnalogTimer(analogTimer_);
  ended_ = WallClock();
}

std::int64_t CheckOutCore::NowNs() const {
  // An injected clock in the options takes the place of the steady clock.
  if (options_.clockNs) return options_.clockNs();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string CheckOutCore::WallClock() const {
  return options_.wallClock ? options_.wallClock() : SystemWallClock();
}

void CheckOutCore::SwitchEvent(CorvalaHandle board, std::int32_t switchNumber,
                               std::int32_t direction) {
  coverage_.Count(board, switchNumber, direction, NowNs());
}

void CheckOutCore::SetChatterWindowMs(int ms) {
  chatterWindowMs_ = std::max(0, ms);
  coverage_.SetChatterWindow(std::int64_t{chatterWindowMs_} * kNsPerMs);
}

void CheckOutCore::UpdateWalkTimer() {
  // Ticks while Auto steps, and while outputs that could not be turned off wait for a retry.
  const bool ticks = !closed_ && ((auto_ && walk_.Running()) || walk_.OffPending());
  // Auto is cleared once the walk has stopped, so it never carries over into the next walk.
  if (!ticks) auto_ = auto_ && walk_.Running();
  if (walkTimer_.SetEnabled(ticks)) view_.SetWalkTimer(walkTimer_);
  view_.WalkChanged();
}

bool CheckOutCore::StartWalk(WalkKind kind, std::vector<std::int32_t> brightnessLevels) {
  if (closed_) return false;
  const bool started = walk_.Start(kind, std::move(brightnessLevels));
  UpdateWalkTimer();
  return started;
}

void CheckOutCore::NextStep() {
  walk_.Next();
  UpdateWalkTimer();
}

void CheckOutCore::PreviousStep() {
  walk_.Previous();
  UpdateWalkTimer();
}

void CheckOutCore::StopWalk() {
  walk_.Stop();
  auto_ = false;
  UpdateWalkTimer();
}

void CheckOutCore::Mark(OutputMark mark) {
  if (!walk_.Running()) return;
  const bool marked = walk_.Mark(mark);
  // With advanceAfterMark set, a step that moves on updates the timer and the view together.
  // Otherwise the view hears of the mark only when the walk took it.
  if (options_.advanceAfterMark && walk_.Next()) {
    UpdateWalkTimer();  // a failed step stops the walk and may leave outputs to retry
    return;
  }
  if (marked) view_.WalkChanged();
}

void CheckOutCore::MarkSeen() {
  Mark(OutputMark::Seen);
}

void CheckOutCore::MarkNotSeen() {
  Mark(OutputMark::NotSeen);
}

void CheckOutCore::SetAuto(bool on) {
  // Auto can only be switched on while a walk runs.
  auto_ = on && walk_.Running();
  UpdateWalkTimer();
}

void CheckOutCore::SetAutoInterval(int ms) {
  // A running timer is re-sent with its new interval; a stopped one keeps the interval until it
  // starts.
  if (walkTimer_.SetInterval(ms) && walkTimer_.enabled) view_.SetWalkTimer(walkTimer_);
}

void CheckOutCore::WalkTimer() {
  // Retrying outputs that are still on comes before stepping on.
  if (walk_.OffPending()) {
    walk_.RetryOff();
  } else if (auto_ && !walk_.Next()) {
    auto_ = false;  // the last step stays until the operator stops or marks it
  }
  UpdateWalkTimer();
}

bool CheckOutCore::HasAnalog() const {
  return (board_.caps.dwFeatures & CORVALA_FEATURE_ANALOG) != 0;
}

void CheckOutCore::SetAnalogReadsPerSecond(int perSecond) {
  options_.analogReadsPerSecond = perSecond;
  // The plot length follows the rate, so the plot still covers plotSeconds; for example 10 reads
  // per second over 60 seconds keep 600 values.
  analog_.SetHistoryLength(PlotLength(options_));
  TimerSettings next = analogTimer_;
  // The timer runs only while the core is open, the board has an analog input and the rate is
  // above 0.
  next.enabled = !closed_ && HasAnalog() && perSecond > 0;
  next.interval = ReadInterval(perSecond);
  if (analogTimer_.Assign(next)) view_.SetAnalogTimer(analogTimer_);
}

void CheckOutCore::ResetSwitches() {
  coverage_.Reset();
  // Each kind of reset is held once, at the top, so a repeated reset moves it back to the end and
  // UndoReset takes the latest first.
  std::erase(resets_, Reset::Switches);
  resets_.push_back(Reset::Switches);
}

void CheckOutCore::ResetAnalog() {
  analog_.Reset();
  std::erase(resets_, Reset::Analog);
  resets_.push_back(Reset::Analog);
  view_.AnalogChanged();
}

std::optional<CheckOutCore::Reset> CheckOutCore::UndoReset() {
  if (resets_.empty()) return std::nullopt;
  const Reset last = resets_.back();
  resets_.pop_back();
  if (last == Reset::Switches) {
    coverage_.UndoReset();
  } else {
    analog_.UndoReset();
    view_.AnalogChanged();
  }
  return last;
}

void CheckOutCore::AnalogTimer() {
  if (closed_) return;
  analog_.Read();
  view_.AnalogChanged();
}

CheckOutReport CheckOutCore::Report() const {
  CheckOutReport r;
  r.identifier = LibraryTextUtf8(board_.identifier);
  r.type = LibraryTextUtf8(BoardTypeText(board_.caps));
  r.typeName = TypeName(BoardTypeText(board_.caps));
  r.madeOn = LibraryTextUtf8(ManufactureDateText(board_.caps));
  r.consoleVersion = options_.consoleVersion;
  r.libraryFile = options_.libraryFile;
  r.started = started_;
  // While the window is still open, the end time is the time of the report.
  r.ended = closed_ ? ended_ : WallClock();
  r.switches = coverage_.Switches();
  r.cells = coverage_.Cells(r.switches.first, r.switches.last);
  r.summary = coverage_.Summary();
  r.directions = coverage_.DirectionsSeen();
  r.chatterWindowMs = chatterWindowMs_;
  r.outsideRange = coverage_.OutsideRange();
  r.otherHandles = coverage_.OtherHandles();
  for (WalkKind kind :
       {WalkKind::Leds, WalkKind::Digits, WalkKind::Datalines, WalkKind::Brightness}) {
    CheckOutReport::Walk w = WalkFound(kind);
    // Kinds with no outputs on this board are left out of the report.
    if (!w.marks.empty()) r.walks.push_back(std::move(w));
  }
  r.hasAnalog = HasAnalog();
  r.analog = analog_.Figures();
  return r;
}

CheckOutReport::Walk CheckOutCore::WalkFound(WalkKind kind) const {
  CheckOutReport::Walk w;
  w.kind = kind;
  w.title = WalkTitle(kind);
  for (std::size_t i = 0; i < walk_.OutputCount(kind); ++i) {
    const std::size_t step = walk_.StepOfOutput(kind, i);
    w.stepNames.push_back(walk_.StepName(kind, step));
    w.channels.push_back(walk_.StepChannel(kind, step));
    w.marks.push_back(walk_.MarkOfOutput(kind, i));
  }
  return w;
}

void CheckOutCore::CopyReport() {
  view_.CopyToClipboard(ReportText(Report()));
}

bool CheckOutCore::SaveReportTo(const std::string& htmlPath) {
  const std::string error = SaveReport(Report(), htmlPath);
  // An empty error text means the file was saved; otherwise the view shows why it was not.
  if (!error.empty()) view_.ShowSaveError(error);
  return error.empty();
}
