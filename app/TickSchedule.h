// When a repeating timer's next tick is due, kept on a steady clock so that ticks come every
// interval on average however late each one is taken: the next is due an interval after the
// last was due, not after it ran. A tick taken late by less than an interval costs nothing; one
// taken later still is followed at once by the next, and the intervals missed beyond that are
// dropped, so ticks never pile up behind each other.
#pragma once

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
  // A tick has run (now: after it): the next one's due time.
  Clock::time_point Next(Clock::time_point now) {
    due_ += interval_;
    if (due_ < now) due_ = now;
    return due_;
  }

 private:
  std::chrono::nanoseconds interval_{0};
  Clock::time_point due_{};
};
