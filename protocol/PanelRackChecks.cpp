#include "PanelRackChecks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <variant>

namespace {

// Entries a state holds for one kind: its channels, at most what a message carries.
std::size_t EntriesOf(const BOARDCAPS& caps, ChannelKind kind) {
  return static_cast<std::size_t>(std::min(Channels(caps, kind).Size(), kMaxChannelsPerKind));
}

bool Fits(std::size_t have, const BOARDCAPS& caps, ChannelKind kind) {
  return std::uint64_t{have} == Channels(caps, kind).Size();
}

}  // namespace

PanelBoardState PanelBlankState(const BOARDCAPS& caps) {
  PanelBoardState s;
  s.leds.assign(EntriesOf(caps, ChannelKind::Led), 0);
  s.switches.assign(EntriesOf(caps, ChannelKind::Switch), 0);
  s.digits.assign(EntriesOf(caps, ChannelKind::SevenSegment), PanelDigit{});
  s.datalines.assign(EntriesOf(caps, ChannelKind::Dataline), 0);
  return s;
}

bool PanelStateFits(const BOARDCAPS& caps, const PanelBoardState& s) {
  return Fits(s.leds.size(), caps, ChannelKind::Led) &&
         Fits(s.switches.size(), caps, ChannelKind::Switch) &&
         Fits(s.digits.size(), caps, ChannelKind::SevenSegment) &&
         Fits(s.datalines.size(), caps, ChannelKind::Dataline);
}

bool PanelRequestFitsRack(const PanelRequest& request, const std::vector<PanelBoardInfo>& boards) {
  struct Visitor {
    const std::vector<PanelBoardInfo>& boards;
    bool operator()(const PanelHello&) const { return false; }
    bool operator()(const PanelPressSwitch& m) const {
      if (m.board >= boards.size()) return false;
      return Channels(boards[m.board].caps, ChannelKind::Switch).Contains(m.switchNumber) &&
             (m.direction == CORVALA_SWITCH_PRESSED || m.direction == CORVALA_SWITCH_RELEASED);
    }
    bool operator()(const PanelSetAnalog& m) const {
      return m.board < boards.size() && m.value >= 0 && m.value <= CORVALA_SIM_ANALOG_MAX &&
             (boards[m.board].caps.dwFeatures & CORVALA_FEATURE_ANALOG) != 0;
    }
    bool operator()(const PanelSetUnplugged& m) const { return m.board < boards.size(); }
  };
  return std::visit(Visitor{boards}, request);
}

bool ApplyPanelUpdate(PanelRack& rack, const PanelUpdate& update) {
  for (const auto& [index, state] : update.boards) {
    if (index >= rack.boards.size() || !PanelStateFits(rack.boards[index].caps, state)) {
      return false;
    }
  }
  for (const auto& [index, state] : update.boards) rack.states[index] = state;
  rack.stateVersion = update.stateVersion;
  return true;
}
