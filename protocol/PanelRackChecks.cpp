/*
 * Builds blank board states sized from a board's capabilities and its controls, and checks states,
 * control layouts and decoded requests against the boards of a rack. Each state vector's length
 * comes from the channel count of one kind, and controls add one position each. Requests go
 * through one visitor over the request variant, whose turn and position checks share a single
 * bounds-checked control lookup. ApplyPanelUpdate checks every entry of an update before it stores
 * any of them.
 */
#include "PanelRackChecks.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <set>
#include <variant>

namespace {

// Entries a state holds for one kind: its channels, at most what a message carries.
std::size_t EntriesOf(const BOARDCAPS& caps, ChannelKind kind) {
  // The min is taken before the cast back to size_t, so the length never exceeds
  // kMaxChannelsPerKind.
  return static_cast<std::size_t>(std::min(Channels(caps, kind).Size(), kMaxChannelsPerKind));
}

bool Fits(std::size_t have, const BOARDCAPS& caps, ChannelKind kind) {
  // A length fits only when it equals the channel count exactly, with have widened to
  // std::uint64_t before the comparison.
  return std::uint64_t{have} == Channels(caps, kind).Size();
}

}  // namespace

PanelBoardState PanelBlankState(const BOARDCAPS& caps) {
  PanelBoardState s;
  s.leds.assign(EntriesOf(caps, ChannelKind::Led), 0);
  s.switches.assign(EntriesOf(caps, ChannelKind::Switch), 0);
  // Each digit starts as a value-initialized PanelDigit.
  s.digits.assign(EntriesOf(caps, ChannelKind::SevenSegment), PanelDigit{});
  s.datalines.assign(EntriesOf(caps, ChannelKind::Dataline), 0);
  return s;
}

PanelBoardState PanelBlankState(const PanelBoardInfo& board) {
  PanelBoardState s = PanelBlankState(board.caps);
  // Control positions come from the board's control list, not from its capabilities: one entry per
  // control, each at position 0.
  s.controls.assign(board.controls.size(), 0);
  return s;
}

bool PanelStateFits(const PanelBoardInfo& board, const PanelBoardState& s) {
  // A control count mismatch returns before the loop, so indexing board.controls by the state's
  // indices stays in range.
  if (!PanelStateFits(board.caps, s) || s.controls.size() != board.controls.size()) return false;
  for (std::size_t i = 0; i < s.controls.size(); ++i) {
    const std::int32_t positions = PanelControlPositions(board.controls[i]);
    // Only controls with a positive position count are range-checked. For a control with 3
    // positions, 0, 1 and 2 fit, while -1 and 3 do not.
    if (positions > 0 && (s.controls[i] < 0 || s.controls[i] >= positions)) return false;
  }
  return true;
}

bool PanelControlsFit(const PanelBoardInfo& board) {
  const ChannelRange switches = Channels(board.caps, ChannelKind::Switch);
  std::set<std::int32_t> used;
  std::set<std::string> names;
  for (const PanelControlInfo& c : board.controls) {
    // A second control with a name already seen makes insert report false.
    if (!names.insert(c.name).second) return false;
    for (const std::int32_t number : c.switches) {
      // used spans all controls, so a switch listed twice fails whether the two listings are in
      // one control or in two.
      if (!switches.Contains(number) || !used.insert(number).second) return false;
    }
  }
  return true;
}

std::optional<std::uint32_t> FindControl(const PanelBoardInfo& board, const std::string& control) {
  for (std::size_t i = 0; i < board.controls.size(); ++i) {
    // A name match wins over an index: a control named "2" is found by name even when another
    // control sits at index 2.
    if (board.controls[i].name == control) return static_cast<std::uint32_t>(i);
  }
  std::uint32_t index = 0;
  const char* end = control.data() + control.size();
  const auto [ptr, ec] = std::from_chars(control.data(), end, index);
  // from_chars takes unsigned decimal digits only and must consume the whole string, so "+1", "
  // 1", "1x", the empty string, values past uint32_t and indices at or past the control count all
  // give nullopt. With three controls, "2" gives 2 and "3" nothing.
  if (control.empty() || ec != std::errc() || ptr != end || index >= board.controls.size()) {
    return std::nullopt;
  }
  return index;
}

