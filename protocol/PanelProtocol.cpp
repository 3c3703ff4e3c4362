/*
 * Encodes and decodes panel protocol payloads and checks decoded requests and updates against a
 * rack. Writer builds a frame behind a reserved 4-byte length prefix, which Finish fills in.
 * Reader parses a payload after its type byte and records a failure on any short read or bad
 * value, so a decoder reads its whole layout and tests Ok or AtEnd once. A board state is a flags
 * byte, three 32-bit fields, bit-packed channel lists and digit pairs, while a snapshot carries
 * each board's record as raw bytes. The PanelFrameReader methods here read the length prefix byte
 * by byte instead.
 */
#include "PanelProtocol.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

// The snapshot copies BOARDCAPS as raw bytes, so its size is part of the wire layout, and a change
// to the struct stops the build instead of changing the wire.
static_assert(sizeof(BOARDCAPS) == 108);
static_assert(std::endian::native == std::endian::little,
              "BOARDCAPS travels as its in-memory bytes, which are little-endian by contract");

namespace {

// Bits of a state's first byte; ReadState rejects any other bit.
constexpr std::uint8_t kFlagBound = 1;
constexpr std::uint8_t kFlagUnplugged = 2;

// Builds one frame: four placeholder bytes for the length, then the type byte, then fields written
// little-endian whatever the host order.
class Writer {
 public:
  explicit Writer(PanelMessageType type) {
    // Reserving the prefix first lets Finish patch it without moving the payload.
    bytes_.resize(4);
    U8(static_cast<std::uint8_t>(type));
  }
  void U8(std::uint8_t v) { bytes_.push_back(v); }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  // Low word first, the order Reader::U64 expects.
  void U64(std::uint64_t v) {
    U32(static_cast<std::uint32_t>(v));
    U32(static_cast<std::uint32_t>(v >> 32));
  }
  void Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
  }
  // Fills in the length prefix and hands over the frame.
  std::vector<std::uint8_t> Finish() {
    // The length leaves out the prefix itself: a Reply (type, request, code) gives 9.
    const auto length = static_cast<std::uint32_t>(bytes_.size() - 4);
    for (int i = 0; i < 4; ++i)
      bytes_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
    // The buffer is moved out, so the Writer is spent once Finish returns.
    return std::move(bytes_);
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Reads a payload; any read past the end sets failed and yields zeros, so a decoder can read
// its whole layout and check once at the end.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint8_t U8() {
    if (!Have(1)) return 0;
    return bytes_[pos_++];
  }
  std::uint32_t U32() {
    if (!Have(4)) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{bytes_[pos_++]} << (8 * i);
    return v;
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  std::uint64_t U64() {
    // The low half is read in its own statement because the evaluation order of the two U32 calls
    // within one expression would be unspecified.
    const std::uint64_t low = U32();
    return low | (std::uint64_t{U32()} << 32);
  }
  // Unlike the numeric reads, a short read leaves out untouched, returns false and marks the
  // Reader failed.
  bool Bytes(void* out, std::size_t size) {
    if (!Have(size)) return false;
    std::memcpy(out, bytes_.data() + pos_, size);
    pos_ += size;
    return true;
  }
  // A 0/1 byte; anything else is a fault.
  bool Flag() {
    const std::uint8_t v = U8();
    // It still returns v == 1 so decoding carries on; the fault only shows through Ok or AtEnd.
    if (v > 1) failed_ = true;
    return v == 1;
  }
  void Fail() { failed_ = true; }
  bool Ok() const { return !failed_; }
  // Decoders that test this reject both a failed read and trailing bytes after a complete layout.
  bool AtEnd() const { return !failed_ && pos_ == bytes_.size(); }
  std::size_t Remaining() const { return bytes_.size() - pos_; }

 private:
  bool Have(std::size_t n) {
    // Comparing what remains with n, not pos_ + n with the size, keeps a huge n from wrapping
    // around.
    if (failed_ || bytes_.size() - pos_ < n) {
      failed_ = true;
      return false;
    }
    return true;
  }
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

// The count goes out as U32, then the values packed least-significant bit first, eight per byte,
// with the last byte zero-padded. Any nonzero value counts as set. Ten values with 0 and 9 set
// take 4 + 2 bytes: 0x01 then 0x02.
void WriteBits(Writer& w, const std::vector<std::uint8_t>& values) {
  w.U32(static_cast<std::uint32_t>(values.size()));
  std::uint8_t byte = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i] != 0) byte = static_cast<std::uint8_t>(byte | (1u << (i % 8)));
    if (i % 8 == 7) {
      w.U8(byte);
      byte = 0;
    }
  }
  if (values.size() % 8 != 0) w.U8(byte);
}

