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
#include <random>
#include <string>
#include <vector>

#include "BoardRegistry.h"
#include "CheckOutDriver.h"
#include "CorvalaSim.h"
#include "WindowDriver.h"

using namespace window_test;

namespace {

class CheckOutWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    CorvalaSim_Reset();
    // The window loads the simulated library as the program does.
    TForm1Options options;
    options.errorBox = [this](const std::string& t) { boxes_.push_back(t); };
    options.errorReport = [this](const std::string& t) { boxes_.push_back(t); };
    window_->Open(std::move(options));
    ASSERT_GT(window_->BoardLines().size(), 1u);
    handle_ = Registry().BoardHandles.at(0);
  }
  void TearDown() override {
    window_->Close();  // closes the check-outs before the library
    ReleaseRegistry();
    CorvalaSim_Reset();
  }
  // The first board's line double-clicked, as the operator opens its check-out.
  CheckOutDriver* DoubleClickFirstBoard() {
    window_->DoubleClickBoard(0);
    return window_->CheckOutOf(handle_);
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
  EXPECT_EQ(window_->CheckOutOf(handle_), window);
  EXPECT_TRUE(window->BecomesActive());
  // K without Ctrl is the list's own key.
  window_->PressOnBoardList('K');
  EXPECT_TRUE(window_->FormBecomesActive());
  // Another board gets its own.
  CheckOutDriver* second = window_->OpenCheckOut(1);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, window);
  EXPECT_EQ(window_->CheckOutOf(Registry().BoardHandles.at(1)), second);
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
  EXPECT_NE(window_->CheckOutOf(handle_), nullptr);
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
  EXPECT_TRUE(window_->PumpUntil([&] { return window_->CheckOutOf(handle_) == nullptr; }));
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
  EXPECT_EQ(box.title, window->Caption());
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

}  // namespace
