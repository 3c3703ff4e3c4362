// How every message is laid out in its payload: one field list per message (and per record a
// message repeats), written once and walked by the codec's writer, reader and size counter
// (PanelCodec.cpp), so encoding and decoding cannot disagree.
//
// PanelFields(v, m) names m's fields in wire order; m is const when it is written. What a
// visitor v offers, and the bytes each takes:
//   Type(t)              the payload's first byte, the message type t
//   U32, I32, U64        integers, little-endian; i32 is two's complement
//   Flag(b)              a bool as a byte, 0 or 1
//   FlagBits(b0, b1...)  bools as the bits of one byte from bit 0; the other bits clear
//   Char(c)              a char as its byte
//   Magic(tag)           the four bytes of tag, which must be there
//   Raw(record)          a trivially copyable record as its in-memory bytes
//   Text(s, max)         u8 length, then the characters: 1..max of them (max < 256), no NUL
//                        (a longer one is cut when written)
//   Ints(values, max)    u32 count (at most max), then the values as i32
//   Bits(values)         u32 count (at most kMaxChannelsPerKind), then the values as bits from
//                        bit 0 of the first byte; padding bits clear
//   List(items, max)     u32 count (at most max), then every item by its own field list
//   Require(rule)        no bytes: a rule on what was read, refusing the message when broken
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>

#include "PanelMessages.h"

static_assert(sizeof(BOARDCAPS) == 108);
static_assert(std::endian::native == std::endian::little,
              "BOARDCAPS travels as its in-memory bytes, which are little-endian by contract");

namespace corvala::protocol {

// M is T, or T const.
template <class M, class T>
concept FieldsOf = std::same_as<std::remove_const_t<M>, T>;

// One board of an update: its rack index and its new state.
using UpdateEntry = std::pair<std::uint32_t, PanelBoardState>;

// Consecutive boards of an update, sent as an Update of their own (EncodeUpdateFrames).
struct UpdateRun {
  std::uint64_t stateVersion = 0;
  std::span<const UpdateEntry> boards;
};

template <class V, FieldsOf<PanelDigit> M>
void PanelFields(V& v, M& digit) {
  v.Char(digit.character);
  v.Flag(digit.decimalPoint);
}

template <class V, FieldsOf<PanelBoardState> M>
void PanelFields(V& v, M& state) {
  v.FlagBits(state.bound, state.unplugged);
  v.U32(state.enabled);
  v.Require((state.enabled & ~CORVALA_SIM_ENABLED_ALL) == 0);
  v.I32(state.brightness);
  v.I32(state.analog);
  v.Bits(state.leds);
  v.Bits(state.switches);
  v.List(state.digits, kMaxChannelsPerKind);
  v.Bits(state.datalines);
  v.Ints(state.controls, kMaxChannelsPerKind);
}

template <class V, FieldsOf<UpdateEntry> M>
void PanelFields(V& v, M& entry) {
  v.U32(entry.first);
  v.Require(entry.first < CORVALA_SIM_MAX_BOARDS);
  PanelFields(v, entry.second);
}

// The switch count and detent steps a control's kind has; its switches against the board are
// checked with the whole snapshot (PanelRackChecks.h).
inline bool PanelControlShapeFits(const PanelControlInfo& c) {
  switch (c.kind) {
    case CORVALA_SIM_CONTROL_ENCODER:
      return c.switches.size() == 2 && (c.transitionsPerDetent == 1 ||
                                        c.transitionsPerDetent == 2 || c.transitionsPerDetent == 4);
    case CORVALA_SIM_CONTROL_TOGGLE:
      return c.switches.size() == 2 && c.transitionsPerDetent == 0;
    case CORVALA_SIM_CONTROL_SELECTOR:
      return !c.switches.empty() && c.transitionsPerDetent == 0;
    default:
      return false;
  }
}

template <class V, FieldsOf<PanelControlInfo> M>
void PanelFields(V& v, M& control) {
  v.Text(control.name, CORVALA_SIM_MAX_CONTROL_NAME);
  v.I32(control.kind);
  v.Ints(control.switches, CORVALA_SIM_MAX_CONTROL_SWITCHES);
  v.I32(control.transitionsPerDetent);
  v.Require(PanelControlShapeFits(control));
}

template <class V, FieldsOf<PanelBoardInfo> M>
void PanelFields(V& v, M& board) {
  v.Text(board.identifier, CORVALA_SIM_MAX_IDENTIFIER);
  v.U32(board.handle);
  v.Raw(board.caps);
  v.List(board.controls, kMaxChannelsPerKind);
}

// --- the messages ------------------------------------------------------------------------

template <class V, FieldsOf<PanelHello> M>
void PanelFields(V& v, M& hello) {
  v.Type(PanelMessageType::Hello);
  v.Magic(kPanelMagic);
  v.U32(hello.version);
  v.Require(hello.version == kPanelProtocolVersion);
}

template <class V, FieldsOf<PanelPressSwitch> M>
void PanelFields(V& v, M& press) {
  v.Type(PanelMessageType::PressSwitch);
  v.U32(press.request);
  v.U32(press.board);
  v.I32(press.switchNumber);
  v.I32(press.direction);
}

template <class V, FieldsOf<PanelSetAnalog> M>
void PanelFields(V& v, M& set) {
  v.Type(PanelMessageType::SetAnalog);
  v.U32(set.request);
  v.U32(set.board);
  v.I32(set.value);
}

template <class V, FieldsOf<PanelTurnEncoder> M>
void PanelFields(V& v, M& turn) {
  v.Type(PanelMessageType::TurnEncoder);
  v.U32(turn.request);
  v.U32(turn.board);
  v.U32(turn.control);
  v.I32(turn.detents);
  v.U32(turn.detentsPerSecond);
}

template <class V, FieldsOf<PanelSetPosition> M>
void PanelFields(V& v, M& set) {
  v.Type(PanelMessageType::SetPosition);
  v.U32(set.request);
  v.U32(set.board);
  v.U32(set.control);
  v.I32(set.position);
}

template <class V, FieldsOf<PanelSetUnplugged> M>
void PanelFields(V& v, M& set) {
  v.Type(PanelMessageType::SetUnplugged);
  v.U32(set.request);
  v.U32(set.board);
  v.Flag(set.unplugged);
}

// The Snapshot: the boards without their states (a reader gives each its blank state).
template <class V, FieldsOf<PanelRack> M>
void PanelFields(V& v, M& rack) {
  v.Type(PanelMessageType::Snapshot);
  v.U32(rack.processId);
  v.U64(rack.stateVersion);
  v.List(rack.boards, CORVALA_SIM_MAX_BOARDS);
}

template <class V, class M>
requires FieldsOf<M, PanelUpdate> || FieldsOf<M, UpdateRun>
void PanelFields(V& v, M& update) {
  v.Type(PanelMessageType::Update);
  v.U64(update.stateVersion);
  v.List(update.boards, CORVALA_SIM_MAX_BOARDS);
}

template <class V, FieldsOf<PanelReply> M>
void PanelFields(V& v, M& reply) {
  v.Type(PanelMessageType::Reply);
  v.U32(reply.request);
  v.I32(reply.code);
}

}  // namespace corvala::protocol
