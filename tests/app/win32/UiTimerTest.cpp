// Timer3 on Windows: the ticks missed in a short stall come one after another as it ends,
// after a long one only the next; never more than one is posted at a time; and none goes
// ahead of a key or a window timer (nor painting) that waits, which a posted message would
// always go before. The timer's clock is the test's own, moved only where a case says, so
// what is due never depends on how fast the machine runs the two threads; the waitable
// timer still wakes the timer's thread, and the messages go through the real queue.
#include "UiTimer.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

#include "SystemInput.h"
#include "WinHandles.h"

namespace {

using namespace std::chrono_literals;

constexpr UINT kTickMessage = WM_APP + 7;

// A clock that stands still until the test moves it; read on both threads.
class TestClock {
 public:
  UiTimer::Now Now() {
    return [this] { return TickSchedule::Clock::time_point(TickSchedule::Clock::duration(at_)); };
  }
  void Advance(std::chrono::microseconds by) {
    at_ += std::chrono::duration_cast<TickSchedule::Clock::duration>(by).count();
  }

 private:
  std::atomic<std::int64_t> at_{
      std::chrono::duration_cast<TickSchedule::Clock::duration>(std::chrono::hours(1)).count()};
};

// Hands out whatever earlier tests left in this thread's queue, which would count as waiting
// input or painting.
void EmptyQueue() {
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// Waits, bounded, for the next tick message and takes it from the queue.
bool NextTick(HWND window, MSG& msg) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (PeekMessageW(&msg, window, kTickMessage, kTickMessage, PM_REMOVE)) return true;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_POSTMESSAGE);
  }
  return false;
}

// Makes every tick take three intervals of the timer's clock, so that the next is always due
// when one ends, and runs only ticks (every other message left waiting) until some came.
void FallBehind(UiTimer& timer, TestClock& clock, HWND window, int& ticks) {
  timer.SetOnTimer([&clock, &ticks] {
    ++ticks;
    clock.Advance(3ms);
  });
  timer.Apply(TimerSettings{true, 1});
  clock.Advance(1ms);
  MSG msg{};
  while (ticks < 20 && NextTick(window, msg)) timer.OnTickMessage(msg.wParam);
}

// What the thread's loop saw while it waited for one message behind a timer always behind.
struct Waited {
  bool came = false;
  int ticksWhileItWaited = 0;  // tick messages taken while the message waited in the queue
  int aloneWhileItWaited = 0;  // of those, the ones that ran their own tick and no other
};

// The thread's loop as a window's: everything waiting, in the order the system hands it out,
// until the awaited message comes. waitingBit: the queue status bit that says it waits.
Waited RunUntil(UiTimer& timer, const int& ticks, UINT waitingBit,
                const std::function<bool(const MSG&)>& awaited) {
  Waited seen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!seen.came && std::chrono::steady_clock::now() < deadline) {
    MSG msg{};
    const bool waits = (HIWORD(GetQueueStatus(waitingBit)) & waitingBit) != 0;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      continue;
    }
    if (msg.message == kTickMessage) {
      const int before = ticks;
      timer.OnTickMessage(msg.wParam);
      if (waits) {
        ++seen.ticksWhileItWaited;
        if (ticks - before == 1) ++seen.aloneWhileItWaited;
      }
    } else if (awaited(msg)) {
      seen.came = true;
    } else {
      DispatchMessageW(&msg);
    }
  }
  return seen;
}

// A timer of a message-only window on the test's clock, over a queue emptied of what earlier
// tests left.
class Win32UiTimerOnWindow : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(window_.Get(), nullptr); }
  void TearDown() override { timer_.SetEnabled(false); }

  // Starts the timer at 1 ms with onTick as each tick's work, and takes its first tick message
  // from the queue into msg_.
  void TakeFirstTick(std::function<void()> onTick) {
    timer_.SetOnTimer(std::move(onTick));
    timer_.Apply(TimerSettings{true, 1});
    clock_.Advance(1ms);
    ASSERT_TRUE(NextTick(window_.Get(), msg_));
  }

  struct EmptiedQueue {
    EmptiedQueue() { EmptyQueue(); }
  } emptied_;
  MessageWindow window_;
  TestClock clock_;
  UiTimer timer_{window_.Get(), kTickMessage, clock_.Now()};
  int ticks_ = 0;
  MSG msg_{};
};

