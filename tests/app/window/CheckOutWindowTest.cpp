// The board check-out window on the simulated default rack, used as an operator uses it:
// opened from the board list by its menu, a double-click and its key; switch events seen on
// the map beside the event log; a walk over the LEDs by keys, stepping by itself on Auto; the
// report saved and copied; closed with the walked outputs off. Written once over the window
// driver, so every case runs against the Qt and the Win32 check-out window.
#include <gtest/gtest.h>

#include <algorithm>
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
  window->PressLetter('L');  // walk LEDs: every LED on first
  ASSERT_TRUE(window->Core().Walk().Running());
  for (std::int32_t led = 0; led < 64; ++led) EXPECT_TRUE(LedOn(led)) << "LED " << led;
  EXPECT_EQ(window->TextOf(CheckOutLine::Walk),
            "LEDs: every LED on, step 1 of 65; 0 seen, 0 not seen");
  window->PressLetter('N');  // next: LED 0 alone
  EXPECT_TRUE(LedOn(0));
  EXPECT_FALSE(LedOn(1));
  EXPECT_FALSE(LedOn(63));
  window->PressLetter('S');  // seen, and on to LED 1
  EXPECT_FALSE(LedOn(0));
  EXPECT_TRUE(LedOn(1));
  window->PressLetter('O');  // not seen, and on to LED 2
  window->PressLetter('P');  // back to LED 1
  EXPECT_EQ(window->TextOf(CheckOutLine::Walk),
            "LEDs: LED 1, step 3 of 65, not seen; 1 seen, 1 not seen: 1");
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
  window->PressLetter('N');
  ASSERT_TRUE(LedOn(1));
  window->CloseByOperator();
  EXPECT_FALSE(LedOn(1));
  EXPECT_TRUE(window_->PumpUntil([&] { return window_->CheckOutAt(0) == nullptr; }));
}

TEST_F(CheckOutWindows, ClosedWhileEveryLedIsOnTheyAllGoOff) {
  CheckOutDriver* window = DoubleClickFirstBoard();
  ASSERT_NE(window, nullptr);
  window->FocusOutsideFields();
  window->PressLetter('L');
  ASSERT_TRUE(LedOn(0) && LedOn(63));
  window->CloseByOperator();
  for (std::int32_t led = 0; led < 64; ++led) EXPECT_FALSE(LedOn(led)) << "LED " << led;
}

// One press a LED: the output map and the walk line name the one not seen, in the report's
// own words once the walk stopped.
TEST_F(CheckOutWindows, AWalkNamesWhatWasNotSeenInTheLineAndOnTheOutputMap) {
  CheckOutDriver* window = DoubleClickFirstBoard();
  ASSERT_NE(window, nullptr);
  ASSERT_FALSE(window->StayOnMarkChecked());
  // Before any walk the map shows the board's LEDs, none checked, none lit.
  OutputMap map = window->OutputCells();
  EXPECT_EQ(map.kind, WalkKind::Leds);
  ASSERT_EQ(map.cells.size(), 64u);
  EXPECT_EQ(map.cells[63].label, "63");
  EXPECT_TRUE(window->OutputMapShowsEveryCell());
  window->FocusOutsideFields();
  window->PressLetter('L');
  window->Settle();
  map = window->OutputCells();
  EXPECT_TRUE(
      std::all_of(map.cells.begin(), map.cells.end(), [](const OutputCell& c) { return c.lit; }));
  window->PressLetter('S');  // every LED on looked at: on to LED 0, nothing marked
  for (char mark : {'S', 'S', 'O', 'S'}) window->PressLetter(mark);
  EXPECT_EQ(window->TextOf(CheckOutLine::Walk),
            "LEDs: LED 4, step 6 of 65, not checked; 3 seen, 1 not seen: 2");
  map = window->OutputCells();
  EXPECT_EQ(map.cells[0].mark, OutputMark::Seen);
  EXPECT_EQ(map.cells[2].mark, OutputMark::NotSeen);
  EXPECT_EQ(map.cells[4].mark, OutputMark::NotChecked);
  for (std::size_t i = 0; i < map.cells.size(); ++i)
    EXPECT_EQ(map.cells[i].lit, i == 4) << "cell " << i;
  EXPECT_EQ(window->OutputMapLine(), "LEDs: seen 0-1, 3; not seen 2; not checked 4-63");
  window->PressLetter('T');
  const std::string found = "LEDs: seen 0-1, 3; not seen 2; not checked 4-63";
  EXPECT_EQ(window->TextOf(CheckOutLine::Walk), "No walk running. " + found);
  window->Click(CheckOutCommand::CopyReport);
  EXPECT_NE(window->ClipboardText().find(found), std::string::npos) << window->ClipboardText();
}

