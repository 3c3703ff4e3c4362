// When a repeating timer's next tick is due, kept on a steady clock so that ticks come every
// interval on average however late each one is taken: the next is due an interval after the
// last was due, not after it ran. A tick taken late by less than an interval costs nothing.
// Ticks missed in a short stall of the thread (within kMakeUp of their due time) are made up
// one after another at once, so a fast timer keeps its rate through the stalls a busy window
// has; after a longer stall, or for an interval of kMakeUp or more, the next tick comes at once
// and the rest are dropped, so ticks never pile up behind each other.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

class TickSchedule {
 public:
  using Clock = std::chrono::steady_clock;

  // The first tick comes a full interval from now.
  void Start(Clock::time_point now, std::chrono::nanoseconds interval) {
    interval_ = interval;
    due_ = now + interval;
  }
  Clock::time_point Due() const { return due_; }
  static constexpr std::chrono::milliseconds kMakeUp{5};

  // A tick has run (now: after it): the next one's due time.
  Clock::time_point Next(Clock::time_point now) {
    due_ += interval_;
    // How overdue the next tick already is, beyond which missed ticks are not made up.
    const std::chrono::nanoseconds madeUp =
        std::max<std::chrono::nanoseconds>(std::chrono::nanoseconds(0), kMakeUp - interval_);
    if (due_ < now - madeUp) due_ = now;
    return due_;
  }

 private:
  std::chrono::nanoseconds interval_{0};
  Clock::time_point due_{};
};

// A repeating timer's expiries counted on a steady clock rather than by its signals: a timer
// that fires again before anyone waits on it signals once, so a waiter woken late would lose
// the expiries in between. A signal a little early (by up to a quarter of an interval: the
// timer's own clock may run ahead of the steady one) counts as its expiry.
class ExpiryCount {
 public:
  using Clock = std::chrono::steady_clock;

  // The first expiry is due a full interval from now.
  void Start(Clock::time_point now, std::chrono::nanoseconds interval) {
    start_ = now;
    interval_ = interval;
    counted_ = 0;
  }
  // The timer signalled at now: the expiries due since the last call, 0 when none is yet.
  std::int64_t Signalled(Clock::time_point now) {
    if (interval_.count() <= 0) return 0;
    const std::int64_t due = (now - start_ + interval_ / 4) / interval_;
    if (due <= counted_) return 0;
    const std::int64_t come = due - counted_;
    counted_ = due;
    return come;
  }

 private:
  Clock::time_point start_{};
  std::chrono::nanoseconds interval_{0};
  std::int64_t counted_ = 0;
};
