/*
 * Turns panel messages into frames, and payloads back into messages, by walking the same
 * PanelFields list with three visitors. FieldWriter appends bytes to a ByteWriter, FieldCounter
 * adds up the bytes the writer would emit, and FieldReader takes them out of a ByteReader and
 * marks any broken rule as a failure. Decode runs the reader, requires the payload to be used up
 * exactly, and lets Complete fill in what the wire leaves out, such as a rack's blank states.
 * DecodeOneOf tries each variant alternative in turn and relies on the type byte to reject the
 * wrong ones. EncodeUpdateFrames uses the counter to split an update into frames under a payload
 * limit.
 */
#include "PanelCodec.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <variant>

#include "ByteCodec.h"
#include "PanelFields.h"
#include "PanelRackChecks.h"

namespace corvala::protocol {
namespace {

// The visitors below are the three readings of a field list; each offers every operation
// PanelFields.h lists, in the same order there.

// Writes the fields into a frame.
class FieldWriter {
 public:
  void Type(PanelMessageType type) { bytes_.U8(static_cast<std::uint8_t>(type)); }
  void U32(std::uint32_t v) { bytes_.U32(v); }
  void I32(std::int32_t v) { bytes_.I32(v); }
  void U64(std::uint64_t v) { bytes_.U64(v); }
  void Flag(bool b) { bytes_.U8(b ? 1 : 0); }
  template <class... B>
  void FlagBits(const B&... bits) {
    unsigned byte = 0;
    unsigned bit = 0;
    ((byte |= (bits ? 1u : 0u) << bit++), ...);
    bytes_.U8(static_cast<std::uint8_t>(byte));
  }
  void Char(char c) { bytes_.U8(static_cast<std::uint8_t>(c)); }
  void Magic(const char (&tag)[4]) { bytes_.Bytes(tag, sizeof tag); }
  template <class T>
  void Raw(const T& record) {
    static_assert(std::is_trivially_copyable_v<T>);
    bytes_.Bytes(&record, sizeof record);
  }
  void Text(const std::string& s, std::size_t max) {
    // A string longer than max is cut to max characters; the single length byte depends on max
    // staying below 256.
    const std::size_t length = std::min(s.size(), max);
    bytes_.U8(static_cast<std::uint8_t>(length));
    bytes_.Bytes(s.data(), length);
  }
  // The limit is checked only when reading; the writer sends whatever count it has.
  void Ints(const std::vector<std::int32_t>& values, std::uint64_t) {
    bytes_.U32(static_cast<std::uint32_t>(values.size()));
    for (const std::int32_t v : values) bytes_.I32(v);
  }
  void Bits(const std::vector<std::uint8_t>& values) {
    bytes_.U32(static_cast<std::uint32_t>(values.size()));
    std::uint8_t byte = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
      // Value i goes to bit i % 8 of the current byte; 10 values give two bytes, and values 8 and
      // 9 sit in bits 0 and 1 of the second.
      if (values[i] != 0) byte = static_cast<std::uint8_t>(byte | (1u << (i % 8)));
      if (i % 8 == 7) {
        bytes_.U8(byte);
        byte = 0;
      }
    }
    // A last partial byte is flushed with its unused high bits clear, which the reader's padding
    // check expects.
    if (values.size() % 8 != 0) bytes_.U8(byte);
  }
  template <class Items>
  void List(const Items& items, std::uint64_t) {
    bytes_.U32(static_cast<std::uint32_t>(items.size()));
    // Each item is written by its own field list, so nested records recurse through the same
    // visitor.
    for (const auto& item : items) PanelFields(*this, item);
  }
  void Require(bool) {}

  std::vector<std::uint8_t> Finish() { return bytes_.Finish(); }

 private:
  ByteWriter bytes_;
};

// Counts the bytes FieldWriter would write.
class FieldCounter {
 public:
  void Type(PanelMessageType) { bytes_ += 1; }
  void U32(std::uint32_t) { bytes_ += 4; }
  void I32(std::int32_t) { bytes_ += 4; }
  void U64(std::uint64_t) { bytes_ += 8; }
  void Flag(bool) { bytes_ += 1; }
  template <class... B>
  void FlagBits(const B&...) {
    bytes_ += 1;
  }
  void Char(char) { bytes_ += 1; }
  void Magic(const char (&tag)[4]) { bytes_ += sizeof tag; }
  template <class T>
  void Raw(const T& record) {
    bytes_ += sizeof record;
  }
  void Text(const std::string& s, std::size_t max) { bytes_ += 1 + std::min(s.size(), max); }
  void Ints(const std::vector<std::int32_t>& values, std::uint64_t) {
    bytes_ += 4 + 4 * values.size();
  }
  // Rounds up to whole bytes: 10 bits take 4 + 2 = 6 bytes.
  void Bits(const std::vector<std::uint8_t>& values) { bytes_ += 4 + (values.size() + 7) / 8; }
  template <class Items>
  void List(const Items& items, std::uint64_t) {
    bytes_ += 4;
    for (const auto& item : items) PanelFields(*this, item);
  }
  void Require(bool) {}

