/*
 * Keeps the figures of an analog input's reads and the last length_ values for a plot. Read folds
 * each successful value into the minimum, the maximum, Welford's running mean (held in sum_) and
 * the squared deviations (m2_), and writes it into ring_, which grows to length_ and then wraps at
 * next_. Reset moves all of it into cleared_, and UndoReset merges that back with what was read
 * since.
 */
#include "AnalogMonitor.h"

#include <algorithm>
#include <cmath>

#include "DeviceLibrary.h"

AnalogMonitor::AnalogMonitor(const DeviceTable& table, CorvalaHandle handle,
                             std::size_t historyLength)
    : table_(table), handle_(handle), length_(std::max<std::size_t>(historyLength, 1)) {
  ring_.reserve(length_);
}

void AnalogMonitor::Read() {
  std::int32_t value = 0;
  const CorvalaResult result = table_.Analog_GetValue(handle_, 0, &value);
  // A failed read only counts; the figures, the running sums and the plot stay as they were.
  if (result != API_RESULT_OK) {
    ++figures_.failures;
    figures_.lastFailure = result;
    return;
  }
  AnalogFigures& f = figures_;
  f.present = value;
  f.minimum = f.any ? std::min(f.minimum, value) : value;
  f.maximum = f.any ? std::max(f.maximum, value) : value;
  f.any = true;
  ++f.reads;
  // For example, reads 2 then 4: the first gives sum_ 2 and m2_ 0; the second gives delta 2, sum_
  // 3 and m2_ 2, so the standard deviation is sqrt(2 / 2) = 1.
  const double delta = value - sum_;
  sum_ += delta / static_cast<double>(f.reads);
  m2_ += delta * (value - sum_);
  f.mean = sum_;
  f.standardDeviation = std::sqrt(m2_ / static_cast<double>(f.reads));
  if (ring_.size() < length_) {
    ring_.push_back(value);
  } else {
    ring_[next_] = value;
  }
  next_ = (next_ + 1) % length_;
}

void AnalogMonitor::Reset() {
  // Any earlier stash is overwritten, so only the latest reset can be undone.
  cleared_ = Cleared{figures_, sum_, m2_, History()};
  figures_ = AnalogFigures{};
  sum_ = 0;
  m2_ = 0;
  ring_.clear();
  next_ = 0;
}

bool AnalogMonitor::UndoReset() {
  if (!cleared_) return false;
  const Cleared a = std::move(*cleared_);
  cleared_.reset();
  AnalogFigures& f = figures_;
  const AnalogFigures b = f;
  // Two populations' mean and squared deviations joined (Chan et al.).
  const double na = static_cast<double>(a.figures.reads);
  const double nb = static_cast<double>(b.reads);
  // With no reads before the reset, the figures since it stand. For example, earlier reads 2 and 4
  // (mean 3, m2 2) and 6 since: delta 3, mean 4, m2 8.
  if (a.figures.reads > 0) {
    const double n = na + nb;
    const double delta = sum_ - a.sum;
    const double mean = a.sum + delta * nb / n;
    m2_ = a.m2 + m2_ + delta * delta * na * nb / n;
    sum_ = mean;
    f.minimum = b.any ? std::min(a.figures.minimum, b.minimum) : a.figures.minimum;
    f.maximum = b.any ? std::max(a.figures.maximum, b.maximum) : a.figures.maximum;
    if (!b.any) f.present = a.figures.present;
    f.any = true;
    f.reads = a.figures.reads + b.reads;
    f.mean = sum_;
    f.standardDeviation = std::sqrt(m2_ / n);
  }
  f.failures += a.figures.failures;
  if (f.lastFailure == 0) f.lastFailure = a.figures.lastFailure;
  std::vector<std::int32_t> values = a.history;
  const std::vector<std::int32_t> since = History();
  values.insert(values.end(), since.begin(), since.end());
  // Earlier values come first, so Refill keeps the newest length_ of the joined history.
  Refill(values);
  return true;
}

void AnalogMonitor::Refill(const std::vector<std::int32_t>& values) {
  ring_.clear();
  ring_.reserve(length_);
  next_ = 0;
  // For example, five values with length_ 3 skip two, and next_ ends at 0, where the oldest kept
  // value sits.
  const std::size_t skip = values.size() > length_ ? values.size() - length_ : 0;
  for (std::size_t i = skip; i < values.size(); ++i) {
    ring_.push_back(values[i]);
    next_ = (next_ + 1) % length_;
  }
}

void AnalogMonitor::SetHistoryLength(std::size_t length) {
  const std::vector<std::int32_t> kept = History();
  length_ = std::max<std::size_t>(length, 1);
  Refill(kept);
}

std::vector<std::int32_t> AnalogMonitor::History() const {
  // Once full, the oldest value sits at next_, so 4 2 3 with next_ 1 reads back as 2 3 4.
  if (ring_.size() < length_) return ring_;
  std::vector<std::int32_t> ordered(ring_.begin() + static_cast<std::ptrdiff_t>(next_),
                                    ring_.end());
  ordered.insert(ordered.end(), ring_.begin(), ring_.begin() + static_cast<std::ptrdiff_t>(next_));
  return ordered;
}