std::vector<std::uint8_t> ReadBits(Reader& r) {
  const std::uint32_t count = r.U32();
  // Count and remaining bytes are checked before allocating, so a forged count cannot make it
  // build a large vector.
  if (!r.Ok() || count > kMaxChannelsPerKind || (count + 7) / 8 > r.Remaining()) {
    r.Fail();
    return {};
  }
  std::vector<std::uint8_t> values(count);
  for (std::uint32_t i = 0; i < count; i += 8) {
    const std::uint8_t byte = r.U8();
    for (std::uint32_t bit = 0; bit < 8; ++bit) {
      if (i + bit < count) {
        values[i + bit] = (byte >> bit) & 1u;
      } else if ((byte >> bit) & 1u) {
        r.Fail();  // padding bits must be clear
      }
    }
  }
  return values;
}

// Layout: flags, enabled, brightness, analog, leds, switches, the digit count and its (character,
// point) byte pairs, then datalines. ReadState and StateBytes follow the same order, so all three
// must change together.
void WriteState(Writer& w, const PanelBoardState& s) {
  std::uint8_t flags = 0;
  if (s.bound) flags |= kFlagBound;
  if (s.unplugged) flags |= kFlagUnplugged;
  w.U8(flags);
  w.U32(s.enabled);
  w.I32(s.brightness);
  w.I32(s.analog);
  WriteBits(w, s.leds);
  WriteBits(w, s.switches);
  w.U32(static_cast<std::uint32_t>(s.digits.size()));
  for (const PanelDigit& d : s.digits) {
    w.U8(static_cast<std::uint8_t>(d.character));
    w.U8(d.decimalPoint ? 1 : 0);
  }
  WriteBits(w, s.datalines);
}

// The bytes WriteState writes for s.
std::size_t StateBytes(const PanelBoardState& s) {
  // One LED and no other channels gives 13 + 5 + 4 + 4 + 4 = 30.
  auto bits = [](std::size_t n) { return 4 + (n + 7) / 8; };
  return 1 + 4 + 4 + 4 + bits(s.leds.size()) + bits(s.switches.size()) + 4 + 2 * s.digits.size() +
         bits(s.datalines.size());
}

PanelBoardState ReadState(Reader& r) {
  PanelBoardState s;
  const std::uint8_t flags = r.U8();
  // Unknown flag or enable bits make the message malformed; they are not silently dropped.
  if ((flags & ~(kFlagBound | kFlagUnplugged)) != 0) r.Fail();
  s.bound = (flags & kFlagBound) != 0;
  s.unplugged = (flags & kFlagUnplugged) != 0;
  s.enabled = r.U32();
  if ((s.enabled & ~CORVALA_SIM_ENABLED_ALL) != 0) r.Fail();
  s.brightness = r.I32();
  s.analog = r.I32();
  s.leds = ReadBits(r);
  s.switches = ReadBits(r);
  const std::uint32_t digits = r.U32();
  // Each digit needs two bytes, so that many must remain; the count is widened to size_t before
  // doubling.
  if (!r.Ok() || digits > kMaxChannelsPerKind || std::size_t{digits} * 2 > r.Remaining()) {
    r.Fail();
    // Returns with datalines empty, but r has failed, so the caller discards s.
    return s;
  }
  s.digits.resize(digits);
  for (PanelDigit& d : s.digits) {
    d.character = static_cast<char>(r.U8());
    d.decimalPoint = r.Flag();
  }
  s.datalines = ReadBits(r);
  return s;
}

