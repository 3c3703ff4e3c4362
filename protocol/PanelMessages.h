// The panel protocol's vocabulary: its limits, its message types and what each message holds.
// PanelFields.h says how each is laid out in a frame; PanelProtocol.h how a conversation goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "CorvalaAPI.h"
#include "CorvalaSimConstants.h"
#include "UnitBoardcaps.h"

inline constexpr std::uint32_t kPanelProtocolVersion = 3;
inline constexpr char kPanelMagic[4] = {'C', 'V', 'P', 'N'};

// The fastest an encoder is turned, in detents per second (CorvalaSim_TurnEncoder's bound).
inline constexpr std::uint32_t kMaxDetentsPerSecond = 1000;

// Largest payload the library accepts (requests are a few bytes).
inline constexpr std::size_t kMaxRequestPayload = 64;
// Largest payload the panel accepts. A snapshot of CORVALA_SIM_MAX_BOARDS boards and an update
// of one board with kMaxChannelsPerKind channels of every kind both stay well below it, so
// every rack the library accepts reaches the panel.
inline constexpr std::size_t kMaxServerPayload = 16u * 1024u * 1024u;
// An update holds boards up to this many payload bytes before the next frame starts (a single
// board may take more).
inline constexpr std::size_t kUpdateFramePayload = 1u << 20;

// The first byte of every payload.
enum class PanelMessageType : std::uint8_t {
  Hello = 1,
  Snapshot = 2,
  Update = 3,
  Reply = 4,
  PressSwitch = 16,
  SetAnalog = 17,
  SetUnplugged = 18,
  TurnEncoder = 19,
  SetPosition = 20,
};

// One digit as shown: its character ('\0' or ' ' blank) and its decimal point.
struct PanelDigit {
  char character = ' ';
  bool decimalPoint = false;
  bool operator==(const PanelDigit&) const = default;
};

// A control a rack groups some of a board's switches into (CorvalaSimControl without its
// position, which the board's state holds).
struct PanelControlInfo {
  std::string name;       // 1..CORVALA_SIM_MAX_CONTROL_NAME characters, unique on its board
  std::int32_t kind = 0;  // CORVALA_SIM_CONTROL_*
  // Encoder {A, B}; toggle {first, second}; selector one per position, in order. Each a switch
  // of the board, none in two controls.
  std::vector<std::int32_t> switches;
  std::int32_t transitionsPerDetent = 0;  // encoder 1, 2 or 4; otherwise 0
  bool operator==(const PanelControlInfo&) const = default;
};

// What a board is; fixed while the library is open.
struct PanelBoardInfo {
  std::string identifier;
  CorvalaHandle handle = 0;
  BOARDCAPS caps{};
  std::vector<PanelControlInfo> controls;
};

// Positions a selector or toggle has (an encoder has no bound: 0).
inline std::int32_t PanelControlPositions(const PanelControlInfo& control) {
  switch (control.kind) {
    case CORVALA_SIM_CONTROL_SELECTOR:
      return static_cast<std::int32_t>(control.switches.size());
    case CORVALA_SIM_CONTROL_TOGGLE:
      return 3;
    default:
      return 0;
  }
}

// What a board shows and how it is set. Each vector holds one entry per channel of its kind
// (Channels() of the board's record).
struct PanelBoardState {
  std::vector<std::uint8_t> leds;  // 1 lit
  // 1 closed: as a rack file set it and panels last pressed or released it (events the
  // control interface emits directly do not move it).
  std::vector<std::uint8_t> switches;
  std::vector<PanelDigit> digits;
  std::vector<std::uint8_t> datalines;  // 1 on
  // One per control of the board, as CorvalaSimControl::position: encoder detents turned
  // (clockwise positive), selector position from 0, toggle 0 first / 1 middle / 2 second.
  std::vector<std::int32_t> controls;
  std::int32_t brightness = 0;
  std::int32_t analog = 0;
  std::uint32_t enabled = 0;  // CORVALA_SIM_ENABLED_* bits
  bool bound = false;
  bool unplugged = false;
  bool operator==(const PanelBoardState&) const = default;
};

// The whole rack as the panel sees it; without its states, the Snapshot message. A decoded
// snapshot has blank states, filled in by the updates that follow it.
struct PanelRack {
  std::uint32_t processId = 0;     // the console's process
  std::uint64_t stateVersion = 0;  // CorvalaSim_StateVersion when taken
  std::vector<PanelBoardInfo> boards;
  std::vector<PanelBoardState> states;  // one per board
};

// The messages. Their fields on the wire, in order, are their field lists in PanelFields.h.

struct PanelHello {
  std::uint32_t version = kPanelProtocolVersion;
};
struct PanelUpdate {
  std::uint64_t stateVersion = 0;
  std::vector<std::pair<std::uint32_t, PanelBoardState>> boards;  // rack index, new state
};
struct PanelReply {
  std::uint32_t request = 0;
  std::int32_t code = 0;
};
struct PanelPressSwitch {
  std::uint32_t request = 0;
  std::uint32_t board = 0;
  std::int32_t switchNumber = 0;
  std::int32_t direction = 0;  // CORVALA_SWITCH_PRESSED or CORVALA_SWITCH_RELEASED
};
struct PanelSetAnalog {
  std::uint32_t request = 0;
  std::uint32_t board = 0;
  std::int32_t value = 0;
};
struct PanelSetUnplugged {
  std::uint32_t request = 0;
  std::uint32_t board = 0;
  bool unplugged = false;
};

// An encoder turned by detents (negative: counter-clockwise) at detentsPerSecond.
struct PanelTurnEncoder {
  std::uint32_t request = 0;
  std::uint32_t board = 0;
  std::uint32_t control = 0;  // index into the board's controls
  std::int32_t detents = 0;
  std::uint32_t detentsPerSecond = 0;  // 1..kMaxDetentsPerSecond
};
// A selector or toggle moved to position.
struct PanelSetPosition {
  std::uint32_t request = 0;
  std::uint32_t board = 0;
  std::uint32_t control = 0;
  std::int32_t position = 0;
};

// What the panel sends.
using PanelRequest = std::variant<PanelHello, PanelPressSwitch, PanelSetAnalog, PanelSetUnplugged,
                                  PanelTurnEncoder, PanelSetPosition>;
// What the library sends.
using PanelServerMessage = std::variant<PanelRack, PanelUpdate, PanelReply>;
