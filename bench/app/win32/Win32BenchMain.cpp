// The Win32 window benchmarks' program.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
