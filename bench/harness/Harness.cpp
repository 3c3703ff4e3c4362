// The timing harness: registration, the timed loop, the iteration count, the report.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <regex>
#include <thread>
#include <utility>

#include "Clocks.h"

namespace benchmark {

namespace {

// Upper bound on how far Runner grows the iteration count.
constexpr IterationCount kMaxIterations = 1'000'000'000;
// Seconds a run must last before its result is kept, unless the benchmark or a flag sets another
// figure.
constexpr double kDefaultMinTime = 0.5;

struct Flags {
  std::string program = "benchmark";
  std::string filter = ".";
  double minTime = kDefaultMinTime;
  IterationCount minIterations = 0;  // "--benchmark_min_time=<n>x": exactly n iterations
  bool listTests = false;
};

Flags& TheFlags() {
  static Flags flags;
  return flags;
}

// A function-local static exists before its first use, so BENCHMARK registrations made during
// static initialisation find the vector ready.
std::vector<std::unique_ptr<internal::Benchmark>>& Registered() {
  static std::vector<std::unique_ptr<internal::Benchmark>> benchmarks;
  return benchmarks;
}

double UnitPerSecond(TimeUnit unit) {
  switch (unit) {
    case kNanosecond:
      return 1e9;
    case kMicrosecond:
      return 1e6;
    case kMillisecond:
      return 1e3;
    case kSecond:
      return 1;
  }
  // Reached only by a value outside the enumeration; it falls back to nanoseconds.
  return 1e9;
}

const char* UnitName(TimeUnit unit) {
  switch (unit) {
    case kNanosecond:
      return "ns";
    case kMicrosecond:
      return "us";
    case kMillisecond:
      return "ms";
    case kSecond:
      return "s";
  }
  return "ns";
}

// 12345 -> "12.35k", 0.0000123 -> "12.3u"; binary prefixes for counters in 1024s.
std::string HumanReadable(double value, Counter::OneK oneK) {
  // Zero, infinities and NaN are printed with %g and no prefix.
  if (value == 0 || !std::isfinite(value)) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
  }
  const double base = oneK == Counter::kIs1024 ? 1024.0 : 1000.0;
  static const char* const kBig1000[] = {"", "k", "M", "G", "T", "P"};
  static const char* const kBig1024[] = {"", "Ki", "Mi", "Gi", "Ti", "Pi"};
  static const char* const kSmall[] = {"", "m", "u", "n", "p", "f"};
  const char* prefix = "";
  double scaled = value;
  if (std::fabs(scaled) >= 1) {
    std::size_t i = 0;
    // Divides by the base until the value drops below it or the prefixes run out at P.
    while (std::fabs(scaled) >= base && i + 1 < std::size(kBig1000)) {
      scaled /= base;
      ++i;
    }
    prefix = oneK == Counter::kIs1024 ? kBig1024[i] : kBig1000[i];
  } else {
    std::size_t i = 0;
    // Multiplies by 1000 until the value reaches 1 or the prefixes run out at f: 0.0000123 becomes
    // 0.0123 (m), then 12.3 (u).
    while (std::fabs(scaled) < 1 && i + 1 < std::size(kSmall)) {
      scaled *= 1000;
      ++i;
    }
    prefix = kSmall[i];
  }
  char text[48];
  std::snprintf(text, sizeof text, "%.4g%s", scaled, prefix);
  return text;
}

// Three significant digits at least, as a column entry.
std::string TimeText(double value) {
  char text[48];
  // Decimals shrink as the value grows: 3.14159 gives "3.14", 42.77 gives "42.8", 1234.4 gives
  // "1234".
  if (value < 10)
    std::snprintf(text, sizeof text, "%.2f", value);
  else if (value < 100)
    std::snprintf(text, sizeof text, "%.1f", value);
  else
    std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

// With argument names rate and coalesce_ms, args {20000, 10}, one iteration and manual time, the
// name is "BM_EventLogSustained/rate:20000/coalesce_ms:10/iterations:1/manual_time".
std::string InstanceName(const internal::Benchmark& b, const std::vector<std::int64_t>& args) {
  std::string name = b.name;
  for (std::size_t i = 0; i < args.size(); ++i) {
    name += '/';
    if (i < b.argNames.size() && !b.argNames[i].empty()) name += b.argNames[i] + ':';
    name += std::to_string(args[i]);
  }
  if (b.minTime > 0) {
    char text[48];
    std::snprintf(text, sizeof text, "/min_time:%.3f", b.minTime);
    name += text;
  }
  if (b.iterations > 0) name += "/iterations:" + std::to_string(b.iterations);
  // Manual time takes precedence, so only one of the two suffixes appears.
  if (b.manualTime)
    name += "/manual_time";
  else if (b.realTime)
    name += "/real_time";
  return name;
}

struct Instance {
  const internal::Benchmark* benchmark;
  std::vector<std::int64_t> args;
  std::string name;
};

std::vector<Instance> Instances() {
  std::vector<Instance> all;
  for (const auto& b : Registered()) {
    std::vector<std::vector<std::int64_t>> sets = b->argSets;
    // A benchmark with no argument sets still runs once, with empty arguments.
    if (sets.empty()) sets.emplace_back();
    for (auto& args : sets) all.push_back(Instance{b.get(), args, InstanceName(*b, args)});
  }
  return all;
}

bool ParseFlag(const std::string& arg, const char* flag, std::string& value) {
  const std::string prefix = std::string("--") + flag + "=";
  // rfind from position 0 matches only when the argument starts with the prefix.
  if (arg.rfind(prefix, 0) != 0) return false;
  value = arg.substr(prefix.size());
  return true;
}

}  // namespace

// ---- State -------------------------------------------------------------------------------

State::State(std::vector<std::int64_t> args, IterationCount iterations)
    : max_iterations(iterations), args_(std::move(args)), remaining_(iterations) {}

State::Iterator State::begin() {
  StartLoop();
  return Iterator(this);
}

// The first call starts the loop; each true consumes one iteration, and the call that finds none
// left stops the timer.
bool State::KeepRunning() {
  if (!started_) StartLoop();
  if (remaining_ > 0) {
    --remaining_;
    return true;
  }
  FinishLoop();
  return false;
}

void State::StartLoop() {
  started_ = true;
  // A benchmark skipped before its loop runs zero iterations and never starts the timer.
  if (skipped_) {
    remaining_ = 0;
    return;
  }
  ResumeTiming();
}

void State::FinishLoop() {
  // FinishLoop is reached both from the loop's end and from RunOnce afterwards; the flag makes the
  // second call do nothing.
  if (finished_) return;
  finished_ = true;
  if (running_) PauseTiming();
}

void State::PauseTiming() {
  if (!running_) return;
  // Intervals add up, so several pause and resume pairs give the total of the timed stretches.
  realSeconds_ += internal::WallSeconds() - realStart_;
  cpuSeconds_ += internal::ThreadCpuSeconds() - cpuStart_;
  running_ = false;
}

void State::ResumeTiming() {
  if (running_) return;
  running_ = true;
  // The wall clock is read last here and first in PauseTiming, so each wall interval lies within
  // its CPU interval.
  cpuStart_ = internal::ThreadCpuSeconds();
  realStart_ = internal::WallSeconds();
}

void State::SkipWithError(const std::string& message) {
  if (!skipped_) {
    skipped_ = true;
    error_ = message;
    // Only the first skip records its message and the iterations done so far; later calls just end
    // the loop.
    completedAtSkip_ = max_iterations - std::max<IterationCount>(remaining_, 0);
  }
  // Clearing the remaining count makes the loop end at its next check.
  remaining_ = 0;
}

void State::SetIterationTime(double seconds) {
  // Adds to the run's total; with UseManualTime, Runner reports this sum as the real time.
  manualSeconds_ += seconds;
}

void State::SetBytesProcessed(std::int64_t bytes) {
  counters["bytes_per_second"] =
      Counter(static_cast<double>(bytes), Counter::kIsRate, Counter::kIs1024);
}

void State::SetItemsProcessed(std::int64_t items) {
  counters["items_per_second"] = Counter(static_cast<double>(items), Counter::kIsRate);
}

void State::SetLabel(const std::string& label) {
  label_ = label;
}

std::int64_t State::range(std::size_t i) const {
  // An index past the arguments reads 0.
  return i < args_.size() ? args_[i] : 0;
}

// After a skip, the count frozen at that moment is returned.
IterationCount State::iterations() const {
  if (skipped_) return completedAtSkip_;
  return max_iterations - std::max<IterationCount>(remaining_, 0);
}

// ---- Registration ------------------------------------------------------------------------

namespace internal {

Benchmark::Benchmark(std::string n, Function f) : name(std::move(n)), function(f) {}

Benchmark* Benchmark::Arg(std::int64_t x) {
  argSets.push_back({x});
  return this;
}

Benchmark* Benchmark::Args(const std::vector<std::int64_t>& args) {
  argSets.push_back(args);
  return this;
}

// Pushes lo, each power of the multiplier strictly between lo and hi, then hi: lo 8, hi 100,
// multiplier 8 gives 8, 64, 100.
Benchmark* Benchmark::Range(std::int64_t lo, std::int64_t hi) {
  argSets.push_back({lo});
  // A multiplier below 2 is raised to 2, so the power keeps growing and the loop ends.
  const std::int64_t m = std::max(rangeMultiplier, 2);
  for (std::int64_t p = 1; p < hi; p *= m) {
    if (p > lo) argSets.push_back({p});
    // Stops before p times m could pass hi.
    if (p > hi / m) break;
  }
  if (hi != lo) argSets.push_back({hi});
  return this;
}

Benchmark* Benchmark::RangeMultiplier(int multiplier) {
  rangeMultiplier = multiplier;
  return this;
}

Benchmark* Benchmark::DenseRange(std::int64_t start, std::int64_t limit, int step) {
  // A step below 1 is taken as 1, so the loop always advances.
  for (std::int64_t x = start; x <= limit; x += std::max(step, 1)) argSets.push_back({x});
  return this;
}

Benchmark* Benchmark::ArgName(const std::string& n) {
  // Replaces any earlier names with this single one.
  argNames = {n};
  return this;
}

Benchmark* Benchmark::ArgNames(const std::vector<std::string>& names) {
  argNames = names;
  return this;
}

Benchmark* Benchmark::Iterations(IterationCount n) {
  iterations = n;
  return this;
}

Benchmark* Benchmark::MinTime(double seconds) {
  minTime = seconds;
  return this;
}

Benchmark* Benchmark::UseRealTime() {
  realTime = true;
  return this;
}

Benchmark* Benchmark::UseManualTime() {
  manualTime = true;
  return this;
}

Benchmark* Benchmark::Unit(TimeUnit u) {
  unit = u;
  return this;
}

// The registry owns each Benchmark on the heap, so the returned pointer stays valid for chained
// calls as the vector grows.
Benchmark* Register(const char* name, Function function) {
  Registered().push_back(std::make_unique<Benchmark>(name, function));
  return Registered().back().get();
}

// Runs one instance: the function again with more iterations until a run lasts long enough.
class Runner {
 public:
  struct Result {
    IterationCount iterations = 0;
    double realSeconds = 0;
    double cpuSeconds = 0;
    bool failed = false;
    std::string error;
    std::string label;
    UserCounters counters;
  };

