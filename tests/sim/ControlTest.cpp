// The control interface: injected failures, the journal, rack definition, unplugging, the
// state version.
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "SimFixture.h"
#include "support/RowName.h"
#include "support/SimJournal.h"

namespace {

using ControlTest = SimTest;

// --- Failure injection ----------------------------------------------------------------------

TEST_F(ControlTest, FailNextFailsOnceWithoutEffectAndIsJournaled) {
  // The fixture helpers bind board "00A1B2" and enable its outputs, so the second, unfailed
  // LED_Set below can really light LED 4 on kFullBoard.
  const CorvalaHandle handle = OpenAndBind("00A1B2");
  EnableOutputs(handle);
  // With the journal emptied here, it holds only the two LED_Set calls that follow, so a count of
  // 2 shows the injected failure is journaled like a real call.
  CorvalaSim_ClearJournal();
  // FailNext arms one failure for the next LED_Set: that call returns -17 without running, and
  // later calls behave normally.
  CorvalaSim_FailNext(CORVALA_SIM_OP_LED_SET, -17);
  // Snapshot of the version, so the check after the failed call shows that it changed no output
  // state.
  const uint64_t version = CorvalaSim_StateVersion();
  EXPECT_EQ(Corvala_LED_Set_std(handle, 4, true), -17);
  EXPECT_EQ(Led(kFullBoard, 4), 0);
  EXPECT_EQ(CorvalaSim_StateVersion(), version);
  // The identical call now succeeds, so the armed failure was used up by exactly one call.
  EXPECT_EQ(Corvala_LED_Set_std(handle, 4, true), API_RESULT_OK);
  EXPECT_EQ(Led(kFullBoard, 4), 1);
  const std::vector<CorvalaSimCall> calls = SimJournal();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].result, -17);
  EXPECT_EQ(calls[1].result, API_RESULT_OK);
}

// FailAlways with a nonzero code makes each call of the op fail with it; calling FailAlways again
// with 0 switches the failure off.
TEST_F(ControlTest, FailAlwaysFailsUntilCleared) {
  CorvalaSim_FailAlways(CORVALA_SIM_OP_OPEN_CONTROLLERS, 33);
  EXPECT_EQ(Corvala_OpenControllers_std(), 33);
  EXPECT_EQ(Corvala_OpenControllers_std(), 33);
  // A failed open leaves the library closed, not half open.
  EXPECT_EQ(CorvalaSim_IsOpen(), 0);
  CorvalaSim_FailAlways(CORVALA_SIM_OP_OPEN_CONTROLLERS, 0);
  EXPECT_EQ(Corvala_OpenControllers_std(), API_RESULT_OK);
}

TEST_F(ControlTest, AFailedBindLeavesTheHandleAndTheBoardAlone) {
  ASSERT_EQ(Corvala_OpenControllers_std(), API_RESULT_OK);
  CorvalaSim_FailNext(CORVALA_SIM_OP_BIND, 5);
  // The handle starts at 0 so that a write to the out-parameter by the failed Bind would show.
  CorvalaHandle handle = 0;
  EXPECT_EQ(Corvala_Bind_std("00A1B2", &handle), 5);
  EXPECT_EQ(handle, 0u);
  // The board stays unbound after the failed Bind: its handle is still refused with NOT_BOUND.
  EXPECT_EQ(Corvala_LED_Enable_std(kFullHandle, 1), CORVALA_SIM_ERR_NOT_BOUND);
}

TEST_F(ControlTest, AFailedCloseKeepsTheLibraryOpenAndClearFailuresCancelsAll) {
  OpenAndBind("00A1B2");
  // A standing failure on close plus a pending one-shot failure on LED_Enable, so ClearFailures
  // must cancel both kinds at once.
  CorvalaSim_FailAlways(CORVALA_SIM_OP_CLOSE_CONTROLLERS, 8);
  CorvalaSim_FailNext(CORVALA_SIM_OP_LED_ENABLE, 9);
  EXPECT_EQ(Corvala_CloseControllers_std(), 8);
  // The failed close keeps the library open and the board bound, so LED_Enable can still succeed
  // afterwards.
  EXPECT_EQ(CorvalaSim_IsOpen(), 1);
  CorvalaSim_ClearFailures();
  // This succeeds, so ClearFailures cancelled the armed LED_Enable failure before it fired.
  EXPECT_EQ(Corvala_LED_Enable_std(kFullHandle, 1), API_RESULT_OK);
  EXPECT_EQ(Corvala_CloseControllers_std(), API_RESULT_OK);
}

