// The clear of a full event log on the Win32 window, whose log is a memo of the console's own:
// when the queue overflows, the window clears the log before showing the newest lines, and
// that clear is one dispatch of the UI thread, so it counts towards the event-log burst's
// stall (bench/app/window/WindowLogBench.cpp).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "BoardRegistry.h"
#include "CorvalaSim.h"
#include "LogMemo.h"
#include "Win32BenchWindow.h"
#include "WindowBench.h"

namespace window_bench {
namespace {

void BM_EventLogClearFull(benchmark::State& state) {
  DefineLogRack();
  Win32BenchWindow window;
  window.Open(TForm1Options{});
  HWND memo = window.Control("Memo1");
  std::wstring block;
  for (std::int64_t k = 0; k < 500; ++k) {
    if (k != 0) block += L"\r\n";
    const std::string line = BurstLine(k);
    block.append(line.begin(), line.end());
  }
  double worstMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 200; ++i) AppendMemoLines(memo, block, 100000);
    state.ResumeTiming();
    const std::int64_t begin = NowNs();
    SetWindowTextW(memo, L"");
    worstMs = std::max(worstMs, static_cast<double>(NowNs() - begin) / 1e6);
  }
  std::printf("clear of a full log (100,000 lines): worst %.2f ms\n", worstMs);
  state.counters["worst_ms"] = worstMs;
  window.Close();
  ReleaseRegistry();
  CorvalaSim_Reset();
}
BENCHMARK(BM_EventLogClearFull)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace window_bench
