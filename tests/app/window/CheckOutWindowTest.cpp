// The board check-out window on the simulated default rack, used as an operator uses it:
// opened from the board list by its menu, a double-click and its key; switch events seen on
// the map beside the event log; a walk over the LEDs by keys, stepping by itself on Auto; the
// report saved and copied; closed with the walked outputs off. Written once over the window
// driver, so every case runs against the Qt and the Win32 check-out window.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "BoardRegistry.h"
#include "CheckOutDriver.h"
#include "CorvalaSim.h"
#include "WindowDriver.h"
#include "support/RowName.h"

using namespace window_test;

namespace {

class CheckOutWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    CorvalaSim_Reset();
    DefineRack();
    // The window loads the simulated library as the program does.
    TForm1Options options;
    options.errorBox = [this](const std::string& t) { boxes_.push_back(t); };
    options.errorReport = [this](const std::string& t) { boxes_.push_back(t); };
    window_->Open(std::move(options));
    ASSERT_GT(window_->BoardLines().size(), 1u);
    handle_ = Registry().BoardHandles.at(0);
  }
  // The rack the window opens on; the simulated library's default one unless replaced.
  virtual void DefineRack() {}
  void TearDown() override {
    window_->Close();  // closes the check-outs before the library
    ReleaseRegistry();
    CorvalaSim_Reset();
  }
  // The first board's line double-clicked, as the operator opens its check-out.
  CheckOutDriver* DoubleClickFirstBoard() {
    window_->DoubleClickBoard(0);
    return window_->CheckOutAt(0);
  }
  static bool LedOn(std::int32_t led) {
    int on = -1;
    CorvalaSim_GetLed(0, led, &on);
    return on == 1;
  }

  std::unique_ptr<WindowDriver> window_ = MakeWindowDriver();
  std::vector<std::string> boxes_;
  CorvalaHandle handle_ = 0;
};

TEST_F(CheckOutWindows, DoubleClickOpensOneWindowPerBoardAndTheKeyRaisesIt) {
  CheckOutDriver* window = DoubleClickFirstBoard();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsShown());
  EXPECT_EQ(window->Caption(), "Check-out: " + Registry().BoardIds.at(0));
  EXPECT_EQ(window->Core().Switches().Switches().Size(), 128u);
  // Again, by Ctrl+K on the selected board in the list: the same window, in front.
  window_->PressOnBoardList('K', {.control = true});
  EXPECT_EQ(window_->CheckOutAt(0), window);
  EXPECT_TRUE(window->BecomesActive());
  // K without Ctrl is the list's own key.
  window_->PressOnBoardList('K');
  EXPECT_TRUE(window_->FormBecomesActive());
  // Another board gets its own.
  CheckOutDriver* second = window_->OpenCheckOut(1);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, window);
  EXPECT_EQ(window_->CheckOutAt(1), second);
  // No board's line opens nothing.
  EXPECT_EQ(window_->OpenCheckOut(-1), nullptr);
}

TEST_F(CheckOutWindows, TheBoardListsMenuNamesTheItemAndItsKey) {
  window_->ClickBoard(0);
  ASSERT_EQ(window_->SelectedBoard(), 0);
  const MenuItem item = window_->ChooseFirstBoardMenuItem();
  ASSERT_TRUE(item.seen) << "no menu came";
  EXPECT_EQ(item.text, std::string("Check out board\u2026\tCtrl+K"));
  EXPECT_TRUE(item.enabled);
  EXPECT_NE(window_->CheckOutAt(0), nullptr);
}

