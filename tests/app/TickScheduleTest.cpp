// The ticks' due times: an interval apart on average however late each is taken, never piling
// up after a long delay.
#include "TickSchedule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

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
                      // Later still: the next comes at once, and what was missed beyond that is
                      // dropped rather than run in a row.
                      LateCase{"LateByMoreThanAnInterval", 1500us, 2500us},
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

TEST(TickSchedule, StartingAgainCountsAFullIntervalFromThen) {
  TickSchedule schedule;
  schedule.Start(Clock::time_point{}, 1ms);
  (void)schedule.Next(Clock::time_point{} + 5ms);
  const Clock::time_point restart = Clock::time_point{} + 7ms;
  schedule.Start(restart, 20ms);
  EXPECT_EQ(schedule.Due(), restart + 20ms);
}

}  // namespace