// Non-empty, within the limit and free of NUL, which a decoded byte string could otherwise hold.
bool IdentifierOk(const std::string& id) {
  return !id.empty() && id.size() <= CORVALA_SIM_MAX_IDENTIFIER &&
         id.find('\0') == std::string::npos;
}

std::optional<PanelRack> DecodeSnapshot(Reader& r) {
  PanelRack rack;
  rack.processId = r.U32();
  rack.stateVersion = r.U64();
  const std::uint32_t count = r.U32();
  // The count is bounded before anything is reserved.
  if (!r.Ok() || count > CORVALA_SIM_MAX_BOARDS) return std::nullopt;
  rack.boards.reserve(count);
  rack.states.reserve(count);
  // The loop stops once r fails, and the AtEnd test after it rejects the message.
  for (std::uint32_t i = 0; i < count && r.Ok(); ++i) {
    PanelBoardInfo info;
    // A single length byte precedes the identifier's bytes, as EncodeSnapshot writes it.
    const std::uint8_t idLength = r.U8();
    info.identifier.resize(idLength);
    if (!r.Bytes(info.identifier.data(), idLength) || !IdentifierOk(info.identifier)) {
      return std::nullopt;
    }
    info.handle = r.U32();
    // The record is copied straight into the struct as raw bytes.
    if (!r.Bytes(&info.caps, sizeof info.caps)) return std::nullopt;
    // A board whose state no update could carry would keep the rack from ever being shown.
    PanelBoardState blank = PanelBlankState(info.caps);
    if (!PanelStateFits(info.caps, blank)) return std::nullopt;
    rack.states.push_back(std::move(blank));
    rack.boards.push_back(std::move(info));
  }
  if (!r.AtEnd()) return std::nullopt;
  return rack;
}

std::optional<PanelUpdate> DecodeUpdate(Reader& r) {
  PanelUpdate update;
  update.stateVersion = r.U64();
  const std::uint32_t count = r.U32();
  if (!r.Ok() || count > CORVALA_SIM_MAX_BOARDS) return std::nullopt;
  for (std::uint32_t i = 0; i < count && r.Ok(); ++i) {
    const std::uint32_t index = r.U32();
    PanelBoardState state = ReadState(r);
    // The index is checked only against the board limit here; ApplyPanelUpdate checks it against
    // the rack itself.
    if (!r.Ok() || index >= CORVALA_SIM_MAX_BOARDS) return std::nullopt;
    update.boards.emplace_back(index, std::move(state));
  }
  if (!r.AtEnd()) return std::nullopt;
  return update;
}

}  // namespace

namespace {

// Entries a state holds for one kind: its channels, at most what a message carries.
std::size_t EntriesOf(const BOARDCAPS& caps, ChannelKind kind) {
  // Clamped so that a record claiming many channels cannot make a blank state large.
  return static_cast<std::size_t>(std::min(Channels(caps, kind).Size(), kMaxChannelsPerKind));
}

bool Fits(std::size_t have, const BOARDCAPS& caps, ChannelKind kind) {
  // Compares against the unclamped channel count, so a state cut short by EntriesOf does not fit.
  return std::uint64_t{have} == Channels(caps, kind).Size();
}

}  // namespace

// Every entry off, every digit blank (' ' with no point), and the scalars and flags zero.
PanelBoardState PanelBlankState(const BOARDCAPS& caps) {
  PanelBoardState s;
  s.leds.assign(EntriesOf(caps, ChannelKind::Led), 0);
  s.switches.assign(EntriesOf(caps, ChannelKind::Switch), 0);
  s.digits.assign(EntriesOf(caps, ChannelKind::SevenSegment), PanelDigit{});
  s.datalines.assign(EntriesOf(caps, ChannelKind::Dataline), 0);
  return s;
}

