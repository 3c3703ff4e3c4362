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
