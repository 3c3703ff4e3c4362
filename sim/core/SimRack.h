#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CorvalaAPI.h"
#include "CorvalaSim.h"
#include "UnitBoardcaps.h"

namespace corvala::sim {

// What an encoder does wrong; all off by default.
struct EncoderFaults {
  int32_t bounceCount = 0;        // chatters (open-close pairs) of the same contact per transition
  uint32_t bounceMicros = 0;      // how long each chatter takes
  int8_t deadContact = -1;        // 0 A, 1 B: that contact never reports
  bool swapped = false;           // A and B wired the other way round: turns report reversed
  uint32_t mergeBelowMicros = 0;  // transitions closer than this are merged (a slow sampler)
};

// What a selector does wrong; all off by default (a three-position toggle has none).
struct SelectorFaults {
  int32_t shortedA = -1, shortedB = -1;  // two positions that close together
  int32_t deadPosition = -1;             // its switch never reports
  uint32_t makeBeforeBreakMicros = 0;    // the next position closes this long before the last opens
};

// A group of a board's switches that a cockpit builder sees as one control.
struct ControlConfig {
  std::string name;                  // unique on its board
  int32_t kind = 0;                  // CORVALA_SIM_CONTROL_*
  std::vector<int32_t> switches;     // encoder {A, B}; toggle {first, second}; selector positions
  int32_t transitionsPerDetent = 4;  // encoders: 1, 2 or 4
  int32_t closedDirection = CORVALA_SWITCH_PRESSED;  // what a closed contact reports
  EncoderFaults encoderFaults;
  SelectorFaults selectorFaults;
};

// One board as the rack defines it.
struct BoardConfig {
  std::string identifier;
  CorvalaHandle handle = 0;
  BOARDCAPS caps{};
  int32_t analogValue = 0;
  std::vector<int32_t> closedSwitches;  // switches that start closed, each in First..Last
  // Faults of single channels, so a check-out can be tried without hardware.
  std::vector<int32_t> chatteringSwitches;  // each change comes with chatterBounces extra pairs
  int32_t chatterBounces = 0;
  std::vector<int32_t> silentSwitches;  // never report a change
  std::vector<int32_t> deadLeds;        // accepted and read back on, never lit on the panel
  int32_t analogJitter = 0;             // each read is off by up to this much either way
  bool analogSweep = false;  // sweeps up and down from analogValue instead of holding there
  std::vector<ControlConfig> controls;  // each switch in at most one
};

// Where a control stands at open: a selector's or toggle's position, from the closed switches
// (a selector with none closed at its first position, a toggle in the middle); an encoder at
// position 0 in the quadrature phase its closed switches give.
struct ControlStart {
  int32_t position = 0;
  int32_t phase = 0;  // encoders: 0..3 (ControlEvents.h)
};

// The most extra bounce pairs a chattering switch delivers per change.
inline constexpr int32_t kMaxChatterBounces = 16;
// What a rack file's chattering switches bounce unless it says otherwise.
inline constexpr int32_t kDefaultChatterBounces = 2;

// What a switch does wrong, per switch of First..Last.
enum class SwitchFault : uint8_t { None, Chattering, Silent };

// What a board shows and accepts right now, in plain per-board vectors so the whole rack
// copies cheaply into a snapshot.
struct BoardState {
  bool bound = false;
  bool unplugged = false;
  uint32_t enabled = 0;  // CORVALA_SIM_ENABLED_* bits
  CorvalaSwitchCallback callback = nullptr;
  std::vector<uint8_t> leds;           // one per LED, First..Last
  std::vector<char> digits;            // one character per digit, ' ' when blank
  std::vector<uint8_t> decimalPoints;  // one per digit
  std::vector<uint8_t> datalines;      // one per data line
  // One per switch, 1 closed: where the rack file put it at open and the panel last moved it
  // (events the control interface emits do not move it). A control's switches read as the
  // board reads them where the control last stood, faults applied (ControlContacts).
  std::vector<uint8_t> switches;
  int32_t brightness = 0;
  bool analogFixed = false;
  int32_t analogValue = 0;  // where it holds, or where the sweep started
  // One per control, as CorvalaSimControl::position: where the panel or the control interface
  // last turned or moved it.
  std::vector<int32_t> controls;
};

struct Board {
  BoardConfig config;
  ChannelRange leds;
  ChannelRange switches;
  ChannelRange digits;
  ChannelRange datalines;
  BoardState state;
  std::vector<SwitchFault> switchFaults;    // one per switch, First..Last
  std::vector<uint8_t> deadLeds;            // one per LED, 1 when dead
  std::vector<ControlStart> controlStarts;  // one per control
  // One per switch when a control reports a closed contact as released (closedDirection 0):
  // 1 for its switches. Empty when none does.
  std::vector<uint8_t> closedReleased;
  // When its state last changed, in Simulator::stamps; the panel endpoint copies only the
  // boards that changed since it last looked.
  uint64_t changed = 0;

  bool HasAnalog() const { return (config.caps.dwFeatures & CORVALA_FEATURE_ANALOG) != 0; }
};

// A board with its outputs dark and blank, its switches as the rack defines them.
Board MakeBoard(const BoardConfig& config);

// Puts the board's switches and controls back where the rack defines them: the closed ones
// closed, each control at its start with its switches as the board reads them there.
void ResetSwitches(Board& board);

// The direction a closed switch of the board reports.
int32_t ClosedDirection(const Board& board, int32_t switchNumber);

// Channels of the kinds a board keeps state for (all but servos), as CORVALA_SIM_MAX_RACK_CHANNELS
// counts them.
inline uint64_t ChannelsWithState(const BOARDCAPS& caps) {
  return Channels(caps, ChannelKind::Led).Size() + Channels(caps, ChannelKind::Switch).Size() +
         Channels(caps, ChannelKind::SevenSegment).Size() +
         Channels(caps, ChannelKind::Dataline).Size();
}

// The largest bounce pairs of an encoder's contact per transition.
inline constexpr int32_t kMaxEncoderBounces = kMaxChatterBounces;

// 0 when the rack can be built; else the CORVALA_SIM_ERR_* code that says why not.
int32_t CheckRack(const std::vector<BoardConfig>& rack);

}  // namespace corvala::sim