// --- The journal ------------------------------------------------------------------------------

TEST_F(ControlTest, JournalRecordsEveryCallInOrderWithItsArguments) {
  CorvalaHandle handle = 0;
  uint32_t size = 0;
  int32_t value = 0;
  // Calls made before the library is open are still journaled with their error result, which is
  // why this call is the first expected entry.
  EXPECT_EQ(Corvala_LED_Set_std(kFullHandle, 1, true), CORVALA_SIM_ERR_NOT_OPEN);
  ASSERT_EQ(Corvala_OpenControllers_std(), API_RESULT_OK);
  // A null buffer asks only for the list's size; the size protocol itself is tested in
  // DeviceListTest.
  ASSERT_EQ(Corvala_GetDeviceList_std(nullptr, &size, nullptr), API_RESULT_OK);
  ASSERT_EQ(Corvala_Bind_std("01E5F6", &handle), API_RESULT_OK);
  ASSERT_EQ(Corvala_7Segment_Enable_std(handle, 1), API_RESULT_OK);
  ASSERT_EQ(Corvala_7Segment_Display_std(handle, "12.5", 2), API_RESULT_OK);
  // A null text argument is journaled as the string "(null)", as the expected table shows.
  EXPECT_EQ(Corvala_7Segment_Display_std(handle, nullptr, 1), CORVALA_SIM_ERR_NULL_POINTER);
  // The analog input of this board was never enabled, so the read is refused and journaled with
  // NOT_ENABLED.
  EXPECT_EQ(Corvala_Analog_GetValue_std(handle, 0, &value), CORVALA_SIM_ERR_NOT_ENABLED);
  // kFullHandle was never bound in this test; the board bound above is the one whose handle is
  // kDigitHandle.
  ASSERT_EQ(Corvala_Dataline_Set_std(kFullHandle, 3, true), CORVALA_SIM_ERR_NOT_BOUND);
  ASSERT_EQ(Corvala_CloseControllers_std(), API_RESULT_OK);

  // One row per journaled call. arg1 and arg2 hold the integer arguments and text holds the string
  // argument, or "" when there is none. For example, LED_Set(kFullHandle, 1, true) gives arg1 1
  // and arg2 1, and Bind gives handle 0 with the identifier as text, since its handle argument is
  // only an output.
  struct Expected {
    CorvalaSimOp op;
    CorvalaHandle handle;
    int32_t arg1;
    int32_t arg2;
    const char* text;
    CorvalaResult result;
  };
  const Expected expected[] = {
      {CORVALA_SIM_OP_LED_SET, kFullHandle, 1, 1, "", CORVALA_SIM_ERR_NOT_OPEN},
      {CORVALA_SIM_OP_OPEN_CONTROLLERS, 0, 0, 0, "", API_RESULT_OK},
      {CORVALA_SIM_OP_GET_DEVICE_LIST, 0, 0, 0, "", API_RESULT_OK},
      {CORVALA_SIM_OP_BIND, 0, 0, 0, "01E5F6", API_RESULT_OK},
      {CORVALA_SIM_OP_7SEGMENT_ENABLE, kDigitHandle, 1, 0, "", API_RESULT_OK},
      {CORVALA_SIM_OP_7SEGMENT_DISPLAY, kDigitHandle, 2, 0, "12.5", API_RESULT_OK},
      {CORVALA_SIM_OP_7SEGMENT_DISPLAY, kDigitHandle, 1, 0, "(null)", CORVALA_SIM_ERR_NULL_POINTER},
      {CORVALA_SIM_OP_ANALOG_GET_VALUE, kDigitHandle, 0, 0, "", CORVALA_SIM_ERR_NOT_ENABLED},
      {CORVALA_SIM_OP_DATALINE_SET, kFullHandle, 3, 1, "", CORVALA_SIM_ERR_NOT_BOUND},
      {CORVALA_SIM_OP_CLOSE_CONTROLLERS, 0, 0, 0, "", API_RESULT_OK},
  };
  const std::vector<CorvalaSimCall> calls = SimJournal();
  // The sizes must match exactly, so a missing or extra entry fails before the field comparisons
  // could read past either array.
  ASSERT_EQ(calls.size(), std::size(expected));
  for (std::size_t i = 0; i < calls.size(); ++i) {
    // Each failure message is tagged with the entry index.
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i].op, expected[i].op);
    EXPECT_EQ(calls[i].handle, expected[i].handle);
    EXPECT_EQ(calls[i].arg1, expected[i].arg1);
    EXPECT_EQ(calls[i].arg2, expected[i].arg2);
    EXPECT_STREQ(calls[i].text, expected[i].text);
    EXPECT_EQ(calls[i].result, expected[i].result);
  }
  CorvalaSimCall call{};
  // JournalEntry takes a zero-based index, so an index equal to the count is one past the last
  // entry and is refused; a null output pointer is refused too.
  EXPECT_EQ(CorvalaSim_JournalEntry(calls.size(), &call), CORVALA_SIM_ERR_OUT_OF_RANGE);
  EXPECT_EQ(CorvalaSim_JournalEntry(0, nullptr), CORVALA_SIM_ERR_NULL_POINTER);
}

