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
  figures_ = AnalogFigures{};
  sum_ = 0;
  m2_ = 0;
  ring_.clear();
  next_ = 0;
}

void AnalogMonitor::SetHistoryLength(std::size_t length) {
  const std::vector<std::int32_t> kept = History();
  length_ = std::max<std::size_t>(length, 1);
  ring_.clear();
  ring_.reserve(length_);
  next_ = 0;
  const std::size_t skip = kept.size() > length_ ? kept.size() - length_ : 0;
  for (std::size_t i = skip; i < kept.size(); ++i) {
    ring_.push_back(kept[i]);
    next_ = (next_ + 1) % length_;
  }
}

std::vector<std::int32_t> AnalogMonitor::History() const {
  if (ring_.size() < length_) return ring_;
  std::vector<std::int32_t> ordered(ring_.begin() + static_cast<std::ptrdiff_t>(next_),
                                    ring_.end());
  ordered.insert(ordered.end(), ring_.begin(), ring_.begin() + static_cast<std::ptrdiff_t>(next_));
  return ordered;
}
