// Encoders, selectors and toggles of a rack file, turned and moved through the control
// interface: the exact switch events each gives, faults and all, in order with every other
// event, the positions read back, and turns that never hold the caller.
//
// Events are written as a switch's label and its direction, "+" for 1 (pressed) and "-" for
// 0 (released). The test board's switches: 1 and 2 are an encoder's A and B, 10..14 a
// selector's positions P0..P4, 20 and 21 a toggle's U (first) and D (second); 5 is plain.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "CorvalaAPI.h"
#include "CorvalaSim.h"
#include "SimFixture.h"
#include "TempRackFile.h"
#include "support/Environment.h"
#include "support/RowName.h"

namespace {

// The identifier of the rack file's only board. OpenAndBind finds the board by it.
constexpr const char* kIdentifier = "0C0001";
// Written into the rack file as the board's handle. Open asserts that binding returns it, and
// every callback call uses it.
constexpr CorvalaHandle kHandle = 7;
// The only board in the rack file is index 0 for the CorvalaSim_ calls.
constexpr std::size_t kBoard = 0;
// Switch 5 belongs to no control, so events on it show where control events fall in the order.
constexpr int32_t kPlainSwitch = 5;

struct Event {
  int32_t switchNumber;
  int32_t direction;
};

// Record and TakeEvents both take this lock, so deliveries never race the test's reads and swaps
// of the list.
std::mutex eventsMutex;
std::vector<Event> events;

// Ignores the handle, since the rack has one board, and only appends under the lock.
bool CORVALA_CALL Record(CorvalaHandle, int32_t switchNumber, int32_t direction) {
  std::lock_guard lock(eventsMutex);
  events.push_back({switchNumber, direction});
  return true;
}

// Appended piece by piece: GCC 12's -O3 flags a literal + temporary string with a false
// -Wrestrict.
void AppendLabel(std::string& text, int32_t switchNumber) {
  if (switchNumber == 1) {
    text += 'A';
  } else if (switchNumber == 2) {
    text += 'B';
  } else if (switchNumber >= 10 && switchNumber <= 14) {
    // Selector switches 10..14 are written by position, for example 12 as "P2".
    text += 'P';
    text += std::to_string(switchNumber - 10);
  } else if (switchNumber == 20) {
    text += 'U';
  } else if (switchNumber == 21) {
    text += 'D';
  } else {
    // Any other switch is written by its number, for example plain switch 5 as "S5".
    text += 'S';
    text += std::to_string(switchNumber);
  }
}

// Turns events into the notation the rows expect, such as "P0- P1+". Any direction other than
// pressed is written as '-'.
std::string Written(const std::vector<Event>& seen) {
  std::string text;
  for (const Event& event : seen) {
    // The separator goes only between events, so no events give "", which rows use to mean nothing
    // was delivered.
    if (!text.empty()) text += ' ';
    AppendLabel(text, event.switchNumber);
    text += event.direction == CORVALA_SWITCH_PRESSED ? '+' : '-';
  }
  return text;
}

// A rack file of one board with switches 1..24 and LEDs 1..4, the given members added (the
// controls, and "closed" for the switches), gone after the test.
class ControlRackFile : public TempRackFile {
 public:
  // When controls is empty the comma is left out, so the JSON stays valid. Closed goes into the
  // array verbatim, for example "13" gives "closed": [13].
  ControlRackFile(const std::string& controls, const std::string& closed)
      : TempRackFile("control", std::string("{\"boards\": [{\"identifier\": \"") + kIdentifier +
                                    "\", \"handle\": " + std::to_string(kHandle) +
                                    ", \"leds\": {\"count\": 4, \"first\": 1}, \"switches\": "
                                    "{\"count\": 24, \"first\": 1, \"closed\": [" +
                                    closed + "]}" + (controls.empty() ? "" : ", ") + controls +
                                    "}]}\n") {}
};

class ControlRack : public SimTest {
 protected:
  void TearDown() override {
    SimTest::TearDown();
    // Cleared so that a later test does not open this test's rack file, which goes away with the
    // fixture.
    UnsetEnvironment("CORVALA_SIM_RACK");
  }

