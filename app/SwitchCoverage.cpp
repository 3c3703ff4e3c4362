#include "SwitchCoverage.h"

#include <algorithm>

SwitchCoverage::SwitchCoverage(CorvalaHandle handle, ChannelRange switches,
                               std::int64_t chatterWindowNs)
    : handle_(handle), range_(WithinKindLimit(switches)), windowNs_(chatterWindowNs) {
  outside_.listed.reserve(kStrayListed);
  other_.listed.reserve(kStrayListed);
  Clear();
}

void SwitchCoverage::Clear() {
  cells_.assign(range_.Size(), SwitchCell{});
  summary_ = CoverageSummary{};
  summary_.untouched = cells_.size();
  last_.reset();
  directionCount_ = 0;
  outside_.listed.clear();
  outside_.total = 0;
  other_.listed.clear();
  other_.total = 0;
  ++version_;
}

void SwitchCoverage::CountStray(StrayList& list, CorvalaHandle handle, std::int32_t switchNumber) {
  ++list.total;
  for (StrayEvents& entry : list.listed) {
    if (entry.handle == handle && entry.switchNumber == switchNumber) {
      ++entry.count;
      return;
    }
  }
  // Capacity was reserved: this never allocates.
  if (list.listed.size() < kStrayListed) list.listed.push_back({handle, switchNumber, 1});
}

void SwitchCoverage::Count(CorvalaHandle board, std::int32_t switchNumber, std::int32_t direction,
                           std::int64_t receivedNs) {
  std::lock_guard lock(mutex_);
  ++version_;
  ++summary_.events;
  if (board != handle_) {
    ++summary_.otherHandles;
    CountStray(other_, board, switchNumber);
    return;
  }
  if (!range_.Contains(switchNumber)) {
    ++summary_.outsideRange;
    CountStray(outside_, board, switchNumber);
    return;
  }
  SwitchCell& cell = cells_[range_.Index(switchNumber)];
  switch (cell.seen) {
    case SwitchSeen::Untouched:
      cell.seen = SwitchSeen::OneDirection;
      cell.firstDirection = direction;
      --summary_.untouched;
      ++summary_.oneDirection;
      break;
    case SwitchSeen::OneDirection:
      if (direction != cell.firstDirection) {
        cell.seen = SwitchSeen::Checked;
        --summary_.oneDirection;
        ++summary_.checked;
      }
      break;
    case SwitchSeen::Checked:
      break;
  }
  if (cell.changes > 0 && receivedNs - cell.lastChangedNs < windowNs_) {
    if (cell.chatter++ == 0) ++summary_.chattering;
  }
  ++cell.changes;
  cell.position = direction;
  cell.lastChangedNs = receivedNs;
  last_ = switchNumber;
  const auto seenEnd = directions_.begin() + static_cast<std::ptrdiff_t>(directionCount_);
  if (directionCount_ < kDirectionsListed &&
      std::find(directions_.begin(), seenEnd, direction) == seenEnd) {
    directions_[directionCount_++] = direction;
  }
}

void SwitchCoverage::Reset() {
  std::lock_guard lock(mutex_);
  Clear();
}

void SwitchCoverage::SetChatterWindow(std::int64_t windowNs) {
  std::lock_guard lock(mutex_);
  windowNs_ = windowNs;
}

SwitchCell SwitchCoverage::Cell(std::int32_t switchNumber) const {
  std::lock_guard lock(mutex_);
  return range_.Contains(switchNumber) ? cells_[range_.Index(switchNumber)] : SwitchCell{};
}

std::vector<SwitchCell> SwitchCoverage::Cells(std::int32_t first, std::int32_t last) const {
  std::lock_guard lock(mutex_);
  first = std::max(first, range_.first);
  last = std::min(last, range_.last);
  if (last < first) return {};
  return {cells_.begin() + static_cast<std::ptrdiff_t>(range_.Index(first)),
          cells_.begin() + static_cast<std::ptrdiff_t>(range_.Index(last)) + 1};
}

CoverageSummary SwitchCoverage::Summary() const {
  std::lock_guard lock(mutex_);
  return summary_;
}

std::optional<std::int32_t> SwitchCoverage::LastChanged() const {
  std::lock_guard lock(mutex_);
  return last_;
}

std::vector<std::int32_t> SwitchCoverage::DirectionsSeen() const {
  std::lock_guard lock(mutex_);
  return {directions_.begin(), directions_.begin() + static_cast<std::ptrdiff_t>(directionCount_)};
}

std::vector<std::int32_t> SwitchCoverage::SwitchesSeen(SwitchSeen seen) const {
  std::lock_guard lock(mutex_);
  std::vector<std::int32_t> found;
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    if (cells_[i].seen == seen) found.push_back(range_.first + static_cast<std::int32_t>(i));
  }
  return found;
}

std::vector<std::int32_t> SwitchCoverage::ChatteringSwitches() const {
  std::lock_guard lock(mutex_);
  std::vector<std::int32_t> found;
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    if (cells_[i].chatter > 0) found.push_back(range_.first + static_cast<std::int32_t>(i));
  }
  return found;
}

std::vector<StrayEvents> SwitchCoverage::OutsideRange() const {
  std::lock_guard lock(mutex_);
  return outside_.listed;
}

std::vector<StrayEvents> SwitchCoverage::OtherHandles() const {
  std::lock_guard lock(mutex_);
  return other_.listed;
}

std::uint64_t SwitchCoverage::Version() const {
  std::lock_guard lock(mutex_);
  return version_;
}
