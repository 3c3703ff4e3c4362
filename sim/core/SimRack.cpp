#include "SimRack.h"

#include <unordered_set>

namespace corvala::sim {

Board MakeBoard(const BoardConfig& config) {
  Board board;
  board.config = config;
  const BOARDCAPS& caps = config.caps;
  board.leds = Channels(caps, ChannelKind::Led);
  board.switches = Channels(caps, ChannelKind::Switch);
  board.digits = Channels(caps, ChannelKind::SevenSegment);
  board.datalines = Channels(caps, ChannelKind::Dataline);
  board.state.leds.assign(board.leds.Size(), 0);
  board.state.digits.assign(board.digits.Size(), ' ');
  board.state.decimalPoints.assign(board.digits.Size(), 0);
  board.state.datalines.assign(board.datalines.Size(), 0);
  board.state.analogValue = config.analogValue;
  board.state.controls.assign(config.controls.size(), 0);
  board.switchFaults.assign(board.switches.Size(), SwitchFault::None);
  const auto markSwitches = [&board](const std::vector<int32_t>& numbers, SwitchFault fault) {
    for (int32_t n : numbers) {
      if (board.switches.Contains(n)) board.switchFaults[board.switches.Index(n)] = fault;
    }
  };
  markSwitches(config.chatteringSwitches, SwitchFault::Chattering);
  markSwitches(config.silentSwitches, SwitchFault::Silent);
  board.deadLeds.assign(board.leds.Size(), 0);
  for (int32_t n : config.deadLeds) {
    if (board.leds.Contains(n)) board.deadLeds[board.leds.Index(n)] = 1;
  }
  ResetSwitches(board);
  return board;
}

void ResetSwitches(Board& board) {
  board.state.switches.assign(board.switches.Size(), 0);
  for (int32_t closed : board.config.closedSwitches) {
    if (board.switches.Contains(closed)) board.state.switches[board.switches.Index(closed)] = 1;
  }
}

namespace {

// The kinds a board keeps state for; servos are only described.
constexpr ChannelKind kKindsWithState[] = {ChannelKind::Led, ChannelKind::Switch,
                                           ChannelKind::SevenSegment, ChannelKind::Dataline};

bool TooWide(const BOARDCAPS& caps) {
  for (ChannelKind kind : kKindsWithState) {
    if (Channels(caps, kind).Size() > kMaxChannelsPerKind) return true;
  }
  return false;
}

}  // namespace

int32_t CheckRack(const std::vector<BoardConfig>& rack) {
  if (rack.size() > CORVALA_SIM_MAX_BOARDS) return CORVALA_SIM_ERR_BAD_VALUE;
  std::unordered_set<std::string> identifiers;
  uint64_t channels = 0;
  for (const BoardConfig& board : rack) {
    if (board.handle == 0 || !identifiers.insert(board.identifier).second ||
        board.analogValue < 0 || board.analogValue > CORVALA_SIM_ANALOG_MAX ||
        TooWide(board.caps) || board.analogJitter < 0 ||
        board.analogJitter > CORVALA_SIM_ANALOG_MAX || board.chatterBounces < 0 ||
        board.chatterBounces > kMaxChatterBounces) {
      return CORVALA_SIM_ERR_BAD_VALUE;
    }
    channels += ChannelsWithState(board.caps);
  }
  return channels > CORVALA_SIM_MAX_RACK_CHANNELS ? CORVALA_SIM_ERR_BAD_VALUE : API_RESULT_OK;
}

}  // namespace corvala::sim
