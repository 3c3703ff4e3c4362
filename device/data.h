// The console's own entry for one bound board.
#pragma once

#include <cstdint>
#include <string>

#include "UnitBoardcaps.h"

struct TlistCards {
  std::string CardID;           // identifier from the device list (8-bit, as delivered)
  BOARDCAPS caps{};             // copy of the record the library returned
  std::int32_t ModuleType = 0;  // never set by the console
};
