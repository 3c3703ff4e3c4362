// The board check-out beside the event log: a 128-switch board on the simulated library
// sending 20,000 switch events a second, sustained, into the form core and a check-out that
// taps them (every event counted, none lost), what counting one event costs, and opening a
// check-out on a board of 65,536 switches.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BoardRegistry.h"
#include "CheckOutCore.h"
#include "CheckOutView.h"
#include "CorvalaSim.h"
#include "DeviceLibrary.h"
#include "FormCore.h"
#include "FormView.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int32_t kSwitches = 128;
constexpr CorvalaHandle kHandle = 0x5151;
constexpr double kEventsPerSecond = 20000;
// One burst presses and releases every switch once; bursts come at 20,000 events a second.
constexpr std::size_t kBurst = 2 * kSwitches;
constexpr auto kBurstEvery = std::chrono::nanoseconds(
    static_cast<std::int64_t>(1e9 * static_cast<double>(kBurst) / kEventsPerSecond));
constexpr int kBurstsPerIteration = 78;  // about one second

// A window that shows nothing; the bench thread is its UI thread and drains the log itself.
class QuietFormView : public FormView {
 public:
  void ReplaceBoardList(const std::vector<std::string>&) override {}
  void SetDetailsText(const std::string&) override {}
  void AppendLogText(const std::string& block) override { logBytes += block.size(); }
  void ClearLog() override {}
  void ShowErrorBox(const std::string&) override { failed = true; }
  void ShowDefaultErrorReport(const std::string&) override { failed = true; }
  void SetLedTimer(const TimerSettings&) override {}
  void StartLogGathering(int) override {}
  void StopLogGathering() override {}
  bool PostLogWake() override { return true; }
  bool PostLogDrain() override { return true; }
  std::size_t logBytes = 0;
  bool failed = false;
};

class QuietCheckOutView : public CheckOutView {
 public:
  void SetWalkTimer(const TimerSettings&) override {}
  void SetAnalogTimer(const TimerSettings&) override {}
  void WalkChanged() override {}
  void AnalogChanged() override {}
  void CopyToClipboard(const std::string&) override {}
  void ShowSaveError(const std::string&) override {}
};

BOARDCAPS SwitchBoard(std::int32_t switches) {
  BOARDCAPS caps{};
  caps.nSwitchCount = switches;
  caps.nSwitchFirst = 1;
  caps.nSwitchLast = switches;
  return caps;
}

void BM_CheckOut_Sustained20kEventsPerSecond(benchmark::State& state) {
  CorvalaSim_Reset();
  CorvalaSimBoard board{};
  board.identifier = "0C0128";
  board.handle = kHandle;
  board.caps = SwitchBoard(kSwitches);
  if (CorvalaSim_DefineRack(&board, 1) != 0) {
    state.SkipWithError("rack not defined");
    return;
  }
  CorvalaSim_SetJournaling(0);
  QuietFormView formView;
  auto form = std::make_unique<TForm1Core>(formView, TForm1Options{});
  form->FormCreate();
  if (formView.failed || Registry().BoardHandles.size() != 1) {
    state.SkipWithError("simulated library or board not loaded");
    return;
  }
  QuietCheckOutView view;
  CheckOutCore checkOut(view, RegistryTable(), {"0C0128", kHandle, board.caps}, {},
                        &form->SwitchEvents());
  std::uint64_t sent = 0;
  const auto began = Clock::now();
  for (auto _ : state) {
    auto next = Clock::now();
    for (int b = 0; b < kBurstsPerIteration; ++b) {
      CorvalaSim_EmitBurst(kHandle, kBurst);
      sent += kBurst;
      form->DrainLogNow();  // the UI thread shows the log meanwhile
      next += kBurstEvery;
      std::this_thread::sleep_until(next);
    }
  }
  CorvalaSim_WaitIdle();
  const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
  form->DrainLogNow();
  const CoverageSummary summary = checkOut.Switches().Summary();
  // Every switch was pressed and released once a burst.
  std::uint64_t cellsWrong = 0;
  for (std::int32_t n = 1; n <= kSwitches; ++n) {
    if (checkOut.Switches().Cell(n).changes != sent / kSwitches) ++cellsWrong;
  }
  state.counters["events_sent"] = static_cast<double>(sent);
  state.counters["events_counted"] = static_cast<double>(summary.events);
  state.counters["lost"] = static_cast<double>(sent - summary.events);
  state.counters["switches_miscounted"] = static_cast<double>(cellsWrong);
  state.counters["events_per_s"] = static_cast<double>(sent) / seconds;
  if (summary.events != sent || cellsWrong != 0) state.SkipWithError("counts lost");
  checkOut.Close();
  form->FormClose();
  form.reset();
  ReleaseRegistry();
  CorvalaSim_Reset();
}
BENCHMARK(BM_CheckOut_Sustained20kEventsPerSecond)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// What counting one event costs the library's thread: the tap's delivery and the count.
void BM_CheckOut_CountOneEvent(benchmark::State& state) {
  QuietCheckOutView view;
  DeviceTable none;
  SwitchTap tap;
  CheckOutCore checkOut(view, none, {"0C0128", kHandle, SwitchBoard(kSwitches)}, {}, &tap);
  std::int32_t n = 0;
  for (auto _ : state) {
    tap.Deliver(kHandle, 1 + n % kSwitches, n & 1);
    ++n;
  }
  benchmark::DoNotOptimize(checkOut.Switches().Summary().events);
  state.counters["time_per_event"] =
      benchmark::Counter(static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CheckOut_CountOneEvent);

// Opening a check-out on the largest board: every kind at 65,536 channels, and the first
// screen of switch cells read.
void BM_CheckOut_Open65536Switches(benchmark::State& state) {
  QuietCheckOutView view;
  DeviceTable none;
  BOARDCAPS caps = SwitchBoard(65536);
  caps.nLEDCount = caps.nDatalineCount = caps.n7SegmentCount = 65536;
  caps.nLEDLast = caps.nDatalineLast = caps.n7SegmentLast = 65535;
  for (auto _ : state) {
    CheckOutCore checkOut(view, none, {"0C0FFF", kHandle, caps}, {}, nullptr);
    benchmark::DoNotOptimize(checkOut.Switches().Cells(1, 1024).size());
  }
}
BENCHMARK(BM_CheckOut_Open65536Switches)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
