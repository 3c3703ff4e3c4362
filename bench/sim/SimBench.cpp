// One Corvala_LED_Set_std with and without the journal; delivery of a burst of events.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>

#include "CorvalaAPI.h"
#include "CorvalaSim.h"

namespace {

constexpr CorvalaHandle kFullHandle = 0x1001;

void OpenFullBoard() {
  CorvalaSim_Reset();
  Corvala_OpenControllers_std();
  CorvalaHandle handle = 0;
  Corvala_Bind_std("00A1B2", &handle);
  Corvala_LED_Enable_std(handle, 1);
}

void BM_LedSet(benchmark::State& state) {
  OpenFullBoard();
  CorvalaSim_SetJournaling(static_cast<int>(state.range(0)));
  int32_t led = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Corvala_LED_Set_std(kFullHandle, led, (led & 1) != 0));
    led = (led + 1) & 63;
    if (state.range(0) != 0 && CorvalaSim_JournalCount() > 100000) {
      state.PauseTiming();
      CorvalaSim_ClearJournal();
      state.ResumeTiming();
    }
  }
  CorvalaSim_Reset();
}
BENCHMARK(BM_LedSet)->ArgName("journal")->Arg(0)->Arg(1);

std::atomic<uint64_t> delivered{0};
bool CORVALA_CALL Count(CorvalaHandle, int32_t, int32_t) {
  delivered.fetch_add(1, std::memory_order_relaxed);
  return true;
}

void BM_SwitchBurst(benchmark::State& state) {
  OpenFullBoard();
  Corvala_Switch_Enable_Callback_std(kFullHandle, 1, Count);
  const auto count = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    CorvalaSim_EmitBurst(kFullHandle, count);
    CorvalaSim_WaitIdle();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
  CorvalaSim_Reset();
}
BENCHMARK(BM_SwitchBurst)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
