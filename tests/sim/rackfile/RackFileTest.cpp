// Rack files: what a good one gives, and where a bad one is said to be wrong.
#include "RackFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "RackFileText.h"
#include "UnitBoardcaps.h"
#include "support/RowName.h"

namespace {

// A rack of boards with 65536 channels of each kind.
std::string FullBoards(std::size_t count) {
  std::string text = "{\"boards\": [";
  for (std::size_t i = 0; i < count; ++i) {
    // The separator goes before every board except the first, which keeps the array free of a
    // trailing comma that the parser would reject.
    if (i != 0) text += ",\n";
    text += "{\"identifier\": \"B" + std::to_string(i) +
            "\", \"leds\": {\"count\": 65536}, \"switches\": {\"count\": 65536}, "
            "\"digits\": {\"count\": 65536}, \"datalines\": {\"count\": 65536}, "
            "\"servos\": {\"count\": 65536}}";
  }
  // Closing the array and the object gives a complete rack with no "version", which the first test
  // shows is optional.
  return text + "]}";
}

// One board sets every member, one sets only its identifier and one sets only a handle, so each
// default is checked against a board that never wrote it.
TEST(RackFile, ReadsEveryFieldAndItsDefaults) {
  // The second argument names the source, and an error message begins with it followed by a colon,
  // as the rows of BadRackFiles show.
  const auto result = ParseRackFile(R"({
  "version": 1,
  "boards": [
    {
      "identifier": "00A1B2", "handle": 9, "type": "3A1F0", "date": "20190412",
      "leds": {"count": 64, "first": 1},
      "switches": {"count": 8, "first": 10, "last": 17, "closed": [17, 10]},
      "digits": {"count": 16},
      "datalines": {"count": 4, "first": 2, "last": 1},
      "servos": {"count": 2, "first": 0, "last": 1},
      "analog": {"value": 700, "sweep": true},
      "features": 16, "updateLevel": -2
    },
    {"identifier": "00C3D4"},
    {"identifier": "00E5F6", "handle": 1}
  ]
})",
                                    "rack.json");
  // Streaming result.error makes a failed parse show its line, column and reason instead of a bare
  // false.
  ASSERT_TRUE(result.ok) << result.error;
  ASSERT_EQ(result.boards.size(), 3u);
  const auto& a = result.boards[0];
  EXPECT_EQ(a.identifier, "00A1B2");
  EXPECT_EQ(a.handle, 9u);
  EXPECT_EQ(BoardTypeText(a.caps), "3A1F0");
  // BoardTypeText and ManufactureDateText read the type and date back out of caps, so these checks
  // compare the texts as they were written in the file.
  EXPECT_EQ(ManufactureDateText(a.caps), "20190412");
  EXPECT_EQ(a.caps.nLEDCount, 64);
  EXPECT_EQ(a.caps.nLEDFirst, 1);
  // With count 64 and first 1, last is derived as 1 + 64 - 1 = 64.
  EXPECT_EQ(a.caps.nLEDLast, 64);  // first + count - 1
  EXPECT_EQ(a.caps.nSwitchFirst, 10);
  EXPECT_EQ(a.caps.nSwitchLast, 17);
  // "digits" gives only a count of 16, so first defaults to 0 and last becomes 0 + 16 - 1 = 15.
  EXPECT_EQ(a.caps.n7SegmentFirst, 0);
  EXPECT_EQ(a.caps.n7SegmentLast, 15);
  EXPECT_EQ(a.caps.nDatalineLast, 1);  // kept as written: last below first, no lines
  // A servo count of 2 lands in nServoController; its first and last are not checked here.
  EXPECT_EQ(a.caps.nServoController, 2);
  // The features value 16 is kept and the analog flag is added because the board has an "analog"
  // member; a board without one, like boards[1], keeps 0.
  EXPECT_EQ(a.caps.dwFeatures, 16u | CORVALA_FEATURE_ANALOG);
  EXPECT_EQ(a.caps.nUpdateLevel, -2);
  EXPECT_EQ(a.analogValue, 700);
  EXPECT_TRUE(a.analogSweep);
  // Closed switches are stored sorted, so [17, 10] in the file reads back as {10, 17}.
  EXPECT_EQ(a.closedSwitches, (std::vector<std::int32_t>{10, 17}));
  // Boards without a handle get the lowest ones no board asked for.
  EXPECT_EQ(result.boards[1].handle, 2u);
  EXPECT_EQ(result.boards[1].caps.nLEDCount, 0);
  EXPECT_EQ(result.boards[1].caps.dwFeatures, 0u);
  EXPECT_EQ(result.boards[2].handle, 1u);
  // Without "analog" the sweep stays off, like the LED count and features checked just above.
  EXPECT_FALSE(result.boards[1].analogSweep);
}