TEST_F(ControlTest, JournalCutsLongTextsAndCanBeClearedOrSwitchedOff) {
  ASSERT_EQ(Corvala_OpenControllers_std(), API_RESULT_OK);
  // 200 characters is longer than the journal's text field, so the stored entry must be a cut-down
  // prefix.
  const std::string longId(200, 'F');
  CorvalaHandle handle = 0;
  // The unknown identifier is refused, but the call is still journaled.
  EXPECT_EQ(Corvala_Bind_std(longId.c_str(), &handle), CORVALA_SIM_ERR_UNKNOWN_BOARD);
  CorvalaSimCall call{};
  // Entry 1 is this Bind; entry 0 is the OpenControllers call above.
  ASSERT_EQ(CorvalaSim_JournalEntry(1, &call), API_RESULT_OK);
  // The text keeps one character less than the field's size, which leaves room for the terminating
  // NUL.
  EXPECT_EQ(std::string(call.text), longId.substr(0, sizeof call.text - 1));

  CorvalaSim_ClearJournal();
  EXPECT_EQ(CorvalaSim_JournalCount(), 0u);
  // With journaling off, calls still run (this Bind succeeds), but they leave no entry.
  CorvalaSim_SetJournaling(0);
  EXPECT_EQ(Corvala_Bind_std("00A1B2", &handle), API_RESULT_OK);
  EXPECT_EQ(CorvalaSim_JournalCount(), 0u);
  CorvalaSim_SetJournaling(1);
  // After journaling is switched back on, only this UnBind is recorded.
  EXPECT_EQ(Corvala_UnBind_std(handle), API_RESULT_OK);
  EXPECT_EQ(CorvalaSim_JournalCount(), 1u);
}

// --- Defining the rack ---------------------------------------------------------------------------

CorvalaSimBoard PlainBoard(const char* identifier, CorvalaHandle handle) {
  // A value-initialised board with the given identifier and handle and LEDs 1 to 4; all other
  // fields stay zero, so no feature bits are set.
  CorvalaSimBoard board{};
  board.identifier = identifier;
  board.handle = handle;
  board.caps.nLEDCount = 4;
  board.caps.nLEDFirst = 1;
  board.caps.nLEDLast = 4;
  return board;
}

// One DefineRack case: name labels the instance through RowName, and expected is the result
// DefineRack must return.
struct RackCase {
  const char* name;
  std::vector<CorvalaSimBoard> boards;
  int expected;
};

