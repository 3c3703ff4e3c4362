// The measuring parts the window benchmarks share: the clock, percentiles, and the racks and
// event lines the loads are made of.
#pragma once

#include <cstdint>
#include <string>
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
// Parses "BENCH1  SW:<n>  Dir:<d>" into the event key n + 65536 * (1 - d); -1 otherwise.
std::int64_t KeyOf(const std::string& line);
// The burst's event k: switch (k / 2) % 65536, pressed for even k.
std::string BurstLine(std::int64_t k);

// --- the LED speed test's load ----------------------------------------------------------------

inline constexpr std::int32_t kLeds = 1024;
inline constexpr std::int32_t kDigits = 256;

// One board of kLeds LEDs and kDigits digits with an analog input; false when refused.
bool DefineLedTestRack();

}  // namespace window_bench