TEST_F(CheckOutWindows, SwitchEventsReachTheMapAndTheLogAlike) {
  CheckOutDriver* window = DoubleClickFirstBoard();
  ASSERT_NE(window, nullptr);
  // Events that come back to back are chatter within any window but none: the window typed 0,
  // applied by Enter.
  window->Enter(CheckOutField::ChatterWindowMs, "0");
  ASSERT_EQ(window->Core().ChatterWindowMs(), 0);
  CorvalaSim_EmitSwitch(handle_, 5, 1);
  CorvalaSim_EmitSwitch(handle_, 5, 0);
  CorvalaSim_EmitSwitch(handle_, 7, 1);
  ASSERT_TRUE(window_->PumpUntil([&] { return window->Core().Switches().Summary().events == 3; }));
  // The frame timer shows it.
  ASSERT_TRUE(window_->PumpUntil([&] {
    return window->TextOf(CheckOutLine::Summary).find("1 checked, 1 one direction") !=
           std::string::npos;
  })) << window->TextOf(CheckOutLine::Summary);
  EXPECT_EQ(window->TextOf(CheckOutLine::Summary).rfind("Switches 0-127: ", 0), 0u);
  std::size_t seen = 0;
  for (const std::string& line : window_->LogLines()) {
    for (std::size_t at = line.find("  SW:5  Dir:"); at != std::string::npos;
         at = line.find("  SW:5  Dir:", at + 1))
      ++seen;
  }
  EXPECT_EQ(seen, 2u);
  // The map's focus cell, moved by keys, is what a screen reader is told.
  window->FocusMap();
  for (int i = 0; i < 5; ++i) window->PressOnMap(MapKey::kRight);
  EXPECT_EQ(window->MapFocusSwitch(), 5);
  EXPECT_EQ(window->MapFocusLine(), "Switch 5: checked, now 0, 2 changes");
  window->PressOnMap(MapKey::kDown);
  EXPECT_EQ(window->MapFocusSwitch(), 5 + window->MapColumns());
}

TEST_F(CheckOutWindows, ALedWalkByKeysLightsOneAtATimeAndClosingLeavesThemOff) {
  CheckOutDriver* window = DoubleClickFirstBoard();
  ASSERT_NE(window, nullptr);
  window->FocusOutsideFields();
  window->PressLetter('L');  // walk LEDs
  ASSERT_TRUE(window->Core().Walk().Running());
  EXPECT_TRUE(LedOn(0));
  EXPECT_FALSE(LedOn(1));
  window->PressLetter('S');  // seen
  window->PressLetter('N');  // next
  EXPECT_FALSE(LedOn(0));
  EXPECT_TRUE(LedOn(1));
  window->PressLetter('O');  // not seen
  EXPECT_EQ(window->TextOf(CheckOutLine::Walk),
            "LEDs: LED 1, step 2 of 64, not seen; 1 seen, 1 not seen");
  // A letter typed into a field stays in the field.
  window->PressLetterAtEndOf(CheckOutField::BrightnessLevels, 'N');
  EXPECT_EQ(window->FieldText(CheckOutField::BrightnessLevels), "0 5 10 15n");
  EXPECT_TRUE(LedOn(1));
  // Stopped, the step buttons go; the letter of a button that is off does nothing.
  window->FocusOutsideFields();
  window->PressLetter('T');
  EXPECT_FALSE(window->Core().Walk().Running());
  EXPECT_FALSE(window->IsEnabled(CheckOutCommand::Next));
  window->PressLetter('N');
  EXPECT_FALSE(LedOn(0));
  EXPECT_FALSE(LedOn(1));
  // Walking again, then closed by the operator: the lit LED goes off.
  window->PressLetter('L');
  window->PressLetter('N');
  ASSERT_TRUE(LedOn(1));
  window->CloseByOperator();
  EXPECT_FALSE(LedOn(1));
  EXPECT_TRUE(window_->PumpUntil([&] { return window_->CheckOutAt(0) == nullptr; }));
}

TEST_F(CheckOutWindows, AutoStepsOnTheWalksTimerAndStopStopsIt) {
  CheckOutDriver* window = DoubleClickFirstBoard();
  ASSERT_NE(window, nullptr);
  window->Enter(CheckOutField::AutoIntervalMs, "20");
  ASSERT_EQ(window->Core().WalkTimerSettings().interval, 20);
  window->FocusOutsideFields();
  window->PressLetter('L');
  window->PressLetter('A');
  ASSERT_TRUE(window->Core().Auto());
  // The ticks come through the window's event loop: the walk moves on by itself.
  ASSERT_TRUE(window_->PumpUntil([] { return LedOn(3); }));
  EXPECT_FALSE(LedOn(0));
  window->PressLetter('T');
  EXPECT_FALSE(window->Core().Auto());
  EXPECT_FALSE(window->Core().WalkTimerSettings().Ticks());
  for (std::int32_t led = 0; led < 64; ++led) EXPECT_FALSE(LedOn(led)) << "LED " << led;
}