class DefineRackTest : public ControlTest, public ::testing::WithParamInterface<RackCase> {};

TEST_P(DefineRackTest, RefusesBadRacksAndKeepsTheOldOne) {
  const RackCase& c = GetParam();
  EXPECT_EQ(CorvalaSim_DefineRack(c.boards.data(), c.boards.size()), c.expected);
  // An accepted rack replaces the default, so the board count equals the number of boards passed.
  if (c.expected == API_RESULT_OK) {
    EXPECT_EQ(CorvalaSim_BoardCount(), c.boards.size());
  } else {
    // A refused rack leaves the default four-board rack in place, checked through the identifier
    // of its first board.
    EXPECT_EQ(CorvalaSim_BoardCount(), 4u);
    CorvalaSimBoard board{};
    ASSERT_EQ(CorvalaSim_GetBoard(0, &board), API_RESULT_OK);
    EXPECT_STREQ(board.identifier, "00A1B2");
  }
}

// Overrides only the LED capabilities and checks nothing, so cases can describe ranges that
// DefineRack must judge.
CorvalaSimBoard WithLeds(CorvalaSimBoard board, int32_t count, int32_t first, int32_t last) {
  board.caps.nLEDCount = count;
  board.caps.nLEDFirst = first;
  board.caps.nLEDLast = last;
  return board;
}

// Sets the analog feature as the only feature bit, replacing any others, and gives the board's
// starting analog value.
CorvalaSimBoard WithAnalog(CorvalaSimBoard board, int32_t value) {
  board.caps.dwFeatures = CORVALA_FEATURE_ANALOG;
  board.analogValue = value;
  return board;
}

// Accepted: two boards sharing a handle, a range with first 7 above last 3, and the full range 0
// to 65535 with count 65536. Refused: handle 0, a repeated identifier, a null identifier, the
// range INT32_MIN to INT32_MAX, and an analog start of 1024.
INSTANTIATE_TEST_SUITE_P(
    Racks, DefineRackTest,
    ::testing::Values(
        RackCase{"TwoBoardsSharingAHandle", {PlainBoard("A1", 9), PlainBoard("A2", 9)}, 0},
        RackCase{"EmptyRange", {WithLeds(PlainBoard("A1", 9), 5, 7, 3)}, 0},
        RackCase{"WidestRange", {WithLeds(PlainBoard("A1", 9), 65536, 0, 65535)}, 0},
        RackCase{"HandleZero", {PlainBoard("A1", 0)}, CORVALA_SIM_ERR_BAD_VALUE},
        RackCase{"IdentifierTwice",
                 {PlainBoard("A1", 1), PlainBoard("A1", 2)},
                 CORVALA_SIM_ERR_BAD_VALUE},
        RackCase{"NullIdentifier", {PlainBoard(nullptr, 1)}, CORVALA_SIM_ERR_NULL_POINTER},
        RackCase{"HugeRange",
                 {WithLeds(PlainBoard("A1", 1), 1, INT32_MIN, INT32_MAX)},
                 CORVALA_SIM_ERR_BAD_VALUE},
        RackCase{"AnalogStartAboveSpan",
                 {WithAnalog(PlainBoard("A1", 1), 1024)},
                 CORVALA_SIM_ERR_BAD_VALUE}),
    RowName());

