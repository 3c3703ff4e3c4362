// What the Win32 window's event log does with its wake message beyond what the window suite
// (tests/app/window) checks of the log's lines: once the window is gone, a line from the
// library's thread posts nothing; and a backlog shown a slice a turn lets the window paint and
// take input between its slices, which a posted message would always go before.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "CorvalaSim.h"
#include "EventLogQueue.h"
#include "SystemInput.h"
#include "Win32TestWindow.h"

using namespace win32_test;

namespace {

class Win32WindowLog : public RecordedWindow {
 protected:
  void SetUp() override { CorvalaSim_Reset(); }
  void TearDown() override {
    RecordedWindow::TearDown();
    CorvalaSim_Reset();
  }
  // The window loads the simulated DLL from beside the program, as the program does.
  TForm1& Open(TForm1Options options = {}) { return OpenWindow(std::move(options)); }
};

TEST_F(Win32WindowLog, ALineAfterTheWindowIsClosedPostsNothing) {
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

TEST_F(Win32WindowLog, ABacklogLetsTheLogPaintBetweenItsSlices) {
  TForm1Options options;
  options.logCoalesceMs = 0;  // drain on the wake itself
  options.logSliceLines = 100;
  options.logDrainBudgetMs = 0;  // one slice a turn
  TForm1& form = Open(std::move(options));
  PumpPending(&form);
  HWND memo = form.Control("Memo1");
  ASSERT_NE(memo, nullptr);
  // The memo's paints, however they come (from the queue or painted at once).
  static int paints = 0;
  static WNDPROC memoProc = nullptr;
  paints = 0;
  memoProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      memo, GWLP_WNDPROC,
      reinterpret_cast<LONG_PTR>(+[](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_PAINT) ++paints;
        return CallWindowProcW(memoProc, hwnd, message, wParam, lParam);
      })));
  for (int i = 0; i < 3000; ++i) form.AppendLogLine("line " + std::to_string(i));
  // The window's loop, in the order the system hands messages out, while the backlog lasts.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (form.LogQueue()->Pending() != 0 && std::chrono::steady_clock::now() < deadline) {
    MSG msg{};
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      continue;
    }
    if (!form.PreTranslateMessage(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  EXPECT_EQ(form.LogQueue()->Pending(), 0u);
  const int paintsDuringBacklog = paints;
  SetWindowLongPtrW(memo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(memoProc));
  EXPECT_GT(paintsDuringBacklog, 0) << "the log was painted only once its backlog was through";
}

TEST_F(Win32WindowLog, ABacklogLetsAKeyThroughBetweenItsSlices) {
  TForm1Options options;
  options.logCoalesceMs = 0;  // drain on the wake itself
  options.logSliceLines = 100;
  options.logDrainBudgetMs = 0;  // one slice a turn
  TForm1& form = Open(std::move(options));
  SetForegroundWindow(form.Handle());
  PumpPending(&form);
  for (int i = 0; i < 3000; ++i) form.AppendLogLine("line " + std::to_string(i));
  // A real key (Shift, which types nothing) behind the wake, from the system's input.
  ASSERT_TRUE(win32_test::TapShift());
  bool keyTaken = false;
  std::size_t pendingWhenTaken = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((!keyTaken || form.LogQueue()->Pending() != 0) &&
         std::chrono::steady_clock::now() < deadline) {
    MSG msg{};
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      continue;
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_SHIFT && !keyTaken) {
      keyTaken = true;
      pendingWhenTaken = form.LogQueue()->Pending();
    }
    if (!form.PreTranslateMessage(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  ASSERT_TRUE(keyTaken);
  EXPECT_EQ(form.LogQueue()->Pending(), 0u);
  EXPECT_GT(pendingWhenTaken, 0u) << "the key waited for the whole backlog";
}

}  // namespace