std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A folder of the test's own under the system's temporary folder, gone afterwards.
class ReportFolder {
 public:
  ReportFolder()
      : path_(std::filesystem::temp_directory_path() /
              ("corvala-check-out-" + std::to_string(std::random_device()()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ReportFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ReportFolder(const ReportFolder&) = delete;
  ReportFolder& operator=(const ReportFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

TEST_F(CheckOutWindows, SaveReportWritesThePageAndTheTableAndShowsAFailure) {
  CheckOutDriver* window = DoubleClickFirstBoard();
  ASSERT_NE(window, nullptr);
  const ReportFolder folder;
  const std::filesystem::path page = folder.Path() / "board.html";
  window->AnswerSaveWith(page);
  window->Click(CheckOutCommand::SaveReport);
  {
    std::ifstream html(page, std::ios::binary);
    ASSERT_TRUE(html.is_open());
    const std::string text((std::istreambuf_iterator<char>(html)),
                           std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(Registry().BoardIds.at(0)), std::string::npos);
  }
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "board.csv"));
  EXPECT_EQ(window->TextOf(CheckOutLine::Status), "Report saved to " + Utf8(page));

  // Into a folder that is not there: a box with the reason, and nothing written.
  const std::filesystem::path nowhere = folder.Path() / "missing" / "board.html";
  window->AnswerSaveWith(nowhere);
  const std::unique_ptr<BoxAnswer> answer = window_->AnswerNextBox();
  window->Click(CheckOutCommand::SaveReport);
  const SeenBox box = answer->Result();
  ASSERT_TRUE(box.seen);
  EXPECT_EQ(box.text.rfind("The report was not saved: ", 0), 0u) << box.text;
  EXPECT_GT(box.text.size(), std::string("The report was not saved: ").size());
  // Titled as the console's own boxes, not as the window.
  EXPECT_EQ(box.title, window_->BoxTitle());
  EXPECT_NE(box.title, window->Caption());
  EXPECT_TRUE(box.errorIcon);
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "missing"));

  // No path chosen: nothing saved, nothing said.
  window->ClearStatus();
  window->AnswerSaveWith({});
  window->Click(CheckOutCommand::SaveReport);
  EXPECT_EQ(window->TextOf(CheckOutLine::Status), "");
}

TEST_F(CheckOutWindows, CopyReportPutsTheReportOnTheClipboard) {
  CheckOutDriver* window = DoubleClickFirstBoard();
  ASSERT_NE(window, nullptr);
  window->Click(CheckOutCommand::CopyReport);
  EXPECT_EQ(window->TextOf(CheckOutLine::Status), "Report copied.");
  const std::string copied = window->ClipboardText();
  EXPECT_NE(copied.find(Registry().BoardIds.at(0)), std::string::npos);
  // Its lines end as the platform's programs read them.
  const std::string end = window->ClipboardLineEnd();
  EXPECT_NE(copied.find(end), std::string::npos);
  for (std::size_t at = copied.find('\n'); at != std::string::npos; at = copied.find('\n', at + 1))
    EXPECT_EQ(at > 0 && copied[at - 1] == '\r', end == "\r\n") << "the line end at " << at;
}

// A plain letter outside the fields is a command's key or nothing: the access keys of the
// other buttons and of the fields want Alt, so a stray key never wipes a count, copies, saves
// or moves into a field.
TEST_F(CheckOutWindows, PlainLettersOutsideTheFieldsRunOnlyTheirOwnCommands) {
  CheckOutDriver* window = DoubleClickFirstBoard();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->Core().HasAnalog());
  CorvalaSim_EmitSwitch(handle_, 3, 1);
  CorvalaSim_EmitSwitch(handle_, 3, 0);
  ASSERT_TRUE(window_->PumpUntil([&] { return window->Core().Switches().Summary().checked == 1; }));
  ASSERT_TRUE(window_->PumpUntil([&] { return window->Core().Analog().Figures().reads >= 3; }));
  const ReportFolder folder;
  window->AnswerSaveWith(folder.Path() / "stray.html");
  window->ClearStatus();
  // The access letters of Reset switches, Reset analog, Save report, Copy report and of the
  // four fields' labels.
  for (char letter : {'R', 'E', 'V', 'Y', 'H', 'U', 'G', 'C'}) {
    SCOPED_TRACE(std::string("letter ") + letter);
    window->FocusOutsideFields();
    const std::uint64_t reads = window->Core().Analog().Figures().reads;
    window->PressLetter(letter);
    EXPECT_EQ(window->Core().Switches().Summary().checked, 1u);
    EXPECT_GE(window->Core().Analog().Figures().reads, reads);
    EXPECT_EQ(window->TextOf(CheckOutLine::Status), "");
    EXPECT_EQ(window->FocusedField(), std::nullopt);
  }
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "stray.html"));
  EXPECT_FALSE(window->Core().Walk().Running());
  // Their commands still run by Alt+letter's buttons and by clicks.
  window->Click(CheckOutCommand::ResetSwitches);
  EXPECT_EQ(window->Core().Switches().Summary().checked, 0u);
}