TEST(RackFile, TwoBoardsMayShareAHandle) {
  // Handles may repeat, unlike identifiers, which the IdentifierTwice row rejects.
  const auto result = ParseRackFile(
      R"({"boards": [{"identifier": "A", "handle": 5}, {"identifier": "B", "handle": 5}]})", "r");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.boards[0].handle, result.boards[1].handle);
}

// One failing rack file: name labels the row, text is the input, and error is what must follow the
// "bad.json:" prefix.
struct BadRack {
  std::string name;
  std::string text;
  std::string error;  // the whole message after "bad.json:"
  // Printing only the name keeps gtest from dumping a row's whole text, which for FullBoards(257)
  // is hundreds of lines.
  friend void PrintTo(const BadRack& row, std::ostream* os) { *os << row.name; }
};

class BadRackFiles : public testing::TestWithParam<BadRack> {};

// Every row must fail, give no boards at all and match the full message exactly, so both the
// position and the wording are pinned down.
TEST_P(BadRackFiles, SayWhereAndWhat) {
  const auto result = ParseRackFile(GetParam().text, "bad.json");
  EXPECT_FALSE(result.ok);
  // A failed parse hands back no boards, not the ones read before the error.
  EXPECT_TRUE(result.boards.empty());
  EXPECT_EQ(result.error, "bad.json:" + GetParam().error);
}

