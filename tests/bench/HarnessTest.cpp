// The timing harness that the Windows benchmarks run on: the instances it makes of a
// registration, the loop it runs, the figures it prints. Figures are checked on manual time,
// which the benchmark states, so nothing here depends on the machine's speed.
#include <benchmark/benchmark.h>

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "RowName.h"

namespace {

int g_bodyRuns = 0;
int g_functionCalls = 0;
benchmark::IterationCount g_iterationsAfterLoop = 0;

// Each iteration only passes the argument to DoNotOptimize, so the body costs almost nothing; the
// registration below is what the list test checks.
void BM_Range(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(state.range(0));
}
// 8 << 10 is 8192; with the default multiplier of 8 the range gives 8, 64, 512 and 4096, then the
// upper bound 8192 itself, which is the list the RangeInPowersOfEight row expects.
BENCHMARK(BM_Range)->Range(8, 8 << 10);

void BM_RangeNotPower(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(state.range(0));
}
// With a multiplier of 2 from 3 to 20, the ends 3 and 20 are kept and the powers of two strictly
// between them are added: 3, 4, 8, 16, 20.
BENCHMARK(BM_RangeNotPower)->RangeMultiplier(2)->Range(3, 20);

void BM_Named(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(state.range(1));
}
// Argument names, the fixed count and real time each add a part to the instance name:
// BM_Named/leds:1024/digits:256/iterations:7/real_time.
BENCHMARK(BM_Named)->ArgNames({"leds", "digits"})->Args({1024, 256})->Iterations(7)->UseRealTime();

void BM_Flag(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(state.range(0));
}
// Two Arg calls make two instances, journal:0 and journal:1, each carrying the iterations:3 and
// manual_time parts.
BENCHMARK(BM_Flag)->ArgName("journal")->Arg(0)->Arg(1)->UseManualTime()->Iterations(3);

// Counts each call of the function apart from each pass of its loop, so the test can tell one call
// of 2000 iterations from several smaller trial calls.
void BM_Fixed(benchmark::State& state) {
  ++g_functionCalls;
  for (auto _ : state) ++g_bodyRuns;
  // Read after the loop has finished, when iterations() holds the count that was actually run.
  g_iterationsAfterLoop = state.iterations();
}
BENCHMARK(BM_Fixed)->Iterations(2000);

// Four iterations of half a second each: two seconds in all.
void BM_Counters(benchmark::State& state) {
  // Under manual time each iteration reports 0.5 s, so the four iterations total the 2 s that
  // every rate below is divided by.
  for (auto _ : state) state.SetIterationTime(0.5);
  state.counters["plain"] = 10;
  // A rate divides by the run's time: 10 / 2 s prints as 5/s.
  state.counters["rate"] = benchmark::Counter(10, benchmark::Counter::kIsRate);
  // Inverting the rate gives seconds per unit: 2 s / 10 = 0.2 s, printed as 200ms.
  state.counters["per_call"] =
      benchmark::Counter(10, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // An iteration-invariant rate is multiplied by the iteration count before dividing by the time:
  // 3 * 4 / 2 s = 6/s.
  state.counters["invariant_rate"] =
      benchmark::Counter(3, benchmark::Counter::kIsIterationInvariantRate);
  // Averaged over the iterations: 8 / 4 = 2.
  state.counters["per_iteration"] = benchmark::Counter(8, benchmark::Counter::kAvgIterations);
  // A plain counter is printed with a decimal prefix: 2,500,000 becomes 2.5M.
  state.counters["big"] = 2'500'000;
  // 4 MiB over 2 s is printed as bytes_per_second with binary prefixes: 2Mi/s.
  state.SetBytesProcessed(4 * 1024 * 1024);
  // 3000 items over 2 s is 1500 a second, printed as 1.5k/s.
  state.SetItemsProcessed(3000);
}
// The millisecond unit makes the per-iteration figure 500 rather than 500000000.
BENCHMARK(BM_Counters)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

void BM_SkipBefore(benchmark::State& state) {
  // Skipping before the loop starts means the loop runs no pass at all; the test checks g_bodyRuns
  // stays 0.
  state.SkipWithError("no board");
  for (auto _ : state) ++g_bodyRuns;
}
BENCHMARK(BM_SkipBefore);

void BM_SkipInside(benchmark::State& state) {
  for (auto _ : state) {
    // The skip takes effect when the loop next checks the state, so the third pass completes and
    // no fourth starts, although ten were asked for.
    if (++g_bodyRuns == 3) state.SkipWithError("board lost");
  }
}
BENCHMARK(BM_SkipInside)->Iterations(10);

void BM_ReturnsEarly(benchmark::State& state) {
  // Leaving the loop by return means the requested five iterations are never completed, and the
  // test expects the harness to report that as an error.
  for (auto _ : state) return;
}
BENCHMARK(BM_ReturnsEarly)->Iterations(5);

// Ten milliseconds an iteration, by its own statement.
void BM_Growing(benchmark::State& state) {
  ++g_functionCalls;
  // No fixed count here, so the harness keeps calling the function with larger counts until the
  // stated time reaches the minimum time.
  for (auto _ : state) state.SetIterationTime(0.01);
}
BENCHMARK(BM_Growing)->UseManualTime();

// The flags stay until set again: back to the defaults.
void ResetFlags() {
  // Initialize keeps flags in global state between calls, so each run must be followed by a call
  // that sets them back.
  std::vector<std::string> defaults = {"harness_test", "--benchmark_filter=.",
                                       "--benchmark_min_time=0.5s", "--benchmark_min_time=0x",
                                       "--benchmark_list_tests=false"};
  std::vector<char*> argv;
  // Each pointer refers into a string in defaults, which lives until Initialize has returned;
  // data() is writable on a non-const string.
  for (std::string& f : defaults) argv.push_back(f.data());
  int argc = static_cast<int>(argv.size());
  // Initialize takes argc by pointer because it removes the flags it consumes from argv.
  benchmark::Initialize(&argc, argv.data());
}

// Runs the harness as a benchmark program would be, with these flags; returns its report.
std::string RunHarness(std::vector<std::string> flags) {
  // The program name goes first, since Initialize, like a real main, treats argv[0] as the program
  // and parses only what follows.
  flags.insert(flags.begin(), "harness_test");
  std::vector<char*> argv;
  for (std::string& f : flags) argv.push_back(f.data());
  // argv ends in a null pointer as a real main's does; argc, taken from flags after the insert,
  // does not count it.
  argv.push_back(nullptr);
  int argc = static_cast<int>(flags.size());
  benchmark::Initialize(&argc, argv.data());
  // Once Initialize has removed the flags it knows, only the program name should be left;
  // ReportUnrecognizedArguments returns true if anything else remains.
  EXPECT_FALSE(benchmark::ReportUnrecognizedArguments(argc, argv.data()));
  std::ostringstream out;
  benchmark::RunSpecifiedBenchmarks(out);
  // Resetting after the run keeps this run's filter and minimum time from carrying over into the
  // next test.
  ResetFlags();
  return out.str();
}

// getline drops the newline and yields no empty entry after a final newline, so a report with no
// output gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The report line of one instance, split into words.
std::vector<std::string> ResultWords(const std::string& report, const std::string& name) {
  // The first word has to equal the instance name in full, suffixes included, so a bare function
  // name never matches a line carrying /iterations:N or /manual_time.
  for (const std::string& line : Lines(report)) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (!words.empty() && words[0] == name) return words;
  }
  // On a miss the empty result makes the callers' size assertions stop the test after this
  // message, which includes the report.
  ADD_FAILURE() << "no line for " << name << " in:\n" << report;
  return {};
}

// One listing case: name becomes the test's name via RowName, filter is the regular expression
// passed, instances the exact lines expected.
struct ListRow {
  const char* name;
  const char* filter;
  std::vector<std::string> instances;
};

class HarnessLists : public ::testing::TestWithParam<ListRow> {};

TEST_P(HarnessLists, TheInstancesOfARegistration) {
  // --benchmark_list_tests prints the names of the matching instances, one per line, without
  // running them.
  const std::string report = RunHarness(
      {std::string("--benchmark_filter=") + GetParam().filter, "--benchmark_list_tests"});
  EXPECT_EQ(Lines(report), GetParam().instances);
}

// The trailing slash in "BM_Range/" keeps the BM_RangeNotPower instances out, because the filter
// is matched as a regular expression against the full name.
INSTANTIATE_TEST_SUITE_P(
    Table, HarnessLists,
    ::testing::Values(ListRow{"RangeInPowersOfEight",
                              "BM_Range/",
                              {"BM_Range/8", "BM_Range/64", "BM_Range/512", "BM_Range/4096",
                               "BM_Range/8192"}},
                      ListRow{"RangeWithItsOwnMultiplier",
                              "BM_RangeNotPower",
                              {"BM_RangeNotPower/3", "BM_RangeNotPower/4", "BM_RangeNotPower/8",
                               "BM_RangeNotPower/16", "BM_RangeNotPower/20"}},
                      ListRow{"NamedArgumentsIterationsRealTime",
                              "BM_Named",
                              {"BM_Named/leds:1024/digits:256/iterations:7/real_time"}},
                      ListRow{"OneNamedArgumentManualTime",
                              "BM_Flag",
                              {"BM_Flag/journal:0/iterations:3/manual_time",
                               "BM_Flag/journal:1/iterations:3/manual_time"}},
                      ListRow{"FilterIsARegularExpression",
                              "^BM_Flag/journal:1",
                              {"BM_Flag/journal:1/iterations:3/manual_time"}},
                      ListRow{"FilterMatchingNothing", "^NoSuch$", {}}),
    RowName());

TEST(Harness, RunsAFixedIterationCountExactlyOnce) {
  g_bodyRuns = 0;
  g_functionCalls = 0;
  const std::string report = RunHarness({"--benchmark_filter=BM_Fixed"});
  EXPECT_EQ(g_functionCalls, 1);
  EXPECT_EQ(g_bodyRuns, 2000);
  EXPECT_EQ(g_iterationsAfterLoop, 2000);
  const std::vector<std::string> words = ResultWords(report, "BM_Fixed/iterations:2000");
  // A console result line splits into six words: name, time, unit, CPU time, unit, iterations;
  // words[5] is therefore the iteration count.
  ASSERT_EQ(words.size(), 6u) << report;
  EXPECT_EQ(words[2], "ns");
  EXPECT_EQ(words[5], "2000");
}

TEST(Harness, GrowsTheIterationsUntilTheMinimumTime) {
  g_functionCalls = 0;
  const std::string report = RunHarness({"--benchmark_filter=BM_Growing"});
  const std::vector<std::string> words = ResultWords(report, "BM_Growing/manual_time");
  ASSERT_EQ(words.size(), 6u) << report;
  const long long iterations = std::stoll(words[5]);
  // 0.5 s at 10 ms an iteration, and not more than the last step's reach past it.
  EXPECT_GE(iterations, 50);
  EXPECT_LE(iterations, 50 * 14);
  // More than one call proves the count was found by trial runs of growing size, not set up front.
  EXPECT_GT(g_functionCalls, 1) << "the count was not grown";
  // 0.01 s is 10,000,000 ns, and nanoseconds are the unit when none is set.
  EXPECT_EQ(words[1], "10000000") << "10 ms an iteration, in the default unit";
  EXPECT_EQ(words[2], "ns");
}

TEST(Harness, MinimumTimeFlagInSecondsAndAsAnIterationCount) {
  const std::string longer =
      RunHarness({"--benchmark_filter=BM_Growing", "--benchmark_min_time=2s"});
  const std::vector<std::string> words = ResultWords(longer, "BM_Growing/manual_time");
  ASSERT_EQ(words.size(), 6u) << longer;
  EXPECT_GE(std::stoll(words[5]), 200);

  const std::string counted =
      RunHarness({"--benchmark_filter=BM_Growing", "--benchmark_min_time=5x"});
  const std::vector<std::string> exact = ResultWords(counted, "BM_Growing/manual_time");
  ASSERT_EQ(exact.size(), 6u) << counted;
  EXPECT_EQ(exact[5], "5");
}

struct CounterRow {
  const char* name;
  const char* counter;
  const char* printed;
};

class HarnessCounters : public ::testing::TestWithParam<CounterRow> {};

TEST_P(HarnessCounters, PrintsTheFinishedFigure) {
  // Every row reruns BM_Counters and checks one counter, so a wrong figure fails under its own
  // counter's name.
  const std::string report = RunHarness({"--benchmark_filter=BM_Counters"});
  const std::vector<std::string> words =
      ResultWords(report, "BM_Counters/iterations:4/manual_time");
  ASSERT_GE(words.size(), 6u) << report;
  // 0.5 s an iteration, shown in milliseconds because the registration sets that unit.
  EXPECT_EQ(words[1], "500") << "time per iteration, ms";
  EXPECT_EQ(words[5], "4");
  std::map<std::string, std::string> counters;
  // After the six fixed words each word is a name=value counter; one without '=' means the line is
  // not laid out as expected.
  for (std::size_t i = 6; i < words.size(); ++i) {
    const std::size_t eq = words[i].find('=');
    ASSERT_NE(eq, std::string::npos) << words[i];
    counters[words[i].substr(0, eq)] = words[i].substr(eq + 1);
  }
  ASSERT_EQ(counters.count(GetParam().counter), 1u) << report;
  EXPECT_EQ(counters[GetParam().counter], GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HarnessCounters,
    ::testing::Values(CounterRow{"Plain", "plain", "10"},
                      CounterRow{"PlainWithPrefix", "big", "2.5M"},
                      CounterRow{"RatePerSecondOfTheRun", "rate", "5/s"},
                      CounterRow{"InvertedRateIsATime", "per_call", "200ms"},
                      CounterRow{"IterationInvariantRate", "invariant_rate", "6/s"},
                      CounterRow{"AveragedOverIterations", "per_iteration", "2"},
                      CounterRow{"BytesInBinaryPrefixes", "bytes_per_second", "2Mi/s"},
                      CounterRow{"Items", "items_per_second", "1.5k/s"}),
    RowName());

TEST(Harness, SkipBeforeTheLoopRunsNoIterationAndReportsTheError) {
  g_bodyRuns = 0;
  const std::string report = RunHarness({"--benchmark_filter=BM_SkipBefore"});
  EXPECT_EQ(g_bodyRuns, 0);
  // The skipped instance has no iterations or time suffix, and its result line carries the message
  // in quotes.
  EXPECT_NE(report.find("BM_SkipBefore ERROR OCCURRED: 'no board'"), std::string::npos) << report;
}

TEST(Harness, SkipInsideTheLoopEndsItAfterThatIteration) {
  g_bodyRuns = 0;
  const std::string report = RunHarness({"--benchmark_filter=BM_SkipInside"});
  EXPECT_EQ(g_bodyRuns, 3);
  // Only the message is searched for, since this instance's name carries the /iterations:10 part.
  EXPECT_NE(report.find("ERROR OCCURRED: 'board lost'"), std::string::npos) << report;
}

TEST(Harness, ALoopLeftEarlyIsAnError) {
  const std::string report = RunHarness({"--benchmark_filter=BM_ReturnsEarly"});
  EXPECT_NE(report.find("BM_ReturnsEarly/iterations:5 ERROR OCCURRED:"), std::string::npos)
      << report;
}

// Initialize removes the flags it knows and moves the rest down, leaving the program name, the
// unknown flag and a null pointer in its place.
TEST(Harness, KeepsOnlyTheArgumentsItDoesNotKnow) {
  std::string program = "bench";
  std::string filter = "--benchmark_filter=^$";
  std::string other = "--platform=offscreen";
  std::string listing = "--benchmark_list_tests";
  std::vector<char*> argv = {program.data(), filter.data(), other.data(), listing.data(), nullptr};
  // Four counts the real arguments only, not the null pointer that ends argv.
  int argc = 4;
  benchmark::Initialize(&argc, argv.data());
  ASSERT_EQ(argc, 2);
  EXPECT_EQ(std::string(argv[1]), other);
  EXPECT_EQ(argv[2], nullptr);
  ::testing::internal::CaptureStderr();
  // The unknown flag is reported on stderr, which is captured so the test can look for it.
  EXPECT_TRUE(benchmark::ReportUnrecognizedArguments(argc, argv.data()));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("--platform=offscreen"),
            std::string::npos);
  // With only the program name left there is nothing to report, so the call returns false.
  argc = 1;
  EXPECT_FALSE(benchmark::ReportUnrecognizedArguments(argc, argv.data()));
  // This test set the filter and list flags through Initialize directly, so they are reset here as
  // RunHarness would do.
  ResetFlags();
}

}  // namespace
