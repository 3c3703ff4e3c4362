// The panel protocol both ways, and what a receiver makes of hostile bytes.
#include "PanelProtocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/RowName.h"
#include "support/SupportCaps.h"

namespace {

// Builds board caps for the samples. LEDs are numbered from 1 and switches from 0, so Caps(13, 9,
// ...) gives LEDs 1..13 and switches 0..8, which the offset rows and the rack checks below rely
// on.
BOARDCAPS Caps(int leds, int switches, int digits, int datalines, bool analog = false) {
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

// Builds two boards: the first has every channel kind and analog, the second only four switches.
// Board 0's state gets a non-blank value in each field and board 1 is marked unplugged, so a round
// trip that drops or mixes up any field shows up.
PanelRack SampleRack() {
  PanelRack rack;
  rack.processId = 4242;
  rack.stateVersion = 0x1122334455667788ull;
  // The 6-character identifier fixes the snapshot offset that kCapsAt counts on.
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

// Drops the 4-byte length prefix, so the frame must hold at least those 4 bytes.
std::vector<std::uint8_t> Payload(const std::vector<std::uint8_t>& frame) {
  return {frame.begin() + 4, frame.end()};
}

// Records a test failure when the frame is not a T, then returns a default T so the caller goes on
// with blank values instead of crashing.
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
  // Any refused or leftover bytes fail the calling test here, so callers only see complete frames.
  EXPECT_FALSE(reader.Failed());
  EXPECT_EQ(reader.Buffered(), 0u);
  return payloads;
}

// What a panel makes of a snapshot and the updates after it: the rack once every board's
// state has come, nullopt for anything it must refuse.
std::optional<PanelRack> ReadRack(const std::vector<std::vector<std::uint8_t>>& payloads) {
  std::optional<PanelRack> rack;
  std::vector<bool> arrived;
  for (const auto& payload : payloads) {
    auto message = DecodeServerMessage(payload);
    if (!message) return std::nullopt;
    if (auto* snapshot = std::get_if<PanelRack>(&*message)) {
      // A second snapshot is refused, and the first one resets arrived to one false per board.
      if (rack) return std::nullopt;
      rack = std::move(*snapshot);
      arrived.assign(rack->boards.size(), false);
    } else if (auto* update = std::get_if<PanelUpdate>(&*message)) {
      if (!rack || !ApplyPanelUpdate(*rack, *update)) return std::nullopt;
      // Indexing arrived stays in range only because ApplyPanelUpdate returned true. It refuses
      // board indexes past the rack, as UpdateThatDoesNotFitItsRackChangesNothing shows.
      for (const auto& entry : update->boards) arrived[entry.first] = true;
    } else {
      // Anything else, a reply for one, is refused on this path.
      return std::nullopt;
    }
  }
  // The rack counts only once every board's state has come in some update. A rack of zero boards
  // passes, because arrived is then empty.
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
  // Caps are compared byte for byte, so the type field, filled to its full width without a
  // terminator, must survive whole.
  EXPECT_EQ(std::memcmp(&decoded->boards[0].caps, &rack.boards[0].caps, sizeof(BOARDCAPS)), 0);
  EXPECT_EQ(decoded->states, rack.states);
}

TEST(PanelProtocol, ASnapshotAloneIsNotYetARack) {
  const auto payloads = Payloads(EncodeRackFrames(SampleRack()));
  // The snapshot carries only blank states, so on its own it leaves every board unarrived and
  // ReadRack refuses it.
  EXPECT_FALSE(ReadRack({payloads[0]}).has_value());
  const auto snapshot = ServerMessageAs<PanelRack>(EncodeSnapshot(SampleRack()));
  ASSERT_EQ(snapshot.states.size(), 2u);
  // Board 0's snapshot state is blank, not the filled sample state, which travels only in the
  // update.
  EXPECT_EQ(snapshot.states[0], PanelBlankState(snapshot.boards[0].caps));
}

// Boards of 65536 channels of every kind: each state alone is large, so no frame may hold two.
TEST(PanelProtocol, UpdatesOfBigBoardsTakeAFrameEachAndStayBelowTheLimit) {
  PanelRack rack;
  // Each kind gets 65536 channels. One more than that is what the CapsPastWhatAStateCarries row
  // refuses.
  const BOARDCAPS full = CapsBuilder()
                             .With(ChannelKind::Led, 65536)
                             .With(ChannelKind::Switch, 65536)
                             .With(ChannelKind::SevenSegment, 65536)
                             .With(ChannelKind::Dataline, 65536);
  for (int i = 0; i < 3; ++i) {
    // Built up in steps: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + string.
    std::string name = "B";
    name += std::to_string(i);
    rack.boards.push_back({name, 1, full});
    rack.states.push_back(PanelBlankState(full));
  }
  // Sets board 2's last digit, so one state differs from blank at the very end of its largest
  // field.
  rack.states[2].digits[65535] = {'8', true};
  PanelUpdate update;
  for (std::uint32_t i = 0; i < 3; ++i) update.boards.emplace_back(i, rack.states[i]);
  // With a 256 KiB payload bound, each of the three boards gets its own frame. frame.size() - 4
  // below is the payload size.
  const auto frames = EncodeUpdateFrames(update, 256 * 1024);
  ASSERT_EQ(frames.size(), 3u);
  for (const auto& frame : frames) EXPECT_LE(frame.size() - 4, 256u * 1024u);
  // With the default bound several boards share a frame, still far below the panel's limit.
  const auto payloads = Payloads(EncodeRackFrames(rack));
  // The snapshot plus one update holding all three states.
  EXPECT_EQ(payloads.size(), 2u);
  // kUpdateFramePayload is the default bound, and every payload, the snapshot included, stays
  // within it.
  for (const auto& payload : payloads) EXPECT_LE(payload.size(), kUpdateFramePayload);
  const auto decoded = ReadRack(payloads);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->states, rack.states);
}

// The update changes a switch on board 1 and plugs it back in. Applying it must replace that
// board's state and adopt the update's stateVersion.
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
  ASSERT_TRUE(ApplyPanelUpdate(rack, decoded));
  EXPECT_EQ(rack.states[1], changed);
  EXPECT_EQ(rack.stateVersion, 99u);