  static Result Run(const Instance& instance) {
    const Benchmark& b = *instance.benchmark;
    const Flags& flags = TheFlags();
    // A benchmark's own MinTime or Iterations overrides the command-line flags.
    const double minTime = b.minTime > 0 ? b.minTime : flags.minTime;
    IterationCount fixed = b.iterations > 0 ? b.iterations : flags.minIterations;
    IterationCount n = fixed > 0 ? fixed : 1;
    for (;;) {
      Result r = RunOnce(b, instance.args, n);
      // A fixed count, a failure or the iteration cap ends the search after one run.
      if (fixed > 0 || r.failed || n >= kMaxIterations) return r;
      const double seconds = r.realSeconds;
      // Manual and real-time benchmarks are judged on r.realSeconds (the manual sum for manual
      // time); others on CPU time.
      const double measured = b.manualTime || b.realTime ? seconds : r.cpuSeconds;
      if (measured >= minTime) return r;
      // Aim a little past the minimum time, growing at most tenfold a step.
      double factor = measured > 0 ? 1.4 * minTime / measured : 10.0;
      factor = std::min(factor, 10.0);
      const auto next = static_cast<IterationCount>(static_cast<double>(n) * factor);
      // At least one more iteration, so a factor that rounds n back to itself still grows the
      // count.
      n = std::min(kMaxIterations, std::max(n + 1, next));
    }
  }

