// The panel protocol's codec both ways, and what a receiver makes of hostile bytes.
#include "PanelCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ProtocolSamples.h"
#include "support/RowName.h"

namespace {

using protocol_samples::Payload;
using protocol_samples::PutU32;
using protocol_samples::SampleRack;

// Decodes a whole frame's payload as a server message and returns alternative T. When decoding
// fails or yields another alternative, the failure is recorded and a default T is returned, so the
// caller can read fields without crashing.
template <typename T>
T ServerMessageAs(const std::vector<std::uint8_t>& frame) {
  const auto message = DecodeServerMessage(Payload(frame));
  EXPECT_TRUE(message.has_value());
  EXPECT_TRUE(message && std::holds_alternative<T>(*message));
  return message && std::holds_alternative<T>(*message) ? std::get<T>(*message) : T{};
}

// The frames of one byte string, each without its length prefix.
std::vector<std::vector<std::uint8_t>> Payloads(const std::vector<std::uint8_t>& bytes) {
  PanelFrameReader reader(kMaxServerPayload);
  reader.Feed(bytes);
  std::vector<std::vector<std::uint8_t>> payloads;
  while (auto payload = reader.Next()) payloads.push_back(std::move(*payload));
  // All bytes are fed at once and then drained. These checks require that no frame was refused and
  // that the bytes ended exactly at a frame's end, with no partial frame left buffered.
  EXPECT_FALSE(reader.Failed());
  EXPECT_EQ(reader.Buffered(), 0u);
  return payloads;
}

// What a panel makes of a snapshot and the updates after it: the rack once every board's
// state has come, nullopt for anything it must refuse.
std::optional<PanelRack> ReadRack(const std::vector<std::vector<std::uint8_t>>& payloads) {
  // A snapshot must come first and only once, and each update must apply to the rack read so far.
  // Any other message refuses the whole read, and the rack counts only once every board index has
  // appeared in at least one update.
  std::optional<PanelRack> rack;
  std::vector<bool> arrived;
  for (const auto& payload : payloads) {
    auto message = DecodeServerMessage(payload);
    if (!message) return std::nullopt;
    if (auto* snapshot = std::get_if<PanelRack>(&*message)) {
      if (rack) return std::nullopt;
      rack = std::move(*snapshot);
      // One flag per board of the snapshot, set as updates name boards; a snapshot alone leaves
      // them all false.
      arrived.assign(rack->boards.size(), false);
    } else if (auto* update = std::get_if<PanelUpdate>(&*message)) {
      if (!rack || !ApplyPanelUpdate(*rack, *update)) return std::nullopt;
      for (const auto& entry : update->boards) arrived[entry.first] = true;
    } else {
      return std::nullopt;
    }
  }
  // A rack with no boards passes this check, since find on an empty vector finds no false.
  if (!rack || std::find(arrived.begin(), arrived.end(), false) != arrived.end()) {
    return std::nullopt;
  }
  return rack;
}

TEST(PanelProtocol, RackFramesRoundTripEveryField) {
  const PanelRack rack = SampleRack();
  const auto payloads = Payloads(EncodeRackFrames(rack));
  ASSERT_EQ(payloads.size(), 2u);  // the snapshot, then one update with both states
  const auto decoded = ReadRack(payloads);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->processId, 4242u);
  EXPECT_EQ(decoded->stateVersion, rack.stateVersion);
  ASSERT_EQ(decoded->boards.size(), 2u);
  EXPECT_EQ(decoded->boards[0].identifier, "00A1B2");
  EXPECT_EQ(decoded->boards[1].handle, 7u);
  // BOARDCAPS is compared as raw bytes, so every one of its sizeof bytes must survive the round
  // trip.
  EXPECT_EQ(std::memcmp(&decoded->boards[0].caps, &rack.boards[0].caps, sizeof(BOARDCAPS)), 0);
  EXPECT_EQ(decoded->boards[0].controls, rack.boards[0].controls);
  EXPECT_TRUE(decoded->boards[1].controls.empty());
  EXPECT_EQ(decoded->states, rack.states);
}

