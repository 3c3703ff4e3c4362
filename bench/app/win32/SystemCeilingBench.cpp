// What the system itself gives the Win32 window's LED speed test and clicks, without the
// console: how many signals a 1 ms waitable timer gives, how long a message posted from
// another thread takes to come out of the UI thread's queue, how many ticks Timer3's path
// (UiTimer) delivers with no work or with a tick's measured cost, how long a lock held by one
// thread takes to pass to another that waits on it, what waking a thread that waits on a
// condition variable costs the thread that wakes it, and what BM_CLICK on a bare button costs.
// Where the window falls short of a figure, these tell whether the system could have given it.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <mmsystem.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "TimerSettings.h"
#include "UiTimer.h"
#include "WinHandles.h"
#include "WindowBench.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace window_bench {
namespace {

constexpr double kSeconds = 5.0;

double Us(std::int64_t ns) {
  return static_cast<double>(ns) / 1e3;
}

void BM_SystemWaitableTimer1ms(benchmark::State& state) {
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                        TIMER_ALL_ACCESS);
  const bool highResolution = timer != nullptr;
  bool raised = false;
  if (timer == nullptr) {
    timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    raised = timeBeginPeriod(1) == TIMERR_NOERROR;
  }
  std::int64_t signals = 0;
  std::vector<double> gaps;
  double seconds = 0;
  for (auto _ : state) {
    LARGE_INTEGER due;
    due.QuadPart = -10'000;
    const std::int64_t start = NowNs();
    SetWaitableTimer(timer, &due, 1, nullptr, nullptr, FALSE);
    std::int64_t last = start;
    while (NowNs() - start < static_cast<std::int64_t>(kSeconds * 1e9)) {
      if (WaitForSingleObject(timer, 1000) != WAIT_OBJECT_0) break;
      const std::int64_t now = NowNs();
      gaps.push_back(Us(now - last));
      last = now;
      ++signals;
    }
    CancelWaitableTimer(timer);
    seconds = static_cast<double>(NowNs() - start) / 1e9;
    state.SetIterationTime(seconds);
  }
  CloseHandle(timer);
  if (raised) timeEndPeriod(1);
  const double perSecond = static_cast<double>(signals) / seconds;
  std::printf(
      "system: waitable timer at 1 ms (%s): %lld signals in %.1f s (%.0f /s; the clock's "
      "intervals %.0f), gap between signals median %.0f us, p99 %.0f us\n",
      highResolution ? "high resolution" : "1 ms system resolution",
      static_cast<long long>(signals), seconds, perSecond, seconds * 1000, Percentile(gaps, 0.5),
      Percentile(gaps, 0.99));
  std::fflush(stdout);
  state.counters["signals_per_s"] = perSecond;
}
BENCHMARK(BM_SystemWaitableTimer1ms)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SystemPostToUiThread(benchmark::State& state) {
  MessageWindow window;
  constexpr UINT kMessage = WM_APP + 0x300;
  constexpr int kPosts = 5000;
  std::atomic<std::int64_t> postedAt{0};
  std::atomic<int> taken{0};
  std::vector<double> latencies;
  latencies.reserve(kPosts);
  std::vector<double> calls;
  calls.reserve(kPosts);
  double seconds = 0;
  for (auto _ : state) {
    const HWND target = window.Get();
    std::thread poster([&] {
      for (int i = 0; i < kPosts; ++i) {
        const std::int64_t begin = NowNs();
        postedAt.store(begin);
        PostMessageW(target, kMessage, 0, 0);
        calls.push_back(Us(NowNs() - begin));
        // The next once this one is out of the queue: one in flight at a time.
        while (taken.load() <= i) std::this_thread::yield();
      }
    });
    const std::int64_t start = NowNs();
    MSG msg;
    for (int i = 0; i < kPosts && GetMessageW(&msg, nullptr, 0, 0) > 0;) {
      if (msg.message != kMessage) {
        DispatchMessageW(&msg);
        continue;
      }
      latencies.push_back(Us(NowNs() - postedAt.load()));
      taken.store(++i);
    }
    seconds = static_cast<double>(NowNs() - start) / 1e9;
    poster.join();
    state.SetIterationTime(seconds);
  }
  std::printf(
      "system: message posted from another thread -> out of GetMessage: median %.1f us, p99 "
      "%.1f us (%zu posts, one in flight: %.0f /s); the PostMessage call itself median %.1f "
      "us, p99 %.1f us\n",
      Percentile(latencies, 0.5), Percentile(latencies, 0.99), latencies.size(),
      static_cast<double>(latencies.size()) / seconds, Percentile(calls, 0.5),
      Percentile(calls, 0.99));
  std::fflush(stdout);
  state.counters["p99_us"] = Percentile(latencies, 0.99);
}
BENCHMARK(BM_SystemPostToUiThread)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Timer3's own path at 1 ms: its thread, its posted ticks, this thread's loop; each tick busy
// for state.range(0) microseconds (0: none; 136: a tick of the LED test as measured under Wine).
void BM_SystemTimer3Path(benchmark::State& state) {
  const std::int64_t busyNs = state.range(0) * 1000;
  MessageWindow window;
  constexpr UINT kTick = WM_APP + 0x301;
  std::int64_t ticks = 0;
  double seconds = 0;
  for (auto _ : state) {
    UiTimer timer(window.Get(), kTick);
    timer.SetOnTimer([&] {
      ++ticks;
      const std::int64_t until = NowNs() + busyNs;
      while (NowNs() < until) {
      }
    });
    const std::int64_t start = NowNs();
    timer.Apply(TimerSettings{true, 1});
    MSG msg;
    while (NowNs() - start < static_cast<std::int64_t>(kSeconds * 1e9)) {
      if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        continue;
      }
      if (msg.message == kTick)
        timer.OnTickMessage(msg.wParam);
      else
        DispatchMessageW(&msg);
    }
    seconds = static_cast<double>(NowNs() - start) / 1e9;
    timer.SetEnabled(false);
    state.SetIterationTime(seconds);
  }
  const double perSecond = static_cast<double>(ticks) / seconds;
  std::printf("system: Timer3's path at 1 ms, each tick busy %lld us: %.0f ticks/s over %.1f s\n",
              static_cast<long long>(state.range(0)), perSecond, seconds);
  std::fflush(stdout);
  state.counters["ticks_per_s"] = perSecond;
}
BENCHMARK(BM_SystemTimer3Path)
    ->ArgName("tick_us")
    ->Arg(0)
    ->Arg(136)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A lock held by this thread while another waits on it: from the unlock until the waiter has