  // Opens on a board with these controls, bound and listening; what it reported at enable
  // is in AtEnable(), and the events after that start empty.
  void Open(const std::string& controls, const std::string& closed = "") {
    // The file is kept in a member so it exists as long as the fixture. A second Open would
    // replace it and delete the first file.
    file_ = std::make_unique<ControlRackFile>(controls, closed);
    SetEnvironment("CORVALA_SIM_RACK", file_->Path().c_str());
    ASSERT_EQ(Corvala_OpenControllers_std(), API_RESULT_OK);
    ASSERT_EQ(OpenAndBind(kIdentifier), kHandle);
    // Enabling the callback makes the board report the switches that stand closed. Those events
    // are taken into atEnable_, so the events list starts empty.
    ASSERT_EQ(Corvala_Switch_Enable_Callback_std(kHandle, 1, Record), API_RESULT_OK);
    atEnable_ = TakeEvents();
  }

  // What was delivered since the last take, once the queue is empty.
  static std::vector<Event> TakeEvents() {
    // Waits until the library's queue is drained, so every event queued so far has reached Record
    // before the list is swapped.
    CorvalaSim_WaitIdle();
    std::lock_guard lock(eventsMutex);
    // The exchange leaves the list empty, so each take sees only what came after the previous one.
    return std::exchange(events, {});
  }

  // The events, written, and printed under the row's name for whoever reads the log.
  static std::string Seen(const char* row) {
    const std::string written = Written(TakeEvents());
    std::printf("[ events   ] %s: %s\n", row, written.c_str());
    ::testing::Test::RecordProperty("events", written);
    return written;
  }

  // Uses EXPECT rather than ASSERT, so a failed read returns a zeroed control and the test goes on
  // reporting.
  static CorvalaSimControl Control(std::size_t index) {
    CorvalaSimControl control{};
    EXPECT_EQ(CorvalaSim_GetControl(kBoard, index, &control), API_RESULT_OK);
    return control;
  }

  std::vector<Event> atEnable_;