TEST(PanelProtocol, ASnapshotAloneIsNotYetARack) {
  const auto payloads = Payloads(EncodeRackFrames(SampleRack()));
  // With only the first frame, no board's state has arrived, so ReadRack refuses it.
  EXPECT_FALSE(ReadRack({payloads[0]}).has_value());
  const auto snapshot = ServerMessageAs<PanelRack>(EncodeSnapshot(SampleRack()));
  ASSERT_EQ(snapshot.states.size(), 2u);
  // A snapshot's own states are blank ones built from each board's caps; SampleRack's first board
  // gives three control positions, all zero.
  EXPECT_EQ(snapshot.states[0], PanelBlankState(snapshot.boards[0]));
  EXPECT_EQ(snapshot.states[0].controls, (std::vector<std::int32_t>{0, 0, 0}));
}

// Boards of 65536 channels of every kind: each state alone is large, so no frame may hold two.
TEST(PanelProtocol, UpdatesOfBigBoardsTakeAFrameEachAndStayBelowTheLimit) {
  PanelRack rack;
  const BOARDCAPS full = CapsBuilder()
                             .With(ChannelKind::Led, 65536)
                             .With(ChannelKind::Switch, 65536)
                             .With(ChannelKind::SevenSegment, 65536)
                             .With(ChannelKind::Dataline, 65536);
  for (int i = 0; i < 3; ++i) {
    // Built up in steps: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + string.
    std::string name = "B";
    name += std::to_string(i);
    rack.boards.push_back({name, 1, full, {}});
    rack.states.push_back(PanelBlankState(full));
  }
  // Setting the last digit of board 2 makes its state differ from a blank one, so the decode check
  // below shows the far end of a large state arriving intact.
  rack.states[2].digits[65535] = {'8', true};
  PanelUpdate update;
  for (std::uint32_t i = 0; i < 3; ++i) update.boards.emplace_back(i, rack.states[i]);
  const auto frames = EncodeUpdateFrames(update, 256 * 1024);
  ASSERT_EQ(frames.size(), 3u);
  // frame.size() - 4 is the payload without its four-byte length prefix, checked against the 256
  // KiB bound asked for.
  for (const auto& frame : frames) EXPECT_LE(frame.size() - 4, 256u * 1024u);
  // With the default bound several boards share a frame, still far below the panel's limit.
  const auto payloads = Payloads(EncodeRackFrames(rack));
  EXPECT_EQ(payloads.size(), 2u);
  for (const auto& payload : payloads) EXPECT_LE(payload.size(), kUpdateFramePayload);
  const auto decoded = ReadRack(payloads);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->states, rack.states);
}

TEST(PanelProtocol, UpdateAndReplyRoundTrip) {
  PanelRack rack = SampleRack();
  PanelUpdate update;
  update.stateVersion = 99;
  PanelBoardState changed = rack.states[1];
  changed.switches[3] = 1;
  changed.unplugged = false;
  update.boards.emplace_back(1, changed);
  const auto decoded = ServerMessageAs<PanelUpdate>(EncodeUpdate(update));
  EXPECT_EQ(decoded.stateVersion, 99u);
  ASSERT_EQ(decoded.boards.size(), 1u);
  EXPECT_EQ(decoded.boards[0].first, 1u);
  EXPECT_EQ(decoded.boards[0].second, changed);
  // Applying replaces board 1's state with the decoded one and takes the update's stateVersion,
  // 99.
  ASSERT_TRUE(ApplyPanelUpdate(rack, decoded));
  EXPECT_EQ(rack.states[1], changed);
  EXPECT_EQ(rack.stateVersion, 99u);

  // The request number 77 and a negative code, -9, must both come back as sent.
  const auto reply = ServerMessageAs<PanelReply>(EncodeReply({77, -9}));
  EXPECT_EQ(reply.request, 77u);
  EXPECT_EQ(reply.code, -9);
}

