/*
 * Implements the shared measuring helpers: a steady nanosecond clock, nearest-rank percentiles,
 * the two simulated racks, the mapping between switch events and log lines, and the thread that
 * emits switch events at a steady rate.
 */
#include "WindowBench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <thread>

#include "CorvalaSim.h"

namespace window_bench {

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double Percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  // The rank rounds p*(n-1), so 101 samples at p 0.99 give index 99; the min below keeps p above 1
  // in range.
  const auto i = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1) + 0.5);
  return samples[std::min(i, samples.size() - 1)];
}

void DefineLogRack() {
  CorvalaSim_Reset();
  CorvalaSim_SetJournaling(0);
  CorvalaSimBoard board{};
  board.identifier = "BENCH1";
  board.handle = kLogBoard;
  board.caps.nSwitchCount = kSwitches;
  board.caps.nSwitchFirst = 0;
  board.caps.nSwitchLast = kSwitches - 1;
  board.caps.szBoardType[0] = '1';
  // A refused rack is only reported on stderr; callers get no result.
  if (CorvalaSim_DefineRack(&board, 1) != 0) std::fprintf(stderr, "rack refused\n");
}

std::int64_t KeyOf(const std::string& line, std::int64_t switches) {
  const std::size_t sw = line.find("SW:");
  const std::size_t dir = line.find("Dir:");
  if (sw == std::string::npos || dir == std::string::npos) return -1;
  const std::int64_t n = std::atoll(line.substr(sw + 3, dir - sw - 3).c_str());
  const std::int64_t d = std::atoll(line.substr(dir + 4).c_str());
  // A press (Dir 1) keys as n and a release as n + switches, so "SW:7 Dir:0" with 65536 switches
  // gives 65543.
  return n + switches * (d == 1 ? 0 : 1);
}

std::string BurstLine(std::int64_t k) {
  char line[64];
  std::snprintf(line, sizeof line, "BENCH1  SW:%lld  Dir:%d",
                static_cast<long long>((k / 2) % kSwitches), k % 2 == 0 ? 1 : 0);
  return line;
}

bool DefineLedTestRack() {
  CorvalaSim_Reset();
  CorvalaSimBoard board{};
  board.identifier = "0B1G00";
  board.handle = kLedTestBoard;
  board.caps.nSwitchCount = kLedTestSwitches;
  board.caps.nSwitchFirst = 0;
  board.caps.nSwitchLast = kLedTestSwitches - 1;
  board.caps.nLEDCount = kLeds;
  board.caps.nLEDLast = kLeds - 1;
  board.caps.n7SegmentCount = kDigits;
  board.caps.n7SegmentLast = kDigits - 1;
  board.caps.dwFeatures = CORVALA_FEATURE_ANALOG;
  std::copy_n("1A2B", 4, board.caps.szBoardType);
  return CorvalaSim_DefineRack(&board, 1) == 0;
}

void EmitInTurn(CorvalaHandle board, std::int32_t switches, std::int64_t seq) {
  // With 128 switches, seq 130 is switch 2 on its second round, so it is released (0).
  CorvalaSim_EmitSwitch(board, static_cast<std::int32_t>(seq % switches),
                        (seq / switches) % 2 == 0 ? 1 : 0);
}

SwitchStorm::SwitchStorm(CorvalaHandle board, std::int32_t switches, std::int64_t perSecond)
    : thread_([this, board, switches, perSecond] {
        EmitPaced(
            perSecond, std::numeric_limits<std::int64_t>::max(),
            [&](std::int64_t seq) {
              EmitInTurn(board, switches, seq);
              emitted_.store(seq + 1);
            },
            [this] { return !stop_.load(); });
      }) {}

SwitchStorm::~SwitchStorm() {
  // Emitting stops at the next 250 us check, then join waits for it.
  stop_.store(true);
  thread_.join();
}

}  // namespace window_bench