 private:
  std::unique_ptr<ControlRackFile> file_;
};

// --- Encoders ---------------------------------------------------------------------------------

struct TurnRow {
  const char* name;
  // Left empty, the encoder has only a and b, and the defaults apply.
  const char* encoder;  // the members of encoder {"a": 1, "b": 2, ...} beyond a and b
  // Signed: positive turns read clockwise (A before B), negative turns read counter-clockwise.
  int32_t detents;
  // Detents per second, which sets how far apart the transitions are paced.
  uint32_t rate;
  const char* expected;
};

class EncoderTurns : public ControlRack, public ::testing::WithParamInterface<TurnRow> {};

TEST_P(EncoderTurns, DeliverExactlyTheContactsChanges) {
  const TurnRow& row = GetParam();
  // An empty row.encoder adds no comma, which is how the default-of-four row builds its encoder.
  Open(std::string(R"("encoders": [{"a": 1, "b": 2)") + (row.encoder[0] ? ", " : "") + row.encoder +
       "}]");
  ASSERT_EQ(CorvalaSim_TurnEncoder(kBoard, 0, row.detents, row.rate), API_RESULT_OK);
  EXPECT_EQ(Seen(row.name), row.expected);
  // The position counts the detents turned even when faults lose the events, as in the DeadA row
  // or the whole-detent-lost row.
  EXPECT_EQ(Control(0).position, row.detents);
}

// Four transitions per detent give a full cycle A+ B+ A- B- for each detent. Two per detent give
// half the cycle, so two detents complete it, and one per detent needs four. Counter-clockwise
// puts B before A. ClosedDirection 0 flips every direction.
INSTANTIATE_TEST_SUITE_P(
    Clean, EncoderTurns,
    ::testing::Values(
        TurnRow{"FourPerDetentClockwise", R"("transitionsPerDetent": 4)", 1, 1000, "A+ B+ A- B-"},
        TurnRow{"FourPerDetentCounterClockwise", R"("transitionsPerDetent": 4)", -1, 1000,
                "B+ A+ B- A-"},
        TurnRow{"TwoPerDetentClockwise", R"("transitionsPerDetent": 2)", 1, 1000, "A+ B+"},
        TurnRow{"TwoPerDetentCounterClockwise", R"("transitionsPerDetent": 2)", -1, 1000, "B+ A+"},
        TurnRow{"TwoPerDetentTwoDetents", R"("transitionsPerDetent": 2)", 2, 1000, "A+ B+ A- B-"},
        TurnRow{"OnePerDetentClockwise", R"("transitionsPerDetent": 1)", 1, 1000, "A+"},
        TurnRow{"OnePerDetentCounterClockwise", R"("transitionsPerDetent": 1)", -1, 1000, "B+"},
        TurnRow{"OnePerDetentFourDetents", R"("transitionsPerDetent": 1)", 4, 1000, "A+ B+ A- B-"},
        TurnRow{"FourPerDetentByDefault", "", 1, 1000, "A+ B+ A- B-"},
        TurnRow{"ClosedReportsReleased", R"("closedDirection": 0)", 1, 1000, "A- B- A+ B+"},
        TurnRow{"BackAndForthEndsWhereItStarted", R"("transitionsPerDetent": 4)", 0, 1000, ""}),
    RowName());

// A bounce of count n shows each change as 1 + 2n events, so count 2 turns A+ into "A+ A- A+ A-
// A+". Every transition is 250 us apart here, and a window of 250 merges none, which makes the
// window strict. A 500 us window merges pairs and delivers them A before B, so counter-clockwise
// reads clockwise. At rate 500 the transitions are 500 us apart and stay separate. A 1000 us
// window takes in a whole detent, whose net change is nothing.
INSTANTIATE_TEST_SUITE_P(
    Faults, EncoderTurns,
    ::testing::Values(
        TurnRow{"BouncingContacts", R"("faults": {"bounce": {"count": 2, "micros": 100}})", 1, 1000,
                "A+ A- A+ A- A+ B+ B- B+ B- B+ A- A+ A- A+ A- B- B+ B- B+ B-"},
        TurnRow{"BouncingOnceCounterClockwise",
                R"("transitionsPerDetent": 2, "faults": {"bounce": {"count": 1, "micros": 50}})",
                -1, 1000, "B+ B- B+ A+ A- A+"},
        TurnRow{"DeadA", R"("faults": {"dead": "a"})", 1, 1000, "B+ B-"},
        TurnRow{"DeadB", R"("faults": {"dead": "b"})", 1, 1000, "A+ A-"},
        TurnRow{"DeadBOnePerDetent", R"("transitionsPerDetent": 1, "faults": {"dead": "b"})", 4,
                1000, "A+ A-"},
        TurnRow{"SwappedClockwiseReadsCounterClockwise", R"("faults": {"swapped": true})", 1, 1000,
                "B+ A+ B- A-"},
        TurnRow{"SwappedCounterClockwiseReadsClockwise", R"("faults": {"swapped": true})", -1, 1000,
                "A+ B+ A- B-"},
        // 1000 detents/s at 4 a detent: a transition every 250 us.
        TurnRow{"MergeWindowBelowTheIntervalLosesNothing", R"("faults": {"mergeBelowMicros": 250})",
                -1, 1000, "B+ A+ B- A-"},
        TurnRow{"MergedPairsComeInSwitchOrder", R"("faults": {"mergeBelowMicros": 500})", -1, 1000,
                "A+ B+ A- B-"},
        TurnRow{"MergedClockwiseStillReadsClockwise", R"("faults": {"mergeBelowMicros": 500})", 1,
                1000, "A+ B+ A- B-"},
        TurnRow{"SlowerTurnIsNotMerged", R"("faults": {"mergeBelowMicros": 500})", -1, 500,
                "B+ A+ B- A-"},
        TurnRow{"AWholeDetentInOneSampleIsLost", R"("faults": {"mergeBelowMicros": 1000})", 3, 1000,
                ""},
        TurnRow{"ASlowSamplerSwallowsBounces",
                R"("faults": {"bounce": {"count": 3, "micros": 90}, "mergeBelowMicros": 100})", 1,
                1000, "A+ B+ A- B-"}),
    RowName());

// Each turn goes on from the contacts the last one left. At one transition per detent, +1 gives
// A+, +2 gives B+ A-, and -1 undoes the last change with A+. The position is 1 + 2 - 1 = 2.
TEST_F(ControlRack, ATurnStartsFromWhereTheLastOneLeftTheContacts) {
  Open(R"("encoders": [{"a": 1, "b": 2, "transitionsPerDetent": 1}])");
  ASSERT_EQ(CorvalaSim_TurnEncoder(kBoard, 0, 1, 1000), API_RESULT_OK);
  ASSERT_EQ(CorvalaSim_TurnEncoder(kBoard, 0, 2, 1000), API_RESULT_OK);
  ASSERT_EQ(CorvalaSim_TurnEncoder(kBoard, 0, -1, 1000), API_RESULT_OK);
  EXPECT_EQ(Seen("OneTwoBackOne"), "A+ B+ A- A+");
  EXPECT_EQ(Control(0).position, 2);
}

TEST_F(ControlRack, AnEncoderStartsInThePhaseItsClosedSwitchesGive) {
  // A closed, B open: phase 1, so a clockwise step closes B.
  Open(R"("encoders": [{"a": 1, "b": 2, "transitionsPerDetent": 1}])", "1");
  // Switch 1, closed in the rack file, is reported at enable as A+.
  EXPECT_EQ(Written(atEnable_), "A+");
  ASSERT_EQ(CorvalaSim_TurnEncoder(kBoard, 0, 1, 1000), API_RESULT_OK);
  EXPECT_EQ(Seen("FromPhaseOne"), "B+");
}

// --- Selectors and toggles --------------------------------------------------------------------

struct MoveRow {
  const char* name;
  const char* controls;  // "selectors" or "toggles" member
  const char* closed;
  // The position expected right after Open, before any move.
  int32_t startPosition;
  // The events reported when the callback is enabled, written as in Written.
  const char* atEnable;
  std::vector<int32_t> moves;
  const char* expected;
};

class PositionMoves : public ControlRack, public ::testing::WithParamInterface<MoveRow> {};

TEST_P(PositionMoves, DeliverTheSwitchesThatOpenAndClose) {
  const MoveRow& row = GetParam();
  Open(row.controls, row.closed);
  // Shows that the closed switches set where the control starts.
  EXPECT_EQ(Control(0).position, row.startPosition);
  EXPECT_EQ(Written(atEnable_), row.atEnable);
  for (int32_t position : row.moves) {
    ASSERT_EQ(CorvalaSim_SetPosition(kBoard, 0, position), API_RESULT_OK) << position;
    // The position read back follows each SetPosition at once, whether or not its events have been
    // delivered.
    EXPECT_EQ(Control(0).position, position);
  }
  EXPECT_EQ(Seen(row.name), row.expected);
}

// Selector positions 0..4 are switches 10..14.
constexpr const char* kSelector = R"("selectors": [{"switches": [10, 11, 12, 13, 14]}])";
// Toggle positions: 0 closes U (switch 20), 1 closes neither, and 2 closes D (switch 21), as the
// middle-start row shows.
constexpr const char* kToggle = R"("toggles": [{"switches": [20, 21]}])";

// With no closed switch the selector starts at 0 and reports P0+ at enable, and closed 13 starts
// it at 3. A move to where the control already is gives no events. Every move opens the old switch
// before closing the new one.
INSTANTIATE_TEST_SUITE_P(
    Clean, PositionMoves,
    ::testing::Values(
        MoveRow{"SelectorStep", kSelector, "", 0, "P0+", {1}, "P0- P1+"},
        MoveRow{"SelectorJump", kSelector, "", 0, "P0+", {4}, "P0- P4+"},
        MoveRow{"SelectorStartsAtItsClosedSwitch",
                kSelector,
                "13",
                3,
                "P3+",
                {2, 1},
                "P3- P2+ P2- P1+"},
        MoveRow{"SelectorToWhereItIsGivesNothing", kSelector, "11", 1, "P1+", {1}, ""},
        MoveRow{"SelectorClosedReportsReleased",
                R"("selectors": [{"switches": [10, 11, 12], "closedDirection": 0}])",
                "12",
                2,
                "P2-",
                {0},
                "P2+ P0-"},
        MoveRow{"ToggleStartsInTheMiddle", kToggle, "", 1, "", {0, 1, 2, 0}, "U+ U- D+ D- U+"},
        MoveRow{"ToggleStartsOnItsClosedSwitch", kToggle, "21", 2, "D+", {1}, "D-"}),
    RowName());

// Shorted positions 1 and 2 close and open together, so 1 to 2 gives nothing. Shorted switches
// report in switch order whatever the list's order, as [3, 1] still gives P1 before P3. A dead
// position stays silent, so 1 to 2 to 3 gives only P1- then P3+. Make-before-break closes the new
// switch before opening the old one.
INSTANTIATE_TEST_SUITE_P(
    Faults, PositionMoves,
    ::testing::Values(
        MoveRow{
            "ShortedPositionsCloseTogether",
            R"("selectors": [{"switches": [10, 11, 12, 13, 14], "faults": {"shorted": [1, 2]}}])",
            "",
            0,
            "P0+",
            {1, 2, 3},
            "P0- P1+ P2+ P1- P2- P3+"},
        MoveRow{
            "ShortedPositionClosedAtEnable",
            R"("selectors": [{"switches": [10, 11, 12, 13, 14], "faults": {"shorted": [3, 1]}}])",
            "13",
            3,
            "P1+ P3+",
            {4},
            "P1- P3- P4+"},
        MoveRow{"DeadPositionNeverReports",
                R"("selectors": [{"switches": [10, 11, 12, 13, 14], "faults": {"dead": 2}}])",
                "",
                0,
                "P0+",
                {1, 2, 3},
                "P0- P1+ P1- P3+"},
        MoveRow{"DeadPositionClosedAtEnable",
                R"("selectors": [{"switches": [10, 11, 12, 13, 14], "faults": {"dead": 0}}])",
                "",
                0,
                "",
                {1, 0},
                "P1+ P1-"},
        MoveRow{
            "MakeBeforeBreak",
            R"("selectors": [{"switches": [10, 11, 12, 13, 14], "faults": {"makeBeforeBreakMicros": 2000}}])",
            "",
            0,
            "P0+",
            {1, 2},
            "P1+ P0- P2+ P1-"},
        MoveRow{
            "MakeBeforeBreakIntoAShortedPair",
            R"("selectors": [{"switches": [10, 11, 12, 13, 14], "faults": {"shorted": [1, 2], "makeBeforeBreakMicros": 500}}])",
            "",
            0,
            "P0+",
            {2},
            "P1+ P2+ P0-"}),
    RowName());

// --- Order, pacing and the state ------------------------------------------------------------

TEST_F(ControlRack, EventsQueuedAfterATurnComeAfterIt) {
  // Encoder 0 at four transitions per detent, and selector 1 on switches 10..12 starting at 0.
  Open(R"("encoders": [{"a": 1, "b": 2}], "selectors": [{"switches": [10, 11, 12]}])");
  ASSERT_EQ(CorvalaSim_PressSwitch(kBoard, kPlainSwitch, CORVALA_SWITCH_PRESSED), API_RESULT_OK);
  ASSERT_EQ(CorvalaSim_TurnEncoder(kBoard, 0, 2, 1000), API_RESULT_OK);
  ASSERT_EQ(CorvalaSim_EmitSwitch(kHandle, kPlainSwitch, CORVALA_SWITCH_RELEASED), API_RESULT_OK);
  ASSERT_EQ(CorvalaSim_SetPosition(kBoard, 1, 2), API_RESULT_OK);
  ASSERT_EQ(CorvalaSim_TurnEncoder(kBoard, 0, -1, 1000), API_RESULT_OK);
  // Events arrive in call order: S5+, then eight transitions for two detents, then S5-, then P0-
  // P2+, then one detent back. A paced turn is never overtaken by what is queued after it.
  EXPECT_EQ(Seen("InterleavedWithSwitches"), "S5+ A+ B+ A- B- A+ B+ A- B- S5- P0- P2+ B+ A+ B- A-");
}

TEST_F(ControlRack, ASlowTurnHoldsNeitherTheCallerNorTheLibrary) {
  // One transition a second for a day: everything below must go on meanwhile.
  Open(R"("encoders": [{"a": 1, "b": 2, "transitionsPerDetent": 1}])");
  const uint64_t version = CorvalaSim_StateVersion();
  // At rate 1 this turn takes a day, yet the call must return at once.
  ASSERT_EQ(CorvalaSim_TurnEncoder(kBoard, 0, CORVALA_SIM_MAX_TURN_DETENTS, 1), API_RESULT_OK);
  // The state version and the position change when the turn is called, not when its pacing ends.
  EXPECT_GT(CorvalaSim_StateVersion(), version);
  EXPECT_EQ(Control(0).position, CORVALA_SIM_MAX_TURN_DETENTS);
  // Queued behind the paced turn, so it must never be delivered before the close.
  ASSERT_EQ(CorvalaSim_EmitSwitch(kHandle, kPlainSwitch, CORVALA_SWITCH_PRESSED), API_RESULT_OK);
  ASSERT_EQ(Corvala_LED_Enable_std(kHandle, 1), API_RESULT_OK);
  EXPECT_EQ(Corvala_LED_Set_std(kHandle, 2, true), API_RESULT_OK);
  // LED calls still take effect while the turn is pending.
  EXPECT_EQ(Led(kBoard, 2), 1);
  // Closing drops the rest of the turn and the event behind it at once.
  ASSERT_EQ(Corvala_CloseControllers_std(), API_RESULT_OK);
  std::lock_guard lock(eventsMutex);
  // The plain switch's event was dropped with the rest of the turn.
  for (const Event& event : events) EXPECT_NE(event.switchNumber, kPlainSwitch);
  // Only the few transitions paced before the close can have arrived.
  EXPECT_LT(events.size(), 100u);
}

TEST_F(ControlRack, UnbindingDropsATurnBeingPacedAndLaterEventsGoOn) {
  Open(R"("encoders": [{"a": 1, "b": 2, "transitionsPerDetent": 1}])");
  ASSERT_EQ(CorvalaSim_TurnEncoder(kBoard, 0, CORVALA_SIM_MAX_TURN_DETENTS, 1), API_RESULT_OK);
  // Disabling the callback drops the turn that is still being paced.
  ASSERT_EQ(Corvala_Switch_Enable_Callback_std(kHandle, 0, Record), API_RESULT_OK);
  TakeEvents();  // returns: the turn is gone
  ASSERT_EQ(Corvala_Switch_Enable_Callback_std(kHandle, 1, Record), API_RESULT_OK);
  // Discards what re-enabling reports about the contacts the dropped turn left.
  TakeEvents();
  // The next turn starts now, not when the dropped one would have ended.
  ASSERT_EQ(CorvalaSim_TurnEncoder(kBoard, 0, 1, 1000), API_RESULT_OK);
  // If the dropped turn were still paced, this detent would wait behind it, and Seen would not see
  // it.
  EXPECT_EQ(Seen("AfterADroppedTurn"), "A+");
}

TEST_F(ControlRack, PositionsStartOverAtEveryOpenAndBumpTheStateVersion) {
  // An encoder with a name and a toggle without one. The toggle starts at 1, the middle.
  Open(R"("encoders": [{"name": "HDG", "a": 1, "b": 2}], "toggles": [{"switches": [20, 21]}])");
  uint64_t version = CorvalaSim_StateVersion();
  ASSERT_EQ(CorvalaSim_TurnEncoder(kBoard, 0, -7, 1000), API_RESULT_OK);
  EXPECT_GT(CorvalaSim_StateVersion(), version);
  version = CorvalaSim_StateVersion();
  ASSERT_EQ(CorvalaSim_SetPosition(kBoard, 1, 1), API_RESULT_OK);
  // The toggle is already at 1, so nothing changes and the version stays.
  EXPECT_EQ(CorvalaSim_StateVersion(), version) << "already there";
  ASSERT_EQ(CorvalaSim_SetPosition(kBoard, 1, 2), API_RESULT_OK);
  EXPECT_GT(CorvalaSim_StateVersion(), version);
  const CorvalaSimControl encoder = Control(0);
  EXPECT_STREQ(encoder.name, "HDG");
  EXPECT_EQ(encoder.kind, CORVALA_SIM_CONTROL_ENCODER);
  EXPECT_EQ(encoder.position, -7);
  const CorvalaSimControl toggle = Control(1);
  // A toggle given no name gets a generated one.
  EXPECT_STREQ(toggle.name, "toggle 1");
  EXPECT_EQ(toggle.position, 2);
  ASSERT_EQ(Corvala_CloseControllers_std(), API_RESULT_OK);
  ASSERT_EQ(Corvala_OpenControllers_std(), API_RESULT_OK);
  // A reopen sets every position back to its start: 0 for the encoder and the middle, 1, for the
  // toggle.
  EXPECT_EQ(Control(0).position, 0);
  EXPECT_EQ(Control(1).position, 1);
}

struct RefusalRow {
  const char* name;
  bool open;
  bool unplugged;
  std::size_t board;
  std::size_t control;  // 0 encoder, 1 selector, 2 toggle
  bool turn;            // TurnEncoder(detents, rate); else SetPosition(detents)
  // Also serves as the position for SetPosition rows.
  int32_t detents;
  uint32_t rate;
  int expected;
};

class ControlRefusals : public ControlRack, public ::testing::WithParamInterface<RefusalRow> {};

TEST_P(ControlRefusals, ChangeNothing) {
  const RefusalRow& row = GetParam();
  // Control 0 is an encoder, control 1 a three-position selector (0..2), and control 2 a toggle.
  Open(R"("encoders": [{"a": 1, "b": 2}], "selectors": [{"switches": [10, 11, 12]}],
          "toggles": [{"switches": [20, 21]}])");
  if (!row.open) {
    ASSERT_EQ(Corvala_CloseControllers_std(), API_RESULT_OK);
  }
  if (row.unplugged) {
    // Unplugged after Open, so the board is bound when the call is refused.
    ASSERT_EQ(CorvalaSim_SetUnplugged(kBoard, 1), API_RESULT_OK);
  }
  // Taken after the setup, so only the call under test can move the version.
  const uint64_t version = CorvalaSim_StateVersion();
  const int result = row.turn
                         ? CorvalaSim_TurnEncoder(row.board, row.control, row.detents, row.rate)
                         : CorvalaSim_SetPosition(row.board, row.control, row.detents);
  EXPECT_EQ(result, row.expected);
  EXPECT_EQ(CorvalaSim_StateVersion(), version);
  // Nothing moved: the encoder and selector stay at 0 and the toggle stays in the middle, 1.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Control(i).position, i == 2 ? 1 : 0) << i;
  // Even the rows that return OK, no detents or a toggle set to where it is, deliver no events.
  EXPECT_EQ(Seen(row.name), "");
}

// A rate of 0 or 1001 is refused, and detents beyond ±CORVALA_SIM_MAX_TURN_DETENTS are refused. A
// selector with three switches takes 0..2, so 3 and -1 fail. SetPosition on an encoder and
// TurnEncoder on a selector are both refused.
INSTANTIATE_TEST_SUITE_P(
    ControlRack, ControlRefusals,
    ::testing::Values(
        RefusalRow{"Closed", false, false, kBoard, 0, true, 1, 100, CORVALA_SIM_ERR_NOT_OPEN},
        RefusalRow{"Unplugged", true, true, kBoard, 0, true, 1, 100, CORVALA_SIM_ERR_UNPLUGGED},
        RefusalRow{"NoSuchBoard", true, false, 1, 0, true, 1, 100, CORVALA_SIM_ERR_UNKNOWN_BOARD},
        RefusalRow{"NoSuchControl", true, false, kBoard, 3, true, 1, 100,
                   CORVALA_SIM_ERR_BAD_VALUE},
        RefusalRow{"TurningASelector", true, false, kBoard, 1, true, 1, 100,
                   CORVALA_SIM_ERR_BAD_VALUE},
        RefusalRow{"TooManyDetents", true, false, kBoard, 0, true, CORVALA_SIM_MAX_TURN_DETENTS + 1,
                   100, CORVALA_SIM_ERR_BAD_VALUE},
        RefusalRow{"TooManyDetentsBack", true, false, kBoard, 0, true,
                   -CORVALA_SIM_MAX_TURN_DETENTS - 1, 100, CORVALA_SIM_ERR_BAD_VALUE},
        RefusalRow{"RateZero", true, false, kBoard, 0, true, 1, 0, CORVALA_SIM_ERR_BAD_VALUE},
        RefusalRow{"RateTooHigh", true, false, kBoard, 0, true, 1, 1001, CORVALA_SIM_ERR_BAD_VALUE},
        RefusalRow{"NoDetents", true, false, kBoard, 0, true, 0, 100, API_RESULT_OK},
        RefusalRow{"PositioningAnEncoder", true, false, kBoard, 0, false, 1, 0,
                   CORVALA_SIM_ERR_BAD_VALUE},
        RefusalRow{"SelectorPastItsLast", true, false, kBoard, 1, false, 3, 0,
                   CORVALA_SIM_ERR_BAD_VALUE},
        RefusalRow{"SelectorBelowZero", true, false, kBoard, 1, false, -1, 0,
                   CORVALA_SIM_ERR_BAD_VALUE},
        RefusalRow{"TogglePastItsLast", true, false, kBoard, 2, false, 3, 0,
                   CORVALA_SIM_ERR_BAD_VALUE},
        RefusalRow{"ToggleWhereItIs", true, false, kBoard, 2, false, 1, 0, API_RESULT_OK}),
    RowName());

TEST_F(ControlRack, AHandOnABoardNobodyListensToStillMovesTheControl) {
  Open(R"("selectors": [{"switches": [10, 11, 12]}])");
  ASSERT_EQ(Corvala_Switch_Enable_Callback_std(kHandle, 0, Record), API_RESULT_OK);
  // No callback is enabled, yet the move is accepted.
  ASSERT_EQ(CorvalaSim_SetPosition(kBoard, 0, 2), API_RESULT_OK);
  // The position moves even though no events go out.
  EXPECT_EQ(Control(0).position, 2);
  // Only the selector's closed switch is reported: P2+, and none of the move's own events.
  ASSERT_EQ(Corvala_Switch_Enable_Callback_std(kHandle, 1, Record), API_RESULT_OK);
  // At enable the board tells where its switches stand: the selector's new position.
  EXPECT_EQ(Seen("EnabledAfterTheMove"), "P2+");
}

// The shipped example: its healthy and bouncing encoders, its selector with shorted positions
// and make-before-break, its toggle.
TEST_F(ControlRack, TheExampleControlPanelBehavesAsItsFileSays) {
  // Reads the example rack file from CORVALA_EXAMPLES_DIR instead of a temporary file.
  SetEnvironment("CORVALA_SIM_RACK", CORVALA_EXAMPLES_DIR "/control-panel.json");
  ASSERT_EQ(Corvala_OpenControllers_std(), API_RESULT_OK);
  // The example file's board identifier.
  const CorvalaHandle handle = OpenAndBind("0C7A01");
  ASSERT_EQ(Corvala_Switch_Enable_Callback_std(handle, 1, Record), API_RESULT_OK);
  EXPECT_EQ(Written(TakeEvents()), "P3+") << "MODE starts at position 3";
  ASSERT_EQ(CorvalaSim_ControlCount(kBoard), 4u);
  const char* names[] = {"HDG", "CRS", "MODE", "LIGHTS"};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_STREQ(Control(i).name, names[i]);
  ASSERT_EQ(CorvalaSim_TurnEncoder(kBoard, 0, 1, 200), API_RESULT_OK);
  // HDG is a healthy encoder at four transitions per detent.
  EXPECT_EQ(Seen("ExampleHdg"), "A+ B+ A- B-");
  ASSERT_EQ(CorvalaSim_TurnEncoder(kBoard, 1, -1, 200), API_RESULT_OK);
  // Each change shows as five events, so these ten are two transitions for the one detent. CRS
  // uses switches 3 and 4, which Written spells as plain switches.
  EXPECT_EQ(Seen("ExampleCrs"), "S4+ S4- S4+ S4- S4+ S3+ S3- S3+ S3- S3+");
  ASSERT_EQ(CorvalaSim_SetPosition(kBoard, 2, 2), API_RESULT_OK);
  // Going from 3 to 2, positions 1 and 2 close together before 3 opens, which is the short and
  // make-before-break.
  EXPECT_EQ(Seen("ExampleMode"), "P1+ P2+ P3-");
  ASSERT_EQ(CorvalaSim_SetPosition(kBoard, 3, 0), API_RESULT_OK);
  // From the middle, position 0 closes U.
  EXPECT_EQ(Seen("ExampleLights"), "U+");
}

}  // namespace