 private:
  static Result RunOnce(const Benchmark& b, const std::vector<std::int64_t>& args,
                        IterationCount n) {
    // A fresh State each attempt, so times and counters from a shorter run do not carry over.
    State state(args, n);
    b.function(state);
    // Stops the timer if the function returned without finishing its loop.
    state.FinishLoop();
    Result r;
    r.iterations = state.iterations();
    r.realSeconds = b.manualTime ? state.manualSeconds_ : state.realSeconds_;
    r.cpuSeconds = state.cpuSeconds_;
    r.failed = state.skipped_;
    r.error = state.error_;
    r.label = state.label_;
    r.counters = state.counters;
    // Fewer iterations than asked, without a skip, means the function left its loop early.
    if (!r.failed && state.iterations() < n) {
      r.failed = true;
      r.error = "the benchmark returned before its loop ended";
    }
    return r;
  }
};

}  // namespace internal

namespace {

// The figure a counter stands for once the run is known.
double Finished(const Counter& c, const internal::Runner::Result& r, bool cpuClock) {
  // Flags apply in order: times iterations, divided by iterations, divided by seconds of the
  // chosen clock, then inverted.
  double v = c.value;
  const double iterations = static_cast<double>(r.iterations);
  if ((c.flags & Counter::kIsIterationInvariant) != 0) v *= iterations;
  if ((c.flags & Counter::kAvgIterations) != 0 && iterations > 0) v /= iterations;
  if ((c.flags & Counter::kIsRate) != 0) {
    const double seconds = cpuClock ? r.cpuSeconds : r.realSeconds;
    v = seconds > 0 ? v / seconds : 0;
  }
  if ((c.flags & Counter::kInvert) != 0 && v != 0) v = 1.0 / v;
  return v;
}

void PrintHeader(std::ostream& out, std::size_t nameWidth) {
  // The stamp stays empty when localtime fails.
  char stamp[64] = "";
  const std::time_t now = std::time(nullptr);
  if (const std::tm* local = std::localtime(&now))
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", local);
  out << stamp << "\nRunning " << TheFlags().program << "\nRun on "
      << std::thread::hardware_concurrency()
      << " CPU(s); timing harness of bench/harness, CPU time of the benchmark's thread\n";
  // 58 characters cover the Time, CPU and Iterations columns after the name.
  const std::string rule(nameWidth + 58, '-');
  char line[512];
  std::snprintf(line, sizeof line, "%-*s %13s %15s %12s %s", static_cast<int>(nameWidth),
                "Benchmark", "Time", "CPU", "Iterations", "UserCounters...");
  out << rule << '\n' << line << '\n' << rule << '\n';
}

void PrintResult(std::ostream& out, const Instance& instance, const internal::Runner::Result& r,
                 std::size_t nameWidth) {
  const internal::Benchmark& b = *instance.benchmark;
  char line[512];
  if (r.failed) {
    std::snprintf(line, sizeof line, "%-*s ERROR OCCURRED: '%s'", static_cast<int>(nameWidth),
                  instance.name.c_str(), r.error.c_str());
    out << line << std::endl;
    return;
  }
  const double perUnit = UnitPerSecond(b.unit);
  // At least 1, so a run with no iterations does not divide by zero.
  const double iterations = static_cast<double>(std::max<IterationCount>(r.iterations, 1));
  const std::string time = TimeText(r.realSeconds * perUnit / iterations);
  const std::string cpu = TimeText(r.cpuSeconds * perUnit / iterations);
  std::snprintf(line, sizeof line, "%-*s %10s %-2s %12s %-2s %12lld", static_cast<int>(nameWidth),
                instance.name.c_str(), time.c_str(), UnitName(b.unit), cpu.c_str(),
                UnitName(b.unit), static_cast<long long>(r.iterations));
  out << line;
  // Rate counters divide by CPU time unless the benchmark uses real or manual time.
  const bool cpuClock = !b.manualTime && !b.realTime;
  for (const auto& [name, counter] : r.counters) {
    out << ' ' << name << '=' << HumanReadable(Finished(counter, r, cpuClock), counter.oneK);
    // An inverted rate is a time, so it gets "s"; a plain rate gets "/s".
    if ((counter.flags & Counter::kIsRate) != 0)
      out << ((counter.flags & Counter::kInvert) != 0 ? "s" : "/s");
  }
  if (!r.label.empty()) out << ' ' << r.label;
  out << std::endl;
}

}  // namespace

// ---- The program's entry points ----------------------------------------------------------

void Initialize(int* argc, char** argv) {
  Flags& flags = TheFlags();
  if (*argc > 0 && argv[0] != nullptr) flags.program = argv[0];
  // argv[0] is kept; recognised flags are dropped and the remaining arguments moved forward in
  // order.
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    const std::string arg = argv[i];
    std::string value;
    if (ParseFlag(arg, "benchmark_filter", value)) {
      flags.filter = value;
    } else if (ParseFlag(arg, "benchmark_min_time", value)) {
      // "100x" sets exactly 100 iterations; "2s" or "2" sets two seconds; text atoll or atof
      // cannot read gives 0.
      if (!value.empty() && value.back() == 'x') {
        flags.minIterations = std::atoll(value.c_str());
      } else {
        if (!value.empty() && value.back() == 's') value.pop_back();
        flags.minTime = std::atof(value.c_str());
      }
    } else if (arg == "--benchmark_list_tests" || arg == "--benchmark_list_tests=true") {
      flags.listTests = true;
    } else if (arg == "--benchmark_list_tests=false") {
      flags.listTests = false;
    } else {
      argv[kept++] = argv[i];
    }
  }
  // The array is cut short with a null pointer after the last kept argument.
  if (kept < *argc) argv[kept] = nullptr;
  *argc = std::min(*argc, kept);
}