// Positions are line:column, both starting at 1, and usually point at the first character of the
// offending value. In HandleZero, the 0 after "handle": is column 43. A fault of a whole board,
// such as AnalogBitWithoutAnalog, points at the board's opening brace, column 13.
INSTANTIATE_TEST_SUITE_P(
    RackFile, BadRackFiles,
    testing::Values(
        BadRack{"Empty", "",
                "1:1: syntax error while parsing value - unexpected end of input; "
                "expected '[', '{', or a literal"},
        BadRack{"NotAnObject", "[1]", "1:1: the rack must be an object, not an array"},
        BadRack{"NoBoards", "{}", "1:1: the rack needs \"boards\""},
        BadRack{"UnknownTopLevelKey", "{\"boards\": [],\n  \"bords\": []}",
                "2:12: the rack has no member \"bords\""},
        BadRack{"OtherVersion", "{\"version\": 2, \"boards\": []}",
                "1:13: version must be from 1 to 1"},
        BadRack{"DuplicateKey", "{\"boards\": [], \"boards\": []}",
                "1:16: \"boards\" is given twice"},
        BadRack{"SyntaxErrorOnLineThree", "{\n \"boards\": [\n  {\"identifier\" \"A\"}]}",
                "3:17: syntax error while parsing object separator - unexpected string literal; "
                "expected ':'"},
        BadRack{"MissingIdentifier", "{\"boards\": [\n  {\"handle\": 3}]}",
                "2:3: boards[0] needs \"identifier\""},
        BadRack{"IdentifierTooLong",
                "{\"boards\": [{\"identifier\": \"" + std::string(64, 'A') + "\"}]}",
                "1:28: boards[0].identifier must have 1 to 63 characters"},
        BadRack{"IdentifierWithBlank", "{\"boards\": [{\"identifier\": \"A B\"}]}",
                "1:28: boards[0].identifier may hold only printable ASCII characters without "
                "blanks"},
        BadRack{"IdentifierTwice",
                "{\"boards\": [{\"identifier\": \"A\"},\n {\"identifier\": \"A\"}]}",
                "2:2: boards[1]: identifier \"A\" is already used"},
        BadRack{"HandleZero", "{\"boards\": [{\"identifier\": \"A\", \"handle\": 0}]}",
                "1:43: boards[0].handle must be from 1 to 4294967295"},
        BadRack{"HandleTooLarge", "{\"boards\": [{\"identifier\": \"A\", \"handle\": 4294967296}]}",
                "1:43: boards[0].handle must be from 1 to 4294967295"},
        BadRack{"TypeTooLong", "{\"boards\": [{\"identifier\": \"A\", \"type\": \"123456\"}]}",
                "1:41: boards[0].type must have 0 to 5 characters"},
        BadRack{"CountAsText",
                "{\"boards\": [{\"identifier\": \"A\", \"leds\": {\"count\": \"8\"}}]}",
                "1:51: boards[0].leds.count must be an integer, not a string"},
        BadRack{"CountFraction",
                "{\"boards\": [{\"identifier\": \"A\", \"leds\": {\"count\": 8.5}}]}",
                "1:51: boards[0].leds.count must be an integer, not a fraction"},
        BadRack{"CountNegative",
                "{\"boards\": [{\"identifier\": \"A\", \"leds\": {\"count\": -1}}]}",
                "1:51: boards[0].leds.count must be from 0 to 65536"},
        BadRack{"CountMissing", "{\"boards\": [{\"identifier\": \"A\", \"digits\": {}}]}",
                "1:43: boards[0].digits needs \"count\""},
        BadRack{"RangeTooWide",
                "{\"boards\": [{\"identifier\": \"A\",\n \"leds\": {\"count\": 1, \"first\": "
                "0, \"last\": 65536}}]}",
                "2:43: boards[0].leds: first..last spans more than 65536 channels"},
        BadRack{"LastOverflows",
                "{\"boards\": [{\"identifier\": \"A\", \"leds\": {\"count\": 2, \"first\": "
                "2147483647}}]}",
                "1:51: boards[0].leds: first + count - 1 is too large"},
        BadRack{"ClosedSwitchOutsideRange",
                "{\"boards\": [{\"identifier\": \"A\", \"switches\": {\"count\": 4, "
                "\"closed\": [1, 4]}}]}",
                "1:72: boards[0].switches.closed: switch 4 is not one of the board's switches"},
        BadRack{"ClosedSwitchTwice",
                "{\"boards\": [{\"identifier\": \"A\", \"switches\": {\"count\": 4, "
                "\"closed\": [2, 2]}}]}",
                "1:72: boards[0].switches.closed: switch 2 is listed twice"},
        BadRack{"ClosedOnLeds",
                "{\"boards\": [{\"identifier\": \"A\", \"leds\": {\"count\": 4, \"closed\": "
                "[]}}]}",
                "1:64: boards[0].leds has no member \"closed\""},
        BadRack{"ChatteringOutsideRange",
                "{\"boards\": [{\"identifier\": \"A\", \"switches\": {\"count\": 4, "
                "\"chattering\": [9]}}]}",
                "1:73: boards[0].switches.chattering: switch 9 is not one of the board's "
                "switches"},
        BadRack{"SilentAndChattering",
                "{\"boards\": [{\"identifier\": \"A\", \"switches\": {\"count\": 4, "
                "\"chattering\": [2], \"silent\": [1, 2]}}]}",
                "1:91: boards[0].switches.silent: switch 2 already has another fault"},
        BadRack{"BouncesWithoutChattering",
                "{\"boards\": [{\"identifier\": \"A\", \"switches\": {\"count\": 4, "
                "\"bounces\": 3}}]}",
                "1:69: boards[0].switches.bounces needs \"chattering\""},
        BadRack{"TooManyBounces",
                "{\"boards\": [{\"identifier\": \"A\", \"switches\": {\"count\": 4, "
                "\"chattering\": [0], \"bounces\": 17}}]}",
                "1:88: boards[0].switches.bounces must be from 1 to 16"},
        BadRack{"DeadLedTwice",
                "{\"boards\": [{\"identifier\": \"A\", \"leds\": {\"count\": 4, \"dead\": "
                "[3, 3]}}]}",
                "1:66: boards[0].leds.dead: LED 3 is listed twice"},
        BadRack{"DeadOnDigits",
                "{\"boards\": [{\"identifier\": \"A\", \"digits\": {\"count\": 4, \"dead\": "
                "[]}}]}",
                "1:64: boards[0].digits has no member \"dead\""},
        BadRack{"JitterTooHigh",
                "{\"boards\": [{\"identifier\": \"A\", \"analog\": {\"jitter\": 2000}}]}",
                "1:54: boards[0].analog.jitter must be from 0 to 1023"},
        BadRack{"AnalogValueTooHigh",
                "{\"boards\": [{\"identifier\": \"A\", \"analog\": {\"value\": 1024}}]}",
                "1:53: boards[0].analog.value must be from 0 to 1023"},
        BadRack{"SweepAsNumber",
                "{\"boards\": [{\"identifier\": \"A\", \"analog\": {\"sweep\": 1}}]}",
                "1:53: boards[0].analog.sweep must be a boolean, not an integer"},
        BadRack{"SweepAsText",
                "{\"boards\": [{\"identifier\": \"A\", \"analog\": {\"sweep\": \"yes\"}}]}",
                "1:53: boards[0].analog.sweep must be a boolean, not a string"},
        BadRack{"AnalogBitWithoutAnalog",
                "{\"boards\": [{\"identifier\": \"A\", \"features\": 1}]}",
                "1:13: boards[0]: the analog feature bit is set by \"analog\", not by features"},
        BadRack{"CountPast64Bits",
                "{\"boards\": [{\"identifier\": \"A\", \"leds\": {\"count\": "
                "18446744073709551616}}]}",
                "1:51: boards[0].leds.count is too large: it must be from 0 to 65536"},
        BadRack{"FirstFarBelowZero",
                "{\"boards\": [{\"identifier\": \"A\", \"leds\": {\"count\": 1, "
                "\"first\": -99999999999999999999}}]}",
                "1:63: boards[0].leds.first is too small: it must be from -2147483648 to "
                "2147483647"},
        BadRack{"TextAfterTheRack", "{\"boards\":[]} x",
                "1:15: syntax error while parsing value - invalid literal; expected end of input"},
        BadRack{"TokenRightAfterANumber", "{\"boards\": [1}",
                "1:14: syntax error while parsing array - unexpected '}'; expected ']'"},
        BadRack{"MoreChannelsThanARackHolds", FullBoards(257),
                "257:1: boards[256]: the rack has more than 67108864 LEDs, switches, digits and "
                "data lines in all"},
        BadRack{"NestedTooDeeply",
                "{\"boards\": [{\"identifier\": \"A\", \"x\": " + std::string(40, '[') + "}]}",
                "1:67: nested too deeply"}),
    RowName());

