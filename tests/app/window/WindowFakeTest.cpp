// The window over the recording fake: the LED test's real ticks ending with the window, close
// after a loading failure, and the window's real modal boxes, read and answered as the
// operator would. Written once over the window driver, so every case runs against the Qt and
// the Win32 window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BoardRegistry.h"
#include "FakeDevice.h"
#include "LedBlink.h"
#include "WindowDriver.h"

using namespace window_test;

namespace {

class WindowOnFakeBoards : public ::testing::Test {
 protected:
  // With realBoxes the window's own modal boxes; otherwise their texts are recorded.
  void Open(bool realBoxes = false) {
    SetLedTestState(false);
    TForm1Options options;
    options.table = &FakeDevice::Table();
    options.errorBox = [this](const std::string& t) { boxes_.push_back(t); };
    options.errorReport = [this](const std::string& t) { boxes_.push_back(t); };
    window_->Open(std::move(options), realBoxes);
  }
  void TearDown() override {
    window_->Close();  // the window goes before the fake
    ReleaseRegistry();
    SetLedTestState(false);
  }

  FakeDevice fake_;
  std::unique_ptr<WindowDriver> window_ = MakeWindowDriver();
  std::vector<std::string> boxes_;
};

TEST_F(WindowOnFakeBoards, CloseWhileTheLedTestRunsStopsItsTicksAndClosesOnce) {
  fake_.boards = {{"00A1B2", 7, MakeCaps(4, 0, 0)}};
  Open();
  window_->ClickBoard(0);
  window_->Type("Edit6", "1");
  window_->Click("Button10");
  ASSERT_TRUE(window_->LedTimerActive());
  ASSERT_TRUE(window_->PumpUntil([&] { return fake_.CallsStartingWith("LED_Set").size() >= 40; }));
  window_->CloseKeepingTheForm();
  EXPECT_TRUE(window_->Closed());
  const std::vector<std::string> calls = fake_.Calls();
  ASSERT_EQ(calls.back(), "CloseControllers");
  EXPECT_EQ(calls.at(calls.size() - 2), "UnBind 7");
  window_->PumpFor(30);
  EXPECT_EQ(fake_.Calls().size(), calls.size());
  EXPECT_FALSE(window_->LedTimerEnabled());
  // The window's end closes nothing a second time.
  window_->Close();
  EXPECT_EQ(fake_.CallsStartingWith("CloseControllers").size(), 1u);
}

TEST_F(WindowOnFakeBoards, AfterALoadingFailureCloseOnlyClosesTheLibrary) {
  fake_.openResult = 3;
  Open();
  EXPECT_EQ(boxes_, std::vector<std::string>{"Error cannot connect to Nemvik cards: 3"});
  EXPECT_TRUE(window_->BoardLines().empty());
  fake_.ClearCalls();
  window_->Click("Button4");
  window_->CloseKeepingTheForm();
  EXPECT_EQ(fake_.Calls(), std::vector<std::string>{"CloseControllers"});
}

// --- the real boxes -------------------------------------------------------------------------

using WindowRealBoxes = WindowOnFakeBoards;

TEST_F(WindowRealBoxes, LoadingErrorIsAModalBoxWithOkAndNoIcon) {
  fake_.openResult = 42;
  std::unique_ptr<BoxAnswer> answer = window_->AnswerNextBox();
  Open(/*realBoxes=*/true);
  const SeenBox box = answer->Result();
  ASSERT_TRUE(box.seen);
  EXPECT_EQ(box.text, "Error cannot connect to Nemvik cards: 42");
  EXPECT_EQ(box.title, window_->BoxTitle());
  EXPECT_FALSE(box.errorIcon);
  EXPECT_TRUE(window_->BoardLines().empty());
  EXPECT_FALSE(window_->BoxOpen());
}

TEST_F(WindowRealBoxes, DefaultErrorReportHasAnErrorIconAndAFinalStop) {
  fake_.boards = {{"00A1B2", 7, MakeCaps(8, 0, 0)}};
  Open(/*realBoxes=*/true);
  window_->ClickBoard(0);
  fake_.ClearCalls();
  window_->Type("Edit3", " $");
  {
    std::unique_ptr<BoxAnswer> answer = window_->AnswerNextBox();
    window_->Click("Button3");
    const SeenBox box = answer->Result();
    ASSERT_TRUE(box.seen);
    EXPECT_EQ(box.text, "' $' is not a valid integer value.");
    EXPECT_TRUE(box.errorIcon);
    EXPECT_EQ(box.title, window_->BoxTitle());
  }
  EXPECT_TRUE(fake_.Calls().empty());
  // A message that already ends in a stop gets no second one.
  std::unique_ptr<BoxAnswer> answer = window_->AnswerNextBox();
  window_->ShowDefaultErrorReport("Done.");
  EXPECT_EQ(answer->Result().text, "Done.");
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace
