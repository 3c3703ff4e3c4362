// A sample rack and the byte helpers the protocol tests share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "PanelProtocol.h"
#include "support/SupportCaps.h"

namespace protocol_samples {

inline BOARDCAPS Caps(int leds, int switches, int digits, int datalines, bool analog = false) {
  return CapsBuilder()
      .With(ChannelKind::Led, leds, 1)
      .With(ChannelKind::Switch, switches)
      .With(ChannelKind::SevenSegment, digits)
      .With(ChannelKind::Dataline, datalines)
      .Type("3A1F0")  // full field, no terminator
      .Date("20190412")
      .Features(analog ? CORVALA_FEATURE_ANALOG : 0)
      .UpdateLevel(7);
}

// Two boards with every kind of state set somewhere.
inline PanelRack SampleRack() {
  PanelRack rack;
  rack.processId = 4242;
  rack.stateVersion = 0x1122334455667788ull;
  rack.boards.push_back({"00A1B2", 1, Caps(13, 9, 3, 2, true)});
  rack.boards.push_back({"00C3D4", 7, Caps(0, 4, 0, 0)});
  for (const PanelBoardInfo& b : rack.boards) rack.states.push_back(PanelBlankState(b.caps));
  PanelBoardState& s = rack.states[0];
  s.leds[0] = 1;
  s.leds[12] = 1;
  s.switches[8] = 1;
  s.digits[0] = {'-', false};
  s.digits[2] = {'F', true};
  s.datalines[1] = 1;
  s.brightness = -3;
  s.analog = CORVALA_SIM_ANALOG_MAX;
  s.enabled = CORVALA_SIM_ENABLED_ALL;
  s.bound = true;
  rack.states[1].unplugged = true;
  return rack;
}

// A frame without its length prefix.
inline std::vector<std::uint8_t> Payload(const std::vector<std::uint8_t>& frame) {
  return {frame.begin() + 4, frame.end()};
}

inline void PutU32(std::vector<std::uint8_t>& p, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    p[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace protocol_samples
