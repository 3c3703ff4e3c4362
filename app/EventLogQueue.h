// Hands event-log lines from any thread to the UI thread in batches.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Producers append lines from any thread; the first line after the consumer has emptied the
// queue calls the wake function once (the UI posts itself a drain), so a burst costs one
// wake-up. The UI thread then takes the lines in order, in slices of its choosing.
//
// The queue holds at most capacity() lines: when it is full the oldest pending line is
// dropped. The event log keeps only that many lines itself, so a line dropped here is one
// that would have scrolled out of the log before anyone could see it.
class EventLogQueue {
 public:
  // The event log's own length: Memo1 keeps the most recent this many lines.
  static constexpr std::size_t kDefaultCapacity = 100'000;

  // wake runs on the pushing thread, under the queue's lock: it must only post (never call
  // back into the queue, never block). It returns false when the post failed (a full message
  // queue): the next line then tries again.
  explicit EventLogQueue(std::function<bool()> wake, std::size_t capacity = kDefaultCapacity);
  EventLogQueue(const EventLogQueue&) = delete;
  EventLogQueue& operator=(const EventLogQueue&) = delete;

  // Any thread. Never waits on the consumer.
  void Push(std::string line);

  struct Batch {
    std::vector<std::string> lines;  // the oldest pending lines, in order
    bool more = false;        // lines are left: the consumer must come back (no wake is sent)
    bool overflowed = false;  // lines were dropped since the last Take: the queue was full, so
                              // every line shown before this batch has scrolled out
  };
  // UI thread. Takes up to maxLines lines. When the queue ends up empty the next Push wakes.
  Batch Take(std::size_t maxLines);

  // After this, Push drops lines and never calls wake (the window is going away).
  void Close();

  std::size_t capacity() const { return capacity_; }
  // Lines pending now (any thread; a snapshot).
  std::size_t Pending() const;
  // Lines dropped because the queue was full, since construction.
  std::size_t Dropped() const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::string> lines_;
  std::size_t capacity_;
  std::size_t dropped_ = 0;
  bool overflowSinceTake_ = false;
  bool wakePending_ = false;
  bool closed_ = false;
  std::function<bool()> wake_;
};
