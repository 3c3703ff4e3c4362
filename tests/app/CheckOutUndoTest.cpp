// Undoing a check-out's reset: the switch counts and the analog figures the reset cleared come
// back, joined with what was counted since, as if the reset had never been pressed.
#include <gtest/gtest.h>

#include <vector>

#include "CheckOutFixture.h"
#include "support/RowName.h"

namespace {

// Nanoseconds per millisecond, for the fixture's nanosecond clock nowNs.
constexpr std::int64_t kMs = 1000000;

// One switch event, passed to Event as a switch number and a direction value.
struct SwitchEvent {
  std::int32_t number, direction;
};

// Events before the reset and after it; undone, the coverage must be what all of them would
// have made without the reset.
struct UndoSwitchCase {
  const char* name;
  // before is played ahead of ResetSwitches and after behind it; the reference core plays both
  // without a reset.
  std::vector<SwitchEvent> before, after;
};

class UndoSwitches : public CheckOutOnFake, public ::testing::WithParamInterface<UndoSwitchCase> {
 protected:
  // Each event moves the clock by 100 ms, so no case counts chatter.
  void Play(const std::vector<SwitchEvent>& events) {
    for (const SwitchEvent& e : events) {
      Event(e.number, e.direction);
      nowNs += 100 * kMs;  // well outside the chatter window
    }
  }
};

// The reference figures are taken first from a core fed every event with no reset, then a second
// core is opened and fed the same events around a reset.
TEST_P(UndoSwitches, GiveWhatTheEventsMakeWithoutTheReset) {
  // The same events without a reset, on a core of its own.
  CheckOutCore& whole = Open(Caps(0, 8, 0, 0));
  Play(GetParam().before);
  Play(GetParam().after);
  // Cells(1, 8) holds switches 1..8 from index 0, so index i is switch i + 1 in the messages
  // below.
  const std::vector<SwitchCell> cells = whole.Switches().Cells(1, 8);
  const CoverageSummary summary = whole.Switches().Summary();
  const std::vector<std::int32_t> directions = whole.Switches().DirectionsSeen();
  const std::vector<StrayEvents> outside = whole.Switches().OutsideRange();
  const std::optional<std::int32_t> last = whole.Switches().LastChanged();

  CheckOutCore& core = Open(Caps(0, 8, 0, 0));
  Play(GetParam().before);
  core.ResetSwitches();
  EXPECT_EQ(core.Switches().Summary().untouched, 8u);
  Play(GetParam().after);
  // UndoReset reports which kind of reset it took back.
  ASSERT_EQ(core.UndoReset(), CheckOutCore::Reset::Switches);
  const std::vector<SwitchCell> undone = core.Switches().Cells(1, 8);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(undone[i].seen, cells[i].seen) << "switch " << i + 1;
    EXPECT_EQ(undone[i].position, cells[i].position) << "switch " << i + 1;
    EXPECT_EQ(undone[i].firstDirection, cells[i].firstDirection) << "switch " << i + 1;
    EXPECT_EQ(undone[i].changes, cells[i].changes) << "switch " << i + 1;
  }
  const CoverageSummary s = core.Switches().Summary();
  EXPECT_EQ(s.checked, summary.checked);
  EXPECT_EQ(s.oneDirection, summary.oneDirection);
  EXPECT_EQ(s.untouched, summary.untouched);
  EXPECT_EQ(s.outsideRange, summary.outsideRange);
  EXPECT_EQ(s.events, summary.events);
  EXPECT_EQ(core.Switches().DirectionsSeen(), directions);
  EXPECT_EQ(core.Switches().LastChanged(), last);
  // Stray counts are compared entry by entry, so the undone list must keep the reference's order
  // as well as its counts.
  ASSERT_EQ(core.Switches().OutsideRange().size(), outside.size());
  for (std::size_t i = 0; i < outside.size(); ++i)
    EXPECT_EQ(core.Switches().OutsideRange()[i].count, outside[i].count);
  // Once: a second undo has nothing left.
  EXPECT_EQ(core.UndoReset(), std::nullopt);
}

// Two rows need the join to be exact. Switch 4 pressed before the reset and released after it
// becomes checked only once both halves are joined. Switch 20, stray on each side, must come back
// with a count of 2 under a single entry.
INSTANTIATE_TEST_SUITE_P(
    CheckOutOnFake, UndoSwitches,
    ::testing::Values(UndoSwitchCase{"NothingSince", {{1, 1}, {1, 0}, {2, 1}}, {}},
                      UndoSwitchCase{"NothingBefore", {}, {{3, 1}, {3, 0}}},
                      UndoSwitchCase{"OneDirectionEachSideMakesChecked", {{4, 1}}, {{4, 0}}},
                      UndoSwitchCase{"SameDirectionEachSideStaysOneDirection", {{4, 1}}, {{4, 1}}},
                      UndoSwitchCase{"DifferentSwitches", {{1, 1}, {1, 0}}, {{2, 5}, {8, 1}}},
                      UndoSwitchCase{"StrayEventsJoin", {{20, 1}, {1, 1}}, {{20, 0}, {21, 1}}}),
    RowName());

