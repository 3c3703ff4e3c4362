// What the panel costs the console, how soon it shows a change, and how much memory it takes.
//   BM_LedSet/panel:0|1      one Corvala_LED_Set_std without and with a panel attached
//   BM_ChangeToPanel         delay from an LED change to the attached panel having it, while
//                            an LED speed test-like load rewrites 1,024 LEDs and 256 digits
//                            every millisecond
//   BM_PanelMemory           resident memory of corvala-panel showing that rack
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "BenchPlace.h"
#include "CorvalaAPI.h"
#include "CorvalaSim.h"
#include "PanelClient.h"
#include "PanelProcess.h"
#include "PanelTransport.h"
#include "ReadingPanel.h"
#include "SpeedTestLoad.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A private endpoint directory for the whole run.
const std::string& RuntimeDir() {
  return BenchPlace("panel-bench");
}

std::string Endpoint() {
  RuntimeDir();
  return PanelEndpointOf(CurrentPanelProcess());
}

void BM_LedSet(benchmark::State& state) {
  RuntimeDir();
  const CorvalaHandle handle = OpenBoard(nullptr, 0);
  std::unique_ptr<ReadingPanel> panel;
  if (state.range(0) != 0) {
    panel = std::make_unique<ReadingPanel>(Endpoint(), 3s);
    if (!panel->Ok()) state.SkipWithError("panel did not attach");
  }
  std::int32_t led = 0;
  bool on = true;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Corvala_LED_Set_std(handle, led, on));
    if (++led == 64) {
      led = 0;
      on = !on;
    }
  }
  panel.reset();
  Corvala_CloseControllers_std();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LedSet)->ArgName("panel")->Arg(0)->Arg(1);

void BM_ChangeToPanel(benchmark::State& state) {
  const CorvalaSimBoard rack = BigBoard();
  RuntimeDir();
  const CorvalaHandle handle = OpenBoard(&rack, 1);
  PanelClient client;
  std::string error;
  if (!client.Connect(Endpoint(), error) || !client.WaitForRack(3s)) {
    state.SkipWithError("panel did not attach");
    return;
  }
  SpeedTestLoad load(handle);
  std::vector<double> delays;
  bool marker = true;
  for (auto _ : state) {
    const auto start = Clock::now();
    Corvala_LED_Set_std(handle, 1023, marker);
    const std::uint8_t want = marker ? 1 : 0;
    if (!client.WaitUntil([want](const PanelRack& r) { return r.states[0].leds[1023] == want; },
                          2s)) {
      state.SkipWithError("the panel never showed the change");
      break;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    delays.push_back(seconds * 1e3);
    marker = !marker;
  }
  if (!delays.empty()) {
    std::sort(delays.begin(), delays.end());
    state.counters["p50_ms"] = delays[delays.size() / 2];
    state.counters["max_ms"] = delays.back();
  }
  Corvala_CloseControllers_std();
}
BENCHMARK(BM_ChangeToPanel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_PanelMemory(benchmark::State& state) {
  const CorvalaSimBoard rack = BigBoard();
  RuntimeDir();
  const CorvalaHandle handle = OpenBoard(&rack, 1);
  for (auto _ : state) {
    const PanelProcess panel(Endpoint());
    if (!panel.Started()) {
      state.SkipWithError("cannot start corvala-panel");
      break;
    }
    {
      SpeedTestLoad load(handle);  // the panel showing a busy board
      std::this_thread::sleep_for(3s);
    }
    state.counters["rss_MiB"] = panel.ResidentMiB();
    state.counters["peak_rss_MiB"] = panel.PeakResidentMiB();
  }
  Corvala_CloseControllers_std();
}
BENCHMARK(BM_PanelMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
