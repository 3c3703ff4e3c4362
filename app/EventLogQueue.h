// Hands event-log lines from any thread to the UI thread in batches.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Producers append lines from any thread; the first line of a batch calls the wake function
// once (the UI posts itself a drain); the UI thread then takes every queued line in order.
class EventLogQueue {
 public:
  explicit EventLogQueue(std::function<void()> wake);
  // Any thread. Never blocks on the consumer.
  void Push(std::string line);
  // UI thread. Takes the whole queue, in order; the next Push wakes again.
  std::vector<std::string> TakeAll();
  // After this, Push drops lines and never calls wake (the window is going away).
  void Close();

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
  bool wakePending_ = false;
  bool closed_ = false;
  std::function<void()> wake_;
};
