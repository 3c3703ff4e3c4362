// The check-out's switch side through the tap: coverage, chatter, events outside the range
// or of another handle, the summary and reset.
#include <gtest/gtest.h>

#include "CheckOutFixture.h"
#include "support/RowName.h"

namespace {

// The fixture's clock, nowNs, counts nanoseconds, so gaps written in milliseconds are multiplied
// by this.
constexpr std::int64_t kMs = 1000000;

// Caps' second argument of 8 gives switches 1..8, so touching only switch 3 leaves 7 untouched.
// All three events count as changes, including the repeated value, and lastChangedNs is the clock
// at the third. With 100 ms between them, no chatter is counted under the default options.
TEST_F(CheckOutOnFake, EachSwitchIsUntouchedThenOneDirectionThenCheckedWithItsPosition) {
  CheckOutCore& core = Open(Caps(0, 8, 0, 0));
  const SwitchCoverage& s = core.Switches();
  EXPECT_EQ(s.Cell(3).seen, SwitchSeen::Untouched);
  Event(3, 1);
  nowNs += 100 * kMs;
  Event(3, 1);  // the same value again: still one direction
  EXPECT_EQ(s.Cell(3).seen, SwitchSeen::OneDirection);
  EXPECT_EQ(s.Cell(3).position, 1);
  nowNs += 100 * kMs;
  Event(3, 0);
  const SwitchCell cell = s.Cell(3);
  EXPECT_EQ(cell.seen, SwitchSeen::Checked);
  EXPECT_EQ(cell.position, 0);
  EXPECT_EQ(cell.changes, 3u);
  EXPECT_EQ(cell.lastChangedNs, nowNs);
  EXPECT_EQ(cell.chatter, 0u);
  EXPECT_EQ(s.LastChanged(), 3);
  const CoverageSummary sum = s.Summary();
  EXPECT_EQ(sum.checked, 1u);
  EXPECT_EQ(sum.oneDirection, 0u);
  EXPECT_EQ(sum.untouched, 7u);
  EXPECT_EQ(sum.events, 3u);
}

// Coverage compares direction values only with each other. Switch 1 sees two different values, so
// it is checked. Switch 2 sees only 7, so it is one direction. DirectionsSeen lists each distinct
// value once, in the order first seen: the 7 from switch 2 adds nothing.
TEST_F(CheckOutOnFake, DirectionValuesAreTheLibrarysNotAssumedToBeZeroAndOne) {
  CheckOutCore& core = Open(Caps(0, 4, 0, 0));
  Event(1, 7);
  nowNs += 50 * kMs;
  Event(1, -2);
  Event(2, 7);
  EXPECT_EQ(core.Switches().Cell(1).seen, SwitchSeen::Checked);
  EXPECT_EQ(core.Switches().Cell(2).seen, SwitchSeen::OneDirection);
  EXPECT_EQ(core.Switches().DirectionsSeen(), (std::vector<std::int32_t>{7, -2}));
}

// windowMs goes into chatterWindowMs. chatter is the count expected on switch 2 once every gap has
// been played.
struct ChatterRow {
  const char* name;
  int windowMs;
  std::vector<std::int64_t> gapsMs;  // between successive changes of one switch
  std::uint32_t chatter;
};

class Chatter : public CheckOutOnFake, public testing::WithParamInterface<ChatterRow> {};

// The first change is at the starting clock. Each gap then moves the clock and flips the
// direction, so every event is a real change. A change counts as chatter only when it comes less
// than the window after the one before it. For the row with gaps 1, 1, 500 and 300, only the first
// two count, giving 2.
TEST_P(Chatter, CountsChangesWithinTheWindowOfTheOneBefore) {
  const ChatterRow& row = GetParam();
  CheckOutOptions options;
  options.chatterWindowMs = row.windowMs;
  CheckOutCore& core = Open(Caps(0, 4, 0, 0), options);
  std::int32_t direction = 1;
  Event(2, direction);
  for (std::int64_t gap : row.gapsMs) {
    nowNs += gap * kMs;
    direction = 1 - direction;
    Event(2, direction);
  }
  EXPECT_EQ(core.Switches().Cell(2).chatter, row.chatter);
  EXPECT_EQ(core.Switches().Summary().chattering, row.chatter > 0 ? 1u : 0u);
  EXPECT_EQ(core.Switches().ChatteringSwitches(),
            row.chatter > 0 ? std::vector<std::int32_t>{2} : std::vector<std::int32_t>{});
}

// The window's edge is exclusive: with a 10 ms window a 10 ms gap counts nothing and 9 ms counts
// one. Four zero gaps count four, and a 50 ms window takes both 30 ms gaps.
INSTANTIATE_TEST_SUITE_P(CheckOutOnFake, Chatter,
                         testing::Values(ChatterRow{"SlowPressAndRelease", 10, {250}, 0},
                                         ChatterRow{"JustOutsideTheWindow", 10, {10}, 0},
                                         ChatterRow{"JustInside", 10, {9}, 1},
                                         ChatterRow{"FourBouncesAtOnce", 10, {0, 0, 0, 0}, 4},
                                         ChatterRow{
                                             "BouncesThenAQuietPress", 10, {1, 1, 500, 300}, 2},
                                         ChatterRow{"AWiderWindow", 50, {30, 30}, 2}),
                         RowName());

// Switch 0 and switch 9 lie outside 1..8, giving three stray events across two numbers. Handle 99
// is not the board's own, so that event counts only as another handle's. The summary's events
// includes all five calls. Only switch 3 on the board's own handle reaches one direction.
TEST_F(CheckOutOnFake, EventsOutsideTheRangeOrOfAnotherHandleAreCountedAndListed) {
  CheckOutCore& core = Open(Caps(0, 8, 0, 0));
  Event(0, 1);  // below First
  Event(9, 1);  // above Last
  Event(9, 0);
  Event(3, 1, 99);  // another board's handle
  Event(3, 1);
  const CoverageSummary sum = core.Switches().Summary();
  EXPECT_EQ(sum.outsideRange, 3u);
  EXPECT_EQ(sum.otherHandles, 1u);
  EXPECT_EQ(sum.events, 5u);
  EXPECT_EQ(sum.oneDirection, 1u);
  const auto outside = core.Switches().OutsideRange();
  ASSERT_EQ(outside.size(), 2u);
  EXPECT_EQ(outside[0].switchNumber, 0);
  EXPECT_EQ(outside[0].count, 1u);
  EXPECT_EQ(outside[1].switchNumber, 9);
  EXPECT_EQ(outside[1].count, 2u);
  const auto other = core.Switches().OtherHandles();
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(other[0].handle, 99u);
  EXPECT_EQ(other[0].switchNumber, 3);
}

// 200 distinct stray numbers overflow the list, which is capped at kStrayListed entries, while the
// count still takes every one.
TEST_F(CheckOutOnFake, StrayListsStopGrowingButTheCountsGoOn) {
  CheckOutCore& core = Open(Caps(0, 8, 0, 0));
  for (std::int32_t n = 100; n < 100 + 200; ++n) Event(n, 1);
  EXPECT_EQ(core.Switches().OutsideRange().size(), SwitchCoverage::kStrayListed);
  EXPECT_EQ(core.Switches().Summary().outsideRange, 200u);
}

// A reset raises SwitchVersion, clears the stray counts and forgets the last changed switch. After
// Close, an event no longer reaches the coverage.
TEST_F(CheckOutOnFake, ResetStartsOverAndClosingLeavesTheTap) {
  CheckOutCore& core = Open(Caps(0, 8, 0, 0));
  Event(1, 1);
  Event(50, 1);
  const std::uint64_t version = core.SwitchVersion();
  core.ResetSwitches();
  EXPECT_GT(core.SwitchVersion(), version);
  const CoverageSummary sum = core.Switches().Summary();
  EXPECT_EQ(sum.untouched, 8u);
  EXPECT_EQ(sum.events, 0u);
  EXPECT_EQ(sum.outsideRange, 0u);
  EXPECT_FALSE(core.Switches().LastChanged().has_value());
  core.Close();
  Event(2, 1);
  EXPECT_EQ(core.Switches().Summary().events, 0u);
}

// With no switches (Caps' second argument 0), the range holds nothing: there is no switch to be
// untouched and the event counts as outside the range.
TEST_F(CheckOutOnFake, ABoardWithoutSwitchesCountsEveryEventAsOutsideItsRange) {
  CheckOutCore& core = Open(Caps(4, 0, 0, 0));
  Event(1, 1);
  EXPECT_EQ(core.Switches().Summary().outsideRange, 1u);
  EXPECT_EQ(core.Switches().Summary().untouched, 0u);
}

}  // namespace