// Enter in a field applies it and gives the focus back to where the command keys work; an
// applied or a refused number alike.
TEST_F(CheckOutWindows, EnterInAFieldAppliesItAndTheNextKeyIsACommand) {
  CheckOutDriver* window = DoubleClickFirstBoard();
  ASSERT_NE(window, nullptr);
  window->Enter(CheckOutField::AutoIntervalMs, "40");
  EXPECT_EQ(window->Core().WalkTimerSettings().interval, 40);
  EXPECT_EQ(window->FocusedField(), std::nullopt);
  EXPECT_TRUE(window->MapHasFocus());
  window->PressLetter('L');
  EXPECT_TRUE(window->Core().Walk().Running());
  EXPECT_TRUE(LedOn(0));
  EXPECT_EQ(window->FieldText(CheckOutField::AutoIntervalMs), "40");

  window->Enter(CheckOutField::ChatterWindowMs, "soon");
  // Said once: the focus leaving the field after Enter puts nothing over it.
  EXPECT_EQ(window->TextOf(CheckOutLine::Status), "Not a number this field takes: soon");
  EXPECT_EQ(window->FieldText(CheckOutField::ChatterWindowMs), "10");
  EXPECT_EQ(window->FocusedField(), std::nullopt);
  window->PressLetter('N');
  EXPECT_TRUE(LedOn(1));
}

// Escape closes the window as its close button does, the walked outputs off, from a button or
// from a field.
struct EscapeCase {
  const char* name;
  bool inField;
};

class EscapeCloses : public CheckOutWindows, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapeCloses, TheWindowWithItsOutputsOff) {
  CheckOutDriver* window = DoubleClickFirstBoard();
  ASSERT_NE(window, nullptr);
  window->FocusOutsideFields();
  window->PressLetter('L');
  window->PressLetter('N');
  ASSERT_TRUE(LedOn(1));
  if (GetParam().inField) {
    window->PressLetterAtEndOf(CheckOutField::BrightnessLevels, 'X');
    ASSERT_EQ(window->FocusedField(), CheckOutField::BrightnessLevels);
  }
  window->PressEscape();
  EXPECT_FALSE(LedOn(1));
  EXPECT_TRUE(window_->PumpUntil([&] { return window_->CheckOutAt(0) == nullptr; }));
}

INSTANTIATE_TEST_SUITE_P(CheckOutWindows, EscapeCloses,
                         ::testing::Values(EscapeCase{"FromAButton", false},
                                           EscapeCase{"FromAField", true}),
                         RowName());

