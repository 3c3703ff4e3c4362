// The sixteen operations over the default rack: their contracts, their bad inputs (a code and
// no change), and the output state they leave.
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "SimFixture.h"
#include "UnitBoardcaps.h"
#include "support/RowName.h"

namespace {

// An alias of SimTest, so each test here starts and ends on a reset simulator.
class OperationsTest : public SimTest {};

// --- The default rack as Corvala_GetBoardInfo_std reports it -------------------------------

struct RackRow {
  // The identifier bound, and the handle that binding it is expected to return.
  const char* identifier;
  CorvalaHandle handle;
  // Each of these arrays is {count, first, last}. Numbering can start at 0 or 1, and count is last
  // minus first plus 1, for example 64 LEDs numbered 0..63.
  int32_t led[3];
  int32_t sw[3];
  int32_t seg[3];
  int32_t data[3];
  // Expected text of the record's type and manufacture date fields, as rendered by the helpers
  // used below.
  const char* type;
  const char* date;
  uint32_t features;
};

class DefaultRackTest : public OperationsTest, public ::testing::WithParamInterface<RackRow> {};

// Binds one board of the default rack and checks every field of the record GetBoardInfo fills in.
TEST_P(DefaultRackTest, BindsAndDescribesTheBoard) {
  const RackRow& row = GetParam();
  const CorvalaHandle handle = OpenAndBind(row.identifier);
  EXPECT_EQ(handle, row.handle);
  BOARDCAPS caps;
  // Fills the record with a non-zero byte pattern first, so a field the call fails to write cannot
  // pass as a correct zero, such as nServoController or nReserved9 below.
  std::memset(&caps, 0x5a, sizeof caps);
  ASSERT_EQ(Corvala_GetBoardInfo_std(handle, &caps), API_RESULT_OK);
  // The extra parentheses make each std::array a single macro argument despite the commas inside
  // the braces.
  EXPECT_EQ((std::array{caps.nLEDCount, caps.nLEDFirst, caps.nLEDLast}),
            (std::array{row.led[0], row.led[1], row.led[2]}));
  EXPECT_EQ((std::array{caps.nSwitchCount, caps.nSwitchFirst, caps.nSwitchLast}),
            (std::array{row.sw[0], row.sw[1], row.sw[2]}));
  EXPECT_EQ((std::array{caps.n7SegmentCount, caps.n7SegmentFirst, caps.n7SegmentLast}),
            (std::array{row.seg[0], row.seg[1], row.seg[2]}));
  EXPECT_EQ((std::array{caps.nDatalineCount, caps.nDatalineFirst, caps.nDatalineLast}),
            (std::array{row.data[0], row.data[1], row.data[2]}));
  EXPECT_EQ(BoardTypeText(caps), row.type);
  EXPECT_EQ(ManufactureDateText(caps), row.date);
  EXPECT_EQ(caps.dwFeatures, row.features);
  EXPECT_EQ(caps.nServoController, 0);
  EXPECT_EQ(caps.nReserved9, 0);
  // Only checked for being positive; no exact value is expected.
  EXPECT_GT(caps.nUpdateLevel, 0);
}

// Four boards with differing layouts: 00A1B2 has everything from 0, 00C3D4 has only switches
// 1..32, 01E5F6 has only digits 1..8 plus analog, and 0F0F0F mixes LEDs 1..32 with switches and
// digits from 0.
INSTANTIATE_TEST_SUITE_P(Boards, DefaultRackTest,
                         ::testing::Values(RackRow{"00A1B2",
                                                   kFullHandle,
                                                   {64, 0, 63},
                                                   {128, 0, 127},
                                                   {16, 0, 15},
                                                   {8, 0, 7},
                                                   "1A2B",
                                                   "20240312",
                                                   CORVALA_FEATURE_ANALOG},
                                           RackRow{"00C3D4",
                                                   kSwitchHandle,
                                                   {0, 0, 0},
                                                   {32, 1, 32},
                                                   {0, 0, 0},
                                                   {0, 0, 0},
                                                   "2C01",
                                                   "20231105",
                                                   0},
                                           RackRow{"01E5F6",
                                                   kDigitHandle,
                                                   {0, 0, 0},
                                                   {0, 0, 0},
                                                   {8, 1, 8},
                                                   {0, 0, 0},
                                                   "5555",
                                                   "20220817",
                                                   CORVALA_FEATURE_ANALOG},
                                           RackRow{"0F0F0F",
                                                   kMixedHandle,
                                                   {32, 1, 32},
                                                   {16, 0, 15},
                                                   {4, 0, 3},
                                                   {0, 0, 0},
                                                   "3B10",
                                                   "20250101",
                                                   0}),
                         [](const auto& row) {
                           // Names each instance after its identifier, for example Board00A1B2.
                           return std::string("Board") + row.param.identifier;
                         });

// --- Every operation is refused before open and after close ----------------------------------

struct OpRow {
  // call wraps one operation with arguments that would be valid on an open library, so only the
  // library's state can make it fail.
  const char* name;
  std::function<CorvalaResult()> call;
};

class ClosedLibraryTest : public OperationsTest, public ::testing::WithParamInterface<OpRow> {};

// The first call runs before any open. After a full open, bind, enable and close, the same call
// must again return NOT_OPEN and leave the state version unchanged, which shows the refusal
// changed nothing.
TEST_P(ClosedLibraryTest, AnswersNotOpenBeforeOpenAndAfterClose) {
  EXPECT_EQ(GetParam().call(), CORVALA_SIM_ERR_NOT_OPEN);
  OpenAndBind("00A1B2");
  EnableOutputs(kFullHandle);
  ASSERT_EQ(Corvala_CloseControllers_std(), API_RESULT_OK);
  const uint64_t version = CorvalaSim_StateVersion();
  EXPECT_EQ(GetParam().call(), CORVALA_SIM_ERR_NOT_OPEN);
  EXPECT_EQ(CorvalaSim_StateVersion(), version);
}

// A non-null callback, so the callback row fails because the library is closed and not because of
// a null pointer.
bool CORVALA_CALL Ignore(CorvalaHandle, int32_t, int32_t) {
  return true;
}

INSTANTIATE_TEST_SUITE_P(
    Operations, ClosedLibraryTest,
    ::testing::Values(
        OpRow{"GetDeviceList",
              [] {
                // Null buffers with a zero size, so only the closed library can cause the refusal.
                uint32_t size = 0;
                return Corvala_GetDeviceList_std(nullptr, &size, nullptr);
              }},
        OpRow{"Bind",
              [] {
                CorvalaHandle handle = 0;
                return Corvala_Bind_std("00A1B2", &handle);
              }},
        OpRow{"GetBoardInfo",
              [] {
                BOARDCAPS caps{};
                return Corvala_GetBoardInfo_std(kFullHandle, &caps);
              }},
        OpRow{"SwitchEnableCallback",
              [] { return Corvala_Switch_Enable_Callback_std(kFullHandle, 1, Ignore); }},
        OpRow{"LedEnable", [] { return Corvala_LED_Enable_std(kFullHandle, 1); }},
        OpRow{"SegmentEnable", [] { return Corvala_7Segment_Enable_std(kFullHandle, 1); }},
        OpRow{"AnalogEnable", [] { return Corvala_Analog_Enable_std(kFullHandle, 1); }},
        OpRow{"BrightnessEnable", [] { return Corvala_Brightness_Enable_std(kFullHandle, 1); }},
        OpRow{"LedSet", [] { return Corvala_LED_Set_std(kFullHandle, 1, true); }},
        OpRow{"SegmentDisplay", [] { return Corvala_7Segment_Display_std(kFullHandle, "8", 0); }},
        OpRow{"DatalineSet", [] { return Corvala_Dataline_Set_std(kFullHandle, 1, true); }},
        OpRow{"BrightnessSet", [] { return Corvala_Brightness_Set_std(kFullHandle, 3); }},
        OpRow{"AnalogGetValue",
              [] {
                int32_t value = 0;
                return Corvala_Analog_GetValue_std(kFullHandle, 0, &value);
              }},
        OpRow{"UnBind", [] { return Corvala_UnBind_std(kFullHandle); }}),
    RowName());

// --- Bind and unbind ---------------------------------------------------------------------------

TEST_F(OperationsTest, BindGivesTheSameNonZeroHandleEveryTime) {
  // The handle belongs to the board, not to the bind: rebinding, even after an unbind, returns the
  // same non-zero value. OpenAndBind opens the library only when it is closed.
  const CorvalaHandle first = OpenAndBind("01E5F6");
  EXPECT_NE(first, 0u);
  EXPECT_EQ(OpenAndBind("01E5F6"), first);
  ASSERT_EQ(Corvala_UnBind_std(first), API_RESULT_OK);
  EXPECT_EQ(OpenAndBind("01E5F6"), first);
}

TEST_F(OperationsTest, BindRefusesUnknownIdentifiersAndNullsWithoutTouchingTheHandle) {
  ASSERT_EQ(Corvala_OpenControllers_std(), API_RESULT_OK);
  // A sentinel that every failed bind below must leave as it is.
  CorvalaHandle handle = 0xdeadbeef;
  // A prefix, a trailing space and an empty string are all unknown, so identifiers must match
  // exactly.
  EXPECT_EQ(Corvala_Bind_std("00A1B", &handle), CORVALA_SIM_ERR_UNKNOWN_BOARD);
  EXPECT_EQ(Corvala_Bind_std("00A1B2 ", &handle), CORVALA_SIM_ERR_UNKNOWN_BOARD);
  EXPECT_EQ(Corvala_Bind_std("", &handle), CORVALA_SIM_ERR_UNKNOWN_BOARD);
  // A null identifier gets its own code rather than UNKNOWN_BOARD.
  EXPECT_EQ(Corvala_Bind_std(nullptr, &handle), CORVALA_SIM_ERR_NULL_POINTER);
  EXPECT_EQ(handle, 0xdeadbeefu);
  EXPECT_EQ(Corvala_Bind_std("00A1B2", nullptr), CORVALA_SIM_ERR_NULL_POINTER);
}

// After an unbind the handle refuses operations, and a second unbind as well. The board's enables
// drop to 0 while its LED stays lit, and rebinding restores the handle but not the enables, so the
// LED set fails with NOT_ENABLED.
TEST_F(OperationsTest, UnbindReleasesTheHandleAndItsEnables) {
  const CorvalaHandle handle = OpenAndBind("00A1B2");
  EnableOutputs(handle);
  ASSERT_EQ(Corvala_LED_Set_std(handle, 5, true), API_RESULT_OK);
  ASSERT_EQ(Corvala_UnBind_std(handle), API_RESULT_OK);
  EXPECT_EQ(Corvala_LED_Set_std(handle, 5, false), CORVALA_SIM_ERR_NOT_BOUND);
  EXPECT_EQ(Corvala_UnBind_std(handle), CORVALA_SIM_ERR_NOT_BOUND);
  // Starts non-zero so the assertion proves GetEnabled actually wrote 0.
  uint32_t enabled = 99;
  ASSERT_EQ(CorvalaSim_GetEnabled(kFullBoard, &enabled), API_RESULT_OK);
  EXPECT_EQ(enabled, 0u);
  EXPECT_EQ(Led(kFullBoard, 5), 1) << "outputs keep their state";
  OpenAndBind("00A1B2");
  EXPECT_EQ(Corvala_LED_Set_std(handle, 5, false), CORVALA_SIM_ERR_NOT_ENABLED);
}

// After a close and a reopen, handles bound before the close are unbound again, so an enable
// through them returns NOT_BOUND.
TEST_F(OperationsTest, CloseUnbindsEveryBoard) {
  OpenAndBind("00A1B2");
  OpenAndBind("00C3D4");
  ASSERT_EQ(Corvala_CloseControllers_std(), API_RESULT_OK);
  EXPECT_EQ(CorvalaSim_IsOpen(), 0);
  ASSERT_EQ(Corvala_OpenControllers_std(), API_RESULT_OK);
  EXPECT_EQ(Corvala_LED_Enable_std(kFullHandle, 1), CORVALA_SIM_ERR_NOT_BOUND);
  EXPECT_EQ(Corvala_LED_Enable_std(kSwitchHandle, 1), CORVALA_SIM_ERR_NOT_BOUND);
}

// --- Bad inputs: a code and no change at all ---------------------------------------------------

struct BadCall {
  // name labels the instance, and call is expected to return exactly expected.
  const char* name;
  // When false, the boards are bound without enables, which is what the NOT_ENABLED rows rely on.
  bool enable;  // run the four enables on every board first
  std::function<CorvalaResult()> call;
  CorvalaResult expected;
};

class BadInputTest : public OperationsTest, public ::testing::WithParamInterface<BadCall> {};

// Binds three boards and leaves 0F0F0F unbound, so kMixedHandle is known but not bound. The
// failing call must return its code without moving the state version, and the outputs must still
// be at their reset values: LEDs off, digits blank with no point, brightness 0.
TEST_P(BadInputTest, FailsWithItsCodeAndChangesNothing) {
  const BadCall& row = GetParam();
  for (const char* id : {"00A1B2", "00C3D4", "01E5F6"}) {
    const CorvalaHandle handle = OpenAndBind(id);
    if (row.enable) EnableOutputs(handle);
  }
  const uint64_t version = CorvalaSim_StateVersion();
  EXPECT_EQ(row.call(), row.expected);
  EXPECT_EQ(CorvalaSim_StateVersion(), version);
  // 0..63 is the full board's whole LED range.
  for (int32_t led = 0; led < 64; ++led) ASSERT_EQ(Led(kFullBoard, led), 0) << led;
  for (int32_t digit = 1; digit <= 8; ++digit) {
    char character = 0;
    int point = -1;
    ASSERT_EQ(CorvalaSim_GetDigit(kDigitBoard, digit, &character, &point), API_RESULT_OK);
    EXPECT_EQ(character, ' ');
    EXPECT_EQ(point, 0);
  }
  int32_t level = -1;
  ASSERT_EQ(CorvalaSim_GetBrightness(kFullBoard, &level), API_RESULT_OK);
  EXPECT_EQ(level, 0);
}

// The codes sort by cause. A handle no board has (0x9999, 0) is UNKNOWN_BOARD, while kMixedHandle,
// present but unbound, is NOT_BOUND. An index outside first..last is OUT_OF_RANGE: LED -1 or 64
// for 0..63, digit 0 or 9 for 1..8, dataline 8 for 0..7. A board lacking the output is NO_FEATURE,
// and null pointers are NULL_POINTER even with everything enabled.
INSTANTIATE_TEST_SUITE_P(
    Calls, BadInputTest,
    ::testing::Values(
        BadCall{"LedUnknownHandle", true, [] { return Corvala_LED_Set_std(0x9999, 1, true); },
                CORVALA_SIM_ERR_UNKNOWN_BOARD},
        BadCall{"LedHandleZero", true, [] { return Corvala_LED_Set_std(0, 1, true); },
                CORVALA_SIM_ERR_UNKNOWN_BOARD},
        BadCall{"LedUnboundHandle", true, [] { return Corvala_LED_Set_std(kMixedHandle, 1, true); },
                CORVALA_SIM_ERR_NOT_BOUND},
        BadCall{"LedNotEnabled", false, [] { return Corvala_LED_Set_std(kFullHandle, 1, true); },
                CORVALA_SIM_ERR_NOT_ENABLED},
        BadCall{"LedBelowFirst", true, [] { return Corvala_LED_Set_std(kFullHandle, -1, true); },
                CORVALA_SIM_ERR_OUT_OF_RANGE},
        BadCall{"LedPastLast", true, [] { return Corvala_LED_Set_std(kFullHandle, 64, true); },
                CORVALA_SIM_ERR_OUT_OF_RANGE},
        BadCall{"LedOnBoardWithoutLeds", true,
                [] { return Corvala_LED_Set_std(kSwitchHandle, 1, true); },
                CORVALA_SIM_ERR_NO_FEATURE},
        BadCall{"DigitsNullText", true,
                [] { return Corvala_7Segment_Display_std(kDigitHandle, nullptr, 1); },
                CORVALA_SIM_ERR_NULL_POINTER},
        BadCall{"DigitsNotEnabled", false,
                [] { return Corvala_7Segment_Display_std(kDigitHandle, "12", 1); },
                CORVALA_SIM_ERR_NOT_ENABLED},
        BadCall{"DigitsFirstBelowRange", true,
                [] { return Corvala_7Segment_Display_std(kDigitHandle, "12", 0); },
                CORVALA_SIM_ERR_OUT_OF_RANGE},
        BadCall{"DigitsFirstPastRange", true,
                [] { return Corvala_7Segment_Display_std(kDigitHandle, "12", 9); },
                CORVALA_SIM_ERR_OUT_OF_RANGE},
        BadCall{"DigitsOnBoardWithoutDigits", true,
                [] { return Corvala_7Segment_Display_std(kSwitchHandle, "12", 1); },
                CORVALA_SIM_ERR_NO_FEATURE},
        BadCall{"DatalinePastLast", true,
                [] { return Corvala_Dataline_Set_std(kFullHandle, 8, true); },
                CORVALA_SIM_ERR_OUT_OF_RANGE},
        BadCall{"DatalineOnBoardWithoutLines", true,
                [] { return Corvala_Dataline_Set_std(kDigitHandle, 0, true); },
                CORVALA_SIM_ERR_NO_FEATURE},
        BadCall{"BrightnessNotEnabled", false,
                [] { return Corvala_Brightness_Set_std(kFullHandle, 5); },
                CORVALA_SIM_ERR_NOT_ENABLED},
        BadCall{"BrightnessUnknownHandle", true,
                [] { return Corvala_Brightness_Set_std(0x1005, 5); },
                CORVALA_SIM_ERR_UNKNOWN_BOARD},
        BadCall{"EnableUnknownHandle", true, [] { return Corvala_LED_Enable_std(0x2001, 1); },
                CORVALA_SIM_ERR_UNKNOWN_BOARD},
        BadCall{"CallbackNull", true,
                [] { return Corvala_Switch_Enable_Callback_std(kFullHandle, 1, nullptr); },
                CORVALA_SIM_ERR_NULL_POINTER},
        BadCall{"BoardInfoNull", true,
                [] { return Corvala_GetBoardInfo_std(kFullHandle, nullptr); },
                CORVALA_SIM_ERR_NULL_POINTER},
        BadCall{"UnbindUnknownHandle", true, [] { return Corvala_UnBind_std(0x77); },
                CORVALA_SIM_ERR_UNKNOWN_BOARD}),
    RowName());

// The library is open but nothing is bound. Both refusals must leave the pattern-filled record
// byte for byte equal to its copy.
TEST_F(OperationsTest, FailedBoardInfoLeavesTheRecordUntouched) {
  ASSERT_EQ(Corvala_OpenControllers_std(), API_RESULT_OK);
  BOARDCAPS caps;
  std::memset(&caps, 0x5a, sizeof caps);
  const BOARDCAPS before = caps;
  EXPECT_EQ(Corvala_GetBoardInfo_std(kFullHandle, &caps), CORVALA_SIM_ERR_NOT_BOUND);
  EXPECT_EQ(Corvala_GetBoardInfo_std(0x4242, &caps), CORVALA_SIM_ERR_UNKNOWN_BOARD);
  EXPECT_EQ(std::memcmp(&caps, &before, sizeof caps), 0);
}

// --- Output state read back ---------------------------------------------------------------------

TEST_F(OperationsTest, LedsSwitchOneAtATimeAtTheEdgesOfTheirRange) {
  // Board 0F0F0F numbers its LEDs 1..32, so 1 and 32 are the edges. LED 2 staying off shows that
  // each set touches one LED only.
  const CorvalaHandle handle = OpenAndBind("0F0F0F");
  EnableOutputs(handle);
  ASSERT_EQ(Corvala_LED_Set_std(handle, 1, true), API_RESULT_OK);
  ASSERT_EQ(Corvala_LED_Set_std(handle, 32, true), API_RESULT_OK);
  EXPECT_EQ(Led(kMixedBoard, 1), 1);
  EXPECT_EQ(Led(kMixedBoard, 2), 0);
  EXPECT_EQ(Led(kMixedBoard, 32), 1);
  ASSERT_EQ(Corvala_LED_Set_std(handle, 1, false), API_RESULT_OK);
  EXPECT_EQ(Led(kMixedBoard, 1), 0);
  int on = 0;
  // The readback applies the same range check: LED 0 lies below first, and rack index 9 lies past
  // the four boards.
  EXPECT_EQ(CorvalaSim_GetLed(kMixedBoard, 0, &on), CORVALA_SIM_ERR_OUT_OF_RANGE);
  EXPECT_EQ(CorvalaSim_GetLed(9, 1, &on), CORVALA_SIM_ERR_UNKNOWN_BOARD);
}

TEST_F(OperationsTest, DatalinesNeedNoEnable) {
  const CorvalaHandle handle = OpenAndBind("00A1B2");
  ASSERT_EQ(Corvala_Dataline_Set_std(handle, 7, true), API_RESULT_OK);
  int on = 0;
  ASSERT_EQ(CorvalaSim_GetDataline(kFullBoard, 7, &on), API_RESULT_OK);
  EXPECT_EQ(on, 1);
  ASSERT_EQ(CorvalaSim_GetDataline(kFullBoard, 0, &on), API_RESULT_OK);
  EXPECT_EQ(on, 0);
}

// Level 9 sticks once brightness is enabled. Turning the enable off with 0 makes the next set fail
// with NOT_ENABLED.
TEST_F(OperationsTest, BrightnessIsKeptAfterItsEnable) {
  const CorvalaHandle handle = OpenAndBind("01E5F6");
  EnableOutputs(handle);
  ASSERT_EQ(Corvala_Brightness_Set_std(handle, 9), API_RESULT_OK);
  int32_t level = 0;
  ASSERT_EQ(CorvalaSim_GetBrightness(kDigitBoard, &level), API_RESULT_OK);
  EXPECT_EQ(level, 9);
  ASSERT_EQ(Corvala_Brightness_Enable_std(handle, 0), API_RESULT_OK);
  EXPECT_EQ(Corvala_Brightness_Set_std(handle, 3), CORVALA_SIM_ERR_NOT_ENABLED);
}

// digits and points describe all eight digits after both displays, with points written as one
// character per digit, '1' or '0'.
struct TextCase {
  const char* name;
  const char* before;  // shown from digit 1 first, or null
  int32_t first;
  const char* text;
  const char* digits;  // digits 1..8
  const char* points;  // decimal points 1..8
};

class SegmentTextTest : public OperationsTest, public ::testing::WithParamInterface<TextCase> {};

// Optionally shows before from digit 1, then text from first, and reads all eight digits back into
// strings.
TEST_P(SegmentTextTest, ShowsTheTextFromItsFirstDigit) {
  const TextCase& c = GetParam();
  const CorvalaHandle handle = OpenAndBind("01E5F6");
  EnableOutputs(handle);
  if (c.before != nullptr) {
    ASSERT_EQ(Corvala_7Segment_Display_std(handle, c.before, 1), API_RESULT_OK);
  }
  ASSERT_EQ(Corvala_7Segment_Display_std(handle, c.text, c.first), API_RESULT_OK);
  std::string digits;
  std::string points;
  for (int32_t digit = 1; digit <= 8; ++digit) {
    char character = 0;
    int point = 0;
    ASSERT_EQ(CorvalaSim_GetDigit(kDigitBoard, digit, &character, &point), API_RESULT_OK);
    digits += character;
    points += point != 0 ? '1' : '0';
  }
  EXPECT_EQ(digits, c.digits);
  EXPECT_EQ(points, c.points);
}

// A point marks the digit before it: "1.5" puts 1 with a point on digit 1 and 5 on digit 2. When
// there is no unpointed digit before it, as in a leading point or a second point, the point uses a
// blank digit of its own. Text past digit 8 is dropped, so in the long row the point after F never
// lands. Digits the text does not reach keep their earlier content, and writing a digit clears its
// point.
INSTANTIATE_TEST_SUITE_P(
    Texts, SegmentTextTest,
    ::testing::Values(
        TextCase{"Plain", nullptr, 1, "1234", "1234    ", "00000000"},
        TextCase{"FromTheMiddle", nullptr, 5, "AB", "    AB  ", "00000000"},
        TextCase{"DecimalPointJoinsThePreviousDigit", nullptr, 1, "1.5", "15      ", "10000000"},
        TextCase{"LeadingPointTakesADigit", nullptr, 1, ".5", " 5      ", "10000000"},
        TextCase{"SecondPointTakesADigit", nullptr, 1, "1..2", "1 2     ", "11000000"},
        TextCase{"PastTheLastDigitIsDropped", nullptr, 7, "12345", "      12", "00000000"},
        TextCase{"PointAfterTheLastDigit", nullptr, 8, "9.", "       9", "00000001"},
        TextCase{"LongTextFillsAndStops", nullptr, 1, "0123456789ABCDEF.", "01234567", "00000000"},
        TextCase{"EmptyTextChangesNothing", "-7.", 1, "", "-7      ", "01000000"},
        TextCase{"UnreachedDigitsKeepTheirText", "12345678", 3, "--", "12--5678", "00000000"},
        TextCase{"OverwritingClearsThePoint", "8.8.", 1, "12", "12      ", "00000000"}),
    RowName());

// --- Analog input -----------------------------------------------------------------------------

TEST_F(OperationsTest, AnalogHoldsAtMidScaleUntilSet) {
  // Before any set, every read returns 512 in both batches 50 ms apart, so the value does not move
  // by itself.
  const CorvalaHandle handle = OpenAndBind("00A1B2");
  EnableOutputs(handle);
  for (int batch = 0; batch < 2; ++batch) {
    // Long enough apart for a sweep to have moved on.
    if (batch > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (int i = 0; i < 50; ++i) {
      int32_t value = -1;
      ASSERT_EQ(Corvala_Analog_GetValue_std(handle, 0, &value), API_RESULT_OK);
      ASSERT_EQ(value, 512) << "read " << i << " of batch " << batch;
    }
  }

  // The read after the set must return the new value, 321.
  ASSERT_EQ(CorvalaSim_SetAnalog(kFullBoard, 321), API_RESULT_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  int32_t value = 0;
  ASSERT_EQ(Corvala_Analog_GetValue_std(handle, 0, &value), API_RESULT_OK);
  EXPECT_EQ(value, 321);
  // 1024 and -1 are refused, so settable values run from 0 to 1023.
  EXPECT_EQ(CorvalaSim_SetAnalog(kFullBoard, 1024), CORVALA_SIM_ERR_BAD_VALUE);
  EXPECT_EQ(CorvalaSim_SetAnalog(kFullBoard, -1), CORVALA_SIM_ERR_BAD_VALUE);
  // 0F0F0F has no analog feature flag, so setting its input is refused.
  EXPECT_EQ(CorvalaSim_SetAnalog(kMixedBoard, 5), CORVALA_SIM_ERR_NO_FEATURE);
}

struct AnalogCase {
  const char* name;
  const char* identifier;
  bool enable;
  int32_t channel;
  CorvalaResult expected;
};

class AnalogRefusalTest : public OperationsTest,
                          public ::testing::WithParamInterface<AnalogCase> {};

// Each refused read must leave the caller's value at its sentinel.
TEST_P(AnalogRefusalTest, LeavesTheValueUntouched) {
  const AnalogCase& c = GetParam();
  const CorvalaHandle handle = OpenAndBind(c.identifier);
  if (c.enable) EnableOutputs(handle);
  int32_t value = -4242;
  EXPECT_EQ(Corvala_Analog_GetValue_std(handle, c.channel, &value), c.expected);
  EXPECT_EQ(value, -4242);
}

// Only channel 0 exists on analog boards, so channels 1 and -1 are out of range. Boards without
// the feature get NO_FEATURE even when enabled.
INSTANTIATE_TEST_SUITE_P(
    Reads, AnalogRefusalTest,
    ::testing::Values(
        AnalogCase{"BoardWithoutAnalog", "0F0F0F", true, 0, CORVALA_SIM_ERR_NO_FEATURE},
        AnalogCase{"SwitchOnlyBoard", "00C3D4", true, 0, CORVALA_SIM_ERR_NO_FEATURE},
        AnalogCase{"NotEnabled", "01E5F6", false, 0, CORVALA_SIM_ERR_NOT_ENABLED},
        AnalogCase{"ChannelOne", "01E5F6", true, 1, CORVALA_SIM_ERR_OUT_OF_RANGE},
        AnalogCase{"NegativeChannel", "00A1B2", true, -1, CORVALA_SIM_ERR_OUT_OF_RANGE}),
    RowName());

// Everything is bound and enabled, so the null destination is the only fault.
TEST_F(OperationsTest, AnalogReadRefusesANullValue) {
  const CorvalaHandle handle = OpenAndBind("00A1B2");
  EnableOutputs(handle);
  EXPECT_EQ(Corvala_Analog_GetValue_std(handle, 0, nullptr), CORVALA_SIM_ERR_NULL_POINTER);
}

// --- Two boards under one handle -------------------------------------------------------------

class SharedHandleTest : public OperationsTest {
 protected:
  // Replaces the rack with two boards sharing handle 0x55. The copy carries over the handle and
  // LED start, then the second board's identifier changes and its LEDs shrink to 0..3, against
  // 0..7 on the first. One enable through the shared handle is enough for the set tests below to
  // work.
  void SetUp() override {
    OperationsTest::SetUp();
    CorvalaSimBoard boards[2]{};
    boards[0].identifier = "AAAA01";
    boards[0].handle = 0x55;
    boards[0].caps.nLEDCount = 8;
    boards[0].caps.nLEDFirst = 0;
    boards[0].caps.nLEDLast = 7;
    boards[1] = boards[0];
    boards[1].identifier = "AAAA02";
    boards[1].caps.nLEDCount = 4;
    boards[1].caps.nLEDLast = 3;
    ASSERT_EQ(CorvalaSim_DefineRack(boards, 2), API_RESULT_OK);
    OpenAndBind("AAAA01");
    OpenAndBind("AAAA02");
    ASSERT_EQ(Corvala_LED_Enable_std(0x55, 1), API_RESULT_OK);
  }
};

// LED 2 is in range on both boards, so the single call lights it on each.
TEST_F(SharedHandleTest, AnOperationActsOnEveryBoardWithTheHandle) {
  ASSERT_EQ(Corvala_LED_Set_std(0x55, 2, true), API_RESULT_OK);
  EXPECT_EQ(Led(0, 2), 1);
  EXPECT_EQ(Led(1, 2), 1);
}

// LED 6 is valid on board 0 but past board 1's last LED. The whole call is refused and board 0's
// LED stays off, so every board is checked before any changes. GetBoardInfo returns the first
// board's record.
TEST_F(SharedHandleTest, ARefusalByOneBoardChangesNeither) {
  EXPECT_EQ(Corvala_LED_Set_std(0x55, 6, true), CORVALA_SIM_ERR_OUT_OF_RANGE);
  EXPECT_EQ(Led(0, 6), 0);
  BOARDCAPS caps{};
  ASSERT_EQ(Corvala_GetBoardInfo_std(0x55, &caps), API_RESULT_OK);
  EXPECT_EQ(caps.nLEDCount, 8) << "the first board answers";
}

}  // namespace
