// Timer3 on Windows: a waitable timer on a thread of its own that posts ticks to the window.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "TickSchedule.h"
#include "UiTimerBase.h"
#include "WinHandles.h"

// Enabled and Interval are kept as set, and an enabled timer whose interval is 0 or below stays
// enabled but never fires (TimerSettings::Ticks). Setting a value that differs from the current
// one while enabled restarts it, so the next tick comes a full new interval later; setting the
// same value again changes nothing.
//
// The window timer (SetTimer) cannot go below about 10 ms, so the ticks come from a
// high-resolution waitable timer (a plain one with the system's timer resolution raised to
// 1 ms where the system has none). Its thread only posts: each tick is the window message
// tickMessage, handed back to OnTickMessage by the window procedure, so ticks run on the UI
// thread. At most one tick is posted at a time: an expiry that comes while one waits or runs
// posts nothing (one posted before a restart, which runs nothing, holds back none after it). When
// to tick is the window's TickSchedule, as on the other front-end: after a tick, the next one
// already due (missed in a short stall of the window, or lost by a thread woken late: a waitable
// timer that fires again before its thread waits signals once) comes at once, so a 1 ms test keeps
// its rate through a window busy for a few milliseconds; after a longer stall one comes at once and
// the rest are dropped. With no message at all waiting, a few due ticks run in a row in one
// message's handling; otherwise the UI thread posts the next behind what waits.
//
// A posted message is taken before input, painting and window timers, so a window always
// behind its ticks would answer nothing else: while any of those waits, the due tick is not
// posted at once but left to the thread's next expiry, and the waiting message goes first.
class UiTimer final : public UiTimerBase {
 public:
  // The clock the ticks are due by; read on the UI thread and the timer's own.
  using Now = std::function<TickSchedule::Clock::time_point()>;

  // window receives tickMessage for every tick; it must outlive this object. The waitable
  // timer only wakes the thread: what is due is counted on now, which a test may drive.
  UiTimer(HWND window, UINT tickMessage, Now now = &TickSchedule::Clock::now);
  ~UiTimer();
  UiTimer(const UiTimer&) = delete;
  UiTimer& operator=(const UiTimer&) = delete;

  // True while ticks will come (Enabled and Interval > 0).
  bool Active() const { return Settings().Ticks(); }
  // True when the system gave a high-resolution waitable timer.
  bool HighResolution() const { return highResolution_; }

  // The window procedure's part: one tick message has arrived (wParam as posted).
  void OnTickMessage(WPARAM generation);

 private:
  void Restart() override;
  void Run();
  unsigned Generation();

  HWND window_;
  UINT tickMessage_;
  Now now_;
  bool highResolution_ = false;
  bool raisedResolution_ = false;
  UniqueHandle timer_;
  UniqueHandle wake_;  // tells the thread to take the new settings
  // What the thread runs by; written by the UI thread under the lock.
  std::mutex mutex_;
  unsigned generation_ = 0;
  bool ticks_ = false;
  int interval_ = 0;
  TickSchedule::Clock::time_point started_{};  // the restart, on now_
  bool quit_ = false;
  // The generation of the tick posted and not yet handled, kNoTick when none.
  static constexpr unsigned kNoTick = ~0u;
  std::atomic<unsigned> tickPosted_{kNoTick};
  TickSchedule schedule_;  // the UI thread's
  std::thread thread_;
};
