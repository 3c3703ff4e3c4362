/*
 * Tracks how far each switch in one board's range has been exercised. Count sorts each event into
 * another handle's, one outside the range, or an update of that switch's cell, and moves the
 * summary counters in step with the cell, so Summary needs no scan. Reset keeps what it cleared
 * for a single UndoReset, which merges that state with what was counted since. Every public member
 * takes the one mutex, and version_ rises on each change so a window can tell when to repaint.
 */
#include "SwitchCoverage.h"

#include <algorithm>

SwitchCoverage::SwitchCoverage(CorvalaHandle handle, ChannelRange switches,
                               std::int64_t chatterWindowNs)
    : handle_(handle), range_(WithinKindLimit(switches)), windowNs_(chatterWindowNs) {
  // Clearing a vector keeps its capacity, so these reservations outlast every Clear and CountStray
  // can append without allocating.
  outside_.listed.reserve(kStrayListed);
  other_.listed.reserve(kStrayListed);
  Clear();
}

void SwitchCoverage::Clear() {
  // untouched starts at the cell count; each state change in Count moves one switch between
  // counters, so untouched + oneDirection + checked always equals cells_.size().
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
  // total counts every event, including those of pairs beyond the first kStrayListed distinct
  // ones, which are counted but not listed.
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
  // The handle is tested first, so an event from another board lands in other_ even when its
  // switch number is also outside the range.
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
  // A cell only moves forward, from Untouched to OneDirection to Checked. A repeat of the first
  // direction leaves it in OneDirection.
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
  // The first change of a switch never chatters. With a 5 ms window, events at 0 and 3 ms give
  // chatter 1, but summary_.chattering rises only on a switch's first chatter.
  if (cell.changes > 0 && receivedNs - cell.lastChangedNs < windowNs_) {
    if (cell.chatter++ == 0) ++summary_.chattering;
  }
  ++cell.changes;
  cell.position = direction;
  cell.lastChangedNs = receivedNs;
  last_ = switchNumber;
  const auto seenEnd = directions_.begin() + static_cast<std::ptrdiff_t>(directionCount_);
  // Only the first kDirectionsListed distinct values are kept, in the order first seen; a ninth
  // distinct value is not listed.
  if (directionCount_ < kDirectionsListed &&
      std::find(directions_.begin(), seenEnd, direction) == seenEnd) {
    directions_[directionCount_++] = direction;
  }
}

void SwitchCoverage::Reset() {
  std::lock_guard lock(mutex_);
  // A second Reset overwrites the snapshot, so only the latest reset can be undone.
  cleared_ = Cleared{
      cells_,
      summary_,
      last_,
      {directions_.begin(), directions_.begin() + static_cast<std::ptrdiff_t>(directionCount_)},
      outside_,
      other_};
  Clear();
}

namespace {

// A switch's cell as it was before a reset (earlier) with the events counted since (later).
SwitchCell Joined(const SwitchCell& earlier, const SwitchCell& later) {
  // A cell untouched on either side is taken whole from the other side. Otherwise position and
  // lastChangedNs come from the later cell, and counts add up. For example, earlier OneDirection
  // with first 1 and later OneDirection with first 0 join as Checked.
  if (later.seen == SwitchSeen::Untouched) return earlier;
  if (earlier.seen == SwitchSeen::Untouched) return later;
  SwitchCell cell = later;
  cell.firstDirection = earlier.firstDirection;
  cell.changes = earlier.changes + later.changes;
  cell.chatter = earlier.chatter + later.chatter;
  const bool twoValues = earlier.seen == SwitchSeen::Checked || later.seen == SwitchSeen::Checked ||
                         earlier.firstDirection != later.firstDirection;
  cell.seen = twoValues ? SwitchSeen::Checked : SwitchSeen::OneDirection;
  return cell;
}

}  // namespace