// Numbers beyond what a double holds, however written: out of range for whatever member has
// one, said at the number; the places after one stay right.
const std::string kNines(400, '9');

// Each row here puts a number outside the range of a double somewhere in the file and checks which
// message comes out and that the columns stay right afterwards.
INSTANTIATE_TEST_SUITE_P(
    NumbersPastADouble, BadRackFiles,
    testing::Values(
        BadRack{"Exponent", "{\"boards\": [{\"identifier\": \"A\", \"handle\": 1e400}]}",
                "1:43: boards[0].handle is too large: it must be from 1 to 4294967295"},
        BadRack{"FourHundredNines",
                "{\"boards\": [{\"identifier\": \"A\", \"handle\": " + kNines + "}]}",
                "1:43: boards[0].handle is too large: it must be from 1 to 4294967295"},
        BadRack{"NegativeExponent", "{\"boards\": [{\"identifier\": \"A\", \"handle\": -1e400}]}",
                "1:43: boards[0].handle is too small: it must be from 1 to 4294967295"},
        BadRack{"NegativeNines",
                "{\"boards\": [{\"identifier\": \"A\", \"leds\": {\"count\": 1, \"first\": -" +
                    kNines + "}}]}",
                "1:63: boards[0].leds.first is too small: it must be from -2147483648 to "
                "2147483647"},
        BadRack{"Fraction",
                "{\"boards\": [{\"identifier\": \"A\", \"leds\": {\"count\": 1.5e999}}]}",
                "1:51: boards[0].leds.count is too large: it must be from 0 to 65536"},
        BadRack{"JustPastTheLargestDouble",
                "{\"boards\": [{\"identifier\": \"A\", \"leds\": {\"count\": 1.8e308}}]}",
                "1:51: boards[0].leds.count is too large: it must be from 0 to 65536"},
        BadRack{"TheLargestDoubleIsAFraction",
                "{\"boards\": [{\"identifier\": \"A\", \"leds\": {\"count\": "
                "1.7976931348623157e308}}]}",
                "1:51: boards[0].leds.count must be an integer, not a fraction"},
        BadRack{"InAList",
                "{\"boards\": [{\"identifier\": \"A\", \"switches\": {\"count\": 4, "
                "\"closed\": [1, 1E+400]}}]}",
                "1:72: boards[0].switches.closed[] is too large: it must be from -2147483648 to "
                "2147483647"},
        BadRack{"Jitter",
                "{\"boards\": [{\"identifier\": \"A\", \"analog\": {\"jitter\": -1e400}}]}",
                "1:54: boards[0].analog.jitter is too small: it must be from 0 to 1023"},
        BadRack{"Version", "{\"version\": 1e400, \"boards\": []}",
                "1:13: version is too large: it must be from 1 to 1"},
        BadRack{"WhereTextBelongs", "{\"boards\": [{\"identifier\": \"A\", \"type\": 1e400}]}",
                "1:41: boards[0].type must be a string, not a fraction"},
        BadRack{"InAMemberNobodyKnows", "{\"boards\": [{\"identifier\": \"A\", \"extra\": 1e400}]}",
                "1:42: boards[0] has no member \"extra\""},
        BadRack{"PlacesAfterItStay",
                "{\"boards\": [{\"identifier\": \"A\", \"updateLevel\": 1e400, \"leds\": "
                "{\"count\": -1}}]}",
                "1:73: boards[0].leds.count must be from 0 to 65536"},
        BadRack{"SyntaxErrorAfterIt", "{\"boards\": [1e400}",
                "1:18: syntax error while parsing array - unexpected '}'; expected ']'"}),
    RowName());

// Text that looks like a number, including escaped quotes and backslashes, must come back as the
// same characters and must not be read as a number.
TEST(RackFile, NumbersInTextStayText) {
  const auto result =
      ParseRackFile(R"({"boards": [{"identifier": "1e400\"-9e999\\", "type": "9e999"}]})", "r");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.boards[0].identifier, "1e400\"-9e999\\");
  // A type of five characters fits the 0-to-5 limit that the TypeTooLong row enforces.
  EXPECT_EQ(BoardTypeText(result.boards[0].caps), "9e999");
}