// it. std::mutex is the lock the simulated library's calls take; an SRW lock beside it.
template <class Lock>
std::vector<double> Handoffs(Lock& lock) {
  constexpr int kRounds = 2000;
  std::vector<double> handoffs;
  handoffs.reserve(kRounds);
  std::atomic<int> round{-1};
  std::atomic<bool> waiting{false};
  std::atomic<std::int64_t> releasedAt{0};
  std::thread waiter([&] {
    for (int i = 0; i < kRounds; ++i) {
      while (round.load() != i) std::this_thread::yield();
      waiting.store(true);
      lock.lock();
      handoffs.push_back(Us(NowNs() - releasedAt.load()));
      lock.unlock();
      waiting.store(false);
      round.store(i + 1 + kRounds);
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    lock.lock();
    round.store(i);
    while (!waiting.load()) std::this_thread::yield();
    // The waiter is on its way into the lock: let it get there and block.
    const std::int64_t until = NowNs() + 50'000;
    while (NowNs() < until) {
    }
    releasedAt.store(NowNs());
    lock.unlock();
    while (round.load() != i + 1 + kRounds) std::this_thread::yield();
  }
  waiter.join();
  return handoffs;
}

class SrwLock {
 public:
  void lock() { AcquireSRWLockExclusive(&lock_); }
  void unlock() { ReleaseSRWLockExclusive(&lock_); }

 private:
  SRWLOCK lock_ = SRWLOCK_INIT;
};

void BM_SystemLockHandoff(benchmark::State& state) {
  std::vector<double> mutexHandoffs;
  std::vector<double> srwHandoffs;
  for (auto _ : state) {
    std::mutex mutex;
    mutexHandoffs = Handoffs(mutex);
    SrwLock srw;
    srwHandoffs = Handoffs(srw);
  }
  std::printf(
      "system: lock passed to a thread waiting on it: std::mutex median %.1f us, p99 %.1f us; "
      "SRW lock median %.1f us, p99 %.1f us\n",
      Percentile(mutexHandoffs, 0.5), Percentile(mutexHandoffs, 0.99), Percentile(srwHandoffs, 0.5),
      Percentile(srwHandoffs, 0.99));
  std::fflush(stdout);
  state.counters["mutex_p50_us"] = Percentile(mutexHandoffs, 0.5);
  state.counters["srw_p50_us"] = Percentile(srwHandoffs, 0.5);
}
BENCHMARK(BM_SystemLockHandoff)->Iterations(1)->Unit(benchmark::kMillisecond);

// What notify_one costs the thread that calls it while another waits on the condition variable:
// the simulated library wakes its delivery thread so, under its lock, for each switch event.
void BM_SystemNotifyWaiter(benchmark::State& state) {
  constexpr int kRounds = 2000;
  std::vector<double> notifies;
  notifies.reserve(kRounds);
  for (auto _ : state) {
    std::mutex mutex;
    std::condition_variable cv;
    int sent = 0;
    int seen = 0;
    bool waiting = false;
    std::thread waiter([&] {
      std::unique_lock lock(mutex);
      while (seen < kRounds) {
        waiting = true;
        cv.wait(lock, [&] { return sent > seen; });
        waiting = false;
        seen = sent;
      }
    });
    for (int i = 0; i < kRounds; ++i) {
      // Once the waiter is back in its wait.
      for (;;) {
        std::lock_guard lock(mutex);
        if (waiting && seen == i) break;
      }
      std::lock_guard lock(mutex);
      ++sent;
      const std::int64_t begin = NowNs();
      cv.notify_one();
      notifies.push_back(Us(NowNs() - begin));
    }
    waiter.join();
  }
  std::printf("system: notify_one with a thread waiting: the call median %.1f us, p99 %.1f us\n",
              Percentile(notifies, 0.5), Percentile(notifies, 0.99));
  std::fflush(stdout);
  state.counters["p50_us"] = Percentile(notifies, 0.5);
}
BENCHMARK(BM_SystemNotifyWaiter)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SystemButtonClick(benchmark::State& state) {
  HWND top = CreateWindowExW(0, L"STATIC", L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                             200, nullptr, nullptr, nullptr, nullptr);
  HWND button = CreateWindowExW(0, L"BUTTON", L"Click", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10,
                                10, 120, 30, top, nullptr, nullptr, nullptr);
  std::vector<double> clicks;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      const std::int64_t begin = NowNs();
      SendMessageW(button, BM_CLICK, 0, 0);
      clicks.push_back(Us(NowNs() - begin));
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
  }
  DestroyWindow(top);
  std::printf("system: BM_CLICK on a bare button: median %.1f us, p99 %.1f us\n",
              Percentile(clicks, 0.5), Percentile(clicks, 0.99));
  std::fflush(stdout);
  state.counters["p50_us"] = Percentile(clicks, 0.5);
}
BENCHMARK(BM_SystemButtonClick)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace window_bench