TEST_F(ControlTest, DefineRackNeedsAClosedLibraryAndResetRestoresTheDefault) {
  const CorvalaSimBoard board = PlainBoard("C0FFEE", 0x42);
  // A null board pointer with a count of 1 is refused before anything else is looked at.
  EXPECT_EQ(CorvalaSim_DefineRack(nullptr, 1), CORVALA_SIM_ERR_NULL_POINTER);
  ASSERT_EQ(Corvala_OpenControllers_std(), API_RESULT_OK);
  // While the library is open the rack cannot be replaced; DefineRack answers BUSY.
  EXPECT_EQ(CorvalaSim_DefineRack(&board, 1), CORVALA_SIM_ERR_BUSY);
  ASSERT_EQ(Corvala_CloseControllers_std(), API_RESULT_OK);
  ASSERT_EQ(CorvalaSim_DefineRack(&board, 1), API_RESULT_OK);
  // The defined board binds by its identifier and yields exactly the handle it was given, 0x42.
  EXPECT_EQ(OpenAndBind("C0FFEE"), 0x42u);
  // Reset closes the library, brings back the default four boards and empties the journal, as the
  // checks below show.
  CorvalaSim_Reset();
  EXPECT_EQ(CorvalaSim_IsOpen(), 0);
  EXPECT_EQ(CorvalaSim_BoardCount(), 4u);
  EXPECT_EQ(CorvalaSim_JournalCount(), 0u);
  // The null output pointer is refused first, even though index 4 is past the four default boards.
  EXPECT_EQ(CorvalaSim_GetBoard(4, nullptr), CORVALA_SIM_ERR_NULL_POINTER);
  CorvalaSimBoard copy{};
  // With a valid pointer, index 4 is reported as an unknown board.
  EXPECT_EQ(CorvalaSim_GetBoard(4, &copy), CORVALA_SIM_ERR_UNKNOWN_BOARD);
}

TEST_F(ControlTest, ANewRackStartsDarkAndBlank) {
  const CorvalaHandle handle = OpenAndBind("0F0F0F");
  EnableOutputs(handle);
  ASSERT_EQ(Corvala_LED_Set_std(handle, 3, true), API_RESULT_OK);
  ASSERT_EQ(Corvala_7Segment_Display_std(handle, "7", 0), API_RESULT_OK);
  // Reset also clears output state: the LED lit above reads 0 and digit 0 reads back as a space.
  CorvalaSim_Reset();
  EXPECT_EQ(Led(kMixedBoard, 3), 0);
  char character = 0;
  int point = 1;
  ASSERT_EQ(CorvalaSim_GetDigit(kMixedBoard, 0, &character, &point), API_RESULT_OK);
  EXPECT_EQ(character, ' ');
}

TEST_F(ControlTest, ADefinedBoardsAnalogInputHoldsAtItsValue) {
  // Two analog boards with handles 1 and 2, starting at 0 and 777; a start value of 0 is also
  // accepted.
  const CorvalaSimBoard boards[] = {WithAnalog(PlainBoard("A1", 1), 0),
                                    WithAnalog(PlainBoard("A2", 2), 777)};
  ASSERT_EQ(CorvalaSim_DefineRack(boards, 2), API_RESULT_OK);
  // Each identifier is bound and its outputs are enabled, which the analog reads below need.
  for (const char* identifier : {"A1", "A2"}) EnableOutputs(OpenAndBind(identifier));
  // Both batches must read exactly the defined values, so a defined board's value does not drift
  // over time.
  for (int batch = 0; batch < 2; ++batch) {
    // Long enough apart for a sweep to have moved on.
    if (batch > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int32_t first = -1;
    int32_t second = -1;
    // Handles 1 and 2 are used directly because DefineRack fixed them.
    ASSERT_EQ(Corvala_Analog_GetValue_std(1, 0, &first), API_RESULT_OK);
    ASSERT_EQ(Corvala_Analog_GetValue_std(2, 0, &second), API_RESULT_OK);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 777);
  }
}

// --- Unplugging -------------------------------------------------------------------------------

