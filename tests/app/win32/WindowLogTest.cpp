// What the Win32 window's event log does with its wake message beyond what the window suite
// (tests/app/window) checks of the log's lines: once the window is gone, a line from the
// library's thread posts nothing.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "CorvalaSim.h"
#include "EventLogQueue.h"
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

}  // namespace
