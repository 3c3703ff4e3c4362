// Constants of the console: the success code and the catalogue of known board types.
#pragma once

#include <array>
#include <cstdint>

#include "CorvalaAPI.h"

struct BoardTypeRow {
  const char* Name;    // board model name
  std::int32_t Code;   // board type code
};

// 52 rows in fixed order; names need not be unique, the first equal code wins.
extern const std::array<BoardTypeRow, 52> BoardTypeTable;
