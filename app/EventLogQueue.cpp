#include "EventLogQueue.h"

#include <algorithm>
#include <iterator>
#include <utility>

EventLogQueue::EventLogQueue(std::function<bool()> wake, std::size_t capacity)
    : capacity_(std::max<std::size_t>(capacity, 1)), wake_(std::move(wake)) {}

void EventLogQueue::Push(std::string line) {
  std::lock_guard lock(mutex_);
  if (closed_) return;
  if (lines_.size() >= capacity_) {
    lines_.pop_front();
    ++dropped_;
    overflowSinceTake_ = true;
  }
  lines_.push_back(std::move(line));
  // Waking under the lock means Close() cannot return while a wake is still on its way to
  // a consumer that is being destroyed.
  // A wake that could not be posted is owed still: the next line sends it.
  if (!wakePending_) wakePending_ = wake_ && wake_();
}

EventLogQueue::Batch EventLogQueue::Take(std::size_t maxLines) {
  Batch batch;
  std::lock_guard lock(mutex_);
  const std::size_t n = std::min(maxLines, lines_.size());
  batch.lines.reserve(n);
  auto end = lines_.begin() + static_cast<std::ptrdiff_t>(n);
  std::move(lines_.begin(), end, std::back_inserter(batch.lines));
  lines_.erase(lines_.begin(), end);
  batch.more = !lines_.empty();
  batch.overflowed = overflowSinceTake_;
  overflowSinceTake_ = false;
  // While lines are left the consumer owes itself another round; no wake until it is done.
  wakePending_ = batch.more;
  return batch;
}

void EventLogQueue::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  lines_.clear();
  wake_ = nullptr;
}

std::size_t EventLogQueue::Pending() const {
  std::lock_guard lock(mutex_);
  return lines_.size();
}

std::size_t EventLogQueue::Dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}
