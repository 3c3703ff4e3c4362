// The board capability record: its exact layout, checked at compile time, and readers for
// its two fixed-width text fields.
#pragma once

#include <cstddef>
#include <string>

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

// Characters of a fixed-width field up to its first NUL, or all of them when it has none.
template <std::size_t N>
std::string FixedFieldText(const char (&field)[N]) {
  std::size_t length = 0;
  while (length < N && field[length] != '\0') ++length;
  return std::string(field, length);
}

// The board type code text: at most 5 characters.
inline std::string BoardTypeText(const BOARDCAPS& caps) { return FixedFieldText(caps.szBoardType); }

// The manufacturing date text: at most 9 characters.
inline std::string ManufactureDateText(const BOARDCAPS& caps) {
  return FixedFieldText(caps.szManufactureDate);
}