TEST(RackFile, TheLargestRackIsAccepted) {
  // The limit divided by the four kinds that are counted (LEDs, switches, digits and data lines)
  // and by 65536 per kind gives 256 full boards. The MoreChannelsThanARackHolds row shows that 257
  // such boards are rejected.
  const auto result = ParseRackFile(FullBoards(CORVALA_SIM_MAX_RACK_CHANNELS / 4 / 65536), "r");
  ASSERT_TRUE(result.ok) << result.error;
  // Exactly 256 boards means the limit itself is accepted and only going past it fails.
  EXPECT_EQ(result.boards.size(), 256u);
}

// The error for a file that cannot be read still carries the path and the position 1:1.
TEST(RackFile, UnreadableFileNamesThePath) {
  const auto result = ReadRackFile("/nonexistent/rack.json");
  EXPECT_FALSE(result.ok);
  // rfind with position 0 matches only at the start, so this checks a prefix and leaves whatever
  // follows "cannot read the rack file" free.
  EXPECT_EQ(result.error.rfind("/nonexistent/rack.json:1:1: cannot read the rack file", 0), 0u)
      << result.error;
}

TEST(RackFile, ReadsAFileAndReportsItsPathWithPositions) {
  // The file name includes gtest's random seed, so runs with different seeds write to different
  // files.
  const auto path = std::filesystem::temp_directory_path() /
                    ("rackfile-test-" +
                     std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".json");
  {
    // The inner scope closes the stream, which flushes the text to disk before ReadRackFile opens
    // the file.
    std::ofstream out(path);
    out << "{\"boards\": [\n  {\"identifier\": \"A\", \"leds\": {\"count\": true}}\n]}\n";
  }
  const auto result = ReadRackFile(path.string());
  // The file is removed before the checks, so it does not stay behind when one of them fails.
  std::filesystem::remove(path);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, path.string() +
                              ":2:41: boards[0].leds.count must be an integer, not a "
                              "boolean");
}

