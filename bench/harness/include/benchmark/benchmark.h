// Our own timing harness for the builds that have no Google Benchmark (the Windows cross
// build, run under Wine). It offers the part of that library's interface the programs under
// bench/ call, with the same meaning, so one source serves both builds:
//   - the timed loop `for (auto _ : state)`, PauseTiming/ResumeTiming, SkipWithError,
//     manual time (SetIterationTime), range(i), iterations(), max_iterations;
//   - counters with the rate, per-iteration, iteration-invariant and invert flags, and the
//     bytes/items processed rates;
//   - BENCHMARK(fn) with Arg, Args, Range, RangeMultiplier, DenseRange, ArgName, ArgNames,
//     Iterations, MinTime, UseRealTime, UseManualTime, Unit;
//   - Initialize, ReportUnrecognizedArguments, RunSpecifiedBenchmarks, Shutdown and
//     BENCHMARK_MAIN, with the flags --benchmark_filter=<regex>,
//     --benchmark_min_time=<seconds>[s] (or <n>x: n iterations) and
//     --benchmark_list_tests[=true|false].
// Each benchmark prints one line in the usual columns (name, time and CPU time per
// iteration, iterations, counters). Without Iterations(n) the loop count grows until a run
// lasts at least the minimum time (0.5 s) by the benchmark's clock: CPU time of the running
// thread, or wall time with UseRealTime, or the manual time with UseManualTime.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace benchmark {

using IterationCount = std::int64_t;

enum TimeUnit { kNanosecond, kMicrosecond, kMillisecond, kSecond };

// A user counter: a value and how it is turned into the figure printed.
class Counter {
 public:
  enum Flags : std::uint32_t {
    kDefaults = 0,
    // Divided by the benchmark's time in seconds.
    kIsRate = 1u << 0,
    // Accepted for compatibility; one thread runs each benchmark, so it changes nothing.
    kAvgThreads = 1u << 1,
    kAvgThreadsRate = kIsRate | kAvgThreads,
    // Multiplied by the number of iterations (the value was given for one).
    kIsIterationInvariant = 1u << 2,
    kIsIterationInvariantRate = kIsRate | kIsIterationInvariant,
    // Divided by the number of iterations.
    kAvgIterations = 1u << 3,
    kAvgIterationsRate = kIsRate | kAvgIterations,
    // Inverted last: a rate of calls becomes the time of one call.
    kInvert = 1u << 31
  };
  // The base of the prefixes printed (k, M, ... or Ki, Mi, ...).
  enum OneK { kIs1000 = 1000, kIs1024 = 1024 };

  Counter(double v = 0.0, Flags f = kDefaults, OneK k = kIs1000) : value(v), flags(f), oneK(k) {}

  operator const double&() const { return value; }
  operator double&() { return value; }

  double value;
  Flags flags;
  OneK oneK;
};