bool PanelStateFits(const BOARDCAPS& caps, const PanelBoardState& s) {
  return Fits(s.leds.size(), caps, ChannelKind::Led) &&
         Fits(s.switches.size(), caps, ChannelKind::Switch) &&
         Fits(s.digits.size(), caps, ChannelKind::SevenSegment) &&
         Fits(s.datalines.size(), caps, ChannelKind::Dataline);
}

// Each frame is the type byte, then the fields in the order DecodeRequest reads them; Hello puts
// the magic before the version.
std::vector<std::uint8_t> EncodeRequest(const PanelRequest& request) {
  struct Visitor {
    std::vector<std::uint8_t> operator()(const PanelHello& m) const {
      Writer w(PanelMessageType::Hello);
      w.Bytes(kPanelMagic, sizeof kPanelMagic);
      w.U32(m.version);
      return w.Finish();
    }
    std::vector<std::uint8_t> operator()(const PanelPressSwitch& m) const {
      Writer w(PanelMessageType::PressSwitch);
      w.U32(m.request);
      w.U32(m.board);
      w.I32(m.switchNumber);
      w.I32(m.direction);
      return w.Finish();
    }
    std::vector<std::uint8_t> operator()(const PanelSetAnalog& m) const {
      Writer w(PanelMessageType::SetAnalog);
      w.U32(m.request);
      w.U32(m.board);
      w.I32(m.value);
      return w.Finish();
    }
    std::vector<std::uint8_t> operator()(const PanelSetUnplugged& m) const {
      Writer w(PanelMessageType::SetUnplugged);
      w.U32(m.request);
      w.U32(m.board);
      // Written as 0 or 1, the only values Reader::Flag accepts.
      w.U8(m.unplugged ? 1 : 0);
      return w.Finish();
    }
  };
  return std::visit(Visitor{}, request);
}

std::vector<std::uint8_t> EncodeSnapshot(const PanelRack& rack) {
  Writer w(PanelMessageType::Snapshot);
  w.U32(rack.processId);
  w.U64(rack.stateVersion);
  w.U32(static_cast<std::uint32_t>(rack.boards.size()));
  for (const PanelBoardInfo& info : rack.boards) {
    // Over-long identifiers are clipped, not refused, so the panel receives only their first
    // CORVALA_SIM_MAX_IDENTIFIER characters.
    const std::size_t idLength = info.identifier.size() > CORVALA_SIM_MAX_IDENTIFIER
                                     ? CORVALA_SIM_MAX_IDENTIFIER
                                     : info.identifier.size();
    w.U8(static_cast<std::uint8_t>(idLength));
    w.Bytes(info.identifier.data(), idLength);
    w.U32(info.handle);
    w.Bytes(&info.caps, sizeof info.caps);
  }
  return w.Finish();
}

// Puts every listed board into one frame without regard to size; EncodeUpdateFrames splits across
// frames.
std::vector<std::uint8_t> EncodeUpdate(const PanelUpdate& update) {
  Writer w(PanelMessageType::Update);
  w.U64(update.stateVersion);
  w.U32(static_cast<std::uint32_t>(update.boards.size()));
  for (const auto& [index, state] : update.boards) {
    w.U32(index);
    WriteState(w, state);
  }
  return w.Finish();
}

// Greedy split: each frame takes boards in order while the header plus each board's 4-byte index
// and state stay within maxPayload, but always at least one board. With maxPayload 100 and 30-byte
// states (34 per board), the sizes run 13, 47, 81, then 115 breaks, so two boards go in each
// frame. An update with no boards yields no frames.
std::vector<std::vector<std::uint8_t>> EncodeUpdateFrames(const PanelUpdate& update,
                                                          std::size_t maxPayload) {
  std::vector<std::vector<std::uint8_t>> frames;
  // 13 bytes; the 4-byte length prefix lies outside maxPayload.
  constexpr std::size_t kHeader = 1 + 8 + 4;  // type, state version, board count
  std::size_t begin = 0;
  while (begin < update.boards.size()) {
    std::size_t end = begin;
    std::size_t payload = kHeader;
    while (end < update.boards.size()) {
      const std::size_t more = 4 + StateBytes(update.boards[end].second);
      // The end > begin test guarantees progress: a board larger than the limit still gets a frame
      // of its own.
      if (end > begin && payload + more > maxPayload) break;
      payload += more;
      ++end;
    }
    Writer w(PanelMessageType::Update);
    w.U64(update.stateVersion);
    w.U32(static_cast<std::uint32_t>(end - begin));
    for (std::size_t i = begin; i < end; ++i) {
      w.U32(update.boards[i].first);
      WriteState(w, update.boards[i].second);
    }
    frames.push_back(w.Finish());
    begin = end;
  }
  return frames;
}