TEST_F(Win32UiTimerOnWindow, AfterALongTickOnlyTheNextComesAtOnce) {
  // The first tick takes twenty intervals: expiries come while it runs.
  ASSERT_NO_FATAL_FAILURE(TakeFirstTick([this] {
    if (++ticks_ == 1) clock_.Advance(20ms);
  }));
  // With nothing else waiting, the next tick runs as the long one ends; the other missed ones
  // are dropped, not run in a row.
  timer_.OnTickMessage(msg_.wParam);
  EXPECT_EQ(ticks_, 2);
}

TEST_F(Win32UiTimerOnWindow, TicksMissedInAShortStallAreMadeUpOneAfterAnother) {
  // The first tick takes three and a half intervals, within the schedule's make-up.
  ASSERT_NO_FATAL_FAILURE(TakeFirstTick([this] {
    if (++ticks_ == 1) clock_.Advance(3500us);
  }));
  // The three ticks due while it ran come as it ends, run in a row or posted, not left to the
  // timer's next expiry.
  timer_.OnTickMessage(msg_.wParam);
  while (ticks_ - 1 < 3 &&
         PeekMessageW(&msg_, window_.Get(), kTickMessage, kTickMessage, PM_REMOVE))
    timer_.OnTickMessage(msg_.wParam);
  EXPECT_EQ(std::min(ticks_ - 1, 3), 3);
}

TEST_F(Win32UiTimerOnWindow, ATickOfTheTimerBeforeARestartRunsNothing) {
  ASSERT_NO_FATAL_FAILURE(TakeFirstTick([this] { ++ticks_; }));
  timer_.SetInterval(2);  // a restart: the tick taken belongs to the timer before it
  timer_.OnTickMessage(msg_.wParam);
  EXPECT_EQ(ticks_, 0);
  // One new interval: the restarted timer's first tick is due and the next is not. The thread
  // may still post one it counted before it took the restart; that one runs nothing either.
  clock_.Advance(2ms);
  for (int taken = 0; ticks_ == 0 && taken < 3; ++taken) {
    ASSERT_TRUE(NextTick(window_.Get(), msg_));
    timer_.OnTickMessage(msg_.wParam);
  }
  EXPECT_EQ(ticks_, 1);
}

TEST_F(Win32UiTimerOnWindow, ATimerAlwaysBehindItsTicksLetsAWindowTimerThrough) {
  FallBehind(timer_, clock_, window_.Get(), ticks_);
  ASSERT_GT(ticks_, 0);
  constexpr UINT_PTR kWindowTimer = 9;
  ASSERT_NE(SetTimer(window_.Get(), kWindowTimer, USER_TIMER_MINIMUM, nullptr), 0u);
  const Waited seen = RunUntil(timer_, ticks_, QS_TIMER, [](const MSG& taken) {
    return taken.message == WM_TIMER && taken.wParam == kWindowTimer;
  });
  KillTimer(window_.Get(), kWindowTimer);
  timer_.SetEnabled(false);
  // While it waits, a tick runs alone and posts no next one (a posted message would go ahead
  // of it again and again): only the timer's thread may post the next, at its next expiry.
  EXPECT_TRUE(seen.came);
  EXPECT_EQ(seen.aloneWhileItWaited, seen.ticksWhileItWaited);
}

TEST(Win32UiTimer, ATimerAlwaysBehindItsTicksLetsAKeyThrough) {
  // A window of this thread on screen and in front, for the system's input to go to.
  HWND shown = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(shown, nullptr);
  SetForegroundWindow(shown);
  SetFocus(shown);
  EmptyQueue();
  TestClock clock;
  UiTimer timer(shown, kTickMessage, clock.Now());
  int ticks = 0;
  FallBehind(timer, clock, shown, ticks);
  ASSERT_GT(ticks, 0);
  ASSERT_TRUE(win32_test::TapShift());
  // Until the key's release, so that nothing of it is left for the next test.
  bool pressed = false;
  const Waited seen = RunUntil(timer, ticks, QS_KEY, [&pressed](const MSG& taken) {
    if (taken.wParam != VK_SHIFT) return false;
    pressed = pressed || taken.message == WM_KEYDOWN;
    return taken.message == WM_KEYUP;
  });
  timer.SetEnabled(false);
  DestroyWindow(shown);
  EmptyQueue();
  EXPECT_TRUE(pressed);
  EXPECT_TRUE(seen.came);
  EXPECT_EQ(seen.aloneWhileItWaited, seen.ticksWhileItWaited);
}

}  // namespace
