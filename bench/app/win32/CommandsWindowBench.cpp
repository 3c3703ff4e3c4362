// How long the Win32 window takes to handle a click on another button while the LED speed test
// runs at 1 ms on a board of 1,024 LEDs and 256 digits (simulated library), next to the same
// click with the test stopped; and how many ticks a second the test then gets. A sample posts
// a message to the UI thread's queue whose handling clicks "Analog Get Value" (BM_CLICK), timed
// from the post until that click's handler has returned: the wait in the queue plus the
// handler itself. The same figures as the Qt window's bench/app/CommandsWindowBench.cpp.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "BoardRegistry.h"
#include "CorvalaSim.h"
#include "DeviceLibrary.h"
#include "Unit1.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int32_t kLeds = 1024;
constexpr std::int32_t kDigits = 256;
constexpr UINT kClickMessage = WM_APP + 0x200;

// Ticks of the LED test, counted where a tick ends: its call for the first digit.
std::atomic<std::int64_t> g_ticks{0};
Corvala_7Segment_Display_fn* g_display = nullptr;

CorvalaResult CORVALA_CALL CountingDisplay(CorvalaHandle board, const char* text,
                                           std::int32_t first) {
  if (first == 0) g_ticks.fetch_add(1, std::memory_order_relaxed);
  return g_display(board, text, first);
}

double Percentile(std::vector<double> sorted, double p) {
  std::sort(sorted.begin(), sorted.end());
  if (sorted.empty()) return 0;
  const auto i = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(i, sorted.size() - 1)];
}

// Dispatches the thread's messages until done() (a posted click message runs onClick).
template <class Done, class Click>
void Pump(TForm1& form, Done done, Click onClick) {
  while (!done()) {
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjectsEx(0, nullptr, 1, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
      continue;
    }
    if (msg.hwnd == nullptr && msg.message == kClickMessage) {
      onClick();
      continue;
    }
    if (form.PreTranslateMessage(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void PumpFor(TForm1& form, int ms) {
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
  Pump(
      form, [&] { return Clock::now() >= until; }, [] {});
}

void BM_ClickLatency(benchmark::State& state) {
  const bool testRunning = state.range(0) != 0;
  CorvalaSim_Reset();
  CorvalaSimBoard board{};
  board.identifier = "0B1G00";
  board.handle = 0x4242;
  board.caps.nLEDCount = kLeds;
  board.caps.nLEDLast = kLeds - 1;
  board.caps.n7SegmentCount = kDigits;
  board.caps.n7SegmentLast = kDigits - 1;
  board.caps.dwFeatures = CORVALA_FEATURE_ANALOG;
  std::copy_n("1A2B", 4, board.caps.szBoardType);
  DeviceLibrary library;
  if (CorvalaSim_DefineRack(&board, 1) != 0 || !library.Load()) {
    state.SkipWithError("rack refused or library not loaded");
    return;
  }
  CorvalaSim_SetJournaling(0);
  // The simulated library's own table, its display call counted on the way.
  DeviceTable table = library.Table();
  g_display = table.SevenSegment_Display;
  table.SevenSegment_Display = CountingDisplay;

  int reports = 0;
  TForm1Options options;
  options.table = &table;
  options.errorBox = [&reports](const std::string&) { ++reports; };
  options.errorReport = [&reports](const std::string&) { ++reports; };
  {
    TForm1 form(options);
    form.FormCreate();
    form.Show(SW_SHOWNORMAL);
    PumpFor(form, 100);
    if (SendMessageW(form.Control("ListBox1"), LB_GETCOUNT, 0, 0) != 1) {
      state.SkipWithError("board not listed");
      return;
    }
    SendMessageW(form.Control("ListBox1"), LB_SETCURSEL, 0, 0);
    form.ListBox1Click();
    SetWindowTextW(form.Control("Edit6"), L"1");
    if (testRunning) SendMessageW(form.Control("Button10"), BM_CLICK, 0, 0);
    PumpFor(form, 200);

    std::vector<double> samples;
    samples.reserve(static_cast<std::size_t>(state.max_iterations));
    const std::int64_t ticksBefore = g_ticks.load();
    const Clock::time_point runStart = Clock::now();
    const DWORD thread = GetCurrentThreadId();
    for (auto _ : state) {
      bool done = false;
      Clock::time_point handled;
      const Clock::time_point posted = Clock::now();
      PostThreadMessageW(thread, kClickMessage, 0, 0);
      Pump(
          form, [&] { return done; },
          [&] {
            SendMessageW(form.Control("Button4"), BM_CLICK, 0, 0);
            handled = Clock::now();
            done = true;
          });
      const double seconds = std::chrono::duration<double>(handled - posted).count();
      state.SetIterationTime(seconds);
      samples.push_back(seconds * 1e3);
    }
    const double runSeconds = std::chrono::duration<double>(Clock::now() - runStart).count();
    const std::int64_t ticks = g_ticks.load() - ticksBefore;
    if (testRunning) SendMessageW(form.Control("Button10"), BM_CLICK, 0, 0);
    SendMessageW(form.Handle(), WM_CLOSE, 0, 0);

    state.counters["median_ms"] = Percentile(samples, 0.5);
    state.counters["p99_ms"] = Percentile(samples, 0.99);
    state.counters["max_ms"] =
        samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end());
    state.counters["ticks_per_s"] = static_cast<double>(ticks) / runSeconds;
    state.counters["reports"] = reports;
  }
  ReleaseRegistry();
  library.Unload();
  CorvalaSim_Reset();
}
BENCHMARK(BM_ClickLatency)
    ->ArgName("led_test_running")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