  std::size_t Bytes() const { return bytes_; }

 private:
  std::size_t bytes_ = 0;
};

template <class M>
std::size_t SizeOf(const M& message) {
  FieldCounter counter;
  PanelFields(counter, message);
  return counter.Bytes();
}

// Reads the fields from a payload. Once anything is wrong it goes on reading zeros, and the
// message is refused (Ok() false).
class FieldReader {
 public:
  explicit FieldReader(std::span<const std::uint8_t> payload) : bytes_(payload) {}

  // A wrong type byte fails the reader, and this is how DecodeOneOf rejects the alternatives that
  // do not match.
  void Type(PanelMessageType type) { Require(bytes_.U8() == static_cast<std::uint8_t>(type)); }
  void U32(std::uint32_t& v) { v = bytes_.U32(); }
  void I32(std::int32_t& v) { v = bytes_.I32(); }
  void U64(std::uint64_t& v) { v = bytes_.U64(); }
  void Flag(bool& b) {
    const std::uint8_t v = bytes_.U8();
    Require(v <= 1);
    b = v == 1;
  }
  template <class... B>
  void FlagBits(B&... bits) {
    const unsigned byte = bytes_.U8();
    // Bits beyond the named flags must be clear; with two flags, a byte of 4 is refused.
    Require((byte >> sizeof...(bits)) == 0);
    unsigned bit = 0;
    ((bits = ((byte >> bit++) & 1u) != 0), ...);
  }
  void Char(char& c) { c = static_cast<char>(bytes_.U8()); }
  void Magic(const char (&tag)[4]) {
    char read[sizeof tag] = {};
    bytes_.Bytes(read, sizeof read);
    Require(std::equal(std::begin(read), std::end(read), std::begin(tag)));
  }
  template <class T>
  void Raw(T& record) {
    static_assert(std::is_trivially_copyable_v<T>);
    bytes_.Bytes(&record, sizeof record);
  }
  void Text(std::string& s, std::size_t max) {
    // On a failed reader U8 yields 0, so the string stays empty and the rule below refuses it.
    s.resize(bytes_.U8());
    bytes_.Bytes(s.data(), s.size());
    Require(!s.empty() && s.size() <= max && s.find('\0') == std::string::npos);
  }
  void Ints(std::vector<std::int32_t>& values, std::uint64_t max) {
    const std::uint32_t count = bytes_.U32();
    // The count is checked against the limit and against the bytes left, widened to 64 bits so
    // count * 4 cannot wrap, before the vector is sized. A huge claimed count never allocates.
    if (!bytes_.Ok() || count > max || std::uint64_t{count} * 4 > bytes_.Remaining()) {
      bytes_.Fail();
      return;
    }
    values.resize(count);
    for (std::int32_t& v : values) v = bytes_.I32();
  }
  void Bits(std::vector<std::uint8_t>& values) {
    const std::uint32_t count = bytes_.U32();
    if (!bytes_.Ok() || count > kMaxChannelsPerKind || (count + 7) / 8 > bytes_.Remaining()) {
      bytes_.Fail();
      return;
    }
    values.assign(count, 0);
    for (std::uint32_t i = 0; i < count; i += 8) {
      const std::uint8_t byte = bytes_.U8();
      for (std::uint32_t bit = 0; bit < 8; ++bit) {
        if (i + bit < count) {
          values[i + bit] = (byte >> bit) & 1u;
        } else {
          Require(((byte >> bit) & 1u) == 0);  // padding
        }
      }
    }
  }
  // Refuses a count the rest of the payload cannot hold before making room for it.
  template <class Items>
  void List(Items& items, std::uint64_t max) {
    const std::uint32_t count = bytes_.U32();
    if (!bytes_.Ok() || count > max ||
        std::uint64_t{count} * SizeOf(typename Items::value_type{}) > bytes_.Remaining()) {
      bytes_.Fail();
      return;
    }
    items.resize(count);
    for (auto& item : items) {
      // Once an item has failed, the remaining ones stay default, because the message will be
      // refused anyway.
      if (!bytes_.Ok()) return;
      PanelFields(*this, item);
    }
  }
  void Require(bool rule) {
    if (!rule) bytes_.Fail();
  }

  bool AtEnd() const { return bytes_.AtEnd(); }

