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

inline constexpr std::uint32_t kPanelProtocolVersion = 2;
inline constexpr char kPanelMagic[4] = {'C', 'V', 'P', 'N'};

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
};

// One digit as shown: its character ('\0' or ' ' blank) and its decimal point.
struct PanelDigit {
  char character = ' ';
  bool decimalPoint = false;
  bool operator==(const PanelDigit&) const = default;
};

// What a board is; fixed while the library is open.
struct PanelBoardInfo {
  std::string identifier;
  CorvalaHandle handle = 0;
  BOARDCAPS caps{};
};

// What a board shows and how it is set. Each vector holds one entry per channel of its kind
// (Channels() of the board's record).
struct PanelBoardState {
  std::vector<std::uint8_t> leds;  // 1 lit
  // 1 closed: as a rack file set it and panels last pressed or released it (events the
  // control interface emits directly do not move it).
  std::vector<std::uint8_t> switches;
  std::vector<PanelDigit> digits;
  std::vector<std::uint8_t> datalines;  // 1 on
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

// What the panel sends.
using PanelRequest = std::variant<PanelHello, PanelPressSwitch, PanelSetAnalog, PanelSetUnplugged>;
// What the library sends.
using PanelServerMessage = std::variant<PanelRack, PanelUpdate, PanelReply>;
