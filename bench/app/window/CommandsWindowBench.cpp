// How long the window takes to handle a click on another button while the LED speed test runs
// at 1 ms on a board of 1,024 LEDs and 256 digits (simulated library), next to the same click
// with the test stopped, each with and without a storm of 20,000 switch events a second into
// the event log; and how many ticks a second the test gets (aim >= 990), counted over the
// whole run of at least 5 s. A sample queues a click on "Analog Get Value" behind what the UI
// thread has waiting and is timed from the queueing until that click's handler has returned:
// the wait for the event loop plus the handler itself (aim: p99 <= 1 ms), and the wait is
// also given alone, so that a slow click tells whether the loop or the click took the time
// (under Wine a click is the system's own round trips to its server). The clicks come
// about every 5 ms, the event loop free between them. Beside them, how long a tick's 1,024 LED
// calls into the library took: a library whose lock a storm holds makes the tick wait there;
// the time between ticks, where a gap past the schedule's make-up (5 ms) is ticks dropped; and
// with the storm, the most lines the event log had waiting unshown, sampled between clicks: a
// window that keeps up shows the storm's lines as they come.
// Written once over BenchWindow, so each window's program measures the same.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchWindow.h"
#include "BoardRegistry.h"
#include "CorvalaSim.h"
#include "DeviceLibrary.h"
#include "WindowBench.h"

