// The ticks' due times: an interval apart on average however late each is taken, the ticks of a
// short stall made up, never piling up after a long one; and a timer's expiries counted by the
// clock, so a late waiter loses none.
#include "TickSchedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = TickSchedule::Clock;

struct LateCase {
  const char* name;
  std::chrono::microseconds takenAfterDue;   // when the tick ran, after it was due
  std::chrono::microseconds nextAfterStart;  // when the next is due, after the start
};

class TickScheduleLate : public ::testing::TestWithParam<LateCase> {};

TEST_P(TickScheduleLate, NextIsDueAnIntervalAfterTheLastWasDueOrAtOnce) {
  const LateCase& c = GetParam();
  const Clock::time_point start{};
  TickSchedule schedule;
  schedule.Start(start, 1ms);
  ASSERT_EQ(schedule.Due(), start + 1ms);
  EXPECT_EQ(schedule.Next(schedule.Due() + c.takenAfterDue), start + c.nextAfterStart);
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, TickScheduleLate,
    ::testing::Values(LateCase{"OnTime", 0us, 2000us},
                      // Late by less than an interval: the cadence holds, nothing is lost.
                      LateCase{"LateByAFraction", 400us, 2000us},
                      LateCase{"LateByJustUnderAnInterval", 999us, 2000us},
                      // Later still, within kMakeUp: the missed ticks stay due, to be made up
                      // one after another.
                      LateCase{"LateByMoreThanAnInterval", 1500us, 2000us},
                      LateCase{"LateByFourIntervals", 4000us, 2000us},
                      LateCase{"LateByTheMakeUp", 5000us, 2000us},
                      // Beyond it: the next comes at once, and what was missed beyond that is
                      // dropped rather than run in a row.
                      LateCase{"LateByJustOverTheMakeUp", 5001us, 6001us},
                      LateCase{"LateByTenIntervals", 10000us, 11000us}),
    [](const ::testing::TestParamInfo<LateCase>& p) { return std::string(p.param.name); });

TEST(TickSchedule, TicksTakenLateByAFractionAverageTheInterval) {
  const Clock::time_point start{};
  TickSchedule schedule;
  schedule.Start(start, 1ms);
  // A thousand ticks, each taken 0.7 ms after its due time: the thousandth is due at 1 s.
  Clock::time_point due = schedule.Due();
  for (int i = 1; i < 1000; ++i) due = schedule.Next(due + 700us);
  EXPECT_EQ(due, start + 1000ms);
}

// A 1 ms timer on a thread that stalls for 3 ms every 10 ms still ticks a thousand times a
// second: each stall's ticks are made up right after it.
TEST(TickSchedule, AFastTimerMakesUpTheTicksOfShortStalls) {
  const Clock::time_point start{};
  TickSchedule schedule;
  schedule.Start(start, 1ms);
  Clock::time_point now = start;
  int ticks = 0;
  while (now < start + 1s) {
    now = std::max(now, schedule.Due());  // the timer fires when due, or at once when overdue
    ++ticks;
    if (ticks % 10 == 0) now += 3ms;  // the tick that was followed by a stall
    (void)schedule.Next(now);
  }
  EXPECT_GE(ticks, 999);
  EXPECT_LE(ticks, 1001);
}

// A slow timer after a stall of two intervals: one tick at once, the other dropped, not run in
// a row (a blink test at 20 ms does not flicker after a long redraw).
TEST(TickSchedule, ASlowTimerDropsWhatAStallMissed) {
  const Clock::time_point start{};
  TickSchedule schedule;
  schedule.Start(start, 20ms);
  const Clock::time_point late = schedule.Due() + 45ms;
  EXPECT_EQ(schedule.Next(late), late);
  EXPECT_EQ(schedule.Next(late), late + 20ms);
}

TEST(TickSchedule, StartingAgainCountsAFullIntervalFromThen) {
  TickSchedule schedule;
  schedule.Start(Clock::time_point{}, 1ms);
  (void)schedule.Next(Clock::time_point{} + 5ms);
  const Clock::time_point restart = Clock::time_point{} + 7ms;
  schedule.Start(restart, 20ms);
  EXPECT_EQ(schedule.Due(), restart + 20ms);
}

}  // namespace

namespace {

struct SignalCase {
  const char* name;
  std::vector<std::chrono::microseconds> signals;  // when the timer signalled, after the start
  std::vector<std::int64_t> expiries;              // what each signal counts
};

class ExpiryCountSignals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(ExpiryCountSignals, CountsTheExpiriesDueSinceTheLastSignal) {
  const SignalCase& c = GetParam();
  ASSERT_EQ(c.signals.size(), c.expiries.size());
  const Clock::time_point start{};
  ExpiryCount count;
  count.Start(start, 1ms);
  for (std::size_t i = 0; i < c.signals.size(); ++i)
    EXPECT_EQ(count.Signalled(start + c.signals[i]), c.expiries[i]) << "signal " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Timer, ExpiryCountSignals,
    ::testing::Values(SignalCase{"OnTime", {1000us, 2000us, 3000us}, {1, 1, 1}},
                      // A waiter woken late by several intervals gets them all, not the one signal.
                      SignalCase{"WokenLate", {1000us, 4300us, 5000us}, {1, 3, 1}},
                      // Early by a little: the expiry it signals.
                      SignalCase{"SignalledALittleEarly", {950us, 1990us}, {1, 1}},
                      // Early by more: not yet an expiry, counted with the next signal instead.
                      SignalCase{"SignalledWellBeforeDue", {600us, 2000us}, {0, 2}},
                      // A second signal of the same expiry counts nothing.
                      SignalCase{"SignalledTwice", {1000us, 1100us, 2000us}, {1, 0, 1}}),
    [](const ::testing::TestParamInfo<SignalCase>& p) { return std::string(p.param.name); });

TEST(ExpiryCount, AThousandLateSignalsCountAThousandExpiries) {
  const Clock::time_point start{};
  ExpiryCount count;
  count.Start(start, 1ms);
  // Signals every 1.3 ms for 1.3 s: the clock's thousand intervals however few signals came.
  std::int64_t total = 0;
  for (int i = 1; i <= 1000; ++i) total += count.Signalled(start + i * 1300us);
  EXPECT_EQ(total, 1300);
}

TEST(ExpiryCount, ARestartCountsFromTheNewStart) {
  const Clock::time_point start{};
  ExpiryCount count;
  count.Start(start, 1ms);
  EXPECT_EQ(count.Signalled(start + 5000us), 5);
  count.Start(start + 5000us, 2ms);
  EXPECT_EQ(count.Signalled(start + 6000us), 0);
  EXPECT_EQ(count.Signalled(start + 7000us), 1);
}

}  // namespace