  // A reply carries a request number and a signed code, and -9 checks that a negative value
  // survives.
  const auto reply = ServerMessageAs<PanelReply>(EncodeReply({77, -9}));
  EXPECT_EQ(reply.request, 77u);
  EXPECT_EQ(reply.code, -9);
}

TEST(PanelProtocol, UpdateThatDoesNotFitItsRackChangesNothing) {
  PanelRack rack = SampleRack();
  const PanelRack before = rack;
  // Index 2 is one past the two boards.
  PanelUpdate wrongIndex;
  wrongIndex.boards.emplace_back(2, rack.states[0]);
  EXPECT_FALSE(ApplyPanelUpdate(rack, wrongIndex));
  PanelUpdate wrongShape;
  wrongShape.boards.emplace_back(0, rack.states[0]);
  wrongShape.boards.emplace_back(1, rack.states[0]);  // board 0's channels on board 1
  EXPECT_FALSE(ApplyPanelUpdate(rack, wrongShape));
  // Both refused updates leave the states as they were before.
  EXPECT_EQ(rack.states, before.states);
}

// Covers each request kind with edge values, such as a negative switch index and the most negative
// 32-bit analog value. That value is written as -2147483647 - 1 because 2147483648 alone does not
// fit in int.
TEST(PanelProtocol, RequestsRoundTrip) {
  const std::vector<PanelRequest> requests = {
      PanelHello{},
      PanelPressSwitch{1, 0, 8, CORVALA_SWITCH_PRESSED},
      PanelPressSwitch{2, 1, -5, CORVALA_SWITCH_RELEASED},
      PanelSetAnalog{3, 0, -2147483647 - 1},
      PanelSetUnplugged{4, 1, true},
  };
  for (const PanelRequest& request : requests) {
    const auto frame = EncodeRequest(request);
    ASSERT_LE(frame.size() - 4, kMaxRequestPayload);
    const auto decoded = DecodeRequest(Payload(frame));
    ASSERT_TRUE(decoded.has_value()) << "variant " << request.index();
    ASSERT_EQ(decoded->index(), request.index());
    // Re-encoding the decoded request must give the same bytes, so every field survives.
    EXPECT_EQ(EncodeRequest(*decoded), frame);
  }
}

