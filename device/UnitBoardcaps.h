// The board capability record: its exact layout, checked at compile time, its channel kinds
// as one table, and readers and writers of its two fixed-width text fields.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "CorvalaAPI.h"

static_assert(sizeof(BOARDCAPS) == 108, "BOARDCAPS crosses the library boundary: 108 bytes");
static_assert(alignof(BOARDCAPS) == 4, "BOARDCAPS integers sit on 4-byte boundaries");
static_assert(offsetof(BOARDCAPS, nLEDCount) == 0);
static_assert(offsetof(BOARDCAPS, nLEDFirst) == 4);
static_assert(offsetof(BOARDCAPS, nLEDLast) == 8);
static_assert(offsetof(BOARDCAPS, nSwitchCount) == 12);
static_assert(offsetof(BOARDCAPS, nSwitchFirst) == 16);
static_assert(offsetof(BOARDCAPS, nSwitchLast) == 20);
static_assert(offsetof(BOARDCAPS, n7SegmentCount) == 24);
static_assert(offsetof(BOARDCAPS, n7SegmentFirst) == 28);
static_assert(offsetof(BOARDCAPS, n7SegmentLast) == 32);
static_assert(offsetof(BOARDCAPS, nDatalineCount) == 36);
static_assert(offsetof(BOARDCAPS, nDatalineFirst) == 40);
static_assert(offsetof(BOARDCAPS, nDatalineLast) == 44);
static_assert(offsetof(BOARDCAPS, nServoController) == 48);
static_assert(offsetof(BOARDCAPS, nServoControllerFirst) == 52);
static_assert(offsetof(BOARDCAPS, nServoControllerLast) == 56);
static_assert(offsetof(BOARDCAPS, nReserved4) == 60);
static_assert(offsetof(BOARDCAPS, nReserved5) == 64);
static_assert(offsetof(BOARDCAPS, nReserved6) == 68);
static_assert(offsetof(BOARDCAPS, nReserved7) == 72);
static_assert(offsetof(BOARDCAPS, nReserved8) == 76);
static_assert(offsetof(BOARDCAPS, nReserved9) == 80);
static_assert(offsetof(BOARDCAPS, szBoardType) == 84);
static_assert(sizeof(BOARDCAPS::szBoardType) == 5);
static_assert(offsetof(BOARDCAPS, szManufactureDate) == 89);
static_assert(sizeof(BOARDCAPS::szManufactureDate) == 9);
static_assert(offsetof(BOARDCAPS, dwFeatures) == 100);
static_assert(offsetof(BOARDCAPS, nUpdateLevel) == 104);

// The five channel kinds, in record order; each is a Count / First / Last triple.
enum class ChannelKind : int { Led, Switch, SevenSegment, Dataline, Servo };

struct ChannelKindFields {
  ChannelKind kind;
  const char* name;  // as rack files and the panel name the kind
  std::int32_t BOARDCAPS::*count;
  std::int32_t BOARDCAPS::*first;
  std::int32_t BOARDCAPS::*last;
};

inline constexpr ChannelKindFields kChannelKinds[] = {
    {ChannelKind::Led, "leds", &BOARDCAPS::nLEDCount, &BOARDCAPS::nLEDFirst, &BOARDCAPS::nLEDLast},
    {ChannelKind::Switch, "switches", &BOARDCAPS::nSwitchCount, &BOARDCAPS::nSwitchFirst,
     &BOARDCAPS::nSwitchLast},
    {ChannelKind::SevenSegment, "digits", &BOARDCAPS::n7SegmentCount, &BOARDCAPS::n7SegmentFirst,
     &BOARDCAPS::n7SegmentLast},
    {ChannelKind::Dataline, "datalines", &BOARDCAPS::nDatalineCount, &BOARDCAPS::nDatalineFirst,
     &BOARDCAPS::nDatalineLast},
    {ChannelKind::Servo, "servos", &BOARDCAPS::nServoController, &BOARDCAPS::nServoControllerFirst,
     &BOARDCAPS::nServoControllerLast},
};
inline constexpr std::size_t kChannelKindCount = std::size(kChannelKinds);

constexpr const ChannelKindFields& FieldsOf(ChannelKind kind) {
  return kChannelKinds[static_cast<std::size_t>(kind)];
}
static_assert(FieldsOf(ChannelKind::Servo).kind == ChannelKind::Servo, "table in enum order");

// The most channels of one kind a board may have.
inline constexpr std::uint64_t kMaxChannelsPerKind = 65536;

// The channel numbers of one kind; empty when the board has none.
struct ChannelRange {
  std::int32_t first = 0;
  std::int32_t last = -1;

  constexpr bool Empty() const { return last < first; }
  constexpr bool Contains(std::int32_t channel) const {
    return channel >= first && channel <= last;
  }
  // In 64 bits: First..Last may hold 2^32 numbers, one more than a 32-bit size_t counts.
  constexpr std::uint64_t Size() const {
    return Empty() ? 0 : static_cast<std::uint64_t>(std::int64_t{last} - first + 1);
  }
  // Position of channel within First..Last (channel must be contained).
  constexpr std::size_t Index(std::int32_t channel) const {
    return static_cast<std::size_t>(std::int64_t{channel} - first);
  }
};

// Count > 0 and First <= Last give First..Last; anything else has no channel.
constexpr ChannelRange RangeOf(std::int32_t count, std::int32_t first, std::int32_t last) {
  return count > 0 && first <= last ? ChannelRange{first, last} : ChannelRange{};
}
constexpr ChannelRange Channels(const BOARDCAPS& caps, ChannelKind kind) {
  const ChannelKindFields& f = FieldsOf(kind);
  return RangeOf(caps.*f.count, caps.*f.first, caps.*f.last);
}

// First..Last cut to at most kMaxChannelsPerKind channels from First, for code that keeps
// something per channel: a record that claims more cannot make it hold billions.
constexpr ChannelRange WithinKindLimit(ChannelRange range) {
  if (range.Size() > kMaxChannelsPerKind) {
    range.last = static_cast<std::int32_t>(std::int64_t{range.first} +
                                           static_cast<std::int64_t>(kMaxChannelsPerKind) - 1);
  }
  return range;
}

// Writes one kind's triple.
constexpr void SetChannels(BOARDCAPS& caps, ChannelKind kind, std::int32_t count,
                           std::int32_t first, std::int32_t last) {
  const ChannelKindFields& f = FieldsOf(kind);
  caps.*f.count = count;
  caps.*f.first = first;
  caps.*f.last = last;
}

// Characters of a fixed-width field up to its first NUL, or all of them when it has none.
template <std::size_t N>
std::string FixedFieldText(const char (&field)[N]) {
  std::size_t length = 0;
  while (length < N && field[length] != '\0') ++length;
  return std::string(field, length);
}

// Fills a fixed-width field with text: as much as fits, NULs after it. A text as long as the
// field fills it without a terminator.
template <std::size_t N>
void SetFixedFieldText(char (&field)[N], std::string_view text) {
  const std::size_t n = std::min(N, text.size());
  std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, N - n);
}

// The board type code text: at most 5 characters.
inline std::string BoardTypeText(const BOARDCAPS& caps) {
  return FixedFieldText(caps.szBoardType);
}

// The manufacturing date text: at most 9 characters.
inline std::string ManufactureDateText(const BOARDCAPS& caps) {
  return FixedFieldText(caps.szManufactureDate);
}