// One byte string: the snapshot frame, then update frames carrying every board's state under the
// snapshot's version. A board with no state entry gets a blank one, so every board is named before
// anything else is sent.
std::vector<std::uint8_t> EncodeRackFrames(const PanelRack& rack) {
  std::vector<std::uint8_t> bytes = EncodeSnapshot(rack);
  PanelUpdate states;
  states.stateVersion = rack.stateVersion;
  for (std::size_t i = 0; i < rack.boards.size(); ++i) {
    states.boards.emplace_back(
        static_cast<std::uint32_t>(i),
        i < rack.states.size() ? rack.states[i] : PanelBlankState(rack.boards[i].caps));
  }
  for (const auto& frame : EncodeUpdateFrames(states)) {
    bytes.insert(bytes.end(), frame.begin(), frame.end());
  }
  return bytes;
}

std::vector<std::uint8_t> EncodeReply(const PanelReply& reply) {
  Writer w(PanelMessageType::Reply);
  w.U32(reply.request);
  w.I32(reply.code);
  return w.Finish();
}

// Empty and oversized payloads are rejected first; the Reader starts after the type byte.
std::optional<PanelRequest> DecodeRequest(std::span<const std::uint8_t> payload) {
  if (payload.empty() || payload.size() > kMaxRequestPayload) return std::nullopt;
  Reader r(payload.subspan(1));
  PanelRequest request;
  switch (payload[0]) {
    case static_cast<std::uint8_t>(PanelMessageType::Hello): {
      char magic[4] = {};
      // A short read here also fails r, so the AtEnd test below rejects the message even if the
      // comparison passed.
      r.Bytes(magic, sizeof magic);
      PanelHello m;
      m.version = r.U32();
      if (std::memcmp(magic, kPanelMagic, sizeof magic) != 0 ||
          m.version != kPanelProtocolVersion) {
        return std::nullopt;
      }
      request = m;
      break;
    }
    case static_cast<std::uint8_t>(PanelMessageType::PressSwitch): {
      PanelPressSwitch m;
      m.request = r.U32();
      m.board = r.U32();
      m.switchNumber = r.I32();
      m.direction = r.I32();
      request = m;
      break;
    }
    case static_cast<std::uint8_t>(PanelMessageType::SetAnalog): {
      PanelSetAnalog m;
      m.request = r.U32();
      m.board = r.U32();
      m.value = r.I32();
      request = m;
      break;
    }
    case static_cast<std::uint8_t>(PanelMessageType::SetUnplugged): {
      PanelSetUnplugged m;
      m.request = r.U32();
      m.board = r.U32();
      m.unplugged = r.Flag();
      request = m;
      break;
    }
    default:
      return std::nullopt;
  }
  // Catches short reads and trailing bytes for whichever case was read.
  if (!r.AtEnd()) return std::nullopt;
  return request;
}

std::optional<PanelServerMessage> DecodeServerMessage(std::span<const std::uint8_t> payload) {
  // Same bounds as DecodeRequest but with the panel's larger limit; each case ends with its own
  // AtEnd test.
  if (payload.empty() || payload.size() > kMaxServerPayload) return std::nullopt;
  Reader r(payload.subspan(1));
  switch (payload[0]) {
    case static_cast<std::uint8_t>(PanelMessageType::Snapshot): {
      auto rack = DecodeSnapshot(r);
      if (!rack) return std::nullopt;
      return PanelServerMessage{std::move(*rack)};
    }
    case static_cast<std::uint8_t>(PanelMessageType::Update): {
      auto update = DecodeUpdate(r);
      if (!update) return std::nullopt;
      return PanelServerMessage{std::move(*update)};
    }
    case static_cast<std::uint8_t>(PanelMessageType::Reply): {
      PanelReply reply;
      reply.request = r.U32();
      reply.code = r.I32();
      if (!r.AtEnd()) return std::nullopt;
      return PanelServerMessage{reply};
    }
    default:
      return std::nullopt;
  }
}

