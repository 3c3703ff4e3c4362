// The board list and the detail view: one selection rebuilds the details exactly once, by
// mouse and by keyboard, and once a line is selected the operator cannot clear it. Written
// once over the window driver, so every case runs against the Qt and the Win32 window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BoardRegistry.h"
#include "FakeDevice.h"
#include "WindowDriver.h"

using namespace window_test;

namespace {

// A window over the recording fake's boards, each rebuild of its detail view recorded.
class WindowDetails : public ::testing::Test {
 protected:
  void Open() {
    TForm1Options options;
    options.table = &FakeDevice::Table();
    options.errorBox = [this](const std::string& t) { reports_.push_back(t); };
    options.errorReport = [this](const std::string& t) { reports_.push_back(t); };
    window_->Open(std::move(options));
    ASSERT_FALSE(HasFatalFailure());
    window_->OnDetailsRebuilt([this](int row) { rebuilt_.push_back(row); });
  }
  void TearDown() override {
    window_->Close();  // the window goes before the fake
    ReleaseRegistry();
  }

  std::vector<std::string> Shown() { return window_->LinesOf("memo2"); }

  FakeDevice fake_;
  std::unique_ptr<WindowDriver> window_ = MakeWindowDriver();
  std::vector<int> rebuilt_;
  std::vector<std::string> reports_;
};

TEST_F(WindowDetails, EachClickAndEachKeyboardMoveRebuildsOnce) {
  fake_.boards = {{"A", 1, MakeCaps(1, 2, 3, 0, "5555")},
                  {"B", 2, MakeCaps(4, 5, 6, 0, "0777")},
                  {"C", 3, MakeCaps(7, 8, 9, 0, "5555")}};
  Open();

  window_->ClickBoard(1);  // a new line: the press selects it, the release is its click
  EXPECT_EQ(rebuilt_, std::vector<int>{1});
  window_->ClickBoard(1);  // the same line again: rebuilt from scratch
  EXPECT_EQ(rebuilt_, (std::vector<int>{1, 1}));
  ASSERT_EQ(Shown().size(), 18u);
  EXPECT_EQ(Shown().at(0), "type: 0777 777");

  window_->Focus("ListBox1");
  window_->PressKey(Key::kDown);
  EXPECT_EQ(rebuilt_, (std::vector<int>{1, 1, 2}));
  ASSERT_EQ(Shown().size(), 18u);
  EXPECT_EQ(Shown().at(2), "SW: ");
  EXPECT_EQ(Shown().at(3), "   -Count: 8");
  window_->PressKey(Key::kDown);  // already on the last line: no change
  EXPECT_EQ(rebuilt_, (std::vector<int>{1, 1, 2}));
  window_->PressKey(Key::kUp);
  window_->ClickBoard(0);
  EXPECT_EQ(rebuilt_, (std::vector<int>{1, 1, 2, 1, 0}));
  EXPECT_EQ(Shown().at(3), "   -Count: 2");
  EXPECT_TRUE(reports_.empty());
}

TEST_F(WindowDetails, TheFirstArrowKeyWithNothingSelectedSelectsTheFirstLine) {
  fake_.boards = {{"A", 1, MakeCaps(1, 2, 3, 0, "5555")}, {"B", 2, MakeCaps(4, 5, 6, 0, "0777")}};
  Open();
  window_->Focus("ListBox1");
  window_->PressKey(Key::kDown);
  EXPECT_EQ(rebuilt_, std::vector<int>{0});
  EXPECT_EQ(Shown().at(0), "type: 5555 5555");
  window_->PressKey(Key::kDown);
  EXPECT_EQ(rebuilt_, (std::vector<int>{0, 1}));
}

TEST_F(WindowDetails, ACtrlClickCannotClearTheSelection) {
  fake_.boards = {{"A", 1, MakeCaps(1, 2, 3, 0, "5555")}, {"B", 2, MakeCaps(4, 5, 6, 0, "0777")}};
  Open();
  window_->ClickBoard(1);
  rebuilt_.clear();
  window_->ClickBoard(1, {.control = true});
  EXPECT_EQ(window_->SelectedBoard(), 1);
  EXPECT_EQ(rebuilt_.size(), 1u);
  EXPECT_EQ(Shown().at(0), "type: 0777 777");
}

}  // namespace
