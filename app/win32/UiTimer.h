// Timer3 on Windows: a waitable timer on a thread of its own that posts ticks to the window.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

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
// thread. The thread counts the intervals gone by on the steady clock, not the timer's
// signals: a waitable timer that fires again before its thread waits on it signals once, so a
// thread woken late would lose the expiries in between. At most one tick is posted at a time:
// an expiry that comes while one waits or runs is owed, and the UI thread posts it itself as
// soon as that tick has run, so a tick taken late by less than an interval costs none (a 1 ms
// test would otherwise lose one each time the window is busy for a millisecond). At most one
// is owed: the expiries beyond it are dropped, so ticks never pile up behind each other.
//
// A posted message is taken before input, painting and window timers, so a window always
// behind its ticks would answer nothing else: while any of those waits, the owed tick is not
// posted at once but left to the thread's next expiry, and the waiting message goes first.
class UiTimer final : public UiTimerBase {
 public:
  // window receives tickMessage for every tick; it must outlive this object.
  UiTimer(HWND window, UINT tickMessage);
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

  HWND window_;
  UINT tickMessage_;
  bool highResolution_ = false;
  bool raisedResolution_ = false;
  UniqueHandle timer_;
  UniqueHandle wake_;  // tells the thread to take the new settings
  // What the thread runs by; written by the UI thread under the lock.
  std::mutex mutex_;
  unsigned generation_ = 0;
  bool ticks_ = false;
  int interval_ = 0;
  bool quit_ = false;
  std::atomic<bool> tickPosted_{false};
  std::atomic<bool> tickOwed_{false};  // an expiry came while a tick was posted
  std::thread thread_;
};
