// The Win32 window's live event log: switch events from the simulated DLL's thread, lines
// from another thread, the wake posted to the window, and the log's length.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "BoardRegistry.h"
#include "CorvalaSim.h"
#include "EventLogQueue.h"
#include "Win32TestWindow.h"
#include "support/SimJournal.h"

using namespace win32_test;

namespace {

std::string Line(int i) {
  return "line " + std::to_string(i);
}

class WindowLog : public RecordedWindow {
 protected:
  void SetUp() override { CorvalaSim_Reset(); }
  void TearDown() override {
    RecordedWindow::TearDown();
    CorvalaSim_Reset();
  }
  // The window loads the simulated DLL from beside the program, as the program does.
  TForm1& Open(TForm1Options options = {}) { return OpenWindow(std::move(options)); }
  int LogLines() const {
    return TextOf(form_->Control("Memo1")).empty()
               ? 0
               : static_cast<int>(SendMessageW(form_->Control("Memo1"), EM_GETLINECOUNT, 0, 0));
  }
  std::vector<std::wstring> Lines() const { return LinesOf(form_->Control("Memo1")); }
};

TEST_F(WindowLog, SwitchEventsFromTheLibraryThreadAppearInOrder) {
  TForm1& form = Open();
  ASSERT_TRUE(boxes_.empty()) << boxes_.front();
  // 00C3D4: 32 switches numbered 1..32; a burst presses and releases each in turn.
  const CorvalaHandle handle = SimHandleOf(1);
  constexpr int kEvents = 3000;
  ASSERT_EQ(CorvalaSim_EmitBurst(handle, kEvents), 0);
  CorvalaSim_WaitIdle();
  // The wake is a posted message: only the message loop shows the lines.
  ASSERT_TRUE(PumpUntil(
      &form, [&] { return LogLines() == kEvents; }, 20000))
      << LogLines() << " lines";
  const std::vector<std::wstring> lines = Lines();
  int mismatches = 0;
  for (int k = 0; k < kEvents; ++k) {
    const std::string expected =
        "00C3D4  SW:" + std::to_string(1 + (k / 2) % 32) + "  Dir:" + (k % 2 == 0 ? "1" : "0");
    if (Narrow(lines[static_cast<std::size_t>(k)]) != expected && mismatches++ < 5)
      ADD_FAILURE() << "line " << k << ": " << Narrow(lines[static_cast<std::size_t>(k)]);
  }
  EXPECT_EQ(mismatches, 0);
  // The analog line takes the same road: it follows every event already delivered.
  ASSERT_EQ(CorvalaSim_SetAnalog(0, 300), 0);
  ClickListRow(form, form.Control("ListBox1"), 0);
  SendMessageW(form.Control("Button4"), BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil(&form, [&] { return LogLines() == kEvents + 1; }));
  EXPECT_EQ(Lines().back(), L"00A1B2  Analog Value:300 0");
}

TEST_F(WindowLog, ALineAfterTheWindowIsClosedPostsNothing) {
  TForm1& form = Open();
  PumpPending(&form);
  // Nothing is waiting in the log: the next line would wake the window.
  ASSERT_EQ(form.LogQueue()->Pending(), 0u);
  SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
  ASSERT_EQ(form.Handle(), nullptr);
  // A library thread with a message queue of its own delivers one more event.
  bool posted = false;
  std::thread late([&form, &posted] {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    form.AppendLogLine("late");
    posted = PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) != FALSE;
  });
  late.join();
  EXPECT_FALSE(posted) << "the wake went to the library's thread";
}

TEST_F(WindowLog, LinesFromAnotherThreadAreShownInOrderNoneLost) {
  TForm1& form = Open();
  constexpr int kLines = 20000;
  std::thread producer([&form] {
    for (int i = 0; i < kLines; ++i) form.AppendLogLine(Line(i));
  });
  const bool all = PumpUntil(
      &form, [&] { return LogLines() == kLines; }, 30000);
  producer.join();
  ASSERT_TRUE(all || PumpUntil(&form, [&] { return LogLines() == kLines; }));
  const std::vector<std::wstring> lines = Lines();
  for (int i = 0; i < kLines; i += 997)
    EXPECT_EQ(Narrow(lines[static_cast<std::size_t>(i)]), Line(i));
  EXPECT_EQ(Narrow(lines.back()), Line(kLines - 1));
}

TEST_F(WindowLog, KeepsExactlyTheLastHundredThousandLinesInOrder) {
  TForm1Options options;
  options.logSliceLines = 50000;
  TForm1& form = Open(std::move(options));
  for (int i = 0; i < 100000; ++i) form.AppendLogLine(Line(i));
  form.DrainLogNow();
  ASSERT_EQ(LogLines(), 100000);
  // Partly trimmed by the log itself...
  for (int i = 100000; i < 160000; ++i) form.AppendLogLine(Line(i));
  form.DrainLogNow();
  ASSERT_EQ(LogLines(), 100000);
  EXPECT_EQ(Narrow(Lines().front()), Line(60000));
  // ...and wholly replaced by a backlog the queue had to cut.
  for (int i = 160000; i < 310000; ++i) form.AppendLogLine(Line(i));
  EXPECT_EQ(form.LogQueue()->Pending(), 100000u);
  form.DrainLogNow();
  ASSERT_EQ(LogLines(), 100000);
  const std::vector<std::wstring> lines = Lines();
  bool ordered = lines.size() == 100000;
  for (int i = 0; i < 100000 && ordered; ++i)
    ordered = Narrow(lines[static_cast<std::size_t>(i)]) == Line(210000 + i);
  EXPECT_TRUE(ordered);
}

TEST_F(WindowLog, ALongBacklogIsShownOverSeveralTurnsOfTheMessageLoop) {
  TForm1Options options;
  options.logCoalesceMs = 0;  // drain on the wake itself
  options.logSliceLines = 100;
  options.logDrainBudgetMs = 0;  // one slice a turn
  TForm1& form = Open(std::move(options));
  for (int i = 0; i < 1000; ++i) form.AppendLogLine(Line(i));
  // The one wake: its message shows a slice and posts the rest.
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, form.Handle(), WM_APP + 1, WM_APP + 1, PM_REMOVE));
  DispatchMessageW(&msg);
  EXPECT_EQ(LogLines(), 100);
  ASSERT_TRUE(PumpUntil(&form, [&] { return LogLines() == 1000; }));
  EXPECT_EQ(Narrow(Lines().back()), Line(999));
}

}  // namespace