// A file of the limit is read whole; one byte more is too much.
TEST(RackFile, TheLimitIsTheLargestFileRead) {
  // The name has its own "rackfile-limit-" prefix, apart from the file of the previous test.
  const auto path = std::filesystem::temp_directory_path() /
                    ("rackfile-limit-" +
                     std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".json");
  // The file is exactly kLimit (64) bytes long, so it tests the boundary on both sides.
  constexpr std::size_t kLimit = 64;
  const std::string text(kLimit, 'x');
  {
    // Binary mode keeps the stream from translating characters, so the file on disk is exactly the
    // 64 bytes written.
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  // With a limit equal to the file size the whole text comes back with no fault; the text is not
  // JSON, so this checks only the reading.
  const corvala::sim::RackFileText whole = corvala::sim::ReadRackFileText(path.string(), kLimit);
  EXPECT_EQ(whole.fault, corvala::sim::RackFileFault::None) << whole.detail;
  EXPECT_EQ(whole.text, text);
  // A limit of 63 is one byte below the 64-byte file, which gives TooLarge and an empty text,
  // never a truncated one.
  const corvala::sim::RackFileText over = corvala::sim::ReadRackFileText(path.string(), kLimit - 1);
  EXPECT_EQ(over.fault, corvala::sim::RackFileFault::TooLarge);
  EXPECT_TRUE(over.text.empty());
  std::filesystem::remove(path);
}

// A board of switches 0..15 with the given controls, for the rows below.
std::string ControlBoard(const std::string& controls, const std::string& closed = "") {
  // The board has switches 0 to 15. The controls start on a new line, so every position in the
  // Controls rows begins with "2:" and its column counts from the start of the controls text.
  return "{\"boards\": [{\"identifier\": \"A\", \"switches\": {\"count\": 16, \"closed\": [" +
         closed + "]},\n" + controls + "}]}";
}

// The rows check control shapes, switch ownership, names and faults. An unnamed control gets a
// name of its kind and its 1-based index, such as "encoder 1" or "selector 1", and a given name
// that matches one of these clashes with it (see NameLikeADefault).
INSTANTIATE_TEST_SUITE_P(
    Controls, BadRackFiles,
    testing::Values(
        BadRack{"EncodersNotAList", ControlBoard(R"("encoders": {})"),
                "2:13: boards[0].encoders must be an array, not an object"},
        BadRack{"EncoderWithoutB", ControlBoard(R"("encoders": [{"a": 1}])"),
                "2:14: boards[0].encoders[0] needs \"b\""},
        BadRack{"EncoderUnknownMember", ControlBoard(R"("encoders": [{"a": 1, "b": 2, "c": 3}])"),
                "2:36: boards[0].encoders[0] has no member \"c\""},
        BadRack{"EncoderSwitchOffTheBoard", ControlBoard(R"("encoders": [{"a": 1, "b": 16}])"),
                "2:28: boards[0].encoders[0].b: switch 16 is not one of the board's switches"},
        BadRack{"EncoderOnOneSwitch",
                ControlBoard(R"("encoders": [{"name": "HDG", "a": 1, "b": 1}])"),
                "2:43: boards[0].encoders[0].b: switch 1 is already in encoder \"HDG\""},
        BadRack{
            "SwitchInTwoControls",
            ControlBoard(R"("encoders": [{"a": 1, "b": 2}], "selectors": [{"switches": [3, 2]}])"),
            "2:64: boards[0].selectors[0].switches: switch 2 is already in encoder "
            "\"encoder 1\""},
        BadRack{"ThreeTransitionsPerDetent",
                ControlBoard(R"("encoders": [{"a": 1, "b": 2, "transitionsPerDetent": 3}])"),
                "2:55: boards[0].encoders[0].transitionsPerDetent must be 1, 2 or 4"},
        BadRack{"ClosedDirectionTwo",
                ControlBoard(R"("encoders": [{"a": 1, "b": 2, "closedDirection": 2}])"),
                "2:50: boards[0].encoders[0].closedDirection must be from 0 to 1"},
        BadRack{"NameTooLong",
                ControlBoard(R"("toggles": [{"name": ")" + std::string(32, 'N') +
                             R"(", "switches": [1, 2]}])"),
                "2:22: boards[0].toggles[0].name must have 1 to 31 characters"},
        BadRack{"NameEmpty", ControlBoard(R"("toggles": [{"name": "", "switches": [1, 2]}])"),
                "2:22: boards[0].toggles[0].name must have 1 to 31 characters"},
        BadRack{"NameWithATab",
                ControlBoard(R"("toggles": [{"name": "A\tB", "switches": [1, 2]}])"),
                "2:22: boards[0].toggles[0].name may hold only printable ASCII characters"},
        BadRack{
            "NameTwice",
            ControlBoard(
                R"("encoders": [{"name": "X", "a": 1, "b": 2}], "toggles": [{"name": "X", "switches": [3, 4]}])"),
            "2:67: boards[0].toggles[0]: name \"X\" is already used on this board"},
        BadRack{
            "NameLikeADefault",
            ControlBoard(
                R"("selectors": [{"switches": [1, 2]}, {"name": "selector 1", "switches": [3, 4]}])"),
            "2:46: boards[0].selectors[1]: name \"selector 1\" is already used on this board"},
        BadRack{"SelectorOfOne", ControlBoard(R"("selectors": [{"switches": [1]}])"),
                "2:28: boards[0].selectors[0].switches must hold 2 to 64 switches, not 1"},
        BadRack{"ToggleOfThree", ControlBoard(R"("toggles": [{"switches": [1, 2, 3]}])"),
                "2:26: boards[0].toggles[0].switches must hold 2 switches, not 3"},
        BadRack{"SelectorWithTwoClosed",
                ControlBoard(R"("selectors": [{"switches": [1, 2, 3]}])", "3, 1"),
                "2:28: boards[0].selectors[0].switches: switches 1 and 3 are both closed; a "
                "selector closes one at a time"},
        BadRack{"ToggleWithBothClosed",
                ControlBoard(R"("toggles": [{"switches": [5, 6]}])", "5, 6"),
                "2:26: boards[0].toggles[0].switches: switches 5 and 6 are both closed; a "
                "toggle closes one at a time"},
        BadRack{"ToggleFaults", ControlBoard(R"("toggles": [{"switches": [5, 6], "faults": {}}])"),
                "2:44: boards[0].toggles[0] has no member \"faults\""},
        BadRack{
            "BounceWithoutMicros",
            ControlBoard(R"("encoders": [{"a": 1, "b": 2, "faults": {"bounce": {"count": 2}}}])"),
            "2:52: boards[0].encoders[0].faults.bounce needs \"micros\""},
        BadRack{
            "TooManyBounces",
            ControlBoard(
                R"("encoders": [{"a": 1, "b": 2, "faults": {"bounce": {"count": 17, "micros": 5}}}])"),
            "2:62: boards[0].encoders[0].faults.bounce.count must be from 1 to 16"},
        BadRack{
            "BounceTooLong",
            ControlBoard(
                R"("encoders": [{"a": 1, "b": 2, "faults": {"bounce": {"count": 1, "micros": 1000001}}}])"),
            "2:75: boards[0].encoders[0].faults.bounce.micros must be from 1 to 1000000"},
        BadRack{"DeadContactC",
                ControlBoard(R"("encoders": [{"a": 1, "b": 2, "faults": {"dead": "c"}}])"),
                "2:50: boards[0].encoders[0].faults.dead must be \"a\" or \"b\""},
        BadRack{"SwappedAsText",
                ControlBoard(R"("encoders": [{"a": 1, "b": 2, "faults": {"swapped": "yes"}}])"),
                "2:53: boards[0].encoders[0].faults.swapped must be a boolean, not a string"},
        BadRack{
            "MergeOfZero",
            ControlBoard(R"("encoders": [{"a": 1, "b": 2, "faults": {"mergeBelowMicros": 0}}])"),
            "2:62: boards[0].encoders[0].faults.mergeBelowMicros must be from 1 to 1000000"},
        BadRack{"SelectorFaultOfAnEncoder",
                ControlBoard(R"("encoders": [{"a": 1, "b": 2, "faults": {"shorted": [0, 1]}}])"),
                "2:53: boards[0].encoders[0].faults has no member \"shorted\""},
        BadRack{
            "ShortedOfOne",
            ControlBoard(R"("selectors": [{"switches": [1, 2, 3], "faults": {"shorted": [1]}}])"),
            "2:61: boards[0].selectors[0].faults.shorted must hold 2 positions, not 1"},
        BadRack{"ShortedPastTheLast",
                ControlBoard(
                    R"("selectors": [{"switches": [1, 2, 3], "faults": {"shorted": [1, 3]}}])"),
                "2:65: boards[0].selectors[0].faults.shorted: position 3 is not one of the "
                "selector's positions (0 to 2)"},
        BadRack{"ShortedWithItself",
                ControlBoard(
                    R"("selectors": [{"switches": [1, 2, 3], "faults": {"shorted": [2, 2]}}])"),
                "2:65: boards[0].selectors[0].faults.shorted: position 2 is listed twice"},
        BadRack{"DeadPositionNegative",
                ControlBoard(R"("selectors": [{"switches": [1, 2, 3], "faults": {"dead": -1}}])"),
                "2:58: boards[0].selectors[0].faults.dead: position -1 is not one of the "
                "selector's positions (0 to 2)"},
        BadRack{
            "MakeBeforeBreakTooLong",
            ControlBoard(
                R"("selectors": [{"switches": [1, 2], "faults": {"makeBeforeBreakMicros": 2000000}}])"),
            "2:72: boards[0].selectors[0].faults.makeBeforeBreakMicros must be from 1 to "
            "1000000"},
        BadRack{"ControlsOnABoardWithoutSwitches",
                "{\"boards\": [{\"identifier\": \"A\", \"toggles\": [{\"switches\": [0, 1]}]}]}",
                "1:59: boards[0].toggles[0].switches: switch 0 is not one of the board's "
                "switches"}),
    RowName());