TEST(PanelProtocol, RequestsRoundTrip) {
  // The requests carry edge values: the smallest int32 analog value, a negative switch index, and
  // the most negative turn at the highest detent rate.
  const std::vector<PanelRequest> requests = {
      PanelHello{},
      PanelPressSwitch{1, 0, 8, CORVALA_SWITCH_PRESSED},
      PanelPressSwitch{2, 1, -5, CORVALA_SWITCH_RELEASED},
      PanelSetAnalog{3, 0, -2147483647 - 1},
      PanelSetUnplugged{4, 1, true},
      PanelTurnEncoder{5, 0, 0, -CORVALA_SIM_MAX_TURN_DETENTS, kMaxDetentsPerSecond},
      PanelSetPosition{6, 0, 2, 2},
  };
  for (const PanelRequest& request : requests) {
    const auto frame = EncodeRequest(request);
    // frame.size() - 4 drops the length prefix; no encoded request may be larger than the payload
    // DecodeRequest accepts.
    ASSERT_LE(frame.size() - 4, kMaxRequestPayload);
    const auto decoded = DecodeRequest(Payload(frame));
    ASSERT_TRUE(decoded.has_value()) << "variant " << request.index();
    ASSERT_EQ(decoded->index(), request.index());
    // Re-encoding the decoded request and comparing bytes checks every field of the alternative at
    // once.
    EXPECT_EQ(EncodeRequest(*decoded), frame);
  }
}

// --- the bytes on the wire --------------------------------------------------------------

struct WireBytes {
  std::string name;
  std::vector<std::uint8_t> frame;
  std::string payload;  // hex, spaces between fields
  friend void PrintTo(const WireBytes& row, std::ostream* os) { *os << row.name; }
};

// Two lowercase digits per byte, high nibble first: 0x4D becomes 4d, so Reply's request 77 reads
// 4d000000.
std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t b : bytes) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

// Gives the Update row known bytes. The LEDs {1,0,1} pack into the one byte 05, lowest bit first.
// Nine data lines with the first and last on give 0101, and each digit is its character then a
// flag byte, so {'8',true} is 3801.
PanelUpdate SmallUpdate() {
  PanelBoardState s;
  s.bound = true;
  s.enabled = CORVALA_SIM_ENABLED_SWITCH_CALLBACK | CORVALA_SIM_ENABLED_LED;
  s.brightness = -1;
  s.analog = CORVALA_SIM_ANALOG_MAX;
  s.leds = {1, 0, 1};
  s.digits = {{'8', true}, {' ', false}};
  s.datalines = {1, 0, 0, 0, 0, 0, 0, 0, 1};
  s.controls = {-2, 1};
  PanelUpdate update;
  update.stateVersion = 0x0102030405060708ull;
  update.boards.emplace_back(5, s);
  return update;
}

// One board with empty caps and no controls, so its caps go out as all-zero bytes in the Snapshot
// row.
PanelRack OneBoardRack() {
  PanelRack rack;
  rack.processId = 0x11223344;
  rack.stateVersion = 2;
  rack.boards.push_back({"AB", 7, BOARDCAPS{}, {}});
  return rack;
}

// Caps go on the wire as the struct's raw bytes, so the expected hex is taken from the same bytes.
std::string CapsHex(const BOARDCAPS& caps) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&caps);
  return Hex(std::vector<std::uint8_t>(bytes, bytes + sizeof caps));
}

// Adds one encoder control named K on switches 1 and 2 with 2 transitions per detent, which the
// SnapshotWithControl row spells out.
PanelRack ControlRack() {
  PanelRack rack = OneBoardRack();
  rack.boards[0].caps = CapsBuilder().With(ChannelKind::Switch, 4, 1);
  rack.boards[0].controls = {{"K", CORVALA_SIM_CONTROL_ENCODER, {1, 2}, 2}};
  return rack;
}

class WireLayout : public testing::TestWithParam<WireBytes> {};