bool ReportUnrecognizedArguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    std::cerr << TheFlags().program << ": error: unrecognized command-line flag: " << argv[i]
              << '\n';
  // True when anything besides the program name was left over.
  return argc > 1;
}

std::size_t RunSpecifiedBenchmarks() {
  return RunSpecifiedBenchmarks(std::cout);
}

std::size_t RunSpecifiedBenchmarks(std::ostream& out) {
  const Flags& flags = TheFlags();
  // An empty filter or "all" selects every instance.
  const std::string pattern = flags.filter.empty() || flags.filter == "all" ? "." : flags.filter;
  std::regex filter;
  // A filter that is not a valid regex is reported, nothing runs and 0 is returned.
  try {
    filter = std::regex(pattern);
  } catch (const std::regex_error&) {
    std::cerr << flags.program << ": error: bad filter '" << pattern << "'\n";
    return 0;
  }
  std::vector<Instance> selected;
  // regex_search matches anywhere in the name, so "Sustained" selects every sustained instance.
  for (Instance& instance : Instances())
    if (std::regex_search(instance.name, filter)) selected.push_back(std::move(instance));
  // Listing prints the selected names, runs nothing and returns 0.
  if (flags.listTests) {
    for (const Instance& instance : selected) out << instance.name << '\n';
    return 0;
  }
  // The name column is never narrower than 10 characters.
  std::size_t nameWidth = 10;
  for (const Instance& instance : selected) nameWidth = std::max(nameWidth, instance.name.size());
  PrintHeader(out, nameWidth);
  for (const Instance& instance : selected)
    PrintResult(out, instance, internal::Runner::Run(instance), nameWidth);
  return selected.size();
}

void Shutdown() {}

}  // namespace benchmark
