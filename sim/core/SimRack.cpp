#include "SimRack.h"

#include <unordered_set>

namespace corvala::sim {

ChannelRange RangeOf(int32_t count, int32_t first, int32_t last) {
  if (count <= 0 || last < first) return ChannelRange{};
  return ChannelRange{first, last};
}

Board MakeBoard(const BoardConfig& config) {
  Board board;
  board.config = config;
  const BOARDCAPS& caps = config.caps;
  board.leds = RangeOf(caps.nLEDCount, caps.nLEDFirst, caps.nLEDLast);
  board.switches = RangeOf(caps.nSwitchCount, caps.nSwitchFirst, caps.nSwitchLast);
  board.digits = RangeOf(caps.n7SegmentCount, caps.n7SegmentFirst, caps.n7SegmentLast);
  board.datalines = RangeOf(caps.nDatalineCount, caps.nDatalineFirst, caps.nDatalineLast);
  board.state.leds.assign(board.leds.Size(), 0);
  board.state.digits.assign(board.digits.Size(), ' ');
  board.state.decimalPoints.assign(board.digits.Size(), 0);
  board.state.datalines.assign(board.datalines.Size(), 0);
  board.state.analogValue = config.analogValue;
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

bool TooWide(int32_t count, int32_t first, int32_t last) {
  return RangeOf(count, first, last).Size() > static_cast<std::size_t>(kMaxChannels);
}

}  // namespace

int32_t CheckRack(const std::vector<BoardConfig>& rack) {
  std::unordered_set<std::string> identifiers;
  for (const BoardConfig& board : rack) {
    const BOARDCAPS& caps = board.caps;
    if (board.handle == 0 || !identifiers.insert(board.identifier).second ||
        board.analogValue < 0 || board.analogValue > CORVALA_SIM_ANALOG_MAX ||
        TooWide(caps.nLEDCount, caps.nLEDFirst, caps.nLEDLast) ||
        TooWide(caps.nSwitchCount, caps.nSwitchFirst, caps.nSwitchLast) ||
        TooWide(caps.n7SegmentCount, caps.n7SegmentFirst, caps.n7SegmentLast) ||
        TooWide(caps.nDatalineCount, caps.nDatalineFirst, caps.nDatalineLast)) {
      return CORVALA_SIM_ERR_BAD_VALUE;
    }
  }
  return API_RESULT_OK;
}

}  // namespace corvala::sim
