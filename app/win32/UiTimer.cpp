#include "UiTimer.h"

#include <mmsystem.h>

#include <chrono>
#include <cstdint>
#include <utility>

#include "TickSchedule.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

UiTimer::UiTimer(HWND window, UINT tickMessage, Now now)
    : window_(window), tickMessage_(tickMessage), now_(std::move(now)) {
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
  // The thread counts its expiries from the same instant as the schedule, not from when it
  // wakes to the new settings.
  const auto now = now_();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++generation_;
    ticks_ = Settings().Ticks();
    interval_ = Settings().interval;
    started_ = now;
  }
  if (Settings().Ticks()) schedule_.Start(now, std::chrono::milliseconds(Settings().interval));
  SetEvent(wake_.Get());
}

namespace {

// Due ticks run one after another in a message's handling before the rest are posted.
constexpr int kTicksInARow = 4;

}  // namespace

unsigned UiTimer::Generation() {
  std::lock_guard<std::mutex> lock(mutex_);
  return generation_;
}

void UiTimer::OnTickMessage(WPARAM generation) {
  // A tick posted before the last restart or stop belongs to a timer that no longer runs.
  const auto live = [&] {
    return static_cast<unsigned>(generation) == Generation() && Settings().Ticks();
  };
  if (live()) {
    Tick();
    // Unless the tick stopped or restarted the timer, the schedule says whether the next tick
    // is due already: one missed in a short stall. With nothing at all waiting it runs here at
    // once, a few in a row at most, with no trip through the message queue; otherwise it is
    // posted behind what waits, still one at a time. While input, painting or a window timer
    // waits it is left to the thread's next expiry, and the waiting message goes first.
    for (int inARow = 0; live(); ++inARow) {
      const auto now = now_();
      if (schedule_.Next(now) > now) break;
      const DWORD waiting = HIWORD(GetQueueStatus(QS_ALLINPUT));
      if (waiting == 0 && inARow < kTicksInARow) {
        Tick();
        continue;
      }
      if ((waiting & (QS_INPUT | QS_PAINT | QS_TIMER)) == 0 &&
          PostMessageW(window_, tickMessage_, generation, 0))
        return;
      break;
    }
  }
  // Only this message's own claim: after a restart the thread may have posted the new timer's
  // tick already.
  unsigned posted = static_cast<unsigned>(generation);
  tickPosted_.compare_exchange_strong(posted, kNoTick, std::memory_order_acq_rel);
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
      TickSchedule::Clock::time_point started{};
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (quit_) break;
        generation = generation_;
        ticks = ticks_;
        interval = interval_;
        started = started_;
      }
      CancelWaitableTimer(timer_.Get());
      if (ticks) {
        // Relative due time in 100 ns units, then every interval.
        LARGE_INTEGER due;
        due.QuadPart = -static_cast<LONGLONG>(interval) * 10'000;
        expiries.Start(started, std::chrono::milliseconds(interval));
        SetWaitableTimer(timer_.Get(), &due, interval, nullptr, nullptr, FALSE);
      }
    } else if (which == WAIT_OBJECT_0 + 1) {
      // A signal ahead of its expiry is not one; expiries missed while this thread or the
      // window was held up are made up by the window's schedule.
      if (expiries.Signalled(now_()) == 0) continue;
      if (tickPosted_.exchange(generation, std::memory_order_acq_rel) == generation) continue;
      if (!PostMessageW(window_, tickMessage_, static_cast<WPARAM>(generation), 0))
        tickPosted_.store(kNoTick, std::memory_order_release);
    } else {
      break;
    }
  }
  CancelWaitableTimer(timer_.Get());
}
