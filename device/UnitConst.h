// The catalogue of known board types. (The success code, API_RESULT_OK, is the library
// contract's: CorvalaAPI.h.)
#pragma once

#include <array>
#include <cstdint>

struct BoardTypeRow {
  const char* Name;   // board model name
  std::int32_t Code;  // board type code
};

// 52 rows in fixed order; names need not be unique, the first equal code wins.
extern const std::array<BoardTypeRow, 52> BoardTypeTable;