constexpr Counter::Flags operator|(Counter::Flags a, Counter::Flags b) {
  return static_cast<Counter::Flags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

using UserCounters = std::map<std::string, Counter>;

namespace internal {
class Runner;
}

// One run of a benchmark function over max_iterations iterations.
class State {
 public:
#if defined(__GNUC__)
  struct __attribute__((unused)) Value {};
#else
  struct Value {};
#endif
  // The iterator of the timed loop; the loop ends after max_iterations or at SkipWithError.
  class Iterator {
   public:
    explicit Iterator(State* state) : state_(state) {}
    Value operator*() const { return {}; }
    Iterator& operator++() {
      --state_->remaining_;
      return *this;
    }
    bool operator!=(const Iterator&) const {
      if (state_->remaining_ > 0) [[likely]]
        return true;
      state_->FinishLoop();
      return false;
    }

   private:
    State* state_;
  };

  Iterator begin();
  Iterator end() {
    return Iterator(nullptr);
  }
  // The other loop form: true while iterations remain.
  bool KeepRunning();

  // Time spent between the two is not counted.
  void PauseTiming();
  void ResumeTiming();
  // Ends the loop after the current iteration; the benchmark reports the message instead of
  // figures.
  void SkipWithError(const std::string& message);
  bool error_occurred() const {
    return skipped_;
  }
  // The time of this iteration for a benchmark with UseManualTime.
  void SetIterationTime(double seconds);
  // Rates printed as bytes_per_second and items_per_second.
  void SetBytesProcessed(std::int64_t bytes);
  void SetItemsProcessed(std::int64_t items);
  // A text printed after the counters.
  void SetLabel(const std::string& label);

  // The i-th argument of this instance.
  std::int64_t range(std::size_t i = 0) const;
  // Iterations completed so far (after the loop: all of them).
  IterationCount iterations() const;

  const IterationCount max_iterations;
  UserCounters counters;

 private:
  friend class internal::Runner;
  State(std::vector<std::int64_t> args, IterationCount iterations);
  void StartLoop();
  void FinishLoop();

  std::vector<std::int64_t> args_;
  IterationCount remaining_;
  IterationCount completedAtSkip_ = 0;
  bool started_ = false;
  bool finished_ = false;
  bool running_ = false;
  bool skipped_ = false;
  std::string error_;
  std::string label_;
  double realStart_ = 0;
  double cpuStart_ = 0;
  double realSeconds_ = 0;
  double cpuSeconds_ = 0;
  double manualSeconds_ = 0;
};

namespace internal {

using Function = void (*)(State&);

// A registered benchmark: a function and the instances (argument sets) it runs with.
class Benchmark {
 public:
  Benchmark(std::string name, Function function);

  Benchmark* Arg(std::int64_t x);
  Benchmark* Args(const std::vector<std::int64_t>& args);
  // lo, then the powers of the multiplier (8 unless set) between, then hi.
  Benchmark* Range(std::int64_t lo, std::int64_t hi);
  Benchmark* RangeMultiplier(int multiplier);
  Benchmark* DenseRange(std::int64_t start, std::int64_t limit, int step = 1);
  Benchmark* ArgName(const std::string& name);
  Benchmark* ArgNames(const std::vector<std::string>& names);
  Benchmark* Iterations(IterationCount n);
  Benchmark* MinTime(double seconds);
  Benchmark* UseRealTime();
  Benchmark* UseManualTime();
  Benchmark* Unit(TimeUnit unit);

  const std::string name;
  const Function function;
  std::vector<std::vector<std::int64_t>> argSets;
  std::vector<std::string> argNames;
  int rangeMultiplier = 8;
  IterationCount iterations = 0;
  double minTime = 0;
  bool realTime = false;
  bool manualTime = false;
  TimeUnit unit = kNanosecond;
};

Benchmark* Register(const char* name, Function function);

}  // namespace internal

// Takes the --benchmark_* flags out of argv.
void Initialize(int* argc, char** argv);
// Prints every argument left after Initialize; true if there was one.
bool ReportUnrecognizedArguments(int argc, char** argv);
// Runs every benchmark the filter selects and prints the report; returns how many ran.
std::size_t RunSpecifiedBenchmarks();
// The same, printing to out.
std::size_t RunSpecifiedBenchmarks(std::ostream& out);
void Shutdown();

// Keeps the compiler from dropping the computation of value, or keeping it in a register
// only: its address escapes into an empty assembly statement that may read any memory.
template <class T>
inline void DoNotOptimize(const T& value) {
  asm volatile("" : : "r"(&value) : "memory");
}
inline void ClobberMemory() {
  asm volatile("" : : : "memory");
}

}  // namespace benchmark

#define CORVALA_BENCH_CONCAT2(a, b) a##b
#define CORVALA_BENCH_CONCAT(a, b) CORVALA_BENCH_CONCAT2(a, b)
#define BENCHMARK(fn)                                                             \
  [[maybe_unused]] static ::benchmark::internal::Benchmark* CORVALA_BENCH_CONCAT( \
      corvala_bench_registered_, __LINE__) = ::benchmark::internal::Register(#fn, fn)

#define BENCHMARK_MAIN()                                                \
  int main(int argc, char** argv) {                                     \
    ::benchmark::Initialize(&argc, argv);                               \
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
    ::benchmark::RunSpecifiedBenchmarks();                              \
    ::benchmark::Shutdown();                                            \
    return 0;                                                           \
  }                                                                     \
  int main(int, char**)
