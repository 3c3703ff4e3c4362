// The manual commands driven through the real window: text typed into the edit fields, clicks
// on the buttons and the board list, over the recording fake and over the simulated library
// that the window loads by name. Written once over the window driver, so every case runs
// against the Qt and the Win32 window.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "CommandBackends.h"
#include "CommandRows.h"
#include "LedBlink.h"
#include "WindowDriver.h"

using namespace commands_test;
using namespace window_test;

namespace {

class CommandsWindowBase : public ::testing::Test {
 protected:
  // Creates the window over the rack and runs FormCreate, as the program does.
  void Open(BackendKind kind, bool realBoxes = false) {
    SetLedTestState(false);
    TForm1Options options;
    options.errorBox = [this](const std::string& t) { boxes_.push_back(t); };
    options.errorReport = [this](const std::string& t) { reports_.push_back(t); };
    if (kind == BackendKind::kFake) {
      auto fake = std::make_unique<FakeBackend>();
      fake->Prepare();
      fake_ = fake.get();
      backend_ = std::move(fake);
      options.table = &FakeDevice::Table();
    } else {
      // The window finds and loads the simulated library itself, as the program does.
      DefineSimRack();
      backend_ = std::make_unique<SimBackend>();
    }
    window_->Open(std::move(options), realBoxes);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(window_->BoardLines().size(), static_cast<std::size_t>(kRackSize));
    ASSERT_TRUE(boxes_.empty()) << boxes_.front();
    backend_->ClearCalls();
  }

  void TearDown() override {
    window_->Close();
    ReleaseRegistry();
    if (backend_) backend_->Finish();
    SetLedTestState(false);
  }

  void ClickRow(int row) {
    window_->ClickBoard(row);
    ASSERT_EQ(window_->SelectedBoard(), row);
  }
  void Type(const char* field, const std::string& text) { window_->Type(field, text); }
  void Click(const char* button) { window_->Click(button); }

  std::vector<std::string> Calls() { return backend_->Calls(); }
  std::vector<std::string> LogLines() { return window_->LogLines(); }

  std::unique_ptr<WindowDriver> window_ = MakeWindowDriver();
  std::unique_ptr<Backend> backend_;
  FakeBackend* fake_ = nullptr;
  std::vector<std::string> boxes_;
  std::vector<std::string> reports_;
};

std::string BackendTestName(const ::testing::TestParamInfo<BackendKind>& p) {
  return BackendName(p.param);
}

// Every row of a table on both libraries, named "<library>_<row>".
template <class Row, std::size_t N>
auto OnBothBackends(const Row (&rows)[N]) {
  return ::testing::Combine(::testing::Values(BackendKind::kFake, BackendKind::kSim),
                            ::testing::ValuesIn(rows));
}
template <class Row>
class CommandsWindowRows : public CommandsWindowBase,
                           public ::testing::WithParamInterface<std::tuple<BackendKind, Row>> {};
template <class Row>
std::string BackendRowName(const ::testing::TestParamInfo<std::tuple<BackendKind, Row>>& p) {
  return std::string(BackendName(std::get<0>(p.param))) + "_" + std::get<1>(p.param).name;
}

// --- the seven buttons ------------------------------------------------------------------------

using CommandsWindowButtons = CommandsWindowRows<ButtonRow>;

TEST_P(CommandsWindowButtons, TypedTextAndAClickMakeTheRowsCall) {
  const auto& [kind, row] = GetParam();
  Open(kind);
  ClickRow(row.board);
  for (const auto& [field, text] : row.typed) Type(field, text);
  Click(row.button);
  EXPECT_EQ(Calls(), row.expected);
  EXPECT_TRUE(reports_.empty()) << reports_.front();
}

INSTANTIATE_TEST_SUITE_P(Table, CommandsWindowButtons, OnBothBackends(kButtonRows),
                         BackendRowName<ButtonRow>);

using CommandsWindowBadText = CommandsWindowRows<BadTextRow>;

TEST_P(CommandsWindowBadText, ReportsTheMessageAndMakesNoCall) {
  const auto& [kind, row] = GetParam();
  Open(kind);
  ClickRow(kFullBoard);
  Type(row.field, row.text);
  Click(row.button);
  EXPECT_EQ(reports_, std::vector<std::string>{row.report});
  EXPECT_TRUE(Calls().empty());
  // The window goes on: the next command works.
  Type("Edit3", "4");
  Click("Button2");
  EXPECT_EQ(Calls(), std::vector<std::string>{"LED_Set " + H(0) + " 4 1"});
}

INSTANTIATE_TEST_SUITE_P(Table, CommandsWindowBadText, OnBothBackends(kBadTextRows),
                         BackendRowName<BadTextRow>);

class CommandsWindow : public CommandsWindowBase,
                       public ::testing::WithParamInterface<BackendKind> {
 protected:
  void SetUp() override { Open(GetParam()); }
};

TEST_P(CommandsWindow, WithoutASelectedBoardNoButtonDoesAnything) {
  ASSERT_EQ(window_->SelectedBoard(), -1);
  for (const char* field : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"}) Type(field, "abc");
  for (const char* button :
       {"Button1", "Button2", "Button3", "Button4", "Button5", "Button6", "Button7"})
    Click(button);
  EXPECT_TRUE(Calls().empty());
  EXPECT_TRUE(reports_.empty());
  EXPECT_TRUE(LogLines().empty());
}

// The LED test through the window: every tick on the UI thread, LEDs and digits in opposite
// phase; a bad interval changes nothing; a second press stops it.
TEST_P(CommandsWindow, LedTestBlinksTheSelectedBoardUntilPressedAgain) {
  ClickRow(kSmallBoard);  // LEDs 0..2, digits 0..1
  Type("Edit6", "x");
  Click("Button10");
  EXPECT_EQ(reports_, std::vector<std::string>{"'x' is not a valid integer value"});
  EXPECT_FALSE(window_->LedTimerEnabled());
  Type("Edit6", "1");
  Click("Button10");
  ASSERT_TRUE(window_->LedTimerActive());
  EXPECT_EQ(window_->LedTimerInterval(), 1);
  ASSERT_TRUE(window_->PumpUntil([&] { return Calls().size() >= 10; }));
  Click("Button10");
  EXPECT_FALSE(window_->LedTimerEnabled());
  const std::vector<std::string> calls = Calls();
  const std::string h = H(kSmallBoard);
  const std::vector<std::string> firstTwoTicks = {
      "LED_Set " + h + " 0 0",          "LED_Set " + h + " 1 0",
      "LED_Set " + h + " 2 0",          "7Segment_Display " + h + " 1 0",
      "7Segment_Display " + h + " 1 1", "LED_Set " + h + " 0 1",
      "LED_Set " + h + " 1 1",          "LED_Set " + h + " 2 1",
      "7Segment_Display " + h + " 0 0", "7Segment_Display " + h + " 0 1"};
  ASSERT_GE(calls.size(), firstTwoTicks.size());
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 10), firstTwoTicks);
  // Whole ticks only: five calls each.
  EXPECT_EQ(calls.size() % 5, 0u);
  window_->PumpFor(30);
  EXPECT_EQ(Calls().size(), calls.size());
}

