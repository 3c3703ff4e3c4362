// The window's live event log: switch events from the simulated library's thread, lines from
// another thread, their order, the log's length, and a long backlog shown over several turns
// of the event loop. Written once over the window driver, so every case runs against the Qt
// and the Win32 window.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BoardRegistry.h"
#include "CorvalaSim.h"
#include "WindowDriver.h"
#include "support/SimJournal.h"

using namespace window_test;

namespace {

std::string Line(int i) {
  return "line " + std::to_string(i);
}

// The window over the simulated library, which it loads by name as the program does.
class WindowLog : public ::testing::Test {
 protected:
  void SetUp() override { CorvalaSim_Reset(); }
  void TearDown() override {
    window_->Close();
    ReleaseRegistry();
    CorvalaSim_Reset();
  }
  void Open(TForm1Options options = {}) {
    options.errorBox = [this](const std::string& t) { boxes_.push_back(t); };
    options.errorReport = [this](const std::string& t) { boxes_.push_back(t); };
    window_->Open(std::move(options));
  }
  int Shown() { return window_->ShownLogLineCount(); }

  std::unique_ptr<WindowDriver> window_ = MakeWindowDriver();
  std::vector<std::string> boxes_;
};

TEST_F(WindowLog, SwitchEventsFromTheLibraryThreadAppearInOrder) {
  Open();
  ASSERT_TRUE(boxes_.empty()) << boxes_.front();
  // 00C3D4: 32 switches numbered 1..32; a burst presses and releases each in turn.
  const CorvalaHandle handle = SimHandleOf(1);
  constexpr int kEvents = 3000;
  ASSERT_EQ(CorvalaSim_EmitBurst(handle, kEvents), 0);
  CorvalaSim_WaitIdle();
  // The wake is posted to the window: only its event loop shows the lines.
  ASSERT_TRUE(window_->PumpUntil([&] { return Shown() == kEvents; }, 20000)) << Shown() << " lines";
  const std::vector<std::string> lines = window_->LogLines();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kEvents));
  int mismatches = 0;
  for (int k = 0; k < kEvents; ++k) {
    const std::string expected =
        "00C3D4  SW:" + std::to_string(1 + (k / 2) % 32) + "  Dir:" + (k % 2 == 0 ? "1" : "0");
    if (lines[static_cast<std::size_t>(k)] != expected && mismatches++ < 5)
      ADD_FAILURE() << "line " << k << ": " << lines[static_cast<std::size_t>(k)];
  }
  EXPECT_EQ(mismatches, 0);
  // The analog line takes the same road: it follows every event already delivered.
  ASSERT_EQ(CorvalaSim_SetAnalog(0, 300), 0);
  window_->ClickBoard(0);
  window_->Click("Button4");
  ASSERT_TRUE(window_->PumpUntil([&] { return Shown() == kEvents + 1; }));
  EXPECT_EQ(window_->LogLines().back(), "00A1B2  Analog Value:300 0");
}

TEST_F(WindowLog, LinesFromAnotherThreadAreShownInOrderNoneLost) {
  Open();
  constexpr int kLines = 20000;
  WindowDriver* window = window_.get();
  std::thread producer([window] {
    for (int i = 0; i < kLines; ++i) window->AppendLogLine(Line(i));
  });
  const bool all = window_->PumpUntil([&] { return Shown() == kLines; }, 30000);
  producer.join();
  ASSERT_TRUE(all || window_->PumpUntil([&] { return Shown() == kLines; }));
  const std::vector<std::string> lines = window_->LogLines();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLines));
  for (int i = 0; i < kLines; i += 997) EXPECT_EQ(lines[static_cast<std::size_t>(i)], Line(i));
  EXPECT_EQ(lines.back(), Line(kLines - 1));
}

TEST_F(WindowLog, KeepsExactlyTheLastHundredThousandLinesInOrder) {
  TForm1Options options;
  options.logSliceLines = 50000;
  Open(std::move(options));
  // Shown first, then pushed out by a backlog larger than the log.
  for (int i = 0; i < 30000; ++i) window_->AppendLogLine(Line(i));
  window_->DrainLog();
  ASSERT_EQ(Shown(), 30000);
  for (int i = 30000; i < 100000; ++i) window_->AppendLogLine(Line(i));
  window_->DrainLog();
  ASSERT_EQ(Shown(), 100000);
  EXPECT_EQ(window_->LogLines().front(), Line(0));
  // Partly trimmed by the log itself...
  for (int i = 100000; i < 160000; ++i) window_->AppendLogLine(Line(i));
  window_->DrainLog();
  ASSERT_EQ(Shown(), 100000);
  EXPECT_EQ(window_->LogLines().front(), Line(60000));
  // ...and wholly replaced by a backlog the queue had to cut.
  for (int i = 160000; i < 310000; ++i) window_->AppendLogLine(Line(i));
  EXPECT_EQ(window_->LogPending(), 100000u);
  window_->DrainLog();
  ASSERT_EQ(Shown(), 100000);
  const std::vector<std::string> lines = window_->LogLines();
  bool ordered = lines.size() == 100000;
  for (int i = 0; i < 100000 && ordered; ++i)
    ordered = lines[static_cast<std::size_t>(i)] == Line(210000 + i);
  EXPECT_TRUE(ordered);
}

TEST_F(WindowLog, ALongBacklogIsShownOverSeveralTurnsOfTheEventLoop) {
  TForm1Options options;
  options.logCoalesceMs = 0;  // drain on the wake itself
  options.logSliceLines = 100;
  options.logDrainBudgetMs = 0;  // one slice a turn
  Open(std::move(options));
  for (int i = 0; i < 1000; ++i) window_->AppendLogLine(Line(i));
  // The one wake: it shows a slice and posts the rest.
  window_->DeliverLogWake();
  EXPECT_EQ(Shown(), 100);
  ASSERT_TRUE(window_->PumpUntil([&] { return Shown() == 1000; }));
  EXPECT_EQ(window_->LogLines().back(), Line(999));
}

}  // namespace
