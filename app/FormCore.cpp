#include "FormCore.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <utility>

#include "BoardRegistry.h"
#include "DetailReport.h"
#include "DeviceLibrary.h"
#include "EventLogQueue.h"
#include "FPCuser.h"
#include "FormView.h"
#include "ManualCommands.h"
#include "SwitchTap.h"

namespace {

// The lines as one block, '\n' between them.
std::string Joined(const std::vector<std::string>& lines) {
  std::size_t length = lines.size();
  for (const std::string& line : lines) length += line.size();
  std::string joined;
  joined.reserve(length);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i != 0) joined.push_back('\n');
    joined += lines[i];
  }
  return joined;
}

}  // namespace

TForm1Core::TForm1Core(FormView& view, TForm1Options options)
    : view_(view), options_(std::move(options)) {
  // The wake runs on the library's thread under the queue's lock; posting is all it does, and
  // the queue is closed before this object goes away.
  logQueue_ = std::make_shared<EventLogQueue>([this] { return view_.PostLogWake(); });
  switchTap_ = std::make_shared<SwitchTap>();
}

TForm1Core::~TForm1Core() {
  logQueue_->Close();
  if (library_) FormClose();
}

// --- errors -----------------------------------------------------------------------------

void TForm1Core::ErrorBox(const std::string& text) {
  if (options_.errorBox)
    options_.errorBox(text);
  else
    view_.ShowErrorBox(text);
}

void TForm1Core::ErrorReport(const std::string& message) {
  if (options_.errorReport)
    options_.errorReport(message);
  else
    view_.ShowDefaultErrorReport(message);
}

void TForm1Core::Guarded(const std::function<void()>& handler) {
  // Nothing may unwind into the window's event loop: whatever a handler throws ends that
  // handler and is reported, and the window goes on.
  try {
    handler();
  } catch (const std::exception& e) {
    ErrorReport(e.what());
  } catch (...) {
    ErrorReport("Unknown error");
  }
}

// --- lifecycle ----------------------------------------------------------------------------

void TForm1Core::FormCreate() {
  if (created_) return;
  created_ = true;
  Guarded([this] {
    if (options_.table != nullptr) {
      table_ = options_.table;
    } else {
      library_ = std::make_unique<DeviceLibrary>();
      const bool loaded = options_.libraryFile.empty() ? library_->Load()
                                                       : library_->LoadFile(options_.libraryFile);
      if (!loaded) {
        ErrorBox(library_->Error());
        library_.reset();
      } else {
        // Loaded once for the life of the process, as the board maker's library expects.
        (void)library_->KeepLoaded();
        table_ = &library_->Table();
        if (options_.libraryLoaded) options_.libraryLoaded(library_->File());
      }
    }
    if (table_ != nullptr) {
      std::shared_ptr<EventLogQueue> queue = logQueue_;
      auto lines = std::make_shared<std::vector<std::string>>();
      BoardSinks sinks;
      sinks.clearBoardList = [lines] { lines->clear(); };
      sinks.appendBoardLine = [lines](const std::string& line) { lines->push_back(line); };
      // Runs on the library's thread. It holds the queue, not the form, so a line that
      // arrives after the form is gone finds a closed queue and is dropped.
      sinks.appendLogLine = [queue](const std::string& line) { queue->Push(line); };
      // Holds the tap, not the form, for the same reason.
      sinks.switchEvent = [tap = switchTap_](CorvalaHandle board, std::int32_t switchNumber,
                                             std::int32_t direction) {
        tap->Deliver(board, switchNumber, direction);
      };
      sinks.showError = [this](const std::string& text) { ErrorBox(text); };
      AttachRegistry(*table_, std::move(sinks));
      LoadBoards();
      view_.ReplaceBoardList(*lines);
    }
    // The console makes no use of the link: whether it opened changes nothing.
    std::int32_t linkResult = 0;
    if (options_.simulatorLinkName.empty())
      (void)FPC_Open(0, &linkResult);
    else
      (void)FPC_OpenArea(options_.simulatorLinkName.c_str(), 0, &linkResult);
  });
}

void TForm1Core::FormClose() {
  if (!created_ || closed_) return;
  closed_ = true;
  // No tick may reach the boards once they are unbound; they keep their last blink state.
  timer3_.enabled = false;
  view_.SetLedTimer(timer3_);
  if (table_ == nullptr) return;
  for (CorvalaHandle handle : Registry().BoardHandles) table_->UnBind(handle);
  table_->CloseControllers();
}