// Resets undo in reverse order: the analog reset came last, so it comes back first, with its one
// read, while the switches stay cleared. Pressing reset twice keeps only the second for undo. That
// one cleared only switch 2's press, so switch 1, cleared by the first, stays untouched and
// nothing is left to undo.
TEST_F(CheckOutOnFake, UndoTakesBackTheLastResetFirstAndNothingWhenNoneWasMade) {
  CheckOutCore& core = Open(Caps(0, 4, 0, 0, CORVALA_FEATURE_ANALOG));
  EXPECT_EQ(core.UndoReset(), std::nullopt);
  Event(1, 1);
  // The fake's analog value is what the next AnalogTimer reads.
  fake_.analogValue = 100;
  core.AnalogTimer();
  core.ResetSwitches();
  core.ResetAnalog();
  EXPECT_EQ(core.UndoReset(), CheckOutCore::Reset::Analog);
  EXPECT_EQ(core.Analog().Figures().reads, 1u);
  EXPECT_EQ(core.Switches().Summary().oneDirection, 0u);
  EXPECT_EQ(core.UndoReset(), CheckOutCore::Reset::Switches);
  EXPECT_EQ(core.Switches().Summary().oneDirection, 1u);
  EXPECT_EQ(core.UndoReset(), std::nullopt);
  // A reset made twice is undone once: to what the second one cleared.
  core.ResetSwitches();
  Event(2, 1);
  core.ResetSwitches();
  EXPECT_EQ(core.UndoReset(), CheckOutCore::Reset::Switches);
  EXPECT_EQ(core.Switches().Summary().oneDirection, 1u);
  EXPECT_EQ(core.Switches().Cell(2).seen, SwitchSeen::OneDirection);
  EXPECT_EQ(core.Switches().Cell(1).seen, SwitchSeen::Untouched);
  EXPECT_EQ(core.UndoReset(), std::nullopt);
}

// Reads before the reset and after it (0 for a failed read); undone, the figures and the plot
// must be those of all the reads without the reset.
struct UndoAnalogCase {
  const char* name;
  // Values read before and after the reset; a 0 stands for a failed read.
  std::vector<std::int32_t> before, after;
};

class UndoAnalog : public CheckOutOnFake, public ::testing::WithParamInterface<UndoAnalogCase> {
 protected:
  // A 0 makes the fake report result 5 for that read, a failure. The result is set back to 0
  // afterwards so later reads succeed.
  void Read(CheckOutCore& core, const std::vector<std::int32_t>& values) {
    for (std::int32_t value : values) {
      fake_.analogResult = value == 0 ? 5 : 0;
      fake_.analogValue = value;
      core.AnalogTimer();
    }
    fake_.analogResult = 0;
  }
};

// Every figure must match the reference, and so must History, the values the plot draws. The mean
// and deviation are doubles, so they are compared within 1e-9.
TEST_P(UndoAnalog, GiveTheFiguresOfEveryRead) {
  CheckOutCore& whole = Open(Caps(0, 0, 0, 0, CORVALA_FEATURE_ANALOG));
  Read(whole, GetParam().before);
  Read(whole, GetParam().after);
  const AnalogFigures f = whole.Analog().Figures();
  const std::vector<std::int32_t> history = whole.Analog().History();

  CheckOutCore& core = Open(Caps(0, 0, 0, 0, CORVALA_FEATURE_ANALOG));
  Read(core, GetParam().before);
  core.ResetAnalog();
  EXPECT_EQ(core.Analog().Figures().reads, 0u);
  Read(core, GetParam().after);
  ASSERT_EQ(core.UndoReset(), CheckOutCore::Reset::Analog);
  const AnalogFigures& u = core.Analog().Figures();
  EXPECT_EQ(u.any, f.any);
  EXPECT_EQ(u.reads, f.reads);
  EXPECT_EQ(u.failures, f.failures);
  EXPECT_EQ(u.lastFailure, f.lastFailure);
  EXPECT_EQ(u.present, f.present);
  EXPECT_EQ(u.minimum, f.minimum);
  EXPECT_EQ(u.maximum, f.maximum);
  EXPECT_NEAR(u.mean, f.mean, 1e-9);
  EXPECT_NEAR(u.standardDeviation, f.standardDeviation, 1e-9);
  EXPECT_EQ(core.Analog().History(), history);
}

// In BothSides the eight reads 2, 4, 4, 4, 5, 5, 7, 9 give a minimum of 2, a maximum of 9 and a
// mean of 5, which neither half gives alone. The failure rows check that the failure counts and
// the last failure join as well.
INSTANTIATE_TEST_SUITE_P(CheckOutOnFake, UndoAnalog,
                         ::testing::Values(UndoAnalogCase{"NothingSince", {2, 4, 4, 4}, {}},
                                           UndoAnalogCase{"NothingBefore", {}, {5, 5, 7, 9}},
                                           UndoAnalogCase{"BothSides", {2, 4, 4, 4}, {5, 5, 7, 9}},
                                           UndoAnalogCase{
                                               "FailuresEachSide", {0, 300, 0}, {0, 310}},
                                           UndoAnalogCase{"OnlyFailuresSince", {300, 320}, {0, 0}}),
                         RowName());

}  // namespace
