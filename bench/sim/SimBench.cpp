// One Corvala_LED_Set_std with and without the journal; delivery of a burst of events; an
// encoder spun at 1,000 detents a second beside a storm of 20,000 switch events a second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CorvalaAPI.h"
#include "CorvalaSim.h"
#include "support/Environment.h"

namespace {

// The benchmarks address the board that OpenFullBoard binds through this constant, not through the
// handle Bind writes, so the two must agree.
constexpr CorvalaHandle kFullHandle = 0x1001;

// Reset comes first so every benchmark begins from a fresh simulator; Bind's result is not
// checked, and only LEDs are enabled here.
void OpenFullBoard() {
  CorvalaSim_Reset();
  Corvala_OpenControllers_std();
  CorvalaHandle handle = 0;
  Corvala_Bind_std("00A1B2", &handle);
  Corvala_LED_Enable_std(handle, 1);
}

void BM_LedSet(benchmark::State& state) {
  OpenFullBoard();
  // range(0) is 0 or 1 from the Arg list, so the two runs differ only in whether each LED call is
  // journaled.
  CorvalaSim_SetJournaling(static_cast<int>(state.range(0)));
  int32_t led = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Corvala_LED_Set_std(kFullHandle, led, (led & 1) != 0));
    // The mask cycles led through 0..63, and odd LEDs are set on, even ones off: led 5 goes on,
    // then led 6 goes off.
    led = (led + 1) & 63;
    // Once the journal holds more than 100,000 entries it is cleared with timing paused, which
    // bounds its memory without charging the clear to the measurement.
    if (state.range(0) != 0 && CorvalaSim_JournalCount() > 100000) {
      state.PauseTiming();
      CorvalaSim_ClearJournal();
      state.ResumeTiming();
    }
  }
  // Reset after the loop, as every benchmark here does, so no benchmark inherits another's open
  // board.
  CorvalaSim_Reset();
}
BENCHMARK(BM_LedSet)->ArgName("journal")->Arg(0)->Arg(1);

// Count bumps this once per delivered event; relaxed ordering is enough because nothing else is
// published through it.
std::atomic<uint64_t> delivered{0};
bool CORVALA_CALL Count(CorvalaHandle, int32_t, int32_t) {
  delivered.fetch_add(1, std::memory_order_relaxed);
  return true;
}

void BM_SwitchBurst(benchmark::State& state) {
  OpenFullBoard();
  // Count is registered before any burst is emitted, so every burst event has a receiver.
  Corvala_Switch_Enable_Callback_std(kFullHandle, 1, Count);
  const auto count = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    // Each iteration emits count events (1,000,000 here) and then waits until delivery is idle, so
    // the time covers delivery of the whole burst and not just its queuing.
    CorvalaSim_EmitBurst(kFullHandle, count);
    CorvalaSim_WaitIdle();
  }
  // With range(0) items per iteration, the reported rate is events delivered per wall-clock
  // second; UseRealTime matters because delivery runs on another thread.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
  CorvalaSim_Reset();
}
BENCHMARK(BM_SwitchBurst)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the encoder bench's callback saw, written by the delivery thread alone and read after
// CorvalaSim_WaitIdle.
struct Seen {
  int32_t switchNumber;
  int32_t direction;
  std::chrono::steady_clock::time_point at;
};
// Only Keep fills this; the encoder benchmark clears and reserves it before each run and reads it
// after CorvalaSim_WaitIdle.
std::vector<Seen> seen;
bool CORVALA_CALL Keep(CorvalaHandle, int32_t switchNumber, int32_t direction) {
  seen.push_back({switchNumber, direction, std::chrono::steady_clock::now()});
  return true;
}

constexpr CorvalaHandle kSpinHandle = 0x2001;
constexpr int32_t kStormFirst = 2;  // switches 0 and 1 are the encoder's
// The storm covers switches 2..127, the 126 after the encoder's, matching the rack's 128 switches.
constexpr int32_t kStormSwitches = 126;

