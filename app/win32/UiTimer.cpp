#include "UiTimer.h"

#include <mmsystem.h>

#include <chrono>
#include <cstdint>
#include <utility>

#include "TickSchedule.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

UiTimer::UiTimer(HWND window, UINT tickMessage) : window_(window), tickMessage_(tickMessage) {
  // Windows 10 (1803) and later: a timer that keeps its own 1 ms precision without raising
  // the resolution of the whole system.
  timer_ = UniqueHandle(CreateWaitableTimerExW(
      nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS));
  highResolution_ = static_cast<bool>(timer_);
  if (!timer_) {
    timer_ = UniqueHandle(CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS));
    raisedResolution_ = timeBeginPeriod(1) == TIMERR_NOERROR;
  }
  wake_ = UniqueHandle(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  thread_ = std::thread([this] { Run(); });
}

UiTimer::~UiTimer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  SetEvent(wake_.Get());
  thread_.join();
  if (raisedResolution_) timeEndPeriod(1);
}

void UiTimer::Restart() {
  tickOwed_.store(false, std::memory_order_release);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++generation_;
    ticks_ = Settings().Ticks();
    interval_ = Settings().interval;
  }
  SetEvent(wake_.Get());
}

namespace {

// Input, painting or a window timer waits for the thread's message loop: a posted message
// would be taken before it.
bool OthersWaiting() {
  return HIWORD(GetQueueStatus(QS_INPUT | QS_PAINT | QS_TIMER)) != 0;
}

}  // namespace

void UiTimer::OnTickMessage(WPARAM generation) {
  unsigned current = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    current = generation_;
  }
  // A tick posted before the last restart or stop belongs to a timer that no longer runs.
  const bool live = static_cast<unsigned>(generation) == current && Settings().Ticks();
  if (live) Tick();
  // The expiry that came meanwhile, if any, is this tick's follower: posted now, still one at
  // a time. While something else waits it stays owed, and the thread's next expiry posts the
  // next tick. Otherwise the thread may post the next one.
  if (!live) {
    tickOwed_.store(false, std::memory_order_release);
  } else if (tickOwed_.load(std::memory_order_acquire) && !OthersWaiting() &&
             tickOwed_.exchange(false, std::memory_order_acq_rel) &&
             PostMessageW(window_, tickMessage_, generation, 0)) {
    return;
  }
  tickPosted_.store(false, std::memory_order_release);
}

void UiTimer::Run() {
  unsigned generation = 0;
  ExpiryCount expiries;
  const HANDLE handles[] = {wake_.Get(), timer_.Get()};
  for (;;) {
    const DWORD which = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    if (which == WAIT_OBJECT_0) {
      bool ticks = false;
      int interval = 0;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (quit_) break;
        generation = generation_;
        ticks = ticks_;
        interval = interval_;
      }
      CancelWaitableTimer(timer_.Get());
      if (ticks) {
        // Relative due time in 100 ns units, then every interval.
        LARGE_INTEGER due;
        due.QuadPart = -static_cast<LONGLONG>(interval) * 10'000;
        expiries.Start(ExpiryCount::Clock::now(), std::chrono::milliseconds(interval));
        SetWaitableTimer(timer_.Get(), &due, interval, nullptr, nullptr, FALSE);
      }
    } else if (which == WAIT_OBJECT_0 + 1) {
      const std::int64_t come = expiries.Signalled(ExpiryCount::Clock::now());
      if (come == 0) continue;
      if (tickPosted_.exchange(true, std::memory_order_acq_rel)) {
        tickOwed_.store(true, std::memory_order_release);
        continue;
      }
      // Expiries missed while this thread was held up: the first is posted, one more owed.
      if (come > 1) tickOwed_.store(true, std::memory_order_release);
      if (!PostMessageW(window_, tickMessage_, static_cast<WPARAM>(generation), 0))
        tickPosted_.store(false, std::memory_order_release);
    } else {
      break;
    }
  }
  CancelWaitableTimer(timer_.Get());
}