TEST_F(CheckOutWindows, StayingOnTheStepIsAClickAwayAndTheNextCheckOutKeepsIt) {
  CheckOutDriver* window = DoubleClickFirstBoard();
  ASSERT_NE(window, nullptr);
  window->ClickStayOnMark();
  ASSERT_TRUE(window->StayOnMarkChecked());
  window->FocusOutsideFields();
  window->PressLetter('L');
  window->PressLetter('N');
  window->PressLetter('S');
  window->PressLetter('S');
  window->PressLetter('S');
  EXPECT_EQ(window->TextOf(CheckOutLine::Walk),
            "LEDs: LED 0, step 2 of 65, seen; 1 seen, 0 not seen");
  window->CloseByOperator();
  ASSERT_TRUE(window_->PumpUntil([&] { return window_->CheckOutAt(0) == nullptr; }));
  window = DoubleClickFirstBoard();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->StayOnMarkChecked());
  EXPECT_FALSE(window->Core().AdvanceAfterMark());
  // Cleared again, a mark goes on.
  window->ClickStayOnMark();
  EXPECT_FALSE(window->StayOnMarkChecked());
  window->FocusOutsideFields();
  window->PressLetter('L');
  window->PressLetter('N');
  window->PressLetter('O');
  EXPECT_EQ(window->Core().Walk().Step(), 2u);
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
  ASSERT_TRUE(window_->PumpUntil([] { return LedOn(3) && !LedOn(4); }));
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
  // The line no longer claims the first save.
  EXPECT_EQ(window->TextOf(CheckOutLine::Status), "The report was not saved.");

  // No path chosen: nothing saved, nothing said.
  window->ClearStatus();
  window->AnswerSaveWith({});
  window->Click(CheckOutCommand::SaveReport);
  EXPECT_EQ(window->TextOf(CheckOutLine::Status), "");
}

// The summary names the switches it counts, and the stray events, in the report's words.
TEST_F(CheckOutWindows, TheSummaryNamesWhatItCountsAsTheReportDoes) {
  CheckOutDriver* window = DoubleClickFirstBoard();
  ASSERT_NE(window, nullptr);
  window->Enter(CheckOutField::ChatterWindowMs, "0");
  for (std::int32_t n = 0; n < 128; ++n) {
    if (n == 7 || n == 12 || (n >= 40 && n <= 47)) continue;  // silent
    CorvalaSim_EmitSwitch(handle_, n, 1);
    if (n != 7 + 1) CorvalaSim_EmitSwitch(handle_, n, 0);  // 8 one way only
  }
  // A faulty board's events beyond its 128 switches, and one of another handle, as the
  // registry's callback hands them to the check-out (the simulated library sends none such).
  window->Core().SwitchEvent(handle_, 130, 1);
  window->Core().SwitchEvent(handle_, 131, 1);
  window->Core().SwitchEvent(handle_, 131, 0);
  window->Core().SwitchEvent(0x7fff, 3, 1);
  ASSERT_TRUE(window_->PumpUntil([&] { return window->Core().Switches().Summary().events == 239; }))
      << window->Core().Switches().Summary().events;
  const std::string expected =
      "Switches 0-127: 117 checked, 1 one direction only, 10 untouched, 0 chattering, 3 events "
      "outside the range, 1 events of other handles\n"
      "Untouched: 7, 12, 40-47; one direction only: 8; chattering (count): none\n"
      "Outside the range: switches 130-131 (3 events); other handles: handle 0x7FFF switch 3 (1 "
      "event)";
  ASSERT_TRUE(window_->PumpUntil([&] { return window->TextOf(CheckOutLine::Summary) == expected; }))
      << window->TextOf(CheckOutLine::Summary);
  window->Click(CheckOutCommand::CopyReport);
  const std::string report = window->ClipboardText();
  for (const char* line :
       {"Switches 0-127: 117 checked, 1 one direction only, 10 untouched, 0 chattering, 3 events "
        "outside the range, 1 events of other handles",
        "  Untouched: 7, 12, 40-47", "  Outside the range: switches 130-131 (3 events)",
        "  Other handles: handle 0x7FFF switch 3 (1 event)"})
    EXPECT_NE(report.find(line), std::string::npos) << line << "\nin:\n" << report;
}