// A board of 128 switches whose first two are an encoder of 4 transitions a detent.
std::filesystem::path WriteSpinRack() {
  // The steady clock's tick count goes into the name, so each run writes a file of its own.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("corvala-spin-rack-" +
       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".json");
  // The temporary ofstream flushes and closes at the end of this statement, so the file is
  // complete before its path is returned.
  std::ofstream(path) << "{\"boards\": [{\"identifier\": \"0E0001\", \"handle\": " << kSpinHandle
                      << ", \"switches\": {\"count\": 128}, \"encoders\": [{\"name\": \"SPIN\", "
                         "\"a\": 0, \"b\": 1, \"transitionsPerDetent\": 4}]}]}\n";
  return path;
}

// Storm event k, as the storm thread emits them: each switch pressed and released in turn.
Seen StormEvent(uint64_t k) {
  // For k=0 this gives switch 2 pressed, k=1 switch 2 released, k=2 switch 3 pressed; k=252 wraps
  // back to switch 2. The timestamp is left empty and is never compared.
  return {kStormFirst + static_cast<int32_t>((k / 2) % kStormSwitches),
          k % 2 == 0 ? CORVALA_SWITCH_PRESSED : CORVALA_SWITCH_RELEASED,
          {}};
}

// Two seconds of one detent turned every millisecond (1,000 detents/s, 4,000 transitions/s)
// while another thread emits 20 switch events every millisecond (20,000/s). Checks that the
// encoder's transitions arrive complete and in quadrature order (A+ B+ A- B- each detent) and
// the storm's complete and in its order, and prints what it saw.
void BM_EncoderBesideAStorm(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  CorvalaSim_Reset();
  const std::filesystem::path rack = WriteSpinRack();
  // The rack is named before the loop's OpenControllers, so the library opens on the 128-switch
  // board.
  SetEnvironment("CORVALA_SIM_RACK", rack.string().c_str());
  constexpr auto kRun = std::chrono::seconds(2);
  constexpr int kStormPerTick = 20;
  for (auto _ : state) {
    Corvala_OpenControllers_std();
    CorvalaHandle handle = 0;
    Corvala_Bind_std("0E0001", &handle);
    seen.clear();
    // The run should produce 48,000 events (2,000 ticks × 4 transitions plus 2,000 × 20 storm
    // events), so 60,000 leaves headroom against reallocation while Keep is pushing.
    seen.reserve(60000);
    Corvala_Switch_Enable_Callback_std(kSpinHandle, 1, Keep);
    CorvalaSim_WaitIdle();
    // Cleared again after the idle wait, so anything delivered while enabling the callback is not
    // counted against the run.
    seen.clear();
    uint64_t turns = 0;
    uint64_t stormed = 0;
    Clock::duration slowestTurnCall{};
    const Clock::time_point begin = Clock::now();
    // Both threads share begin and the 1 ms schedule. sleep_until an absolute tick keeps drift
    // from adding up, and a late tick runs at once. Only this thread writes stormed, which is read
    // after join.
    std::thread storm([&] {
      for (Clock::time_point tick = begin; tick < begin + kRun;
           tick += std::chrono::milliseconds(1)) {
        std::this_thread::sleep_until(tick);
        for (int i = 0; i < kStormPerTick; ++i, ++stormed) {
          const Seen event = StormEvent(stormed);
          CorvalaSim_EmitSwitch(kSpinHandle, event.switchNumber, event.direction);
        }
      }
    });
    for (Clock::time_point tick = begin; tick < begin + kRun;
         tick += std::chrono::milliseconds(1)) {
      std::this_thread::sleep_until(tick);
      // Each call is timed, so slowestTurnCall shows whether turning the encoder ever blocks
      // behind the storm.
      const Clock::time_point called = Clock::now();
      CorvalaSim_TurnEncoder(0, 0, 1, 1000);
      slowestTurnCall = std::max(slowestTurnCall, Clock::now() - called);
      ++turns;
    }
    storm.join();
    // The span from queued to drained is how long delivery trails the last emission.
    const Clock::time_point queued = Clock::now();
    CorvalaSim_WaitIdle();
    const Clock::time_point drained = Clock::now();

    // The nth encoder event is checked against row n % 4: for example, n=5 must be switch 1 with
    // direction 1.
    static constexpr int32_t kDetent[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    uint64_t transitions = 0;
    uint64_t transitionsOutOfOrder = 0;
    uint64_t stormSeen = 0;
    uint64_t stormOutOfOrder = 0;
    Clock::time_point firstTransition{};
    Clock::time_point lastTransition{};
    for (const Seen& event : seen) {
      if (event.switchNumber < kStormFirst) {
        const int32_t* expected = kDetent[transitions % 4];
        if (event.switchNumber != expected[0] || event.direction != expected[1]) {
          ++transitionsOutOfOrder;
        }
        if (transitions == 0) firstTransition = event.at;
        lastTransition = event.at;
        ++transitions;
      } else {
        // The storm counter advances for every storm event seen, so a single lost event makes
        // every later comparison mismatch.
        const Seen expected = StormEvent(stormSeen++);
        if (event.switchNumber != expected.switchNumber || event.direction != expected.direction) {
          ++stormOutOfOrder;
        }
      }
    }
    // The run passes only if every turn gave exactly four transitions and every storm event
    // arrived, both in order.
    const bool inOrder = transitions == 4 * turns && transitionsOutOfOrder == 0 &&
                         stormSeen == stormed && stormOutOfOrder == 0;
    const double spun = std::chrono::duration<double>(lastTransition - firstTransition).count();
    // n transitions span n-1 gaps: 8,000 transitions over about 2 s give about 4,000/s. With fewer
    // than two, the rate is 0 rather than a division by a zero span.
    const double perSecond = transitions > 1 ? static_cast<double>(transitions - 1) / spun : 0;
    const double lagMs = std::chrono::duration<double, std::milli>(drained - queued).count();
    const double slowestCallUs = std::chrono::duration<double, std::micro>(slowestTurnCall).count();
    std::printf(
        "encoder beside a storm: %llu detents turned, %llu of %llu transitions delivered, %s; "
        "%llu of %llu storm events delivered, %s; %.0f transitions/s while spinning; "
        "drained %.1f ms after the last call; slowest TurnEncoder call %.1f us\n",
        static_cast<unsigned long long>(turns), static_cast<unsigned long long>(transitions),
        static_cast<unsigned long long>(4 * turns),
        transitionsOutOfOrder == 0 ? "all in order" : "OUT OF ORDER",
        static_cast<unsigned long long>(stormSeen), static_cast<unsigned long long>(stormed),
        stormOutOfOrder == 0 ? "all in order" : "OUT OF ORDER", perSecond, lagMs, slowestCallUs);
    state.counters["transitions"] = static_cast<double>(transitions);
    state.counters["transitions_per_s"] = perSecond;
    state.counters["storm_events"] = static_cast<double>(stormSeen);
    state.counters["in_order"] = inOrder ? 1 : 0;
    state.counters["drain_ms"] = lagMs;
    state.counters["turn_call_max_us"] = slowestCallUs;
    // The library is closed each iteration so the next open starts fresh; the error is raised
    // after the counters are set, so they are still reported.
    Corvala_CloseControllers_std();
    if (!inOrder) state.SkipWithError("events lost or out of order");
  }
  // The variable is unset and the rack file removed so later benchmarks open the default rack; a
  // failure to remove the file is ignored.
  UnsetEnvironment("CORVALA_SIM_RACK");
  std::error_code ignored;
  std::filesystem::remove(rack, ignored);
  CorvalaSim_Reset();
}
// A single iteration suffices because the run lasts a fixed two seconds of wall time.
BENCHMARK(BM_EncoderBesideAStorm)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
