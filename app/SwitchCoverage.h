// A board check-out's switch side: per switch of First..Last whether it was seen in one
// direction or in two, where it is, how often it changed and whether it chatters; events
// outside the range or of another handle are findings of their own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "CorvalaAPI.h"
#include "UnitBoardcaps.h"

enum class SwitchSeen : std::uint8_t {
  Untouched,     // no event yet
  OneDirection,  // events, all with one direction value
  Checked,       // two different direction values seen
};

struct SwitchCell {
  SwitchSeen seen = SwitchSeen::Untouched;
  std::int32_t firstDirection = 0;  // the first direction value seen
  std::int32_t position = 0;        // the last direction value: where the switch is now
  std::uint32_t changes = 0;
  std::uint32_t chatter = 0;  // changes that came within the chatter window of the one before
  std::int64_t lastChangedNs = 0;
};

// Events that are not of one of the board's switches, by handle and switch number.
struct StrayEvents {
  CorvalaHandle handle = 0;
  std::int32_t switchNumber = 0;
  std::uint64_t count = 0;
};

struct CoverageSummary {
  std::size_t checked = 0;
  std::size_t oneDirection = 0;
  std::size_t untouched = 0;
  std::size_t chattering = 0;
  std::uint64_t outsideRange = 0;  // events of this handle outside First..Last
  std::uint64_t otherHandles = 0;  // events of any other handle
  std::uint64_t events = 0;        // every event heard, all of the above included
};

// Counting is O(1) per event and allocates nothing, so a burst on the library's thread is
// never slowed by the window. Every member may run on any thread.
class SwitchCoverage {
 public:
  // Distinct (handle, switch) pairs listed per kind of stray event; more are only counted.
  static constexpr std::size_t kStrayListed = 64;
  // Distinct direction values kept for the legend.
  static constexpr std::size_t kDirectionsListed = 8;

  // switches is cut to WithinKindLimit.
  SwitchCoverage(CorvalaHandle handle, ChannelRange switches, std::int64_t chatterWindowNs);

  // One event as the library delivered it, stamped when the console received it.
  void Count(CorvalaHandle board, std::int32_t switchNumber, std::int32_t direction,
             std::int64_t receivedNs);
  // Everything back to untouched; the chatter window stays. What it cleared is kept until the
  // next reset, for UndoReset.
  void Reset();
  // The last reset undone: what it cleared comes back, with what was counted since on top.
  // False when there is no reset to undo (none yet, or it was undone already).
  bool UndoReset();
  bool CanUndoReset() const;
  // Counts from now on with this window (a change within it of the one before is chatter).
  void SetChatterWindow(std::int64_t windowNs);

  CorvalaHandle Handle() const { return handle_; }
  ChannelRange Switches() const { return range_; }
  // The cell of a switch of First..Last.
  SwitchCell Cell(std::int32_t switchNumber) const;
  // The cells of first..last (clipped to the range), for the rows a window shows.
  std::vector<SwitchCell> Cells(std::int32_t first, std::int32_t last) const;
  CoverageSummary Summary() const;
  // The switch that changed last.
  std::optional<std::int32_t> LastChanged() const;
  // The direction values seen, in the order first seen (at most kDirectionsListed).
  std::vector<std::int32_t> DirectionsSeen() const;
  // The switches in that state, ascending.
  std::vector<std::int32_t> SwitchesSeen(SwitchSeen seen) const;
  std::vector<std::int32_t> ChatteringSwitches() const;
  std::vector<StrayEvents> OutsideRange() const;
  std::vector<StrayEvents> OtherHandles() const;
  // Grows with every event and reset: a window repaints when it moved, at most once a frame.
  std::uint64_t Version() const;

 private:
  struct StrayList {
    std::vector<StrayEvents> listed;  // reserved to kStrayListed, never grown past it
    std::uint64_t total = 0;
  };
  // What a reset cleared.
  struct Cleared {
    std::vector<SwitchCell> cells;
    CoverageSummary summary;
    std::optional<std::int32_t> last;
    std::vector<std::int32_t> directions;
    StrayList outside, other;
  };
  static void CountStray(StrayList& list, CorvalaHandle handle, std::int32_t switchNumber);
  static void AddStrays(StrayList& into, const StrayList& earlier);
  void Clear();

  const CorvalaHandle handle_;
  const ChannelRange range_;
  mutable std::mutex mutex_;
  std::int64_t windowNs_;
  std::vector<SwitchCell> cells_;
  CoverageSummary summary_;
  std::optional<std::int32_t> last_;
  std::array<std::int32_t, kDirectionsListed> directions_{};
  std::size_t directionCount_ = 0;
  StrayList outside_;
  StrayList other_;
  std::uint64_t version_ = 0;
  std::optional<Cleared> cleared_;
};