void SwitchCoverage::AddStrays(StrayList& into, const StrayList& earlier) {
  // Earlier entries come first; later ones merge into a matching pair or are appended while there
  // is room. Totals add up whether or not a pair is listed.
  StrayList joined = earlier;
  joined.listed.reserve(kStrayListed);
  joined.total += into.total;
  for (const StrayEvents& later : into.listed) {
    const auto same =
        std::find_if(joined.listed.begin(), joined.listed.end(), [&](const StrayEvents& e) {
          return e.handle == later.handle && e.switchNumber == later.switchNumber;
        });
    if (same != joined.listed.end())
      same->count += later.count;
    else if (joined.listed.size() < kStrayListed)
      joined.listed.push_back(later);
  }
  into = std::move(joined);
}

bool SwitchCoverage::UndoReset() {
  std::lock_guard lock(mutex_);
  if (!cleared_) return false;
  const Cleared earlier = std::move(*cleared_);
  // Clearing the snapshot makes CanUndoReset false, so the same reset cannot be undone twice.
  cleared_.reset();
  // The state counters are rebuilt by a scan because joining can move a switch to another state,
  // while the event counters simply add up.
  CoverageSummary summary;
  summary.events = earlier.summary.events + summary_.events;
  summary.outsideRange = earlier.summary.outsideRange + summary_.outsideRange;
  summary.otherHandles = earlier.summary.otherHandles + summary_.otherHandles;
  // Both vectors have range_.Size() entries, since range_ is const and Clear sizes cells_ from it.
  for (std::size_t i = 0; i < cells_.size() && i < earlier.cells.size(); ++i) {
    cells_[i] = Joined(earlier.cells[i], cells_[i]);
    summary.untouched += cells_[i].seen == SwitchSeen::Untouched ? 1 : 0;
    summary.oneDirection += cells_[i].seen == SwitchSeen::OneDirection ? 1 : 0;
    summary.checked += cells_[i].seen == SwitchSeen::Checked ? 1 : 0;
    summary.chattering += cells_[i].chatter != 0 ? 1 : 0;
  }
  summary_ = summary;
  // A switch that changed since the reset stays the last one; the earlier value is used only if
  // none did.
  if (!last_) last_ = earlier.last;
  // The values seen before the reset first, then the new ones.
  std::array<std::int32_t, kDirectionsListed> directions{};
  std::size_t count = 0;
  // add drops duplicates and stops at kDirectionsListed, so the merged list keeps the same rules
  // as Count.
  const auto add = [&](std::int32_t value) {
    const auto end = directions.begin() + static_cast<std::ptrdiff_t>(count);
    if (count < kDirectionsListed && std::find(directions.begin(), end, value) == end)
      directions[count++] = value;
  };
  for (std::int32_t value : earlier.directions) add(value);
  for (std::size_t i = 0; i < directionCount_; ++i) add(directions_[i]);
  directions_ = directions;
  directionCount_ = count;
  AddStrays(outside_, earlier.outside);
  AddStrays(other_, earlier.other);
  ++version_;
  return true;
}

bool SwitchCoverage::CanUndoReset() const {
  std::lock_guard lock(mutex_);
  return cleared_.has_value();
}

void SwitchCoverage::SetChatterWindow(std::int64_t windowNs) {
  std::lock_guard lock(mutex_);
  // Only later Count calls use the new window; chatter already counted stays.
  windowNs_ = windowNs;
}

SwitchCell SwitchCoverage::Cell(std::int32_t switchNumber) const {
  std::lock_guard lock(mutex_);
  // A number outside the range gives a default, untouched cell.
  return range_.Contains(switchNumber) ? cells_[range_.Index(switchNumber)] : SwitchCell{};
}

std::vector<SwitchCell> SwitchCoverage::Cells(std::int32_t first, std::int32_t last) const {
  std::lock_guard lock(mutex_);
  // For a range of 10..20, a request for 5..12 is clipped to 10..12 and returns three cells
  // starting at index 0. A request wholly outside the range gives last < first and an empty
  // vector.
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
    // Index i maps back to switch range_.first + i, so the result is ascending.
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
  // Returns at most kStrayListed pairs; events past that appear only in the summary counts.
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
