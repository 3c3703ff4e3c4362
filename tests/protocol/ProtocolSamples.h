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

// The controls of the sample rack's first board (switches 0..8): an encoder on 0 and 1, a
// three-position selector on 2..4, a toggle on 5 and 6; names of one length, so a test can
// swap them in place.
inline std::vector<PanelControlInfo> SampleControls() {
  return {{"HDG", CORVALA_SIM_CONTROL_ENCODER, {0, 1}, 4},
          {"MOD", CORVALA_SIM_CONTROL_SELECTOR, {2, 3, 4}, 0},
          {"GEA", CORVALA_SIM_CONTROL_TOGGLE, {5, 6}, 0}};
}

// Two boards with every kind of state set somewhere.
inline PanelRack SampleRack() {
  PanelRack rack;
  rack.processId = 4242;
  rack.stateVersion = 0x1122334455667788ull;
  rack.boards.push_back({"00A1B2", 1, Caps(13, 9, 3, 2, true), SampleControls()});
  rack.boards.push_back({"00C3D4", 7, Caps(0, 4, 0, 0), {}});
  for (const PanelBoardInfo& b : rack.boards) rack.states.push_back(PanelBlankState(b));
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
  s.controls = {-7, 2, 1};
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