// Switches run from 1 to 32. The closed switches 12 and 21 fall one in the MODE selector and one
// in the toggle, so neither control has two switches closed at once.
TEST(RackFile, ReadsControlsWithTheirDefaultsAndFaults) {
  const auto result = ParseRackFile(R"({"boards": [{"identifier": "A",
    "switches": {"count": 32, "first": 1, "closed": [12, 21]},
    "encoders": [{"name": "HDG", "a": 1, "b": 2},
                 {"a": 3, "b": 4, "transitionsPerDetent": 1, "closedDirection": 0,
                  "faults": {"bounce": {"count": 3, "micros": 250}, "dead": "b",
                             "swapped": true, "mergeBelowMicros": 400}}],
    "selectors": [{"name": "MODE", "switches": [10, 11, 12, 13, 14],
                   "faults": {"shorted": [3, 1], "dead": 4, "makeBeforeBreakMicros": 5000}}],
    "toggles": [{"switches": [20, 21]}]}]})",
                                    "controls.json");
  ASSERT_TRUE(result.ok) << result.error;
  const std::vector<corvala::sim::ControlConfig>& controls = result.boards[0].controls;
  // The two encoders, one selector and one toggle give four controls in all.
  ASSERT_EQ(controls.size(), 4u);
  const corvala::sim::ControlConfig& hdg = controls[0];
  EXPECT_EQ(hdg.name, "HDG");
  EXPECT_EQ(hdg.kind, CORVALA_SIM_CONTROL_ENCODER);
  EXPECT_EQ(hdg.switches, (std::vector<std::int32_t>{1, 2}));
  // An encoder that leaves transitionsPerDetent and closedDirection out gets 4 and 1.
  EXPECT_EQ(hdg.transitionsPerDetent, 4);
  EXPECT_EQ(hdg.closedDirection, 1);
  EXPECT_EQ(hdg.encoderFaults.bounceCount, 0);
  // A deadContact of -1 means no dead contact; the faulty encoder's "dead": "b" reads back as 1.
  EXPECT_EQ(hdg.encoderFaults.deadContact, -1);
  EXPECT_FALSE(hdg.encoderFaults.swapped);
  EXPECT_EQ(hdg.encoderFaults.mergeBelowMicros, 0u);
  const corvala::sim::ControlConfig& faulty = controls[1];
  // The second encoder has no name, so it becomes "encoder 2" after its index in the list, even
  // though the first encoder is named.
  EXPECT_EQ(faulty.name, "encoder 2");
  EXPECT_EQ(faulty.transitionsPerDetent, 1);
  EXPECT_EQ(faulty.closedDirection, 0);
  EXPECT_EQ(faulty.encoderFaults.bounceCount, 3);
  EXPECT_EQ(faulty.encoderFaults.bounceMicros, 250u);
  EXPECT_EQ(faulty.encoderFaults.deadContact, 1);
  EXPECT_TRUE(faulty.encoderFaults.swapped);
  EXPECT_EQ(faulty.encoderFaults.mergeBelowMicros, 400u);
  const corvala::sim::ControlConfig& mode = controls[2];
  EXPECT_EQ(mode.kind, CORVALA_SIM_CONTROL_SELECTOR);
  EXPECT_EQ(mode.switches, (std::vector<std::int32_t>{10, 11, 12, 13, 14}));
  EXPECT_EQ(mode.selectorFaults.shortedA, 1);
  // The shorted pair [3, 1] is stored with the smaller position first: shortedA 1, shortedB 3.
  EXPECT_EQ(mode.selectorFaults.shortedB, 3);
  EXPECT_EQ(mode.selectorFaults.deadPosition, 4);
  EXPECT_EQ(mode.selectorFaults.makeBeforeBreakMicros, 5000u);
  const corvala::sim::ControlConfig& toggle = controls[3];
  // The first unnamed toggle is called "toggle 1".
  EXPECT_EQ(toggle.name, "toggle 1");
  EXPECT_EQ(toggle.kind, CORVALA_SIM_CONTROL_TOGGLE);
  // A toggle with no faults keeps deadPosition at -1, meaning no dead position.
  EXPECT_EQ(toggle.selectorFaults.deadPosition, -1);
}

