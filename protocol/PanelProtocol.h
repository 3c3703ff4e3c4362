// The panel protocol: what the simulated library's endpoint and corvala-panel say to each
// other over a local stream socket. Plain C++, shared by both sides.
//
// Framing: every message is one frame, a 4-byte little-endian payload length followed by
// the payload; the payload's first byte is its PanelMessageType. A length of 0 or above the
// receiver's limit (kMaxRequestPayload at the library, kMaxServerPayload at the panel) is
// a protocol fault. Integers are little-endian; i32 is two's complement.
//
// Conversation:
//   panel -> library  Hello        magic "CVPN", u32 version (must be kPanelProtocolVersion)
//   library -> panel  Snapshot     the rack's boards: identifier, handle, record (once, after
//                                  Hello); their states follow in Updates, which together name
//                                  every board before anything else is sent
//   library -> panel  Update       boards whose state changed (coalesced, at most ~60/s), as
//                                  many frames as it takes to keep each below
//                                  kUpdateFramePayload
//   panel -> library  PressSwitch  u32 request, u32 board index, i32 switch, i32 direction
//   panel -> library  SetAnalog    u32 request, u32 board index, i32 value
//   panel -> library  SetUnplugged u32 request, u32 board index, u8 unplugged (0 or 1)
//   library -> panel  Reply        u32 request, i32 result code (0 or CORVALA_SIM_ERR_*)
//
// A message carries at most CORVALA_SIM_MAX_BOARDS boards, at most kMaxChannelsPerKind channels
// of one kind on a board and identifiers of at most CORVALA_SIM_MAX_IDENTIFIER characters.
//
// Everything received is untrusted: decoding checks every length, count and value, and a
// receiver that gets anything malformed, oversized or out of range closes the connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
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

// The whole rack as the panel sees it. A decoded snapshot has blank states, filled in by the
// updates that follow it.
struct PanelRack {
  std::uint32_t processId = 0;     // the console's process
  std::uint64_t stateVersion = 0;  // CorvalaSim_StateVersion when taken
  std::vector<PanelBoardInfo> boards;
  std::vector<PanelBoardState> states;  // one per board
};

// The state a board with these capabilities has when everything is dark and released.
PanelBoardState PanelBlankState(const BOARDCAPS& caps);
// True when every vector of state has the length the capabilities give.
bool PanelStateFits(const BOARDCAPS& caps, const PanelBoardState& state);

// --- messages -------------------------------------------------------------------------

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

// Each returns one whole frame (length prefix included). EncodeSnapshot leaves the states out.
std::vector<std::uint8_t> EncodeRequest(const PanelRequest& request);
std::vector<std::uint8_t> EncodeSnapshot(const PanelRack& rack);
std::vector<std::uint8_t> EncodeUpdate(const PanelUpdate& update);
std::vector<std::uint8_t> EncodeReply(const PanelReply& reply);

// An update as frames: consecutive boards in one frame while its payload stays within
// maxPayload (at least one board each). None for an update without boards.
std::vector<std::vector<std::uint8_t>> EncodeUpdateFrames(
    const PanelUpdate& update, std::size_t maxPayload = kUpdateFramePayload);
// What a panel gets after its Hello: the snapshot, then every board's state in updates, all in
// one byte string.
std::vector<std::uint8_t> EncodeRackFrames(const PanelRack& rack);

// Decode one payload (without its length prefix). nullopt for anything malformed: unknown
// type, short or trailing bytes, bad magic or version, counts past the limits, a state
// that does not fit its board, a board with more channels of a kind than a state carries,
// flag bytes other than 0/1, identifiers empty or with NUL.
std::optional<PanelRequest> DecodeRequest(std::span<const std::uint8_t> payload);
std::optional<PanelServerMessage> DecodeServerMessage(std::span<const std::uint8_t> payload);

// Checks a decoded request against the rack it addresses: the board index exists, the
// switch is one of the board's First..Last (Count > 0), the direction is 0 or 1, an analog
// value of 0..CORVALA_SIM_ANALOG_MAX goes to a board with an analog input. Hello is never valid
// after the first frame.
bool PanelRequestFitsRack(const PanelRequest& request, const std::vector<PanelBoardInfo>& boards);

// Applies an update to a rack; false (rack unchanged) when an index is out of range or a
// state does not fit its board.
bool ApplyPanelUpdate(PanelRack& rack, const PanelUpdate& update);

// Cuts a byte stream into frame payloads. Feed it what the socket gave; take frames until
// Next() returns nullopt; Failed() says the stream broke the framing (close it).
class PanelFrameReader {
 public:
  explicit PanelFrameReader(std::size_t maxPayload) : maxPayload_(maxPayload) {}

  void Feed(std::span<const std::uint8_t> bytes);
  // The next complete payload, if one is buffered and the stream is sound.
  std::optional<std::vector<std::uint8_t>> Next();
  bool Failed() const { return failed_; }
  // Bytes received but not yet taken as a frame.
  std::size_t Buffered() const { return buffer_.size() - start_; }
  // True when Next() would give a frame or fail now.
  bool HasFrame() const;

 private:
  std::size_t maxPayload_;
  std::vector<std::uint8_t> buffer_;
  std::size_t start_ = 0;
  bool failed_ = false;
};