INSTANTIATE_TEST_SUITE_P(Backends, CommandsWindow,
                         ::testing::Values(BackendKind::kFake, BackendKind::kSim), BackendTestName);

// --- the analog line in the event log ---------------------------------------------------------

TEST_F(CommandsWindowBase, AnalogLinesFromTheFakeReachTheEventLog) {
  Open(BackendKind::kFake);
  FakeDevice& fake = fake_->Fake();
  fake.analogValue = 512;
  ClickRow(kFullBoard);
  Click("Button4");
  fake.analogWrites = false;
  fake.analogResult = 8;
  ClickRow(kSwitchBoard);
  Click("Button4");
  EXPECT_EQ(LogLines(),
            (std::vector<std::string>{"00A1B2  Analog Value:512 0", "00C3D4  Analog Value:0 8"}));
}

TEST_F(CommandsWindowBase, AnalogLinesFromTheSimulatorShowValueOrFailureCode) {
  Open(BackendKind::kSim);
  ASSERT_EQ(CorvalaSim_SetAnalog(kDigitBoard, 300), 0);
  ClickRow(kDigitBoard);
  Click("Button4");
  ClickRow(kSwitchBoard);
  Click("Button4");
  const std::vector<CorvalaSimCall> journal = SimJournal();
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_NE(journal[1].result, API_RESULT_OK);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "01E5F6  Analog Value:300 0",
                            "00C3D4  Analog Value:0 " + std::to_string(journal[1].result)}));
}

// --- the real box -----------------------------------------------------------------------------

// What the operator sees of a text that does not convert: the window's own modal box, and once
// it is answered the window takes the next command.
TEST_F(CommandsWindowBase, BadTextShowsTheRealReportBoxThenTheNextCommandWorks) {
  Open(BackendKind::kSim, /*realBoxes=*/true);
  ClickRow(kFullBoard);
  Type("Edit4", "1.5");
  std::unique_ptr<BoxAnswer> answer = window_->AnswerNextBox();
  Click("Button5");
  const SeenBox box = answer->Result();
  ASSERT_TRUE(box.seen);
  EXPECT_EQ(box.text, "'1.5' is not a valid integer value.");
  EXPECT_EQ(box.title, window_->BoxTitle());
  EXPECT_TRUE(box.errorIcon);
  EXPECT_TRUE(Calls().empty());
  EXPECT_TRUE(reports_.empty());
  // The field keeps what was typed, for the operator to correct.
  EXPECT_EQ(window_->TextOf("Edit4"), "1.5");
  Type("Edit4", "5");
  Click("Button5");
  EXPECT_EQ(Calls(), std::vector<std::string>{"Brightness_Set " + H(0) + " 5"});
}

}  // namespace