void TForm1Core::Shutdown() {
  FormClose();
  ReleaseRegistry();
}

// --- details ------------------------------------------------------------------------------

void TForm1Core::ListBox1Click(int selected) {
  if (selected < 0) return;
  view_.SetDetailsText({});
  Guarded([this, selected] {
    const std::vector<TlistCards>& cards = Registry().CardList;
    const auto s = static_cast<std::size_t>(selected);
    if (s >= cards.size()) return;
    // Built whole before anything is shown: a conversion error leaves the view empty.
    view_.SetDetailsText(Joined(BuildDetailReport(cards[s])));
  });
}

// --- commands -----------------------------------------------------------------------------

void TForm1Core::Button1Click(int selected, const std::string& edit1, const std::string& edit2) {
  Guarded([&] { SendCharacterCommand(selected, edit1, edit2); });
}

void TForm1Core::Button2Click(int selected, const std::string& edit3) {
  Guarded([&] { LedCommand(selected, edit3, true); });
}

void TForm1Core::Button3Click(int selected, const std::string& edit3) {
  Guarded([&] { LedCommand(selected, edit3, false); });
}

void TForm1Core::Button4Click(int selected) {
  Guarded([&] {
    if (std::optional<std::string> line = AnalogGetValueCommand(selected)) AppendLogLine(*line);
  });
}

void TForm1Core::Button5Click(int selected, const std::string& edit4) {
  Guarded([&] { BrightnessCommand(selected, edit4); });
}

void TForm1Core::Button6Click(int selected, const std::string& edit5) {
  Guarded([&] { DatalineCommand(selected, edit5, true); });
}

void TForm1Core::Button7Click(int selected, const std::string& edit5) {
  Guarded([&] { DatalineCommand(selected, edit5, false); });
}

void TForm1Core::Button10Click(const std::string& edit6) {
  Guarded([&] {
    TimerSettings settings = timer3_;
    TestLedSpeedPress(settings, edit6);
    timer3_ = settings;
    view_.SetLedTimer(timer3_);
  });
}

void TForm1Core::Timer3Timer(int selected) {
  Guarded([selected] { LedSpeedTick(selected); });
}

// --- the event log ------------------------------------------------------------------------

void TForm1Core::AppendLogLine(const std::string& line) {
  logQueue_->Push(line);
}

void TForm1Core::LogWake() {
  // Lines that arrive within the gathering time are shown together: one append and one
  // repaint for all of them, however fast they come.
  if (options_.logCoalesceMs <= 0) {
    DrainLog();
  } else if (!gathering_) {
    gathering_ = true;
    view_.StartLogGathering(options_.logCoalesceMs);
  }
}

void TForm1Core::LogGatheringDone() {
  gathering_ = false;
  DrainLog();
}

void TForm1Core::DrainLog() {
  try {
    DrainLogSlices();
  } catch (const std::exception&) {
  }
}

std::int64_t TForm1Core::NowNs() const {
  if (options_.drainClockNs) return options_.drainClockNs();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void TForm1Core::DrainLogSlices() {
  const std::int64_t start = NowNs();
  const std::size_t slice = static_cast<std::size_t>(std::max(options_.logSliceLines, 1));
  std::int64_t slicesDone = 0;
  for (;;) {
    EventLogQueue::Batch batch = logQueue_->Take(slice);
    // Lines were dropped from a full queue: everything shown so far would have scrolled out.
    if (batch.overflowed) view_.ClearLog();
    // One append, one edit block: the log trims its oldest lines once per batch.
    if (!batch.lines.empty()) view_.AppendLogText(Joined(batch.lines));
    if (!batch.more) return;
    // Another slice only when it is likely to fit in what is left of the budget.
    const std::int64_t spent = NowNs() - start;
    const std::int64_t slices = ++slicesDone;
    if (spent + spent / slices > std::int64_t{options_.logDrainBudgetMs} * 1'000'000) {
      // The rest waits for the next turn of the event loop, so input and painting go on;
      // when no turn can be had, nothing would come back for it, and it is shown now.
      if (view_.PostLogDrain()) return;
    }
  }
}

void TForm1Core::DrainLogNow() {
  view_.StopLogGathering();
  gathering_ = false;
  while (logQueue_->Pending() != 0) DrainLog();
}

std::string TForm1Core::LibraryFile() const {
  return library_ ? library_->File() : options_.libraryFile;
}
