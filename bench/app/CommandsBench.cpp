// Speed of one LED speed test tick over a large board on the simulated library: the time per
// tick and per device call, and the console's own share of it (the same tick over operations
// that do nothing).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "BoardRegistry.h"
#include "CorvalaSim.h"
#include "DeviceLibrary.h"
#include "LedBlink.h"

namespace {

constexpr std::int32_t kLeds = 1024;
constexpr std::int32_t kDigits = 256;
constexpr double kCallsPerTick = kLeds + kDigits;

// One board with 1,024 LEDs and 256 digits, the library opened and the board loaded.
class BigBoard {
 public:
  BigBoard() {
    CorvalaSim_Reset();
    CorvalaSimBoard board{};
    board.identifier = "0B1G00";
    board.handle = 0x4242;
    board.caps.nLEDCount = kLeds;
    board.caps.nLEDFirst = 0;
    board.caps.nLEDLast = kLeds - 1;
    board.caps.n7SegmentCount = kDigits;
    board.caps.n7SegmentFirst = 0;
    board.caps.n7SegmentLast = kDigits - 1;
    ok_ = CorvalaSim_DefineRack(&board, 1) == 0 && library_.Load();
    CorvalaSim_SetJournaling(0);
  }
  ~BigBoard() {
    const DeviceTable& table = library_.Table();
    if (table.CloseControllers != nullptr) {
      for (CorvalaHandle h : Registry().BoardHandles) table.UnBind(h);
      table.CloseControllers();
    }
    ReleaseRegistry();
    library_.Unload();
    CorvalaSim_Reset();
  }
  BigBoard(const BigBoard&) = delete;
  BigBoard& operator=(const BigBoard&) = delete;

  bool Ok() const { return ok_; }
  const DeviceTable& Table() const { return library_.Table(); }

  void Attach(const DeviceTable& table) {
    AttachRegistry(table, BoardSinks{[] {},
                                     [](const std::string&) {},
                                     [](const std::string&) {},
                                     [](const std::string&) {},
                                     {}});
    LoadBoards();
  }

 private:
  DeviceLibrary library_;
  bool ok_ = false;
};

void Report(benchmark::State& state) {
  state.counters["calls_per_tick"] = kCallsPerTick;
  state.counters["time_per_call"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kCallsPerTick,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LedSpeedTick_Simulator(benchmark::State& state) {
  BigBoard rack;
  if (!rack.Ok()) {
    state.SkipWithError("simulated library not loaded");
    return;
  }
  rack.Attach(rack.Table());
  if (Registry().BoardHandles.size() != 1) {
    state.SkipWithError("board not loaded");
    return;
  }
  for (auto _ : state) LedSpeedTick(0);
  Report(state);
}
BENCHMARK(BM_LedSpeedTick_Simulator)->Unit(benchmark::kMicrosecond);

CorvalaResult CORVALA_CALL NoLedSet(CorvalaHandle board, std::int32_t led, bool on) {
  benchmark::DoNotOptimize(board + static_cast<CorvalaHandle>(led) + (on ? 1u : 0u));
  return 0;
}
CorvalaResult CORVALA_CALL NoDisplay(CorvalaHandle board, const char* text, std::int32_t first) {
  benchmark::DoNotOptimize(text);
  benchmark::DoNotOptimize(board + static_cast<CorvalaHandle>(first));
  return 0;
}

// The same tick over output operations that do nothing: what the console itself costs.
void BM_LedSpeedTick_NoOpOutputs(benchmark::State& state) {
  BigBoard rack;
  if (!rack.Ok()) {
    state.SkipWithError("simulated library not loaded");
    return;
  }
  DeviceTable table = rack.Table();
  table.LED_Set = NoLedSet;
  table.SevenSegment_Display = NoDisplay;
  rack.Attach(table);
  for (auto _ : state) LedSpeedTick(0);
  Report(state);
}
BENCHMARK(BM_LedSpeedTick_NoOpOutputs)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
