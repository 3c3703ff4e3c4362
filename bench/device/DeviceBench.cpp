// Speed of the device core: the device-list parse, LoadBoards through the simulated library,
// and SwitchCallback dispatch.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BoardRegistry.h"
#include "CorvalaSim.h"
#include "DeviceLibrary.h"
#include "SupportCaps.h"

namespace {

// A device list of n six-digit hexadecimal identifiers.
std::string MakeList(std::size_t n) {
  // Each identifier takes six characters plus its NUL, and one more NUL closes the list, so n =
  // 100,000 needs 700,001 bytes.
  std::string bytes;
  bytes.reserve(n * 7 + 1);
  char id[24];
  for (std::size_t i = 0; i < n; ++i) {
    // Upper-case hexadecimal zero-padded to six digits, so i = 255 gives "0000FF"; only the first
    // six characters are appended.
    std::snprintf(id, sizeof id, "%06zX", i);
    bytes.append(id, 6);
    bytes.push_back('\0');
  }
  // The closing NUL follows the last identifier's own NUL, so the list ends with two NULs in a
  // row.
  bytes.push_back('\0');
  return bytes;
}

void BM_ParseDeviceList(benchmark::State& state) {
  const std::string bytes = MakeList(static_cast<std::size_t>(state.range(0)));
  // The size handed to the parser counts every byte, the closing NUL included.
  const auto size = static_cast<std::uint32_t>(bytes.size());
  for (auto _ : state) {
    std::vector<std::string> ids = ParseDeviceList(bytes, size);
    benchmark::DoNotOptimize(ids.data());
  }
  // Bytes over all iterations; the harness reports this as a rate in 1024-based units.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_ParseDeviceList)->Arg(100000)->Unit(benchmark::kMillisecond);

// Every line handed to these sinks is passed through DoNotOptimize, so its text counts as used.
BoardSinks QuietSinks() {
  return BoardSinks{[] {},
                    [](const std::string& l) { benchmark::DoNotOptimize(l.data()); },
                    [](const std::string& l) { benchmark::DoNotOptimize(l.data()); },
                    [](const std::string&) {},
                    {}};
}

// A rack of n boards with LEDs, switches and digits, each under a handle of its own.
std::vector<CorvalaSimBoard> MakeRack(std::size_t n, std::vector<std::string>& ids) {
  ids.clear();
  for (std::size_t i = 0; i < n; ++i) {
    char id[24];
    // Identifiers start at 0x100000, so the first board is "100000" and each stays six digits
    // while i is below 0xF00000.
    std::snprintf(id, sizeof id, "%06zX", 0x100000 + i);
    ids.emplace_back(id);
  }
  std::vector<CorvalaSimBoard> rack(n);
  for (std::size_t i = 0; i < n; ++i) {
    CorvalaSimBoard& b = rack[i];
    b = CorvalaSimBoard{};
    // The board points into the caller's ids vector, which is why that vector is passed in: it
    // must outlive every use of the rack.
    b.identifier = ids[i].c_str();
    // Each board gets its own handle, counting up from 0x2000.
    b.handle = static_cast<CorvalaHandle>(0x2000 + i);
    b.caps = MakeCaps(64, 64, 8, 0, "1A2B", "20240312");
  }
  return rack;
}

// Sets up the simulated library with n boards, loaded through the loader as the console does.
struct SimSession {
  explicit SimSession(std::size_t boards) {
    // The simulator is emptied and journaling turned off before the rack is defined.
    CorvalaSim_Reset();
    CorvalaSim_SetJournaling(0);
    std::vector<std::string> ids;
    const std::vector<CorvalaSimBoard> rack = MakeRack(boards, ids);
    // A non-zero result from the rack definition short-circuits, so the library is not loaded and
    // ok stays false.
    ok = CorvalaSim_DefineRack(rack.data(), rack.size()) == 0 && library.Load();
    // The registry is attached only when both steps succeed.
    if (ok) AttachRegistry(library.Table(), QuietSinks());
  }
  void Close() {
    const DeviceTable& t = RegistryTable();
    // A table with no UnBind means nothing is bound, so there is nothing to undo.
    if (t.UnBind == nullptr) return;
    // Every loaded board is unbound and the controllers closed, so the next LoadBoards starts from
    // an empty registry.
    for (const CorvalaHandle h : Registry().BoardHandles) t.UnBind(h);
    t.CloseControllers();
  }
  // Boards are closed first, then the registry released, then the simulator cleared.
  ~SimSession() {
    Close();
    ReleaseRegistry();
    CorvalaSim_Reset();
  }
  DeviceLibrary library;
  bool ok = false;
};

void BM_LoadBoards(benchmark::State& state) {
  const auto boards = static_cast<std::size_t>(state.range(0));
  SimSession session(boards);
  if (!session.ok) {
    state.SkipWithError("simulated library not available");
    return;
  }
  for (auto _ : state) {
    LoadBoards();
    // The check and the teardown run with the timer paused, so only LoadBoards itself is timed.
    state.PauseTiming();
    if (Registry().BoardIds.size() != boards) state.SkipWithError("not every board loaded");
    session.Close();
    state.ResumeTiming();
  }
  // With the iteration-invariant and rate flags plus kInvert, the harness multiplies boards by
  // iterations, divides by CPU seconds and inverts, giving seconds per board: 127 boards, 50
  // iterations in 0.01 s gives 635,000/s, shown as 1.575us.
  state.counters["per_board"] = benchmark::Counter(
      static_cast<double>(boards),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadBoards)->Arg(127)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_SwitchCallback(benchmark::State& state) {
  SimSession session(127);
  if (!session.ok) {
    state.SkipWithError("simulated library not available");
    return;
  }
  LoadBoards();
  // A copy, so the loop indexes a vector that nothing else changes.
  const std::vector<CorvalaHandle> handles = Registry().BoardHandles;
  std::size_t i = 0;
  for (auto _ : state) {
    // Each call reports switch 17 with value 1 on the next board in turn, wrapping after the last
    // handle.
    benchmark::DoNotOptimize(SwitchCallback(handles[i], 17, 1));
    if (++i == handles.size()) i = 0;
  }
  // Iterations divided by the benchmark's CPU seconds: callbacks per second.
  state.counters["events"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SwitchCallback);

}  // namespace

BENCHMARK_MAIN();
