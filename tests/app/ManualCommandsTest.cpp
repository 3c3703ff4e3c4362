/*
 * Tests the manual command functions, each of which converts a typed number and makes one device
 * call on the selected board. Every command except the analog read is gated on the board's count
 * of what it drives: LEDs, digits (for text and brightness) or data lines. A gated command
 * converts nothing and calls nothing. A selection outside the rack does nothing even with bad
 * text. A bad number throws ConvertError before any call. Rows run on both the fake and the
 * simulated backend and are compared by recorded calls, plus simulator readbacks where they apply.
 */
#include "ManualCommands.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "CommandBackends.h"
#include "IntText.h"

using namespace commands_test;

namespace {

// One value per button. The On and Off buttons share a command function and differ only in the
// flag passed.
enum class Cmd { kSendCharacter, kLedOn, kLedOff, kBrightness, kDatalineOn, kDatalineOff, kAnalog };

constexpr Cmd kAllCommands[] = {Cmd::kSendCharacter, Cmd::kLedOn,      Cmd::kLedOff,
                                Cmd::kBrightness,    Cmd::kDatalineOn, Cmd::kDatalineOff,
                                Cmd::kAnalog};

// Runs one command as its button would: text is the command's number field (Edit2 for the
// digits), chars the text for the digits (Edit1).
void RunCommand(Cmd cmd, int selected, const std::string& text, const std::string& chars = "") {
  // SendCharacterCommand takes the digit text before the number, the reverse of this helper's
  // parameter order.
  switch (cmd) {
    case Cmd::kSendCharacter:
      SendCharacterCommand(selected, chars, text);
      return;
    case Cmd::kLedOn:
      LedCommand(selected, text, true);
      return;
    case Cmd::kLedOff:
      LedCommand(selected, text, false);
      return;
    case Cmd::kBrightness:
      BrightnessCommand(selected, text);
      return;
    case Cmd::kDatalineOn:
      DatalineCommand(selected, text, true);
      return;
    case Cmd::kDatalineOff:
      DatalineCommand(selected, text, false);
      return;
    case Cmd::kAnalog:
      AnalogGetValueCommand(selected);
      return;
  }
}

class CommandsTest : public ::testing::Test {
 protected:
  // Each test picks its backend and loads the registry. TearDown closes it only when Load has set
  // a backend.
  void Load(BackendKind kind) {
    backend_ = MakeBackend(kind);
    backend_->LoadRegistry();
  }
  void TearDown() override {
    if (backend_) backend_->CloseRegistry();
  }
  std::vector<std::string> Calls() { return backend_->Calls(); }
  std::unique_ptr<Backend> backend_;
};

// --- every command's call and arguments ------------------------------------------------------

struct CallRow {
  const char* name;
  Cmd cmd;
  int board;
  std::string text;
  std::string chars;
  std::vector<std::string> expected;  // empty: the gate stops the command
};

void PrintTo(const CallRow& row, std::ostream* os) {
  *os << row.name;
}

// The rows show that numbers take "$" or "0x" hex, leading blanks, negatives and values past the
// board's last. "$FFFFFFFF" arrives as -1. Empty digit text is passed as a null pointer. Gated
// rows give unconvertible text to prove the gate comes before conversion.
const CallRow kCallRows[] = {
    {"SendCharacter",
     Cmd::kSendCharacter,
     kFullBoard,
     "2",
     "8.8",
     {"7Segment_Display " + H(0) + " 8.8 2"}},
    {"SendCharacterEmptyIsNull",
     Cmd::kSendCharacter,
     kFullBoard,
     "0",
     "",
     {"7Segment_Display " + H(0) + " (null) 0"}},
    {"SendCharacterHexFirst",
     Cmd::kSendCharacter,
     kDigitBoard,
     "$3",
     "12",
     {"7Segment_Display " + H(2) + " 12 3"}},
    {"SendCharacterNegativeFirst",
     Cmd::kSendCharacter,
     kFullBoard,
     "-4",
     "7",
     {"7Segment_Display " + H(0) + " 7 -4"}},
    {"LedOn", Cmd::kLedOn, kFullBoard, "12", "", {"LED_Set " + H(0) + " 12 1"}},
    {"LedOff", Cmd::kLedOff, kFullBoard, "12", "", {"LED_Set " + H(0) + " 12 0"}},
    {"LedOnNegative", Cmd::kLedOn, kFullBoard, "-1", "", {"LED_Set " + H(0) + " -1 1"}},
    {"LedOffHex", Cmd::kLedOff, kLedBoard, "$1F", "", {"LED_Set " + H(3) + " 31 0"}},
    {"LedOnPastLast", Cmd::kLedOn, kFullBoard, "9999", "", {"LED_Set " + H(0) + " 9999 1"}},
    {"LedOnLeadingBlanks", Cmd::kLedOn, kFullBoard, "  7", "", {"LED_Set " + H(0) + " 7 1"}},
    {"LedOnLargestHex", Cmd::kLedOn, kFullBoard, "$FFFFFFFF", "", {"LED_Set " + H(0) + " -1 1"}},
    {"Brightness", Cmd::kBrightness, kFullBoard, "5", "", {"Brightness_Set " + H(0) + " 5"}},
    {"BrightnessNegative",
     Cmd::kBrightness,
     kFullBoard,
     "-3",
     "",
     {"Brightness_Set " + H(0) + " -3"}},
    {"BrightnessHex", Cmd::kBrightness, kFullBoard, "0x0A", "", {"Brightness_Set " + H(0) + " 10"}},
    // Brightness follows the digits: a board with digits and no LEDs takes it.
    {"BrightnessOnDigitsOnlyBoard",
     Cmd::kBrightness,
     kDigitBoard,
     "7",
     "",
     {"Brightness_Set " + H(2) + " 7"}},
    {"DatalineOn", Cmd::kDatalineOn, kFullBoard, "3", "", {"Dataline_Set " + H(0) + " 3 1"}},
    {"DatalineOffHex", Cmd::kDatalineOff, kFullBoard, "$7", "", {"Dataline_Set " + H(0) + " 7 0"}},
    {"DatalineOnNegative",
     Cmd::kDatalineOn,
     kFullBoard,
     "-2",
     "",
     {"Dataline_Set " + H(0) + " -2 1"}},
    {"Analog", Cmd::kAnalog, kFullBoard, "", "", {"Analog_GetValue " + H(0) + " 0"}},
    {"AnalogHasNoGate", Cmd::kAnalog, kSwitchBoard, "", "", {"Analog_GetValue " + H(1) + " 0"}},
    // Gates: the count is not above 0, so nothing is converted (the text is no number) and
    // nothing is called.
    {"SendCharacterGatedOnDigits", Cmd::kSendCharacter, kLedBoard, "abc", "1", {}},
    {"LedOnGatedOnLeds", Cmd::kLedOn, kDigitBoard, "abc", "", {}},
    {"LedOffGatedOnLeds", Cmd::kLedOff, kSwitchBoard, "abc", "", {}},
    {"BrightnessGatedOnDigitsNotLeds", Cmd::kBrightness, kLedBoard, "abc", "", {}},
    {"DatalineOnGatedOnLines", Cmd::kDatalineOn, kLedBoard, "", "", {}},
    {"DatalineOffGatedOnLines", Cmd::kDatalineOff, kDigitBoard, "abc", "", {}},
};

class CommandCallTest : public CommandsTest,
                        public ::testing::WithParamInterface<std::tuple<BackendKind, CallRow>> {};

TEST_P(CommandCallTest, MakesExactlyTheRowsCall) {
  const auto& [kind, row] = GetParam();
  Load(kind);
  // Each row must run without throwing and produce exactly the listed calls; an empty list means
  // no call at all.
  EXPECT_NO_THROW(RunCommand(row.cmd, row.board, row.text, row.chars));
  EXPECT_EQ(Calls(), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, CommandCallTest,
                         ::testing::Combine(::testing::Values(BackendKind::kFake,
                                                              BackendKind::kSim),
                                            ::testing::ValuesIn(kCallRows)),
                         [](const auto& p) {
                           // Test names join the backend name and row name with "_", e.g. a fake
                           // LedOn row.
                           return std::string(BackendName(std::get<0>(p.param))) + "_" +
                                  std::get<1>(p.param).name;
                         });

// --- no selection ----------------------------------------------------------------------------

class CommandSelectionTest : public CommandsTest,
                             public ::testing::WithParamInterface<BackendKind> {};

TEST_P(CommandSelectionTest, NoLineOrAStaleLineDoesNothingEvenWithBadText) {
  Load(GetParam());
  // Negative selections, INT_MIN, kRackSize and INT_MAX are all outside the rack. "abc" would fail
  // conversion, so no throw proves the selection is checked first.
  for (const int selected : {-1, -2, INT_MIN, int{kRackSize}, INT_MAX}) {
    for (const Cmd cmd : kAllCommands) {
      EXPECT_NO_THROW(RunCommand(cmd, selected, "abc", "xyz")) << selected;
    }
    // The analog command reports no selection as an empty optional rather than a line.
    EXPECT_FALSE(AnalogGetValueCommand(selected).has_value()) << selected;
  }
  EXPECT_TRUE(Calls().empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, CommandSelectionTest,
                         ::testing::Values(BackendKind::kFake, BackendKind::kSim),
                         [](const auto& p) { return std::string(BackendName(p.param)); });

// --- conversion errors -----------------------------------------------------------------------

struct ErrorRow {
  const char* name;
  Cmd cmd;
  std::string text;
  std::string message;
};

void PrintTo(const ErrorRow& row, std::ostream* os) {
  *os << row.name;
}

// The message quotes the text as typed. "2147483648", one past INT_MAX, is rejected even though
// "$FFFFFFFF" is accepted. An empty text and a lone "$" are also rejected.
const ErrorRow kErrorRows[] = {
    {"LedOnWord", Cmd::kLedOn, "abc", "'abc' is not a valid integer value"},
    {"LedOffDollarAlone", Cmd::kLedOff, "$", "'$' is not a valid integer value"},
    {"BrightnessFraction", Cmd::kBrightness, "1.5", "'1.5' is not a valid integer value"},
    {"DatalineOnEmpty", Cmd::kDatalineOn, "", "'' is not a valid integer value"},
    {"DatalineOffTrailing", Cmd::kDatalineOff, "12a", "'12a' is not a valid integer value"},
    {"SendCharacterBadFirst", Cmd::kSendCharacter, "x", "'x' is not a valid integer value"},
    {"LedOnTooLarge", Cmd::kLedOn, "2147483648", "'2147483648' is not a valid integer value"},
};

class CommandErrorTest : public CommandsTest,
                         public ::testing::WithParamInterface<std::tuple<BackendKind, ErrorRow>> {};

TEST_P(CommandErrorTest, ThrowsTheMessageAndMakesNoCall) {
  const auto& [kind, row] = GetParam();
  Load(kind);
  try {
    // The full board passes every gate, so conversion is reached. The digit text "88" is valid, so
    // only the number text can fail.
    RunCommand(row.cmd, kFullBoard, row.text, "88");
    FAIL() << "no conversion error";
  } catch (const ConvertError& e) {
    EXPECT_STREQ(e.what(), row.message.c_str());
  }
  EXPECT_TRUE(Calls().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, CommandErrorTest,
                         ::testing::Combine(::testing::Values(BackendKind::kFake,
                                                              BackendKind::kSim),
                                            ::testing::ValuesIn(kErrorRows)),
                         [](const auto& p) {
                           return std::string(BackendName(std::get<0>(p.param))) + "_" +
                                  std::get<1>(p.param).name;
                         });

// --- the analog line -------------------------------------------------------------------------

TEST_F(CommandsTest, AnalogLineShowsValueAndResultFromTheFake) {
  Load(BackendKind::kFake);
  // Load(kFake) made a FakeBackend, so the downcast reaches the fake whose analog reply the test
  // sets.
  FakeDevice& fake = static_cast<FakeBackend&>(*backend_).Fake();
  fake.analogValue = 512;
  // The line is the board's identifier, two spaces, "Analog Value:", the value, a space and the
  // call's result code.
  EXPECT_EQ(AnalogGetValueCommand(kFullBoard), "00A1B2  Analog Value:512 0");

  // A board without an analog input leaves the value alone: the line shows 0 and the code.
  fake.analogWrites = false;
  fake.analogResult = 8;
  EXPECT_EQ(AnalogGetValueCommand(kSwitchBoard), "00C3D4  Analog Value:0 8");

  fake.analogWrites = true;
  // A negative value and a negative result code are printed as they come.
  fake.analogValue = -1;
  fake.analogResult = -2;
  EXPECT_EQ(AnalogGetValueCommand(kLedBoard), "0F0F0F  Analog Value:-1 -2");
  // Every read made one call with channel 0, on the handles of boards 0, 1 and 3 in turn.
  EXPECT_EQ(fake.Calls(), (std::vector<std::string>{"Analog_GetValue " + H(0) + " 0",
                                                    "Analog_GetValue " + H(1) + " 0",
                                                    "Analog_GetValue " + H(3) + " 0"}));
}

TEST_F(CommandsTest, AnalogLineForBoardsWithAndWithoutInputOnTheSimulator) {
  Load(BackendKind::kSim);
  // The digit board is given an analog input of 300 on the simulator, so its read returns 300 with
  // code 0.
  ASSERT_EQ(CorvalaSim_SetAnalog(kDigitBoard, 300), 0);
  EXPECT_EQ(AnalogGetValueCommand(kDigitBoard), "01E5F6  Analog Value:300 0");

  const std::optional<std::string> line = AnalogGetValueCommand(kSwitchBoard);
  const std::vector<CorvalaSimCall> journal = SimJournal();
  // The journal holds the digit board's read and then the switch board's. The second entry's
  // result is the simulator's refusal code that the line must show beside a value of 0.
  ASSERT_EQ(journal.size(), 2u);
  const CorvalaResult code = journal[1].result;
  EXPECT_NE(code, API_RESULT_OK);
  EXPECT_EQ(line, "00C3D4  Analog Value:0 " + std::to_string(code));
}

// --- what the simulated boards show afterwards ------------------------------------------------

TEST_F(CommandsTest, SimulatedOutputsFollowTheCommands) {
  Load(BackendKind::kSim);
  LedCommand(kFullBoard, "12", true);
  DatalineCommand(kFullBoard, "$3", true);
  BrightnessCommand(kFullBoard, "5");
  // "4.2" from digit 2 puts '4' with its point on digit 2 and '2' on digit 3: the point takes no
  // digit of its own.
  SendCharacterCommand(kFullBoard, "4.2", "2");

  int on = 0;
  ASSERT_EQ(CorvalaSim_GetLed(kFullBoard, 12, &on), 0);
  EXPECT_EQ(on, 1);
  // Only the addressed LED changed; its neighbour 11 is still off.
  ASSERT_EQ(CorvalaSim_GetLed(kFullBoard, 11, &on), 0);
  EXPECT_EQ(on, 0);
  ASSERT_EQ(CorvalaSim_GetDataline(kFullBoard, 3, &on), 0);
  EXPECT_EQ(on, 1);
  std::int32_t level = 0;
  ASSERT_EQ(CorvalaSim_GetBrightness(kFullBoard, &level), 0);
  EXPECT_EQ(level, 5);
  char c = 0;
  int point = 0;
  ASSERT_EQ(CorvalaSim_GetDigit(kFullBoard, 2, &c, &point), 0);
  EXPECT_EQ(c, '4');
  EXPECT_EQ(point, 1);
  ASSERT_EQ(CorvalaSim_GetDigit(kFullBoard, 3, &c, &point), 0);
  EXPECT_EQ(c, '2');

  LedCommand(kFullBoard, "12", false);
  DatalineCommand(kFullBoard, "3", false);
  ASSERT_EQ(CorvalaSim_GetLed(kFullBoard, 12, &on), 0);
  EXPECT_EQ(on, 0);
  ASSERT_EQ(CorvalaSim_GetDataline(kFullBoard, 3, &on), 0);
  EXPECT_EQ(on, 0);

  // A null text changes no digit.
  SendCharacterCommand(kFullBoard, "", "2");
  // Digit 2 still shows the '4' from the earlier text.
  ASSERT_EQ(CorvalaSim_GetDigit(kFullBoard, 2, &c, &point), 0);
  EXPECT_EQ(c, '4');
}

}  // namespace