 private:
  ByteReader bytes_;
};

template <class M>
std::vector<std::uint8_t> Encode(const M& message) {
  FieldWriter writer;
  PanelFields(writer, message);
  return writer.Finish();
}

// What a message needs beyond its fields once they are read; false refuses it.
template <class M>
bool Complete(M&) {
  return true;
}
// A snapshot gives every board its blank state; a board whose state no update could carry
// would keep the rack from ever being shown.
bool Complete(PanelRack& rack) {
  rack.states.clear();
  rack.states.reserve(rack.boards.size());
  for (const PanelBoardInfo& board : rack.boards) {
    if (!PanelControlsFit(board)) return false;
    rack.states.push_back(PanelBlankState(board));
    if (!PanelStateFits(board, rack.states.back())) return false;
  }
  return true;
}

template <class M>
std::optional<M> Decode(std::span<const std::uint8_t> payload) {
  FieldReader reader(payload);
  M message{};
  PanelFields(reader, message);
  // AtEnd is false both after a failure and when bytes are left over, so a valid prefix followed
  // by extra data is refused.
  if (!reader.AtEnd() || !Complete(message)) return std::nullopt;
  return message;
}

// The alternative of Variant (from the I-th on) whose type the payload starts with: every
// other one refuses it at its first byte.
template <class Variant, std::size_t I = 0>
std::optional<Variant> DecodeOneOf(std::span<const std::uint8_t> payload) {
  if constexpr (I == std::variant_size_v<Variant>) {
    return std::nullopt;
  } else {
    if (auto message = Decode<std::variant_alternative_t<I, Variant>>(payload)) {
      return Variant(std::in_place_index<I>, std::move(*message));
    }
    return DecodeOneOf<Variant, I + 1>(payload);
  }
}

}  // namespace
}  // namespace corvala::protocol

using corvala::protocol::Encode;
using corvala::protocol::UpdateRun;

std::vector<std::uint8_t> EncodeRequest(const PanelRequest& request) {
  return std::visit([](const auto& message) { return Encode(message); }, request);
}

std::vector<std::uint8_t> EncodeSnapshot(const PanelRack& rack) {
  return Encode(rack);
}

std::vector<std::uint8_t> EncodeUpdate(const PanelUpdate& update) {
  return Encode(update);
}

std::vector<std::uint8_t> EncodeReply(const PanelReply& reply) {
  return Encode(reply);
}

std::vector<std::vector<std::uint8_t>> EncodeUpdateFrames(const PanelUpdate& update,
                                                          std::size_t maxPayload) {
  using corvala::protocol::SizeOf;
  std::vector<std::vector<std::uint8_t>> frames;
  const std::span<const corvala::protocol::UpdateEntry> boards(update.boards);
  // The fixed part of every Update frame: a type byte, an 8-byte version and a 4-byte count, 13
  // bytes in all.
  const std::size_t header = SizeOf(UpdateRun{update.stateVersion, {}});
  std::size_t begin = 0;
  while (begin < boards.size()) {
    std::size_t end = begin;
    std::size_t payload = header;
    while (end < boards.size()) {
      const std::size_t more = SizeOf(boards[end]);
      // The end > begin test puts at least one board in every frame, even one that alone exceeds
      // maxPayload. With maxPayload 100 and 40-byte boards, the payload goes 53, then 93, then 133
      // breaks, so each frame holds two boards.
      if (end > begin && payload + more > maxPayload) break;
      payload += more;
      ++end;
    }
    // UpdateRun views update.boards through a span, so the entries are encoded in place without
    // building a new PanelUpdate.
    frames.push_back(Encode(UpdateRun{update.stateVersion, boards.subspan(begin, end - begin)}));
    begin = end;
  }
  return frames;
}

std::vector<std::uint8_t> EncodeRackFrames(const PanelRack& rack) {
  std::vector<std::uint8_t> bytes = EncodeSnapshot(rack);
  PanelUpdate states;
  states.stateVersion = rack.stateVersion;
  for (std::size_t i = 0; i < rack.boards.size(); ++i) {
    states.boards.emplace_back(
        static_cast<std::uint32_t>(i),
        i < rack.states.size() ? rack.states[i] : PanelBlankState(rack.boards[i]));
  }
  for (const auto& frame : EncodeUpdateFrames(states)) {
    bytes.insert(bytes.end(), frame.begin(), frame.end());
  }
  return bytes;
}

std::optional<PanelRequest> DecodeRequest(std::span<const std::uint8_t> payload) {
  // Empty or oversized payloads are turned away before any decoding.
  if (payload.empty() || payload.size() > kMaxRequestPayload) return std::nullopt;
  return corvala::protocol::DecodeOneOf<PanelRequest>(payload);
}

std::optional<PanelServerMessage> DecodeServerMessage(std::span<const std::uint8_t> payload) {
  if (payload.empty() || payload.size() > kMaxServerPayload) return std::nullopt;
  return corvala::protocol::DecodeOneOf<PanelServerMessage>(payload);
}

std::optional<std::uint32_t> PanelHelloVersion(std::span<const std::uint8_t> payload) {
  corvala::protocol::ByteReader bytes(payload);
  char magic[sizeof kPanelMagic] = {};
  // All three fields are read no matter what. The reader yields zeros once it runs short, so one
  // combined check at the end covers every case.
  const bool hello = bytes.U8() == static_cast<std::uint8_t>(PanelMessageType::Hello);
  bytes.Bytes(magic, sizeof magic);
  const std::uint32_t version = bytes.U32();
  if (!hello || !bytes.Ok() || !bytes.AtEnd() ||
      !std::equal(std::begin(magic), std::end(magic), std::begin(kPanelMagic))) {
    return std::nullopt;
  }
  return version;
}