namespace window_bench {
namespace {

// Ticks of the LED test, counted where a tick ends: its call for the first digit; and the time
// from its call for the first LED until then, its LED calls. The device table holds plain
// function pointers, so the count and the wrapped calls live here. Ticks run on the UI thread.
std::atomic<std::int64_t> g_ticks{0};
Corvala_7Segment_Display_fn* g_display = nullptr;
Corvala_LED_Set_fn* g_led = nullptr;
std::int64_t g_ledsStartNs = 0;
std::vector<double>* g_ledCallsUs = nullptr;
std::int64_t g_lastTickNs = 0;
std::vector<double>* g_tickGapsMs = nullptr;

CorvalaResult CORVALA_CALL TimedLed(CorvalaHandle board, std::int32_t led, bool on) {
  if (led == 0) g_ledsStartNs = NowNs();
  return g_led(board, led, on);
}

CorvalaResult CORVALA_CALL CountingDisplay(CorvalaHandle board, const char* text,
                                           std::int32_t first) {
  if (first == 0) {
    g_ticks.fetch_add(1, std::memory_order_relaxed);
    const std::int64_t now = NowNs();
    if (g_ledCallsUs != nullptr && g_ledsStartNs != 0)
      g_ledCallsUs->push_back(static_cast<double>(now - g_ledsStartNs) / 1e3);
    if (g_tickGapsMs != nullptr && g_lastTickNs != 0)
      g_tickGapsMs->push_back(static_cast<double>(now - g_lastTickNs) / 1e6);
    g_lastTickNs = now;
    g_ledsStartNs = 0;
  }
  return g_display(board, text, first);
}

constexpr std::int64_t kStormRate = 20'000;
constexpr double kRunSeconds = 5.0;

void BM_ClickLatency(benchmark::State& state) {
  const bool testRunning = state.range(0) != 0;
  const bool storm = state.range(1) != 0;
  DeviceLibrary library;
  if (!DefineLedTestRack() || !library.Load()) {
    state.SkipWithError("rack refused or library not loaded");
    return;
  }
  CorvalaSim_SetJournaling(0);
  // The simulated library's own table, its display call counted on the way.
  DeviceTable table = library.Table();
  g_display = table.SevenSegment_Display;
  table.SevenSegment_Display = CountingDisplay;
  g_led = table.LED_Set;
  table.LED_Set = TimedLed;
  std::vector<double> ledCallsUs;
  std::vector<double> tickGapsMs;

  int reports = 0;
  TForm1Options options;
  options.table = &table;
  options.errorBox = [&reports](const std::string&) { ++reports; };
  options.errorReport = [&reports](const std::string&) { ++reports; };
  {
    std::unique_ptr<BenchWindow> window = MakeBenchWindow();
    if (!window->Open(options) || window->BoardCount() != 1) {
      state.SkipWithError("window or board not ready");
      return;
    }
    window->SelectBoard(0);
    window->SetText("Edit6", "1");
    if (testRunning) window->Click("Button10");
    window->RunFor(200);

    std::vector<double> samples;
    std::vector<double> waitsMs;  // of each sample, the wait for the event loop
    std::int64_t ticks = 0;
    double runSeconds = 0;
    std::int64_t stormEvents = 0;
    std::size_t mostPending = 0;
    for (auto _ : state) {
      std::unique_ptr<SwitchStorm> events;
      if (storm)
        events = std::make_unique<SwitchStorm>(kLedTestBoard, kLedTestSwitches, kStormRate);
      ledCallsUs.clear();
      g_ledCallsUs = &ledCallsUs;
      tickGapsMs.clear();
      g_lastTickNs = 0;
      g_tickGapsMs = &tickGapsMs;
      const std::int64_t ticksBefore = g_ticks.load();
      const auto runStart = std::chrono::steady_clock::now();
      double clickSeconds = 0;
      while (runSeconds < kRunSeconds) {
        const BenchWindow::QueuedClick click = window->QueuedClickSeconds("Button4");
        clickSeconds += click.seconds;
        samples.push_back(click.seconds * 1e3);
        waitsMs.push_back(click.waitSeconds * 1e3);
        window->RunFor(4);
        mostPending = std::max(mostPending, window->PendingLines());
        runSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart).count();
      }
      ticks = g_ticks.load() - ticksBefore;
      g_ledCallsUs = nullptr;
      g_tickGapsMs = nullptr;
      if (events) stormEvents = events->Emitted();
      state.SetIterationTime(clickSeconds);
    }
    if (testRunning) window->Click("Button10");
    window->Close();

    const double ticksPerSecond = static_cast<double>(ticks) / runSeconds;
    std::printf(
        "click (LED test %s, %s): %zu clicks over %.1f s, answered median %.3f ms, p99 %.3f ms "
        "(aim <= 1)%s\n",
        testRunning ? "at 1 ms" : "stopped", storm ? "storm of 20,000 events/s" : "no storm",
        samples.size(), runSeconds, Percentile(samples, 0.5), Percentile(samples, 0.99),
        testRunning ? (", LED test " + std::to_string(static_cast<long long>(ticksPerSecond)) +
                       " ticks/s (aim >= 990)")
                          .c_str()
                    : "");
    std::printf("click: of that, waiting for the event loop median %.3f ms, p99 %.3f ms\n",
                Percentile(waitsMs, 0.5), Percentile(waitsMs, 0.99));
    if (testRunning) {
      std::printf(
          "click: a tick's %d LED calls took median %.0f us, p99 %.0f us, max %.0f us\n", kLeds,
          Percentile(ledCallsUs, 0.5), Percentile(ledCallsUs, 0.99),
          ledCallsUs.empty() ? 0.0 : *std::max_element(ledCallsUs.begin(), ledCallsUs.end()));
      // Gaps past the schedule's make-up are ticks dropped, not caught up.
      const auto longGaps =
          std::count_if(tickGapsMs.begin(), tickGapsMs.end(), [](double gap) { return gap > 5.0; });
      std::printf(
          "click: time between ticks median %.3f ms, p99 %.3f ms, longest %.1f ms; %lld gaps "
          "over 5 ms\n",
          Percentile(tickGapsMs, 0.5), Percentile(tickGapsMs, 0.99),
          tickGapsMs.empty() ? 0.0 : *std::max_element(tickGapsMs.begin(), tickGapsMs.end()),
          static_cast<long long>(longGaps));
    }
    if (storm)
      std::printf(
          "click: storm emitted %lld events (%.0f /s); the log had at most %zu lines "
          "waiting unshown\n",
          static_cast<long long>(stormEvents), static_cast<double>(stormEvents) / runSeconds,
          mostPending);
    std::fflush(stdout);
    state.counters["median_ms"] = Percentile(samples, 0.5);
    state.counters["p99_ms"] = Percentile(samples, 0.99);
    state.counters["wait_p99_ms"] = Percentile(waitsMs, 0.99);
    state.counters["max_ms"] =
        samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end());
    state.counters["ticks_per_s"] = ticksPerSecond;
    state.counters["led_calls_p99_us"] = Percentile(ledCallsUs, 0.99);
    state.counters["reports"] = reports;
    state.counters["most_pending_lines"] = static_cast<double>(mostPending);
  }
  ReleaseRegistry();
  library.Unload();
  CorvalaSim_Reset();
}
BENCHMARK(BM_ClickLatency)
    ->ArgNames({"led_test_running", "storm"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace window_bench