// Counts growing to two digits change neither the window's size nor the map's columns; the
// map takes the room the window has, and scrolls only when its rows need it.
TEST_F(CheckOutWindows, TheMapsTakeTheRoomAndKeepTheirColumnsAsCountsGrow) {
  CheckOutDriver* window = DoubleClickFirstBoard();
  ASSERT_NE(window, nullptr);
  window->Settle();
  // The size it opens with (at 96 pixels per inch, as the suites run), whatever its texts.
  const std::pair<int, int> size = window->ClientSize();
  EXPECT_EQ(size, std::make_pair(760, 720));
  const int columns = window->MapColumns();
  ASSERT_GT(columns, 4);
  window->Enter(CheckOutField::ChatterWindowMs, "0");
  for (int i = 0; i < 12; ++i)
    for (std::int32_t n = 0; n < 128; n += 3) CorvalaSim_EmitSwitch(handle_, n, i % 2);
  window->Core().SwitchEvent(handle_, 500, 1);  // and a line of strays
  ASSERT_TRUE(window_->PumpUntil([&] {
    return window->TextOf(CheckOutLine::Summary).find("1 events outside") != std::string::npos &&
           window->Core().Switches().Cell(126).changes == 12;
  }));
  window->FocusOutsideFields();
  window->PressLetter('L');
  window->Settle();
  EXPECT_EQ(window->ClientSize(), size);
  EXPECT_EQ(window->MapColumns(), columns);
  EXPECT_TRUE(window->OutputMapShowsEveryCell());
  // At its opening size the map shows at least eight rows, and scrolls only for the rest.
  EXPECT_GE(window->MapRowsInView(), std::min<int>(8, static_cast<int>(window->MapRows())));
  EXPECT_EQ(window->MapScrollBarShown(),
            window->MapRowsInView() < static_cast<int>(window->MapRows()));
  // A board of 16 switches and 32 LEDs: every row in view and no bar.
  CheckOutDriver* other = window_->OpenCheckOut(3);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(other, window_->CheckOutAt(3));
  other->Settle();
  EXPECT_GE(other->MapRowsInView(), static_cast<int>(other->MapRows()));
  EXPECT_FALSE(other->MapScrollBarShown());
  EXPECT_EQ(other->OutputCells().cells.size(), 32u);
  EXPECT_TRUE(other->OutputMapShowsEveryCell());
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
  // From every LED on to LED 0 alone: N went to the walk, not into the field.
  window->PressLetter('N');
  EXPECT_TRUE(LedOn(0));
  EXPECT_FALSE(LedOn(1));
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
  window->PressLetter('L');  // every LED on
  ASSERT_TRUE(LedOn(1));
  if (GetParam().inField) {
    window->PressLetterAtEndOf(CheckOutField::BrightnessLevels, 'X');
    ASSERT_EQ(window->FocusedField(), CheckOutField::BrightnessLevels);
  }
  window->PressEscape();
  for (std::int32_t led = 0; led < 64; ++led) EXPECT_FALSE(LedOn(led)) << "LED " << led;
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
