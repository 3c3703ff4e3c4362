// Timer3 on Windows: the ticks missed in a short stall come one after another as it ends,
// after a long one only the next; never more than one is posted at a time; and none goes
// ahead of a key or a window timer (nor painting) that waits, which a posted message would
// always go before.
#include "UiTimer.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "SystemInput.h"
#include "WinHandles.h"

namespace {

constexpr UINT kTickMessage = WM_APP + 7;

// Waits, bounded, for the next tick message and takes it from the queue.
bool NextTick(HWND window, MSG& msg) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    if (PeekMessageW(&msg, window, kTickMessage, kTickMessage, PM_REMOVE)) return true;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_POSTMESSAGE);
  }
  return false;
}

// Runs only the timer's ticks for a while, leaving every other message waiting.
void TakeOnlyTicksFor(UiTimer& timer, std::chrono::milliseconds time) {
  const auto until = std::chrono::steady_clock::now() + time;
  MSG msg{};
  while (std::chrono::steady_clock::now() < until)
    if (PeekMessageW(&msg, nullptr, kTickMessage, kTickMessage, PM_REMOVE))
      timer.OnTickMessage(msg.wParam);
}

// Makes every tick take three intervals, so that an expiry is always owed when one ends, and
// runs only ticks until the timer is behind: from then on they come back to back.
void FallBehind(UiTimer& timer, int& ticks) {
  timer.SetOnTimer([&ticks] {
    ++ticks;
    Sleep(3);
  });
  timer.Apply(TimerSettings{true, 1});
  TakeOnlyTicksFor(timer, std::chrono::milliseconds(30));
}

TEST(Win32UiTimer, AfterALongTickOnlyTheNextComesAtOnce) {
  MessageWindow window;
  ASSERT_NE(window.Get(), nullptr);
  UiTimer timer(window.Get(), kTickMessage);
  int ticks = 0;
  // The first tick takes twenty intervals: expiries come while it runs.
  timer.SetOnTimer([&ticks] {
    if (++ticks == 1) Sleep(20);
  });
  timer.Apply(TimerSettings{true, 1});
  MSG msg{};
  ASSERT_TRUE(NextTick(window.Get(), msg));
  // With nothing else waiting, the next tick runs as the long one ends; the other missed ones
  // are dropped, not run in a row.
  timer.OnTickMessage(msg.wParam);
  EXPECT_EQ(ticks, 2);
  timer.SetEnabled(false);
}

TEST(Win32UiTimer, TicksMissedInAShortStallAreMadeUpOneAfterAnother) {
  MessageWindow window;
  ASSERT_NE(window.Get(), nullptr);
  UiTimer timer(window.Get(), kTickMessage);
  bool stall = false;
  int ticks = 0;
  // A stalled tick takes three and a half intervals, within the schedule's make-up (on the
  // clock: a Sleep may last a whole system tick).
  timer.SetOnTimer([&stall, &ticks] {
    ++ticks;
    if (!std::exchange(stall, false)) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(3500);
    while (std::chrono::steady_clock::now() < until) {
    }
  });
  timer.Apply(TimerSettings{true, 1});
  // The three ticks due while it ran come as it ends, run in a row or posted, not left to the
  // timer's next expiry. A tick taken late by more than the make-up leaves only one: a few
  // tries, each after the timer has run evenly for a while.
  MSG msg{};
  int madeUp = 0;
  for (int attempt = 0; attempt < 5 && madeUp < 3; ++attempt) {
    for (int even = 0; even < 10; ++even) {
      ASSERT_TRUE(NextTick(window.Get(), msg));
      timer.OnTickMessage(msg.wParam);
    }
    ASSERT_TRUE(NextTick(window.Get(), msg));
    stall = true;
    const int before = ticks;
    timer.OnTickMessage(msg.wParam);
    while (ticks - before - 1 < 3 &&
           PeekMessageW(&msg, window.Get(), kTickMessage, kTickMessage, PM_REMOVE))
      timer.OnTickMessage(msg.wParam);
    madeUp = std::min(ticks - before - 1, 3);
  }
  EXPECT_EQ(madeUp, 3);
  timer.SetEnabled(false);
}

TEST(Win32UiTimer, ATickOfTheTimerBeforeARestartRunsNothing) {
  MessageWindow window;
  UiTimer timer(window.Get(), kTickMessage);
  int ticks = 0;
  timer.SetOnTimer([&ticks] { ++ticks; });
  timer.Apply(TimerSettings{true, 1});
  MSG msg{};
  ASSERT_TRUE(NextTick(window.Get(), msg));
  timer.SetInterval(2);  // a restart: the tick taken belongs to the timer before it
  timer.OnTickMessage(msg.wParam);
  EXPECT_EQ(ticks, 0);
  ASSERT_TRUE(NextTick(window.Get(), msg));
  timer.OnTickMessage(msg.wParam);
  EXPECT_EQ(ticks, 1);
  timer.SetEnabled(false);
}

TEST(Win32UiTimer, ATimerAlwaysBehindItsTicksLetsAWindowTimerThrough) {
  MessageWindow window;
  ASSERT_NE(window.Get(), nullptr);
  UiTimer timer(window.Get(), kTickMessage);
  int ticks = 0;
  FallBehind(timer, ticks);
  ASSERT_GT(ticks, 0);
  constexpr UINT_PTR kWindowTimer = 9;
  ASSERT_NE(SetTimer(window.Get(), kWindowTimer, USER_TIMER_MINIMUM, nullptr), 0u);
  // The thread's loop as a window's: everything waiting, in the order the system hands it out.
  bool windowTimer = false;
  const int ticksBefore = ticks;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!windowTimer && std::chrono::steady_clock::now() < deadline) {
    MSG msg{};
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      continue;
    }
    if (msg.message == kTickMessage)
      timer.OnTickMessage(msg.wParam);
    else if (msg.message == WM_TIMER && msg.wParam == kWindowTimer)
      windowTimer = true;
  }
  const int ticksMeanwhile = ticks - ticksBefore;
  KillTimer(window.Get(), kWindowTimer);
  timer.SetEnabled(false);
  // Its 10 ms (a system tick of up to 16 ms) are a few of the ticks' 3 ms; a loop that never
  // yields runs hundreds.
  EXPECT_TRUE(windowTimer);
  EXPECT_LE(ticksMeanwhile, 15);
}

TEST(Win32UiTimer, ATimerAlwaysBehindItsTicksLetsAKeyThrough) {
  // A window of this thread on screen and in front, for the system's input to go to.
  HWND shown = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(shown, nullptr);
  SetForegroundWindow(shown);
  SetFocus(shown);
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  UiTimer timer(shown, kTickMessage);
  int ticks = 0;
  FallBehind(timer, ticks);
  ASSERT_GT(ticks, 0);
  ASSERT_TRUE(win32_test::TapShift());
  bool keyTaken = false;
  const int ticksBefore = ticks;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!keyTaken && std::chrono::steady_clock::now() < deadline) {
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      continue;
    }
    if (msg.message == kTickMessage)
      timer.OnTickMessage(msg.wParam);
    else if (msg.message == WM_KEYDOWN && msg.wParam == VK_SHIFT)
      keyTaken = true;
    else
      DispatchMessageW(&msg);
  }
  const int ticksMeanwhile = ticks - ticksBefore;
  timer.SetEnabled(false);
  DestroyWindow(shown);
  // The tick under way and one already posted go first, and a few more where this thread was
  // held up just when the timer's thread posted; a loop that never yields runs hundreds.
  EXPECT_TRUE(keyTaken);
  EXPECT_LE(ticksMeanwhile, 10);
}

}  // namespace
