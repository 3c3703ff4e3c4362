// The live event log under load, with the window shown and the simulated library's delivery
// thread calling the switch callback; written once over BenchWindow, so each window's program
// prints the same figures:
//  - Sustained: 20,000 and 127,000 switch events/s (the most 127 boards reporting 1,000 times
//    a second can send) for 10 s; time from each event's emission to its line being in Memo1
//    (median, p99; aim: p99 <= 27 ms, a frame at 60 Hz and the 10 ms gathering) and the UI
//    thread's share of the time (aim <= 25 %).
//  - A board check-out open beside the log at 20,000 events/s, and opening one on 65,536
//    switches (below).
//  - Burst: 1,000,000 events as fast as the library delivers them; the longest the UI thread
//    stays away from its event loop (aim <= 50 ms), last event delivered to its line shown
//    (aim <= 2 s), memory held above the idle window (aim <= 64 MB), and that the log then
//    holds exactly the last 100,000 lines in order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchWindow.h"
#include "BoardRegistry.h"
#include "CorvalaSim.h"
#include "ProcessFigures.h"
#include "WindowBench.h"

namespace window_bench {
namespace {

// The window as the program opens it: loaded from the simulated library, shown.
std::unique_ptr<BenchWindow> OpenWindow(int coalesceMs = TForm1Options{}.logCoalesceMs) {
  TForm1Options options;
  options.logCoalesceMs = coalesceMs;
  options.errorBox = [](const std::string& text) {
    std::fprintf(stderr, "error box: %s\n", text.c_str());
  };
  std::unique_ptr<BenchWindow> window = MakeBenchWindow();
  if (!window->Open(std::move(options))) std::fprintf(stderr, "window not shown\n");
  return window;
}

void CloseWindow(BenchWindow& window) {
  window.Close();
  ReleaseRegistry();
  CorvalaSim_Reset();
}

void BM_EventLogBurst(benchmark::State& state) {
  constexpr std::int64_t kEvents = 1'000'000;
  for (auto _ : state) {
    DefineLogRack();
    std::unique_ptr<BenchWindow> window = OpenWindow();
    const long idleKb = ResidentKb();
    long peakKb = idleKb;

    const std::string lastLine = BurstLine(kEvents - 1);
    std::atomic<std::int64_t> deliveredNs{0};
    std::int64_t shownNs = 0;
    window->WatchLog([&](const std::string& line) {
      if (shownNs == 0 && line == lastLine) shownNs = NowNs();
    });
    std::int64_t lastMemoryNs = 0;
    const auto sampleMemory = [&] {
      const std::int64_t now = NowNs();
      if (now - lastMemoryNs < 20'000'000) return;
      lastMemoryNs = now;
      peakKb = std::max(peakKb, ResidentKb());
    };

    const std::int64_t startNs = NowNs();
    std::thread waiter([&] {
      CorvalaSim_EmitBurst(kLogBoard, kEvents);
      CorvalaSim_WaitIdle();
      deliveredNs.store(NowNs());
    });
    window->RunTimingStalls([&] { return shownNs != 0 && deliveredNs.load() != 0; }, 60000,
                            sampleMemory);
    waiter.join();
    window->WatchLog({});
    peakKb = std::max(peakKb, ResidentKb());

    // Exactly the last 100,000 lines, in order.
    const std::vector<std::string> lines = window->LogLines();
    bool exact = lines.size() == 100000 && shownNs != 0;
    for (std::int64_t k = kEvents - 100000, i = 0; exact && k < kEvents; ++k, ++i)
      exact = lines[static_cast<std::size_t>(i)] == BurstLine(k);

    const double deliverMs = static_cast<double>(deliveredNs.load() - startNs) / 1e6;
    // The last line can be seen before the delivering thread has noted its end.
    const double lastToShownMs =
        shownNs != 0
            ? static_cast<double>(std::max<std::int64_t>(0, shownNs - deliveredNs.load())) / 1e6
            : -1;
    const double stallMs = window->LongestStallMs();
    const double aboveIdleMb = static_cast<double>(peakKb - idleKb) / 1024.0;
    std::printf(
        "burst: %lld events delivered in %.1f ms (%.0f events/s); dropped before shown %zu\n"
        "burst: longest UI-thread stall %.1f ms (aim <= 50)%s\n"
        "burst: last event delivered -> its line in Memo1 %.1f ms (aim <= 2000)\n"
        "burst: memory above the idle window %.1f MB (peak %s %ld kB, idle %ld kB; aim <= 64)\n"
        "burst: log holds %zu lines, exactly the last 100,000 in order: %s\n",
        static_cast<long long>(kEvents), deliverMs, kEvents / (deliverMs / 1000.0),
        window->DroppedLines(), stallMs, window->StallNote().c_str(), lastToShownMs, aboveIdleMb,
        ResidentName(), peakKb, idleKb, lines.size(), exact ? "yes" : "NO");
    std::fflush(stdout);
    state.SetIterationTime(static_cast<double>(std::max(shownNs, deliveredNs.load()) - startNs) /
                           1e9);
    state.counters["stall_max_ms"] = stallMs;
    state.counters["last_to_shown_ms"] = lastToShownMs;
    state.counters["mem_above_idle_MB"] = aboveIdleMb;
    state.counters["exact_last_100k"] = exact ? 1 : 0;
    if (!exact) state.SkipWithError("the log does not hold exactly the last 100,000 lines");
    CloseWindow(*window);
  }
}
BENCHMARK(BM_EventLogBurst)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// What a sustained load showed: every event's time from emission to its line in Memo1, and
// the UI thread's share of the time.
struct Sustained {
  std::vector<double> latencyMs;
  std::int64_t events = 0;
  double uiCpuMs = 0;
  double wallS = 0;
  double Median() const { return Percentile(latencyMs, 0.5); }
  double P99() const { return Percentile(latencyMs, 0.99); }
  double Worst() const {
    return latencyMs.empty() ? 0 : *std::max_element(latencyMs.begin(), latencyMs.end());
  }
  double UiBusyPct() const { return 100.0 * uiCpuMs / (wallS * 1e3); }
  bool AllSeen() const { return latencyMs.size() == static_cast<std::size_t>(events); }
};

// rate events a second for seconds from the library's thread to the board's switches in turn,
// each pressed then released, the window's event loop running until the last is shown.
Sustained RunSustained(BenchWindow& window, std::int64_t rate, std::int64_t seconds,
                       CorvalaHandle board, std::int32_t switches) {
  Sustained run;
  run.events = rate * seconds;
  const std::int64_t events = run.events;
  const std::int64_t period = 2 * std::int64_t{switches};
  std::vector<std::atomic<std::int64_t>> emittedNs(static_cast<std::size_t>(events));
  std::atomic<std::int64_t> emitted{0};
  run.latencyMs.reserve(static_cast<std::size_t>(events));
  std::int64_t lastSeen = -1;

  // Each append: every event up to the one on the last line has just arrived.
  window.WatchLog([&](const std::string& line) {
    const std::int64_t key = KeyOf(line, switches);
    if (key < 0) return;
    const std::int64_t now = NowNs();
    const std::int64_t top = emitted.load() - 1;
    const std::int64_t seq = top - (((top - key) % period) + period) % period;
    for (std::int64_t s = lastSeen + 1; s <= seq; ++s)
      run.latencyMs.push_back(
          static_cast<double>(now - emittedNs[static_cast<std::size_t>(s)].load()) / 1e6);
    lastSeen = std::max(lastSeen, seq);
  });

  // Each event stamped as it goes.
  std::thread emitter([&] {
    EmitPaced(
        rate, events,
        [&](std::int64_t seq) {
          emittedNs[static_cast<std::size_t>(seq)].store(NowNs());
          emitted.store(seq + 1);
          EmitInTurn(board, switches, seq);
        },
        [] { return true; });
  });
  const std::int64_t startNs = NowNs();
  const double uiCpuStart = ThreadCpuMs();
  window.Run([&] { return lastSeen == events - 1; }, 60000);
  run.uiCpuMs = ThreadCpuMs() - uiCpuStart;
  emitter.join();
  window.WatchLog({});
  run.wallS = static_cast<double>(NowNs() - startNs) / 1e9;
  return run;
}

void PrintSustained(const char* what, const Sustained& run, std::int64_t rate,
                    const std::string& note) {
  std::printf(
      "%s: %zu of %lld events seen in %.2f s at %lld events/s\n"
      "%s: event -> line in Memo1 latency median %.2f ms, p99 %.2f ms (aim <= 27), "
      "max %.2f ms\n"
      "%s: UI thread busy %.0f ms of %.0f ms (%.0f%%, aim <= 25%%)%s\n",
      what, run.latencyMs.size(), static_cast<long long>(run.events), run.wallS,
      static_cast<long long>(rate), what, run.Median(), run.P99(), run.Worst(), what, run.uiCpuMs,
      run.wallS * 1e3, run.UiBusyPct(), note.c_str());
}

void Count(benchmark::State& state, const Sustained& run) {
  state.SetIterationTime(run.wallS);
  state.counters["latency_median_ms"] = run.Median();
  state.counters["latency_p99_ms"] = run.P99();
  state.counters["latency_max_ms"] = run.Worst();
  state.counters["ui_busy_pct"] = run.UiBusyPct();
  if (!run.AllSeen()) state.SkipWithError("not every event reached the log");
}

void BM_EventLogSustained(benchmark::State& state) {
  // Arguments: the rate in events/s, and the log's coalescing time in ms (0: every wake-up
  // drains at once).
  const std::int64_t rate = state.range(0);
  const auto coalesceMs = static_cast<int>(state.range(1));
  for (auto _ : state) {
    DefineLogRack();
    std::unique_ptr<BenchWindow> window = OpenWindow(coalesceMs);
    const Sustained run = RunSustained(*window, rate, 10, kLogBoard, kSwitches);
    const std::string what = "sustained (coalescing " + std::to_string(coalesceMs) + " ms)";
    PrintSustained(what.c_str(), run, rate, window->RunNote());
    std::fflush(stdout);
    Count(state, run);
    CloseWindow(*window);
  }
}
BENCHMARK(BM_EventLogSustained)
    ->ArgNames({"rate", "coalesce_ms"})
    ->Args({20'000, 0})
    ->Args({20'000, 10})
    ->Args({127'000, 10})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The board check-out open beside the log on a board of 128 switches, 20,000 events a second
// for 10 s: the check-out counts every event (the counts equal the events delivered), the
// log's figures keep their aims, and the map is painted at most once a frame.
void BM_CheckOutBesideTheLog(benchmark::State& state) {
  constexpr std::int64_t kRate = 20'000;
  for (auto _ : state) {
    DefineLedTestRack();
    std::unique_ptr<BenchWindow> window = OpenWindow();
    if (!window->OpenCheckOut(0)) {
      state.SkipWithError("this window opens no check-out");
      CloseWindow(*window);
      return;
    }
    const std::uint64_t paintsBefore = window->CheckOutMapPaints();
    const Sustained run = RunSustained(*window, kRate, 10, kLedTestBoard, kLedTestSwitches);
    const std::uint64_t counted = window->CheckOutEvents();
    const std::uint64_t paints = window->CheckOutMapPaints() - paintsBefore;
    const double frames = run.wallS * 60.0;
    PrintSustained("check-out beside the log", run, kRate, window->RunNote());
    std::printf(
        "check-out: %llu of %lld events counted (%s); map painted %llu times in %.2f s, %.2f a "
        "frame at 60 Hz (aim <= 1)\n",
        static_cast<unsigned long long>(counted), static_cast<long long>(run.events),
        counted == static_cast<std::uint64_t>(run.events) ? "none lost" : "LOST SOME",
        static_cast<unsigned long long>(paints), run.wallS, static_cast<double>(paints) / frames);
    std::fflush(stdout);
    Count(state, run);
    state.counters["counted"] = static_cast<double>(counted);
    state.counters["paints_per_frame"] = static_cast<double>(paints) / frames;
    if (counted != static_cast<std::uint64_t>(run.events))
      state.SkipWithError("the check-out lost events");
    CloseWindow(*window);
  }
}
BENCHMARK(BM_CheckOutBesideTheLog)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Opening the check-out window on a board of 65,536 switches (aim <= 200 ms): from the call
// until it is on screen.
void BM_CheckOutOpen65536Switches(benchmark::State& state) {
  for (auto _ : state) {
    DefineLogRack();
    std::unique_ptr<BenchWindow> window = OpenWindow();
    const std::int64_t start = NowNs();
    const bool shown = window->OpenCheckOut(0);
    const double ms = static_cast<double>(NowNs() - start) / 1e6;
    if (!shown) {
      state.SkipWithError("this window opens no check-out");
      CloseWindow(*window);
      return;
    }
    std::printf("check-out: opened on 65,536 switches in %.1f ms (aim <= 200)\n", ms);
    std::fflush(stdout);
    state.SetIterationTime(ms / 1e3);
    state.counters["open_ms"] = ms;
    CloseWindow(*window);
  }
}
BENCHMARK(BM_CheckOutOpen65536Switches)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace window_bench