// Both ends of a connection may come from different builds: these bytes must never change.
TEST_P(WireLayout, IsByteForByte) {
  // Spaces only separate fields in the table, and each two hex digits are one byte. Hello's 18
  // digits therefore give a prefix holding 9, written by PutU32 in front of the payload.
  std::string payload = GetParam().payload;
  std::erase(payload, ' ');
  std::vector<std::uint8_t> length(4);
  PutU32(length, 0, static_cast<std::uint32_t>(payload.size() / 2));
  EXPECT_EQ(Hex(GetParam().frame), Hex(length) + payload);
}

// The 32-bit fields go out lowest byte first: SetAnalog's 0x01020304 appears as 04030201 and -3 as
// fdffffff. In the Update row the two enabled flags make 03000000, brightness -1 is ffffffff, and
// a switch count of 0 is followed by no bytes.
INSTANTIATE_TEST_SUITE_P(
    PanelProtocol, WireLayout,
    testing::Values(
        WireBytes{"Hello", EncodeRequest(PanelHello{}), "01 4356504e 03000000"},
        WireBytes{"PressSwitch", EncodeRequest(PanelPressSwitch{1, 2, -3, CORVALA_SWITCH_PRESSED}),
                  "10 01000000 02000000 fdffffff 01000000"},
        WireBytes{"SetAnalog", EncodeRequest(PanelSetAnalog{0x01020304, 9, 1023}),
                  "11 04030201 09000000 ff030000"},
        WireBytes{"SetUnplugged", EncodeRequest(PanelSetUnplugged{3, 0, true}),
                  "12 03000000 00000000 01"},
        WireBytes{"TurnEncoder", EncodeRequest(PanelTurnEncoder{1, 2, 3, -2, 1000}),
                  "13 01000000 02000000 03000000 feffffff e8030000"},
        WireBytes{"SetPosition", EncodeRequest(PanelSetPosition{1, 2, 3, 4}),
                  "14 01000000 02000000 03000000 04000000"},
        WireBytes{"Reply", EncodeReply({77, CORVALA_SIM_ERR_UNPLUGGED}), "04 4d000000 09000000"},
        // flags, enabled, brightness, analog, LEDs, switches, digits, data lines, controls
        WireBytes{"Update", EncodeUpdate(SmallUpdate()),
                  "03 0807060504030201 01000000 05000000"
                  " 01 03000000 ffffffff ff030000 03000000 05 00000000 02000000 3801 2000"
                  " 09000000 0101 02000000 feffffff 01000000"},
        WireBytes{"Snapshot", EncodeSnapshot(OneBoardRack()),
                  "02 44332211 0200000000000000 01000000 02 4142 07000000 " +
                      std::string(2 * sizeof(BOARDCAPS), '0') + "00000000"},
        // a control: name, kind, switches, transitions per detent
        WireBytes{"SnapshotWithControl", EncodeSnapshot(ControlRack()),
                  "02 44332211 0200000000000000 01000000 02 4142 07000000 " +
                      CapsHex(ControlRack().boards[0].caps) +
                      "01000000 01 4b 01000000 02000000 01000000 02000000 02000000"}),
    RowName());

// --- hostile requests (what the library receives) -------------------------------------

struct HostileRequest {
  std::string name;
  std::function<std::vector<std::uint8_t>()> payload;
  friend void PrintTo(const HostileRequest& row, std::ostream* os) { *os << row.name; }
};

// A well-formed press request, the base for the truncated and trailing-byte rows.
std::vector<std::uint8_t> PressPayload() {
  return Payload(EncodeRequest(PanelPressSwitch{1, 0, 3, 1}));
}

class HostileRequests : public testing::TestWithParam<HostileRequest> {};