// Each request must address a board in range. Hello is never a rack request and always fails here.
bool PanelRequestFitsRack(const PanelRequest& request, const std::vector<PanelBoardInfo>& boards) {
  struct Visitor {
    const std::vector<PanelBoardInfo>& boards;
    bool operator()(const PanelHello&) const { return false; }
    bool operator()(const PanelPressSwitch& m) const {
      if (m.board >= boards.size()) return false;
      // The switch number must be one of the board's switch channels, and the direction one of the
      // two switch constants.
      return Channels(boards[m.board].caps, ChannelKind::Switch).Contains(m.switchNumber) &&
             (m.direction == CORVALA_SWITCH_PRESSED || m.direction == CORVALA_SWITCH_RELEASED);
    }
    bool operator()(const PanelSetAnalog& m) const {
      // The value must lie in 0..CORVALA_SIM_ANALOG_MAX, and the board must report the analog
      // feature.
      return m.board < boards.size() && m.value >= 0 && m.value <= CORVALA_SIM_ANALOG_MAX &&
             (boards[m.board].caps.dwFeatures & CORVALA_FEATURE_ANALOG) != 0;
    }
    bool operator()(const PanelSetUnplugged& m) const { return m.board < boards.size(); }
  };
  return std::visit(Visitor{boards}, request);
}

// Every entry is checked before anything changes, so a rejected update leaves the rack as it was,
// and the version moves only on success.
bool ApplyPanelUpdate(PanelRack& rack, const PanelUpdate& update) {
  for (const auto& [index, state] : update.boards) {
    if (index >= rack.boards.size() || !PanelStateFits(rack.boards[index].caps, state)) {
      return false;
    }
  }
  // Relies on states having one entry per board, as DecodeSnapshot builds them.
  for (const auto& [index, state] : update.boards) rack.states[index] = state;
  rack.stateVersion = update.stateVersion;
  return true;
}

void PanelFrameReader::Feed(std::span<const std::uint8_t> bytes) {
  if (failed_) return;
  // Drop what was taken before growing, so the buffer stays near one frame.
  if (start_ > 0 && start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  } else if (start_ > 65536) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

bool PanelFrameReader::HasFrame() const {
  // Reads the 4-byte little-endian prefix at start_ in place, without ByteReader.
  if (failed_ || Buffered() < 4) return false;
  std::uint32_t length = 0;
  for (int i = 0; i < 4; ++i)
    length |= std::uint32_t{buffer_[start_ + static_cast<std::size_t>(i)]} << (8 * i);
  return length == 0 || length > maxPayload_ || Buffered() - 4 >= length;
}

std::optional<std::vector<std::uint8_t>> PanelFrameReader::Next() {
  if (failed_ || Buffered() < 4) return std::nullopt;
  std::uint32_t length = 0;
  for (int i = 0; i < 4; ++i)
    length |= std::uint32_t{buffer_[start_ + static_cast<std::size_t>(i)]} << (8 * i);
  if (length == 0 || length > maxPayload_) {
    failed_ = true;
    return std::nullopt;
  }
  // The payload is incomplete, so nothing is consumed and a later Feed can complete it.
  if (Buffered() - 4 < length) return std::nullopt;
  const auto begin = buffer_.begin() + static_cast<std::ptrdiff_t>(start_ + 4);
  std::vector<std::uint8_t> payload(begin, begin + static_cast<std::ptrdiff_t>(length));
  // Moves past both prefix and payload; Feed reclaims the space later.
  start_ += 4 + length;
  return payload;
}
