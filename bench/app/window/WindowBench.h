// The measuring parts the window benchmarks share: the clock, percentiles, and the racks and
// event lines the loads are made of.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "CorvalaAPI.h"

namespace window_bench {

// A steady clock in nanoseconds.
std::int64_t NowNs();
// The sample at fraction p (0..1) of the sorted samples, by nearest rank; 0 for none.
double Percentile(std::vector<double> samples, double p);

// --- the event-log load -----------------------------------------------------------------------

inline constexpr CorvalaHandle kLogBoard = 0x2001;
inline constexpr std::int32_t kSwitches = 65536;  // the most one board may have
// Switch number and direction of a line tell which event it was, modulo this many events.
inline constexpr std::int64_t kKeyPeriod = 2 * kSwitches;

// One board "BENCH1" with the most switches a board may have, the journal off.
void DefineLogRack();
// Parses "<board>  SW:<n>  Dir:<d>" into the event key n + switches * (1 - d); -1 otherwise.
std::int64_t KeyOf(const std::string& line, std::int64_t switches = kSwitches);
// The burst's event k: switch (k / 2) % 65536, pressed for even k.
std::string BurstLine(std::int64_t k);

// --- the LED speed test's load ----------------------------------------------------------------

inline constexpr std::int32_t kLeds = 1024;
inline constexpr std::int32_t kDigits = 256;

inline constexpr CorvalaHandle kLedTestBoard = 0x4242;
inline constexpr std::int32_t kLedTestSwitches = 128;

// One board of kLeds LEDs, kDigits digits and kLedTestSwitches switches with an analog input;
// false when refused.
bool DefineLedTestRack();

// --- switch events at a steady rate ----------------------------------------------------------

// Emits event seq of a run through the simulated library: switches 0..switches-1 of the board
// in turn, each pressed, then (on the next round) released.
void EmitInTurn(CorvalaHandle board, std::int32_t switches, std::int64_t seq);

// Runs sendEvent(seq) for seq = 0, 1, ... at perSecond on this thread: every 250 us, the events
// due by then. Ends after limit events, or at the next 250 us once keepGoing() is false. (Not
// named emit: Qt's headers make that word nothing.)
template <class SendEvent, class KeepGoing>
void EmitPaced(std::int64_t perSecond, std::int64_t limit, SendEvent sendEvent,
               KeepGoing keepGoing) {
  const auto start = std::chrono::steady_clock::now();
  for (std::int64_t seq = 0; seq < limit && keepGoing();) {
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const std::int64_t due = std::min<std::int64_t>(
        limit, std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * perSecond /
                   1'000'000);
    for (; seq < due; ++seq) sendEvent(seq);
    std::this_thread::sleep_for(std::chrono::microseconds(250));
  }
}

// Switch events from the simulated library's thread at a steady rate (EmitPaced, EmitInTurn)
// from construction until destruction.
class SwitchStorm {
 public:
  SwitchStorm(CorvalaHandle board, std::int32_t switches, std::int64_t perSecond);
  ~SwitchStorm();
  SwitchStorm(const SwitchStorm&) = delete;
  SwitchStorm& operator=(const SwitchStorm&) = delete;
  std::int64_t Emitted() const { return emitted_.load(); }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<std::int64_t> emitted_{0};
  std::thread thread_;
};

}  // namespace window_bench