// --- hostile requests (what the library receives) -------------------------------------

struct HostileRequest {
  std::string name;
  // The payload comes from a function that is called when the row runs.
  std::function<std::vector<std::uint8_t>()> payload;
  friend void PrintTo(const HostileRequest& row, std::ostream* os) { *os << row.name; }
};

// A valid switch press payload that the truncation, trailing-byte and oversize rows start from.
std::vector<std::uint8_t> PressPayload() {
  return Payload(EncodeRequest(PanelPressSwitch{1, 0, 3, 1}));
}

class HostileRequests : public testing::TestWithParam<HostileRequest> {};

// DecodeRequest must refuse every row's payload outright.
TEST_P(HostileRequests, AreRefused) {
  EXPECT_FALSE(DecodeRequest(GetParam().payload()).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    PanelProtocol, HostileRequests,
    testing::Values(HostileRequest{"Empty", [] { return std::vector<std::uint8_t>{}; }},
                    HostileRequest{"UnknownType",
                                   [] {
                                     return std::vector<std::uint8_t>{0x7F, 0, 0, 0, 0};
                                   }},
                    HostileRequest{"ServerTypeFromPanel",
                                   [] {
                                     // A reply is a valid server message, yet it must not decode
                                     // as a request.
                                     return Payload(EncodeReply({1, 0}));
                                   }},
                    HostileRequest{"HelloBadMagic",
                                   [] {
                                     auto p = Payload(EncodeRequest(PanelHello{}));
                                     // Index 0 is the type byte, so this overwrites the first byte
                                     // of the hello after it.
                                     p[1] = 'X';
                                     return p;
                                   }},
                    HostileRequest{"HelloOtherVersion",
                                   [] {
                                     // A version one above kPanelProtocolVersion is refused, not
                                     // taken as a compatible newer one.
                                     return Payload(
                                         EncodeRequest(PanelHello{kPanelProtocolVersion + 1}));
                                   }},
                    HostileRequest{"PressTruncated",
                                   [] {
                                     auto p = PressPayload();
                                     // One byte short here and one byte over in the next row: the
                                     // decoder must use exactly the whole payload.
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
                                     // The last byte is the unplugged flag, and 2 is neither false
                                     // nor true.
                                     p.back() = 2;
                                     return p;
                                   }},
                    HostileRequest{"Oversized",
                                   [] {
                                     auto p = PressPayload();
                                     // Zero bytes pad the press past kMaxRequestPayload, so its
                                     // size alone must get it refused.
                                     p.resize(kMaxRequestPayload + 1);
                                     return p;
                                   }}),
    RowName());

// --- requests that decode but address what is not there --------------------------------

struct RackCheck {
  std::string name;
  PanelRequest request;
  // Whether PanelRequestFitsRack must accept the request.
  bool fits;
  friend void PrintTo(const RackCheck& row, std::ostream* os) { *os << row.name; }
};

class RequestsAgainstRack : public testing::TestWithParam<RackCheck> {};

TEST_P(RequestsAgainstRack, AreCheckedAgainstTheBoards) {
  // Checked against SampleRack's boards: board 0 has switches 0..8 and analog, and board 1 has
  // four switches and no analog.
  EXPECT_EQ(PanelRequestFitsRack(GetParam().request, SampleRack().boards), GetParam().fits);
}

// Directions other than 0 and 1 are refused. Analog values must lie in 0..CORVALA_SIM_ANALOG_MAX
// on a board that has analog, board indexes stop at 1, and a hello never fits a rack.
INSTANTIATE_TEST_SUITE_P(
    PanelProtocol, RequestsAgainstRack,
    testing::Values(RackCheck{"PressFirstSwitch", PanelPressSwitch{1, 0, 0, 1}, true},
                    RackCheck{"ReleaseLastSwitch", PanelPressSwitch{1, 0, 8, 0}, true},
                    RackCheck{"SwitchBelowFirst", PanelPressSwitch{1, 0, -1, 1}, false},
                    RackCheck{"SwitchPastLast", PanelPressSwitch{1, 0, 9, 1}, false},
                    RackCheck{"DirectionTwo", PanelPressSwitch{1, 0, 1, 2}, false},
                    RackCheck{"DirectionMinusOne", PanelPressSwitch{1, 0, 1, -1}, false},
                    RackCheck{"BoardPastRack", PanelPressSwitch{1, 2, 0, 1}, false},
                    RackCheck{"BoardHuge", PanelSetUnplugged{1, 0xFFFFFFFFu, true}, false},
                    RackCheck{"AnalogOnAnalogBoard", PanelSetAnalog{1, 0, 512}, true},
                    RackCheck{"AnalogAtMax", PanelSetAnalog{1, 0, CORVALA_SIM_ANALOG_MAX}, true},
                    RackCheck{"AnalogAboveMax", PanelSetAnalog{1, 0, CORVALA_SIM_ANALOG_MAX + 1},
                              false},
                    RackCheck{"AnalogNegative", PanelSetAnalog{1, 0, -1}, false},
                    RackCheck{"AnalogOnBoardWithout", PanelSetAnalog{1, 1, 512}, false},
                    RackCheck{"UnplugSecondBoard", PanelSetUnplugged{1, 1, true}, true},
                    RackCheck{"HelloAgain", PanelHello{}, false}),
    RowName());

TEST(PanelProtocol, SwitchOfBoardWithZeroCountIsRefusedWhateverItsRange) {
  std::vector<PanelBoardInfo> boards = {{"01", 1, Caps(0, 0, 0, 0)}};
  boards[0].caps.nSwitchFirst = 0;
  boards[0].caps.nSwitchLast = 10;  // a range, but Count 0 says there are no switches
  // Switch 3 lies inside the widened range, yet the zero count gets it refused.
  EXPECT_FALSE(PanelRequestFitsRack(PanelPressSwitch{1, 0, 3, 1}, boards));
}

// --- hostile server messages (what the panel receives) ----------------------------------

enum class Part { Snapshot, States };

struct HostileServer {
  std::string name;
  Part part;  // which payload is corrupted
  std::function<void(std::vector<std::uint8_t>&)> corrupt;
  friend void PrintTo(const HostileServer& row, std::ostream* os) { *os << row.name; }
};

class HostileSnapshots : public testing::TestWithParam<HostileServer> {};

// The untouched payloads must read as a rack first, so the refusal that follows comes from the
// corruption alone.
TEST_P(HostileSnapshots, AreRefused) {
  auto payloads = Payloads(EncodeRackFrames(SampleRack()));
  ASSERT_EQ(payloads.size(), 2u);
  ASSERT_TRUE(ReadRack(payloads).has_value());
  // Part picks payload 0, the snapshot, or payload 1, the update with both states.
  GetParam().corrupt(payloads[GetParam().part == Part::Snapshot ? 0 : 1]);
  EXPECT_FALSE(ReadRack(payloads).has_value());
}

// Offsets into the sample snapshot payload.
constexpr std::size_t kCountAt = 1 + 4 + 8;
// The board count sits after the type byte, a 4-byte field and an 8-byte field, at 13. Board 0's
// identifier length byte follows it, at 17.
constexpr std::size_t kIdLengthAt = kCountAt + 4;
// After the length byte come the six bytes of "00A1B2" and four more, which puts board 0's caps at
// 28.
constexpr std::size_t kCapsAt = kIdLengthAt + 1 + 6 + 4;
// Offsets into the update that follows it, at board 0's state.
constexpr std::size_t kFlagsAt = 1 + 8 + 4 + 4;
// The enabled mask follows the single flags byte, at 18.
constexpr std::size_t kEnabledAt = kFlagsAt + 1;
// The LED count sits after the enabled mask and two more 4-byte fields, at 30.
constexpr std::size_t kLedCountAt = kEnabledAt + 4 + 4 + 4;

// Writes v least-significant byte first, and bytes at..at+3 must already exist in p.
void PutU32(std::vector<std::uint8_t>& p, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    p[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Each row changes one thing: a board count above the two sent or past CORVALA_SIM_MAX_BOARDS, an
// identifier that is empty, holds a NUL or claims 0xFF bytes, or a state count of one that leaves
// trailing bytes. Others set flag or enabled bits outside the known set, give an LED count of 12
// or 0xFFFFFFFF against caps of 13, or claim caps of 14 or 65537 LEDs. The last sets a padding
// bit: 13 LEDs fill bits 0..12 of two bytes, so bit 7 of the second is unused.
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
                        // Zeroing the length and erasing the six identifier bytes keeps the rest
                        // of the payload aligned, so the only fault left is the empty identifier.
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
        HostileServer{"TypeByteZero", Part::Snapshot, [](auto& p) { p[0] = 0; }}),
    RowName());

// --- framing ---------------------------------------------------------------------------

TEST(PanelFrameReader, CutsFramesFedByteByByteAndAllAtOnce) {
  // Three request frames are joined and read twice, fed one byte at a time and fed whole, and both
  // ways must give identical payloads.
  std::vector<std::uint8_t> stream;
  const std::vector<PanelRequest> requests = {PanelHello{}, PanelPressSwitch{5, 0, 1, 1},
                                              PanelSetAnalog{6, 0, 3}};
  for (const auto& r : requests) {
    const auto frame = EncodeRequest(r);
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  for (const bool byteByByte : {true, false}) {
    PanelFrameReader reader(kMaxRequestPayload);
    std::vector<std::vector<std::uint8_t>> frames;
    if (byteByByte) {
      for (std::uint8_t b : stream) {
        // Draining after each byte shows that a frame is released exactly when its final byte
        // lands.
        reader.Feed(std::span(&b, 1));
        while (auto f = reader.Next()) frames.push_back(*f);
      }
    } else {
      reader.Feed(stream);
      while (auto f = reader.Next()) frames.push_back(*f);
    }
    ASSERT_EQ(frames.size(), requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
      EXPECT_EQ(frames[i], Payload(EncodeRequest(requests[i])));
    }
    EXPECT_FALSE(reader.Failed());
    // No bytes may linger after the last frame.
    EXPECT_EQ(reader.Buffered(), 0u);
  }
}

struct BadLength {
  std::string name;
  std::uint32_t length;
  friend void PrintTo(const BadLength& row, std::ostream* os) { *os << row.name; }
};

class BadFrameLengths : public testing::TestWithParam<BadLength> {};

TEST_P(BadFrameLengths, BreakTheStreamBeforeAnyPayloadIsBuffered) {
  // The reader gets the 4-byte prefix and nothing more, so failing shows the length is judged
  // before any payload arrives.
  PanelFrameReader reader(kMaxRequestPayload);
  std::vector<std::uint8_t> header(4);
  // The local PutU32 above writes the length least-significant byte first.
  PutU32(header, 0, GetParam().length);
  reader.Feed(header);
  EXPECT_FALSE(reader.Next().has_value());
  EXPECT_TRUE(reader.Failed());
  const std::uint8_t more[8] = {};
  reader.Feed(more);  // ignored once failed
  EXPECT_FALSE(reader.Next().has_value());
}

// Zero, one above kMaxRequestPayload and the largest 32-bit length must all break the stream.
INSTANTIATE_TEST_SUITE_P(PanelFrameReader, BadFrameLengths,
                         testing::Values(BadLength{"Zero", 0},
                                         BadLength{"OneOverLimit", kMaxRequestPayload + 1},
                                         BadLength{"Huge", 0xFFFFFFFFu}),
                         RowName());

TEST(PanelFrameReader, WaitsForAPartialFrame) {
  PanelFrameReader reader(kMaxServerPayload);
  const auto frame = EncodeSnapshot(SampleRack());
  // All but the last byte: the header is complete and the payload one byte short, which must
  // neither yield a frame nor fail.
  reader.Feed(std::span(frame).first(frame.size() - 1));
  EXPECT_FALSE(reader.Next().has_value());
  EXPECT_FALSE(reader.Failed());
  // The final byte completes the frame, and the payload is the frame minus its prefix.
  reader.Feed(std::span(frame).last(1));
  const auto payload = reader.Next();
  ASSERT_TRUE(payload.has_value());
  EXPECT_EQ(*payload, Payload(frame));
}

}  // namespace