TEST_P(HostileRequests, AreRefused) {
  // Each payload is built when the test runs by calling the row's function, and DecodeRequest must
  // return nothing for it.
  EXPECT_FALSE(DecodeRequest(GetParam().payload()).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    PanelProtocol, HostileRequests,
    testing::Values(
        HostileRequest{"Empty", [] { return std::vector<std::uint8_t>{}; }},
        HostileRequest{"UnknownType",
                       [] {
                         // A type byte no request here uses, followed by four zero bytes.
                         return std::vector<std::uint8_t>{0x7F, 0, 0, 0, 0};
                       }},
        HostileRequest{"ServerTypeFromPanel",
                       [] {
                         // A well-formed server reply is still refused, because a panel may not
                         // send that type.
                         return Payload(EncodeReply({1, 0}));
                       }},
        HostileRequest{"HelloBadMagic",
                       [] {
                         auto p = Payload(EncodeRequest(PanelHello{}));
                         // Byte 1 is the first byte of the hello's magic, right after the type
                         // byte.
                         p[1] = 'X';
                         return p;
                       }},
        HostileRequest{
            "HelloOtherVersion",
            [] { return Payload(EncodeRequest(PanelHello{kPanelProtocolVersion + 1})); }},
        HostileRequest{"PressTruncated",
                       [] {
                         auto p = PressPayload();
                         p.pop_back();
                         return p;
                       }},
        HostileRequest{"PressTrailingByte",
                       [] {
                         auto p = PressPayload();
                         p.push_back(0);
                         return p;
                       }},
        HostileRequest{"UnplugFlagNotBoolean",
                       [] {
                         auto p = Payload(EncodeRequest(PanelSetUnplugged{1, 0, true}));
                         // The flag is the payload's last byte, sent as 01 for true; 2 must be
                         // refused.
                         p.back() = 2;
                         return p;
                       }},
        HostileRequest{"TurnTruncated",
                       [] {
                         auto p = Payload(EncodeRequest(PanelTurnEncoder{1, 0, 0, 1, 1}));
                         p.pop_back();
                         return p;
                       }},
        HostileRequest{"SetPositionTrailingByte",
                       [] {
                         auto p = Payload(EncodeRequest(PanelSetPosition{1, 0, 1, 1}));
                         p.push_back(0);
                         return p;
                       }},
        HostileRequest{"Oversized",
                       [] {
                         auto p = PressPayload();
                         // One byte past the largest request payload allowed, padded with zeros.
                         p.resize(kMaxRequestPayload + 1);
                         return p;
                       }}),
    RowName());

// --- hostile server messages (what the panel receives) ----------------------------------

enum class Part { Snapshot, States };

struct HostileServer {
  std::string name;
  Part part;  // which payload is corrupted
  std::function<void(std::vector<std::uint8_t>&)> corrupt;
  friend void PrintTo(const HostileServer& row, std::ostream* os) { *os << row.name; }
};

class HostileSnapshots : public testing::TestWithParam<HostileServer> {};

TEST_P(HostileSnapshots, AreRefused) {
  auto payloads = Payloads(EncodeRackFrames(SampleRack()));
  ASSERT_EQ(payloads.size(), 2u);
  // The uncorrupted pair must read as a rack first, so a refusal afterwards comes from the one
  // change.
  ASSERT_TRUE(ReadRack(payloads).has_value());
  // Part::Snapshot corrupts the first payload, and Part::States corrupts the update that follows
  // it.
  GetParam().corrupt(payloads[GetParam().part == Part::Snapshot ? 0 : 1]);
  EXPECT_FALSE(ReadRack(payloads).has_value());
}

// Offsets into the sample snapshot payload.
constexpr std::size_t kCountAt = 1 + 4 + 8;
// In the snapshot, the type byte 1, the process id 4 and the state version 8 put the board count
// at 13. Its 4 bytes put the identifier's length byte at 17.
constexpr std::size_t kIdLengthAt = kCountAt + 4;
// After the length byte come the six bytes of SampleRack's identifier 00A1B2 and a four-byte
// handle, so caps start at 28.
constexpr std::size_t kCapsAt = kIdLengthAt + 1 + 6 + 4;
// Board 0's controls (SampleControls): count, then HDG, MOD, GEA, each name (1 + 3), kind,
// switch count, switches, transitions per detent.
constexpr std::size_t kControlsAt = kCapsAt + sizeof(BOARDCAPS);
// The first control, HDG, follows the four-byte control count.
constexpr std::size_t kEncoderAt = kControlsAt + 4;
// HDG's name is a length byte and three characters.
constexpr std::size_t kEncoderKindAt = kEncoderAt + 4;
// Kind and switch count take four bytes each, which puts HDG's first switch here.
constexpr std::size_t kEncoderSwitchAt = kEncoderKindAt + 4 + 4;
// HDG's two four-byte switches come before its transitions per detent.
constexpr std::size_t kEncoderStepsAt = kEncoderSwitchAt + 2 * 4;
constexpr std::size_t kSelectorAt = kEncoderStepsAt + 4;
// MOD's name, kind and switch count take 4 + 4 + 4 bytes before its first switch.
constexpr std::size_t kSelectorSwitchAt = kSelectorAt + 4 + 4 + 4;
// Offsets into the update that follows it, at board 0's state.
constexpr std::size_t kFlagsAt = 1 + 8 + 4 + 4;
// In the update, the type 1, state version 8, board count 4 and board index 4 put board 0's flags
// byte at 17, with the enabled mask after it at 18.
constexpr std::size_t kEnabledAt = kFlagsAt + 1;
// Enabled, brightness and analog take four bytes each, so the LED count sits at 30.
constexpr std::size_t kLedCountAt = kEnabledAt + 4 + 4 + 4;
// 13 LEDs, 9 switches, 3 digits, 2 data lines, then the positions of HDG, MOD, GEA.
constexpr std::size_t kPositionCountAt = kLedCountAt + (4 + 2) + (4 + 2) + (4 + 3 * 2) + (4 + 1);
// Each position is four bytes: HDG at kPositionsAt, MOD 4 after, GEA 8 after.
constexpr std::size_t kPositionsAt = kPositionCountAt + 4;

// StatesForOneBoardOnly rewrites the update's board count at offset 9. SwitchInTwoControls points
// MOD's first switch at 1. TwoControlsOfOneName copies HDG's length byte and name over MOD's,
// equal in size, so only the duplicate name is wrong. SelectorWithTransitions writes past MOD's
// three switches into its transitions field.
INSTANTIATE_TEST_SUITE_P(
    PanelProtocol, HostileSnapshots,
    testing::Values(
        HostileServer{"Truncated", Part::Snapshot, [](auto& p) { p.resize(p.size() - 1); }},
        HostileServer{"TrailingByte", Part::Snapshot, [](auto& p) { p.push_back(0); }},
        HostileServer{"MoreBoardsThanSent", Part::Snapshot,
                      [](auto& p) { PutU32(p, kCountAt, 3); }},
        HostileServer{"BoardCountPastLimit", Part::Snapshot,
                      [](auto& p) { PutU32(p, kCountAt, CORVALA_SIM_MAX_BOARDS + 1); }},
        HostileServer{"EmptyIdentifier", Part::Snapshot,
                      [](auto& p) {
                        // Zeroing the length and erasing the six identifier bytes keeps every
                        // later field in place, so only the empty identifier is wrong.
                        p[kIdLengthAt] = 0;
                        p.erase(p.begin() + kIdLengthAt + 1, p.begin() + kIdLengthAt + 7);
                      }},
        HostileServer{"NulInIdentifier", Part::Snapshot, [](auto& p) { p[kIdLengthAt + 3] = 0; }},
        HostileServer{"IdentifierLongerThanPayload", Part::Snapshot,
                      [](auto& p) { p[kIdLengthAt] = 0xFF; }},
        HostileServer{"StatesTruncated", Part::States, [](auto& p) { p.resize(p.size() - 1); }},
        HostileServer{"StatesForOneBoardOnly", Part::States,
                      [](auto& p) { PutU32(p, 1 + 8, 1); }},  // count 2 -> 1: trailing bytes
        HostileServer{"UnknownFlag", Part::States, [](auto& p) { p[kFlagsAt] = 0x80; }},
        HostileServer{"EnabledBitOutsideKnown", Part::States,
                      [](auto& p) { PutU32(p, kEnabledAt, CORVALA_SIM_ENABLED_ALL + 1); }},
        HostileServer{"LedCountDisagreesWithCaps", Part::States,
                      [](auto& p) { PutU32(p, kLedCountAt, 12); }},
        HostileServer{"LedCountHuge", Part::States,
                      [](auto& p) { PutU32(p, kLedCountAt, 0xFFFFFFFFu); }},
        HostileServer{"CapsClaimMoreLeds", Part::Snapshot,
                      [](auto& p) { PutU32(p, kCapsAt + 8, 14); }},  // nLEDLast 13 -> 14
        HostileServer{"CapsPastWhatAStateCarries", Part::Snapshot,
                      [](auto& p) { PutU32(p, kCapsAt + 8, 65536 + 1); }},  // 1..65537
        HostileServer{"PaddingBitSet", Part::States,
                      [](auto& p) { p[kLedCountAt + 4 + 1] |= 0x80; }},  // 13 LEDs: bits 13..15
        HostileServer{"TypeByteZero", Part::Snapshot, [](auto& p) { p[0] = 0; }},
        HostileServer{"ControlCountHuge", Part::Snapshot,
                      [](auto& p) { PutU32(p, kControlsAt, 0xFFFFFFFFu); }},
        HostileServer{"ControlCountPastLimit", Part::Snapshot,
                      [](auto& p) { PutU32(p, kControlsAt, kMaxChannelsPerKind + 1); }},
        HostileServer{"EmptyControlName", Part::Snapshot,
                      [](auto& p) {
                        // The length byte becomes 0 and HDG's three name bytes are removed, so the
                        // fields after them still line up.
                        p[kEncoderAt] = 0;
                        p.erase(p.begin() + kEncoderAt + 1, p.begin() + kEncoderAt + 4);
                      }},
        HostileServer{"ControlNameLongerThanAllowed", Part::Snapshot,
                      [](auto& p) {
                        // The three existing characters plus MAX - 2 inserted ones make the name
                        // exactly MAX + 1 bytes, matching its new length byte, so only the length
                        // limit is broken.
                        p[kEncoderAt] = CORVALA_SIM_MAX_CONTROL_NAME + 1;
                        p.insert(p.begin() + kEncoderAt + 4, CORVALA_SIM_MAX_CONTROL_NAME - 2,
                                 std::uint8_t{'x'});
                      }},
        HostileServer{"UnknownControlKind", Part::Snapshot,
                      [](auto& p) { PutU32(p, kEncoderKindAt, 9); }},
        HostileServer{"EncoderWithFiveTransitions", Part::Snapshot,
                      [](auto& p) { PutU32(p, kEncoderStepsAt, 5); }},
        HostileServer{"SelectorWithTransitions", Part::Snapshot,
                      [](auto& p) { PutU32(p, kSelectorSwitchAt + 3 * 4, 4); }},
        HostileServer{
            "ControlSwitchCountPastLimit", Part::Snapshot,
            [](auto& p) { PutU32(p, kEncoderSwitchAt - 4, CORVALA_SIM_MAX_CONTROL_SWITCHES + 1); }},
        HostileServer{"ControlSwitchNotOnTheBoard", Part::Snapshot,
                      [](auto& p) { PutU32(p, kEncoderSwitchAt, 9); }},
        HostileServer{"SwitchInTwoControls", Part::Snapshot,
                      [](auto& p) { PutU32(p, kSelectorSwitchAt, 1); }},
        HostileServer{
            "TwoControlsOfOneName", Part::Snapshot,
            [](auto& p) { std::copy_n(p.begin() + kEncoderAt, 4, p.begin() + kSelectorAt); }},
        HostileServer{"PositionsFewerThanControls", Part::States,
                      [](auto& p) { PutU32(p, kPositionCountAt, 2); }},
        HostileServer{"SelectorPastItsLastPosition", Part::States,
                      [](auto& p) { PutU32(p, kPositionsAt + 4, 3); }},
        HostileServer{"ToggleBelowFirst", Part::States,
                      [](auto& p) { PutU32(p, kPositionsAt + 8, 0xFFFFFFFFu); }}),
    RowName());

}  // namespace