TEST_F(ControlTest, AnUnpluggedBoardRefusesEveryCallUntilPluggedBack) {
  const CorvalaHandle handle = OpenAndBind("00A1B2");
  EnableOutputs(handle);
  // Unplugging is addressed by rack index, not by handle.
  ASSERT_EQ(CorvalaSim_SetUnplugged(kFullBoard, 1), API_RESULT_OK);
  EXPECT_EQ(CorvalaSim_IsUnplugged(kFullBoard), 1);
  const uint64_t version = CorvalaSim_StateVersion();
  // -5 is a marker: a refused read must leave the output untouched.
  int32_t value = -5;
  BOARDCAPS caps{};
  CorvalaHandle bound = 0;
  EXPECT_EQ(Corvala_LED_Set_std(handle, 1, true), CORVALA_SIM_ERR_UNPLUGGED);
  EXPECT_EQ(Corvala_Analog_GetValue_std(handle, 0, &value), CORVALA_SIM_ERR_UNPLUGGED);
  EXPECT_EQ(value, -5);
  EXPECT_EQ(Corvala_GetBoardInfo_std(handle, &caps), CORVALA_SIM_ERR_UNPLUGGED);
  EXPECT_EQ(Corvala_LED_Enable_std(handle, 0), CORVALA_SIM_ERR_UNPLUGGED);
  // Even UnBind and a fresh Bind are refused while the board is unplugged, and the Bind writes no
  // handle.
  EXPECT_EQ(Corvala_UnBind_std(handle), CORVALA_SIM_ERR_UNPLUGGED);
  EXPECT_EQ(Corvala_Bind_std("00A1B2", &bound), CORVALA_SIM_ERR_UNPLUGGED);
  EXPECT_EQ(bound, 0u);
  // The simulator's own switch press on the board is refused as well.
  EXPECT_EQ(CorvalaSim_PressSwitch(kFullBoard, 3, CORVALA_SWITCH_PRESSED),
            CORVALA_SIM_ERR_UNPLUGGED);
  // None of the refused calls changed the state version or the LED.
  EXPECT_EQ(CorvalaSim_StateVersion(), version);
  EXPECT_EQ(Led(kFullBoard, 1), 0);

  ASSERT_EQ(CorvalaSim_SetUnplugged(kFullBoard, 0), API_RESULT_OK);
  // Plugging back in does not reset the board: the earlier bind and the enabled outputs still
  // hold.
  EXPECT_EQ(Corvala_LED_Set_std(handle, 1, true), API_RESULT_OK) << "still bound and enabled";
  EXPECT_EQ(Led(kFullBoard, 1), 1);
  // Rack index 4 is past the default four: SetUnplugged returns UNKNOWN_BOARD, and IsUnplugged
  // returns -1 instead of 0 or 1.
  EXPECT_EQ(CorvalaSim_SetUnplugged(4, 1), CORVALA_SIM_ERR_UNKNOWN_BOARD);
  EXPECT_EQ(CorvalaSim_IsUnplugged(4), -1);
}

// --- The state version ------------------------------------------------------------------------

TEST_F(ControlTest, StateVersionGrowsWithEveryOutputChange) {
  const CorvalaHandle handle = OpenAndBind("00A1B2");
  EnableOutputs(handle);
  uint64_t version = CorvalaSim_StateVersion();
  // Compares the current version with the last one seen and stores the current one, so each check
  // measures only the step since the previous check.
  const auto grew = [&version] {
    const uint64_t now = CorvalaSim_StateVersion();
    const bool result = now > version;
    version = now;
    return result;
  };
  ASSERT_EQ(Corvala_LED_Set_std(handle, 1, true), API_RESULT_OK);
  EXPECT_TRUE(grew());
  ASSERT_EQ(Corvala_7Segment_Display_std(handle, "1", 0), API_RESULT_OK);
  EXPECT_TRUE(grew());
  ASSERT_EQ(Corvala_Dataline_Set_std(handle, 1, true), API_RESULT_OK);
  EXPECT_TRUE(grew());
  ASSERT_EQ(Corvala_Brightness_Set_std(handle, 2), API_RESULT_OK);
  EXPECT_TRUE(grew());
  // A change made on the simulator side (the analog value) also raises the version.
  ASSERT_EQ(CorvalaSim_SetAnalog(kFullBoard, 10), API_RESULT_OK);
  EXPECT_TRUE(grew());
  int32_t value = 0;
  ASSERT_EQ(Corvala_Analog_GetValue_std(handle, 0, &value), API_RESULT_OK);
  EXPECT_FALSE(grew()) << "a read changes nothing";
  // Closing the library counts as a state change too.
  ASSERT_EQ(Corvala_CloseControllers_std(), API_RESULT_OK);
  EXPECT_TRUE(grew());
}

}  // namespace