bool PanelStateFits(const BOARDCAPS& caps, const PanelBoardState& s) {
  // Stops at the first kind whose vector length differs from its capability count.
  return Fits(s.leds.size(), caps, ChannelKind::Led) &&
         Fits(s.switches.size(), caps, ChannelKind::Switch) &&
         Fits(s.digits.size(), caps, ChannelKind::SevenSegment) &&
         Fits(s.datalines.size(), caps, ChannelKind::Dataline);
}

bool PanelRequestFitsRack(const PanelRequest& request, const std::vector<PanelBoardInfo>& boards) {
  struct Visitor {
    const std::vector<PanelBoardInfo>& boards;
    // Hello belongs to the first frame only, so in this check it always fails.
    bool operator()(const PanelHello&) const { return false; }
    bool operator()(const PanelPressSwitch& m) const {
      if (m.board >= boards.size()) return false;
      // The board index is checked before boards is indexed, and the direction must be one of the
      // two named switch constants.
      return Channels(boards[m.board].caps, ChannelKind::Switch).Contains(m.switchNumber) &&
             (m.direction == CORVALA_SWITCH_PRESSED || m.direction == CORVALA_SWITCH_RELEASED);
    }
    // The value range includes both ends, and the board check comes before the feature-bit lookup
    // so boards is never indexed out of range.
    bool operator()(const PanelSetAnalog& m) const {
      return m.board < boards.size() && m.value >= 0 && m.value <= CORVALA_SIM_ANALOG_MAX &&
             (boards[m.board].caps.dwFeatures & CORVALA_FEATURE_ANALOG) != 0;
    }
    bool operator()(const PanelSetUnplugged& m) const { return m.board < boards.size(); }
    // The detent range is symmetric around zero, so a turn of 0 detents passes, while a rate below
    // 1 fails.
    bool operator()(const PanelTurnEncoder& m) const {
      const PanelControlInfo* c = Control(m.board, m.control);
      return c != nullptr && c->kind == CORVALA_SIM_CONTROL_ENCODER &&
             m.detents >= -CORVALA_SIM_MAX_TURN_DETENTS &&
             m.detents <= CORVALA_SIM_MAX_TURN_DETENTS && m.detentsPerSecond >= 1 &&
             m.detentsPerSecond <= kMaxDetentsPerSecond;
    }
    bool operator()(const PanelSetPosition& m) const {
      const PanelControlInfo* c = Control(m.board, m.control);
      // A control with no positions accepts no position here, though PanelStateFits skips such
      // controls.
      return c != nullptr && m.position >= 0 && m.position < PanelControlPositions(*c);
    }
    const PanelControlInfo* Control(std::uint32_t board, std::uint32_t control) const {
      // Null when either index is out of range, so callers test only the pointer.
      if (board >= boards.size() || control >= boards[board].controls.size()) return nullptr;
      return &boards[board].controls[control];
    }
  };
  // std::visit calls the overload for whichever alternative the request holds.
  return std::visit(Visitor{boards}, request);
}

bool ApplyPanelUpdate(PanelRack& rack, const PanelUpdate& update) {
  // Validation only: a bad index or state returns before anything is stored, leaving rack.states
  // and stateVersion untouched.
  for (const auto& [index, state] : update.boards) {
    if (index >= rack.boards.size() || !PanelStateFits(rack.boards[index], state)) {
      return false;
    }
  }
  // States are stored in update order, so a later entry for an index overwrites an earlier one.
  for (const auto& [index, state] : update.boards) rack.states[index] = state;
  // The version is taken from the update even when the update lists no boards.
  rack.stateVersion = update.stateVersion;
  return true;
}
