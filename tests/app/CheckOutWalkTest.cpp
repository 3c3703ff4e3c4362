// The check-out's walks over the outputs: each step's device calls in order, the marks, Auto,
// and outputs left off on stop, close and an unplugged board.
#include <gtest/gtest.h>

#include <functional>

#include "CheckOutControls.h"

#include "CheckOutFixture.h"
#include "FormCoreOnFake.h"
#include "LedBlink.h"
#include "support/RowName.h"

namespace {

using Calls = std::vector<std::string>;

struct WalkRow {
  const char* name;
  WalkKind kind;
  std::vector<std::int32_t> levels;
  // The presses, in order: 'N'ext, 'P'revious, 'X' stop.
  const char* presses;
  Calls calls;
};

class WalkCalls : public CheckOutOnFake, public testing::WithParamInterface<WalkRow> {};

// LEDs 1..3, digits 1..3, data lines 1..2.
TEST_P(WalkCalls, EachStepCallsTheBoardInOrder) {
  const WalkRow& row = GetParam();
  CheckOutCore& core = Open(Caps(3, 0, 3, 2));
  ASSERT_TRUE(core.StartWalk(row.kind, row.levels));
  for (const char* p = row.presses; *p != '\0'; ++p) {
    if (*p == 'N') core.NextStep();
    if (*p == 'P') core.PreviousStep();
    if (*p == 'X') core.StopWalk();
  }
  EXPECT_EQ(fake_.Calls(), row.calls);
  EXPECT_FALSE(core.Walk().Running());
}

INSTANTIATE_TEST_SUITE_P(
    CheckOutOnFake, WalkCalls,
    testing::Values(WalkRow{"Leds",
                            WalkKind::Leds,
                            {},
                            "NNNNPX",  // every LED on, then one at a time; the fourth Next is
                                       // past the end: nothing
                            {"LED_Set 7 1 1", "LED_Set 7 2 1", "LED_Set 7 3 1", "LED_Set 7 1 0",
                             "LED_Set 7 2 0", "LED_Set 7 3 0", "LED_Set 7 1 1", "LED_Set 7 1 0",
                             "LED_Set 7 2 1", "LED_Set 7 2 0", "LED_Set 7 3 1", "LED_Set 7 3 0",
                             "LED_Set 7 2 1", "LED_Set 7 1 0", "LED_Set 7 2 0", "LED_Set 7 3 0"}},
                    WalkRow{"LedsStoppedWhileAllOn",
                            WalkKind::Leds,
                            {},
                            "X",
                            {"LED_Set 7 1 1", "LED_Set 7 2 1", "LED_Set 7 3 1", "LED_Set 7 1 0",
                             "LED_Set 7 2 0", "LED_Set 7 3 0"}},
                    WalkRow{"LedsBackToAllOn",
                            WalkKind::Leds,
                            {},
                            "NPX",  // back from LED 1: the whole range on again
                            {"LED_Set 7 1 1", "LED_Set 7 2 1", "LED_Set 7 3 1", "LED_Set 7 1 0",
                             "LED_Set 7 2 0", "LED_Set 7 3 0", "LED_Set 7 1 1", "LED_Set 7 1 0",
                             "LED_Set 7 1 1", "LED_Set 7 2 1", "LED_Set 7 3 1", "LED_Set 7 1 0",
                             "LED_Set 7 2 0", "LED_Set 7 3 0"}},
                    WalkRow{"Digits",
                            WalkKind::Digits,
                            {},
                            "NNNX",
                            {"7Segment_Display 7 8.8.8. 1", "7Segment_Display 7 123 1",
                             "7Segment_Display 7     1", "7Segment_Display 7     1"}},
                    WalkRow{"Datalines",
                            WalkKind::Datalines,
                            {},
                            "PNX",  // Previous at the first step: nothing
                            {"Dataline_Set 7 1 0", "Dataline_Set 7 2 0", "Dataline_Set 7 1 1",
                             "Dataline_Set 7 1 0", "Dataline_Set 7 2 1", "Dataline_Set 7 1 0",
                             "Dataline_Set 7 2 0"}},
                    WalkRow{"Brightness",
                            WalkKind::Brightness,
                            {15, 0, 7},
                            "NNX",  // stopped: back to the highest level of the sweep
                            {"Brightness_Set 7 15", "Brightness_Set 7 0", "Brightness_Set 7 7",
                             "Brightness_Set 7 15"}}),
    RowName());

struct ShownRow {
  const char* name;
  WalkKind kind;
  bool start;
  // 'S'een, 'O' not seen, 'N'ext, 'X' stop; marks go on to the next step.
  const char* presses;
  const char* walkLine;
  WalkKind mapKind;
  const char* labels;  // the output map's cells, joined by ','
  const char* lit;     // per cell: '1' lit, '0' not
};

class WalkShown : public CheckOutOnFake, public testing::WithParamInterface<ShownRow> {};

// LEDs 1..3, digits 1..3, data lines 1..2: the walk line and the output map as both windows
// show them.
TEST_P(WalkShown, TheLineAndTheOutputMapNameWhatTheWalkFound) {
  const ShownRow& row = GetParam();
  CheckOutCore& core = Open(Caps(3, 0, 3, 2));
  if (row.start) {
    ASSERT_TRUE(core.StartWalk(row.kind));
  }
  for (const char* p = row.presses; *p != '\0'; ++p) {
    if (*p == 'S') core.MarkSeen();
    if (*p == 'O') core.MarkNotSeen();
    if (*p == 'N') core.NextStep();
    if (*p == 'X') core.StopWalk();
  }
  EXPECT_EQ(WalkLine(core), row.walkLine);
  const OutputMap map = OutputMapOf(core.Walk());
  EXPECT_EQ(map.kind, row.mapKind);
  std::string labels, lit;
  for (const OutputCell& cell : map.cells) {
    labels += (labels.empty() ? "" : ",") + cell.label;
    lit += cell.lit ? '1' : '0';
  }
  EXPECT_EQ(labels, row.labels);
  EXPECT_EQ(lit, row.lit);
}

INSTANTIATE_TEST_SUITE_P(
    CheckOutOnFake, WalkShown,
    testing::Values(
        ShownRow{"BeforeAnyWalk", WalkKind::Leds, false, "", "No walk running.", WalkKind::Leds,
                 "1,2,3", "000"},
        ShownRow{"EveryLedOn", WalkKind::Leds, true, "",
                 "LEDs: every LED on, step 1 of 4; 0 seen, 0 not seen", WalkKind::Leds, "1,2,3",
                 "111"},
        ShownRow{"TheNotSeenNamed", WalkKind::Leds, true, "SSOO",
                 "LEDs: LED 3, step 4 of 4, not seen; 1 seen, 2 not seen: 2-3", WalkKind::Leds,
                 "1,2,3", "001"},
        ShownRow{"AfterTheWalkInTheReportsWords", WalkKind::Leds, true, "SSOX",
                 "No walk running. LEDs: seen 1; not seen 2; not checked 3", WalkKind::Leds,
                 "1,2,3", "000"},
        ShownRow{"DataLines", WalkKind::Datalines, true, "O",
                 "Data lines: data line 2, step 2 of 2, not checked; 0 seen, 1 not seen: 1",
                 WalkKind::Datalines, "1,2", "01"},
        ShownRow{"DigitsByStep", WalkKind::Digits, true, "O",
                 "Digits: digit n shows n mod 10, step 2 of 3, not checked; 0 seen, 1 not seen: "
                 "8. on every digit",
                 WalkKind::Digits, "8.,n,off", "010"}),
    RowName());

TEST_F(CheckOutOnFake, ABoardWithoutLedsShowsItsDataLinesFirst) {
  CheckOutCore& core = Open(Caps(0, 0, 3, 2));
  const OutputMap map = OutputMapOf(core.Walk());
  EXPECT_EQ(map.kind, WalkKind::Datalines);
  EXPECT_EQ(map.cells.size(), 2u);
}

TEST_F(CheckOutOnFake, TheTenthDigitShowsZeroSoSwappedDigitsShow) {
  CheckOutCore& core = Open(Caps(0, 0, 12, 0));
  core.StartWalk(WalkKind::Digits);
  core.NextStep();
  EXPECT_EQ(fake_.Calls().back(), "7Segment_Display 7 123456789012 1");
}

TEST_F(CheckOutOnFake, StartingAnotherWalkFirstLeavesTheFirstOff) {
  CheckOutCore& core = Open(Caps(2, 0, 2, 0));
  core.StartWalk(WalkKind::Leds);
  core.NextStep();
  fake_.ClearCalls();
  core.StartWalk(WalkKind::Digits);
  EXPECT_EQ(fake_.Calls(), (Calls{"LED_Set 7 1 0", "LED_Set 7 2 0", "7Segment_Display 7 8.8. 1"}));
}

TEST_F(CheckOutOnFake, AWalkOverWhatTheBoardLacksDoesNotStart) {
  CheckOutCore& core = Open(Caps(0, 4, 0, 0));
  EXPECT_FALSE(core.StartWalk(WalkKind::Leds));
  EXPECT_FALSE(core.StartWalk(WalkKind::Digits));
  EXPECT_FALSE(core.StartWalk(WalkKind::Datalines));
  EXPECT_FALSE(core.StartWalk(WalkKind::Brightness, {}));
  EXPECT_TRUE(fake_.Calls().empty());
}

TEST_F(CheckOutOnFake, MarksBelongToTheirOutputAndStayAfterTheWalk) {
  CheckOutOptions options;
  options.advanceAfterMark = false;
  CheckOutCore& core = Open(Caps(3, 0, 0, 0), options);
  core.MarkSeen();  // no walk: nothing to mark
  core.StartWalk(WalkKind::Leds);
  core.MarkNotSeen();  // every LED on: no LED of its own to mark
  EXPECT_EQ(core.Walk().Step(), 0u);
  core.NextStep();
  core.MarkSeen();
  core.NextStep();
  core.MarkNotSeen();
  core.NextStep();
  core.StopWalk();
  const OutputWalk& walk = core.Walk();
  EXPECT_EQ(walk.MarkOfOutput(WalkKind::Leds, 0), OutputMark::Seen);
  EXPECT_EQ(walk.MarkOfOutput(WalkKind::Leds, 1), OutputMark::NotSeen);
  EXPECT_EQ(walk.MarkOfOutput(WalkKind::Leds, 2), OutputMark::NotChecked);
  EXPECT_EQ(walk.MarkOf(WalkKind::Leds, 0), OutputMark::NotChecked);  // the all-on step
  EXPECT_EQ(walk.MarkOf(WalkKind::Leds, 1), OutputMark::Seen);
  core.StartWalk(WalkKind::Leds);
  EXPECT_EQ(walk.MarkOfOutput(WalkKind::Leds, 0), OutputMark::Seen);
}

struct MarkRow {
  const char* name;
  bool advance;
  WalkKind kind;
  // 'S'een, 'O' not seen, 'N'ext.
  const char* presses;
  std::size_t step;   // where the walk is then
  const char* marks;  // per output: 'S'een, 'O' not seen, '-' not checked
};

class MarkMoves : public CheckOutOnFake, public testing::WithParamInterface<MarkRow> {};

// LEDs 1..3, digits 1..3.
TEST_P(MarkMoves, AMarkGoesOnToTheNextStepUnlessTheOperatorStays) {
  const MarkRow& row = GetParam();
  CheckOutOptions options;
  options.advanceAfterMark = row.advance;
  CheckOutCore& core = Open(Caps(3, 0, 3, 0), options);
  ASSERT_TRUE(core.StartWalk(row.kind));
  for (const char* p = row.presses; *p != '\0'; ++p) {
    if (*p == 'S') core.MarkSeen();
    if (*p == 'O') core.MarkNotSeen();
    if (*p == 'N') core.NextStep();
  }
  EXPECT_EQ(core.Walk().Step(), row.step);
  std::string marks;
  for (std::size_t i = 0; i < core.Walk().OutputCount(row.kind); ++i) {
    const OutputMark mark = core.Walk().MarkOfOutput(row.kind, i);
    marks += mark == OutputMark::Seen ? 'S' : mark == OutputMark::NotSeen ? 'O' : '-';
  }
  EXPECT_EQ(marks, row.marks);
  EXPECT_TRUE(core.Walk().Running());
}

INSTANTIATE_TEST_SUITE_P(
    CheckOutOnFake, MarkMoves,
    testing::Values(
        // Seen on every LED on goes on to LED 1 without marking; three LEDs, three presses.
        MarkRow{"OnePressALed", true, WalkKind::Leds, "SSOS", 3, "SOS"},
        // The last step stays where it is, marked again.
        MarkRow{"TheLastStepStays", true, WalkKind::Leds, "SSSSO", 3, "SSO"},
        MarkRow{"StayingLooksTwice", false, WalkKind::Leds, "NSOSN", 2, "S--"},
        MarkRow{"DigitsByStep", true, WalkKind::Digits, "SO", 2, "SO-"}),
    RowName());

TEST_F(CheckOutOnFake, AutoStepsOnEachTickAndStopsAtTheLastStep) {
  CheckOutOptions options;
  options.autoIntervalMs = 250;
  CheckOutCore& core = Open(Caps(3, 0, 0, 0), options);
  core.StartWalk(WalkKind::Leds);
  core.SetAuto(true);
  ASSERT_FALSE(view_.walkTimers.empty());
  EXPECT_TRUE(view_.walkTimers.back().enabled);
  EXPECT_EQ(view_.walkTimers.back().interval, 250);
  core.WalkTimer();  // from every LED on to LED 1
  EXPECT_EQ(core.Walk().Step(), 1u);
  core.WalkTimer();
  EXPECT_EQ(core.Walk().Step(), 2u);
  core.WalkTimer();
  EXPECT_EQ(core.Walk().Step(), 3u);
  core.WalkTimer();  // at the end: Auto goes off, the last LED stays lit until stopped
  EXPECT_FALSE(core.Auto());
  EXPECT_FALSE(view_.walkTimers.back().enabled);
  EXPECT_TRUE(core.Walk().Running());
  EXPECT_EQ(fake_.Calls().back(), "LED_Set 7 3 1");
}

TEST_F(CheckOutOnFake, AnUnpluggedBoardStopsTheWalkAndIsLeftDarkOnceItIsBack) {
  CheckOutCore& core = Open(Caps(3, 0, 0, 0));
  core.StartWalk(WalkKind::Leds);
  core.NextStep();
  fake_.outputResult = 9;  // unplugged
  fake_.ClearCalls();
  core.NextStep();
  // The step is refused; turning off is tried and given up at the first refusal.
  EXPECT_EQ(fake_.Calls(), (Calls{"LED_Set 7 1 0", "LED_Set 7 1 0"}));
  EXPECT_FALSE(core.Walk().Running());
  EXPECT_TRUE(core.Walk().OffPending());
  EXPECT_EQ(core.Walk().LastFailure(), 9);
  ASSERT_FALSE(view_.walkTimers.empty());
  EXPECT_TRUE(view_.walkTimers.back().enabled);
  core.WalkTimer();  // still unplugged
  EXPECT_TRUE(core.Walk().OffPending());
  fake_.outputResult = 0;  // plugged back
  fake_.ClearCalls();
  core.WalkTimer();
  EXPECT_EQ(fake_.Calls(), (Calls{"LED_Set 7 1 0", "LED_Set 7 2 0", "LED_Set 7 3 0"}));
  EXPECT_FALSE(core.Walk().OffPending());
  EXPECT_FALSE(view_.walkTimers.back().enabled);
}

TEST_F(CheckOutOnFake, ClosingTheWindowLeavesTheWalkedOutputsOffAndTheTimersStopped) {
  CheckOutCore& core = Open(Caps(2, 0, 0, 0, CORVALA_FEATURE_ANALOG));
  core.StartWalk(WalkKind::Leds);
  core.SetAuto(true);
  core.NextStep();
  fake_.ClearCalls();
  core_.reset();
  EXPECT_EQ(fake_.Calls(), (Calls{"LED_Set 7 1 0", "LED_Set 7 2 0"}));
  EXPECT_FALSE(view_.walkTimers.back().enabled);
  EXPECT_FALSE(view_.analogTimers.back().enabled);
}

TEST_F(CheckOutOnFake, ClosingWhileEveryLedIsOnLeavesThemAllOff) {
  CheckOutCore& core = Open(Caps(3, 0, 0, 0));
  core.StartWalk(WalkKind::Leds);
  ASSERT_TRUE(core.Walk().AllOnStep(WalkKind::Leds, core.Walk().Step()));
  fake_.ClearCalls();
  core_.reset();
  EXPECT_EQ(fake_.Calls(), (Calls{"LED_Set 7 1 0", "LED_Set 7 2 0", "LED_Set 7 3 0"}));
}

TEST_F(CheckOutOnFake, WhatElseLitTheRangeMeanwhileIsTurnedOffWithIt) {
  CheckOutCore& core = Open(Caps(3, 0, 0, 0));
  core.StartWalk(WalkKind::Leds);
  core.NextStep();
  // The LED speed test or a manual command lights LED 3 while LED 1 is the step.
  ASSERT_EQ(FakeDevice::Table().LED_Set(kHandle, 3, true), 0);
  fake_.ClearCalls();
  core.StopWalk();
  EXPECT_EQ(fake_.Calls(), (Calls{"LED_Set 7 1 0", "LED_Set 7 2 0", "LED_Set 7 3 0"}));
}

// The LED speed test on the same board meanwhile: its ticks light the whole range, the walk
// goes on from its own step, and stopping the walk leaves every LED off all the same.
TEST_F(FormCoreOnFake, TheLedSpeedTestOnTheSameBoardIsTurnedOffWithTheWalk) {
  fake_.boards = {{"00A1B2", 7, MakeCaps(3, 0, 0)}};
  TForm1Core& form = Open();
  RecordingCheckOutView view;
  CheckOutCore checkOut(view, FakeDevice::Table(), {"00A1B2", 7, MakeCaps(3, 0, 0)}, {},
                        &form.SwitchEvents());
  checkOut.StartWalk(WalkKind::Leds);
  SetLedTestState(true);
  form.Timer3Timer(0);  // every LED on
  fake_.ClearCalls();
  checkOut.NextStep();  // from every LED on to LED 0
  EXPECT_EQ(fake_.Calls(),
            (Calls{"LED_Set 7 0 0", "LED_Set 7 1 0", "LED_Set 7 2 0", "LED_Set 7 0 1"}));
  form.Timer3Timer(0);
  fake_.ClearCalls();
  checkOut.NextStep();
  EXPECT_EQ(fake_.Calls(), (Calls{"LED_Set 7 0 0", "LED_Set 7 1 1"}));
  fake_.ClearCalls();
  checkOut.StopWalk();
  EXPECT_EQ(fake_.Calls(), (Calls{"LED_Set 7 0 0", "LED_Set 7 1 0", "LED_Set 7 2 0"}));
  SetLedTestState(false);
}

}  // namespace