TEST(RackFile, ReadsChannelFaults) {
  // Board A's LEDs run from 1 to 8, so LED 8 is valid. Board B lists chattering switches without
  // "bounces" and has an empty "analog", so the defaults can be checked.
  const auto result = ParseRackFile(R"({"boards": [
    {"identifier": "A", "leds": {"count": 8, "first": 1, "dead": [8, 2]},
     "switches": {"count": 8, "chattering": [5, 1], "bounces": 4, "silent": [7]},
     "analog": {"value": 10, "jitter": 25}},
    {"identifier": "B", "switches": {"count": 2, "chattering": [1]}, "analog": {}}]})",
                                    "faults.json");
  ASSERT_TRUE(result.ok) << result.error;
  const corvala::sim::BoardConfig& a = result.boards[0];
  // Dead LEDs are stored sorted, so [8, 2] in the file reads back as {2, 8}; chattering switches
  // are sorted the same way.
  EXPECT_EQ(a.deadLeds, (std::vector<std::int32_t>{2, 8}));
  EXPECT_EQ(a.chatteringSwitches, (std::vector<std::int32_t>{1, 5}));
  EXPECT_EQ(a.chatterBounces, 4);
  EXPECT_EQ(a.silentSwitches, (std::vector<std::int32_t>{7}));
  EXPECT_EQ(a.analogJitter, 25);
  const corvala::sim::BoardConfig& b = result.boards[1];
  // When chattering switches are given without "bounces", chatterBounces falls back to
  // kDefaultChatterBounces.
  EXPECT_EQ(b.chatterBounces, corvala::sim::kDefaultChatterBounces);
  EXPECT_TRUE(b.silentSwitches.empty());
  EXPECT_TRUE(b.deadLeds.empty());
  // An "analog" member with no jitter leaves jitter at 0.
  EXPECT_EQ(b.analogJitter, 0);
}

// Each example file must parse without error and hold at least two boards.
TEST(RackFile, TheShippedExamplesAreValid) {
  for (const char* name :
       {"home-cockpit.json", "large-rack.json", "faulty-panel.json", "control-panel.json"}) {
    // CORVALA_EXAMPLES_DIR comes from the build as a path, so the files are read from where they
    // are kept.
    const auto result = ReadRackFile(std::string(CORVALA_EXAMPLES_DIR) + "/" + name);
    EXPECT_TRUE(result.ok) << result.error;
    // Streaming the name shows which example has too few boards when this check fails.
    EXPECT_GE(result.boards.size(), 2u) << name;
  }
}

}  // namespace