// A reset is undone by Ctrl+Z: what it cleared comes back; the status line says both.
TEST_F(CheckOutWindows, CtrlZPutsBackWhatAResetCleared) {
  CheckOutDriver* window = DoubleClickFirstBoard();
  ASSERT_NE(window, nullptr);
  CorvalaSim_EmitSwitch(handle_, 3, 1);
  CorvalaSim_EmitSwitch(handle_, 3, 0);
  ASSERT_TRUE(window_->PumpUntil([&] {
    return window->TextOf(CheckOutLine::Summary).find(": 1 checked") != std::string::npos;
  }));
  ASSERT_TRUE(window_->PumpUntil([&] { return window->Core().Analog().Figures().reads >= 5; }));

  window->Click(CheckOutCommand::ResetSwitches);
  EXPECT_NE(window->TextOf(CheckOutLine::Summary).find(": 0 checked"), std::string::npos);
  EXPECT_EQ(window->TextOf(CheckOutLine::Status), "Switches reset; Ctrl+Z puts them back.");
  window->FocusOutsideFields();
  window->PressLetter('Z', true);
  EXPECT_NE(window->TextOf(CheckOutLine::Summary).find(": 1 checked"), std::string::npos)
      << window->TextOf(CheckOutLine::Summary);
  EXPECT_EQ(window->TextOf(CheckOutLine::Status), "Switch counts put back.");

  const std::uint64_t reads = window->Core().Analog().Figures().reads;
  window->Click(CheckOutCommand::ResetAnalog);
  EXPECT_LT(window->Core().Analog().Figures().reads, reads);
  EXPECT_EQ(window->TextOf(CheckOutLine::Status), "Analog figures reset; Ctrl+Z puts them back.");
  // In a field, Ctrl+Z is the field's own.
  window->PressLetterAtEndOf(CheckOutField::BrightnessLevels, 'Z');
  window->PressLetter('Z', true);
  EXPECT_LT(window->Core().Analog().Figures().reads, reads);
  window->FocusOutsideFields();
  window->PressLetter('Z', true);
  EXPECT_GE(window->Core().Analog().Figures().reads, reads);
  EXPECT_EQ(window->TextOf(CheckOutLine::Status), "Analog figures put back.");
  window->PressLetter('Z', true);
  EXPECT_EQ(window->TextOf(CheckOutLine::Status), "No reset to undo.");
  EXPECT_NE(window->TextOf(CheckOutLine::Summary).find(": 1 checked"), std::string::npos);
}

// Two boards of a rack under one handle: each has its check-out, found by its line.
class SharedHandleCheckOuts : public CheckOutWindows {
 protected:
  void DefineRack() override {
    CorvalaSimBoard boards[2]{};
    boards[0].identifier = "AAAA01";
    boards[0].handle = 0x55;
    boards[0].caps.nLEDCount = 8;
    boards[0].caps.nLEDFirst = 0;
    boards[0].caps.nLEDLast = 7;
    boards[1] = boards[0];
    boards[1].identifier = "AAAA02";
    ASSERT_EQ(CorvalaSim_DefineRack(boards, 2), 0);
  }
};

TEST_F(SharedHandleCheckOuts, EachBoardHasACheckOutOfItsOwn) {
  ASSERT_EQ(Registry().BoardHandles.size(), 2u);
  ASSERT_EQ(Registry().BoardHandles.at(0), Registry().BoardHandles.at(1));
  CheckOutDriver* first = window_->OpenCheckOut(0);
  ASSERT_NE(first, nullptr);
  window_->ClickBoard(1);
  window_->PressOnBoardList('K', {.control = true});
  CheckOutDriver* second = window_->CheckOutAt(1);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->Caption(), "Check-out: AAAA02");
  EXPECT_TRUE(second->BecomesActive());
  EXPECT_EQ(window_->CheckOutAt(0), first);
  EXPECT_EQ(first->Caption(), "Check-out: AAAA01");
  // Again on the first board's line: its own window comes to the front.
  window_->ClickBoard(0);
  window_->PressOnBoardList('K', {.control = true});
  EXPECT_EQ(window_->CheckOutAt(0), first);
  EXPECT_TRUE(first->BecomesActive());
  // Closing one leaves the other.
  second->CloseByOperator();
  EXPECT_TRUE(window_->PumpUntil([&] { return window_->CheckOutAt(1) == nullptr; }));
  EXPECT_EQ(window_->CheckOutAt(0), first);
}

}  // namespace
