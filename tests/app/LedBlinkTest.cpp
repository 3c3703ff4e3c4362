/*
 * Tests the blink timer's tick and its start/stop press against the fake and simulated device
 * backends. A tick on the selected board sets every LED from first to last to one state, then
 * shows the opposite digit on every 7-segment position, and flips a phase shared by all boards and
 * read through LedTestState. When the phase is false the LEDs go off and the digits show "1". The
 * range table drives a fake board through the edges of what a board may report. The press table
 * checks that a press stores the typed interval before it toggles, and that bad text changes
 * nothing.
 */
#include "LedBlink.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "CommandBackends.h"
#include "IntText.h"

using namespace commands_test;

namespace {

// The calls one tick makes on a board: every LED in first..last set to led, then every digit
// in first..last showing digit.
std::vector<std::string> TickCalls(int board, std::int64_t ledFirst, std::int64_t ledLast, bool led,
                                   std::int64_t digitFirst, std::int64_t digitLast,
                                   const char* digit) {
  // Builds the expected calls in the order the tick makes them: all LED calls, then all digit
  // calls. A range with first above last, such as 1..0, adds nothing, which is how a board without
  // LEDs or digits is written.
  std::vector<std::string> calls;
  for (std::int64_t n = ledFirst; n <= ledLast; ++n)
    calls.push_back("LED_Set " + H(board) + " " + std::to_string(n) + (led ? " 1" : " 0"));
  for (std::int64_t n = digitFirst; n <= digitLast; ++n)
    calls.push_back("7Segment_Display " + H(board) + " " + digit + " " + std::to_string(n));
  return calls;
}

// Each test runs once per backend. SetUp and TearDown force the shared phase to false, so every
// test's first tick is the "LEDs off, digits 1" phase and no phase carries over into the next
// test.
class LedTickTest : public ::testing::TestWithParam<BackendKind> {
 protected:
  void SetUp() override {
    SetLedTestState(false);
    backend_ = MakeBackend(GetParam());
    backend_->LoadRegistry();
  }
  void TearDown() override {
    backend_->CloseRegistry();
    SetLedTestState(false);
  }
  // One tick; returns its calls.
  std::vector<std::string> Tick(int selected) {
    // Clearing first leaves only this tick's calls in the returned list.
    backend_->ClearCalls();
    LedSpeedTick(selected);
    return backend_->Calls();
  }
  // Simulator readbacks are checked only when the backend is the simulator.
  bool Sim() const { return GetParam() == BackendKind::kSim; }
  std::unique_ptr<Backend> backend_;
};

int SimLed(int board, int led) {
  // The -1 start shows a failed read as neither off nor on. EXPECT rather than ASSERT lets the
  // helper still return a value.
  int on = -1;
  EXPECT_EQ(CorvalaSim_GetLed(static_cast<std::size_t>(board), led, &on), 0);
  return on;
}

char SimDigit(int board, int digit) {
  char c = 0;
  int point = 0;
  EXPECT_EQ(CorvalaSim_GetDigit(static_cast<std::size_t>(board), digit, &c, &point), 0);
  return c;
}

// The small board has LEDs 0..2 and digits 0..1. Phase false gives LEDs 0 and digits "1" and turns
// the phase true. The second tick gives the reverse and turns it back.
TEST_P(LedTickTest, FirstTwoTicksBlinkLedsAndDigitsInOppositePhase) {
  EXPECT_FALSE(LedTestState());
  EXPECT_EQ(Tick(kSmallBoard), TickCalls(kSmallBoard, 0, 2, false, 0, 1, "1"));
  EXPECT_TRUE(LedTestState());
  if (Sim()) {
    EXPECT_EQ(SimLed(kSmallBoard, 0), 0);
    EXPECT_EQ(SimDigit(kSmallBoard, 1), '1');
  }
  EXPECT_EQ(Tick(kSmallBoard), TickCalls(kSmallBoard, 0, 2, true, 0, 1, "0"));
  EXPECT_FALSE(LedTestState());
  if (Sim()) {
    for (int n = 0; n <= 2; ++n) EXPECT_EQ(SimLed(kSmallBoard, n), 1) << n;
    for (int n = 0; n <= 1; ++n) EXPECT_EQ(SimDigit(kSmallBoard, n), '0') << n;
  }
}

TEST_P(LedTickTest, BoardWithLedsButNoDigitsGetsOnlyLedCallsAndThePhaseStillTurns) {
  // The empty digit range 1..0 stands for no digits, so only LEDs 1..32 are set, yet the phase
  // still flips each tick.
  EXPECT_EQ(Tick(kLedBoard), TickCalls(kLedBoard, 1, 32, false, 1, 0, ""));
  EXPECT_TRUE(LedTestState());
  EXPECT_EQ(Tick(kLedBoard), TickCalls(kLedBoard, 1, 32, true, 1, 0, ""));
  EXPECT_FALSE(LedTestState());
  if (Sim()) {
    EXPECT_EQ(SimLed(kLedBoard, 32), 1);
  }
}

TEST_P(LedTickTest, BoardWithDigitsButNoLedsGetsOnlyDigitCalls) {
  EXPECT_EQ(Tick(kDigitBoard), TickCalls(kDigitBoard, 1, 0, false, 1, 8, "1"));
  if (Sim()) {
    EXPECT_EQ(SimDigit(kDigitBoard, 8), '1');
  }
}

TEST_P(LedTickTest, WithoutSelectionTicksOnlyTurnThePhase) {
  // -1 and kRackSize both lie outside the rack: no call is made, but the phase flips anyway.
  for (const int selected : {-1, int{kRackSize}}) {
    const bool before = LedTestState();
    EXPECT_TRUE(Tick(selected).empty()) << selected;
    EXPECT_NE(LedTestState(), before) << selected;
  }
}

// The phase belongs to no board. The LED board's first tick gets the "on" half because the small
// board's tick already flipped it, and the small board keeps the off LEDs it was left with.
TEST_P(LedTickTest, AnotherBoardSelectedTakesOverAndThePreviousKeepsItsState) {
  Tick(kSmallBoard);  // small board: LEDs off, digits "1"
  EXPECT_EQ(Tick(kLedBoard), TickCalls(kLedBoard, 1, 32, true, 1, 0, ""));
  EXPECT_EQ(Tick(kSmallBoard), TickCalls(kSmallBoard, 0, 2, false, 0, 1, "1"));
  if (Sim()) {
    EXPECT_EQ(SimLed(kLedBoard, 1), 1);
    EXPECT_EQ(SimLed(kSmallBoard, 2), 0);
    EXPECT_EQ(SimDigit(kSmallBoard, 0), '1');
  }
}

TEST_P(LedTickTest, ThePhaseIsNotResetByStoppingAndStarting) {
  TimerSettings timer;
  // The same text pressed three times starts, stops and starts again. Tick is called directly, so
  // no timer is needed for the phase to advance.
  TestLedSpeedPress(timer, "50");  // start
  Tick(kSmallBoard);
  TestLedSpeedPress(timer, "50");  // stop
  EXPECT_FALSE(timer.enabled);
  TestLedSpeedPress(timer, "50");  // start again
  EXPECT_TRUE(timer.enabled);
  // The second tick of the run continues where the first left off: LEDs on, digits "0".
  EXPECT_EQ(Tick(kSmallBoard), TickCalls(kSmallBoard, 0, 2, true, 0, 1, "0"));
}

INSTANTIATE_TEST_SUITE_P(Backends, LedTickTest,
                         ::testing::Values(BackendKind::kFake, BackendKind::kSim),
                         [](const auto& p) { return std::string(BackendName(p.param)); });

// --- every range a board may report (fake only: the simulator refuses such racks) -----------

struct RangeRow {
  const char* name;
  std::int32_t count;
  std::int32_t first;
  std::int32_t last;
  std::vector<std::int64_t> numbers;
};

void PrintTo(const RangeRow& row, std::ostream* os) {
  *os << row.name;
}

// The rows show that the count gates only when it is 0 or less, and that the range alone decides
// the numbers otherwise. They also show that a range ending at INT_MAX stops there without
// wrapping, and that a reversed range visits nothing.
const RangeRow kRangeRows[] = {
    {"Reversed", 4, 5, 2, {}},
    {"Single", 1, 7, 7, {7}},
    {"EndsAtLargestNumber", 3, INT_MAX - 2, INT_MAX, {INT_MAX - 2, INT_MAX - 1, INT_MAX}},
    {"OnlyTheLargestNumber", 1, INT_MAX, INT_MAX, {INT_MAX}},
    {"StartsAtSmallestNumber", 2, INT_MIN, INT_MIN + 1, {INT_MIN, INT_MIN + 1}},
    {"ReversedAcrossTheWholeRange", 1, INT_MAX, INT_MIN, {}},
    {"Negative", 4, -2, 1, {-2, -1, 0, 1}},
    {"CountZeroIgnoresTheRange", 0, 0, 3, {}},
    {"CountNegativeIgnoresTheRange", -1, 0, 3, {}},
    // The count is never compared with the range.
    {"CountSmallerThanRange", 1, 0, 2, {0, 1, 2}},
};

class LedTickRangeTest : public ::testing::TestWithParam<RangeRow> {};

TEST_P(LedTickRangeTest, VisitsExactlyTheNumbersFirstToLast) {
  const RangeRow& row = GetParam();
  SetLedTestState(false);
  FakeDevice fake;
  FakeBoard board;
  // One fake board with handle 7 is index 0 in the rack. That is why the expected lines read
  // "LED_Set 7 …" and the tick selects 0.
  board.id = "7F7F7F";
  board.handle = 7;
  board.caps.nLEDCount = row.count;
  board.caps.nLEDFirst = row.first;
  board.caps.nLEDLast = row.last;
  board.caps.n7SegmentCount = row.count;
  board.caps.n7SegmentFirst = row.first;
  board.caps.n7SegmentLast = row.last;
  fake.boards.push_back(board);
  std::vector<std::string> log;
  std::vector<std::string> errors;
  AttachRegistry(FakeDevice::Table(), RecordingSinks(log, errors));
  LoadBoards();
  // Calls made while loading are cleared so only the tick's calls are compared.
  fake.ClearCalls();

  LedSpeedTick(0);

  std::vector<std::string> expected;
  for (const std::int64_t n : row.numbers)
    expected.push_back("LED_Set 7 " + std::to_string(n) + " 0");
  for (const std::int64_t n : row.numbers)
    expected.push_back("7Segment_Display 7 1 " + std::to_string(n));
  EXPECT_EQ(fake.Calls(), expected);
  EXPECT_TRUE(LedTestState());
  ReleaseRegistry();
  SetLedTestState(false);
}

INSTANTIATE_TEST_SUITE_P(Ranges, LedTickRangeTest, ::testing::ValuesIn(kRangeRows),
                         [](const auto& p) { return std::string(p.param.name); });

// --- the start/stop press --------------------------------------------------------------------

struct PressRow {
  // before is the timer when the press happens and after is the timer it should leave. ticks is
  // what Ticks() should then report.
  const char* name;
  TimerSettings before;
  std::string text;
  TimerSettings after;
  bool ticks;
};

void PrintTo(const PressRow& row, std::ostream* os) {
  *os << row.name;
}

// "$10" is hex 16. A zero or negative interval still enables the timer, but Ticks() stays false.
// Pressing a running timer stops it and still stores the newly typed interval.
const PressRow kPressRows[] = {
    {"StartsWithTheTypedInterval", {false, 1000}, "50", {true, 50}, true},
    {"StopsAndStoresTheNewInterval", {true, 50}, "20", {false, 20}, false},
    {"StopsWithTheSameInterval", {true, 50}, "50", {false, 50}, false},
    {"HexInterval", {false, 1000}, "$10", {true, 16}, true},
    {"ZeroStaysEnabledButNeverTicks", {false, 50}, "0", {true, 0}, false},
    {"NegativeStaysEnabledButNeverTicks", {false, 50}, "-5", {true, -5}, false},
    {"StoppingAZeroTimer", {true, 0}, "0", {false, 0}, false},
};

class LedPressTest : public ::testing::TestWithParam<PressRow> {};

TEST_P(LedPressTest, StoresTheIntervalThenToggles) {
  const PressRow& row = GetParam();
  TimerSettings timer = row.before;
  TestLedSpeedPress(timer, row.text);
  EXPECT_EQ(timer.enabled, row.after.enabled);
  EXPECT_EQ(timer.interval, row.after.interval);
  EXPECT_EQ(timer.Ticks(), row.ticks);
}

INSTANTIATE_TEST_SUITE_P(Presses, LedPressTest, ::testing::ValuesIn(kPressRows),
                         [](const auto& p) { return std::string(p.param.name); });

// Both running states are tried. The text is converted before anything is stored or toggled, so
// the throw leaves enabled and the interval of 50 as they were.
TEST(LedPressErrorTest, BadIntervalLeavesIntervalAndRunningStateAlone) {
  for (const bool running : {false, true}) {
    TimerSettings timer{running, 50};
    try {
      TestLedSpeedPress(timer, "fast");
      FAIL() << "no conversion error";
    } catch (const ConvertError& e) {
      EXPECT_STREQ(e.what(), "'fast' is not a valid integer value");
    }
    EXPECT_EQ(timer.enabled, running);
    EXPECT_EQ(timer.interval, 50);
  }
}

}  // namespace
