// Capability records for tests and benchmarks.
#pragma once

#include <cstdint>

#include "UnitBoardcaps.h"

// A record with the given counts and ranges 0..count-1.
BOARDCAPS MakeCaps(int leds, int switches, int digits, int datalines = 0, const char* type = "1A2B",
                   const char* date = "2024-03-1");

// A record built kind by kind, e.g. CapsBuilder().With(ChannelKind::Led, 8, 1, 8).Type("2C01").
class CapsBuilder {
 public:
  // Sets one kind's Count / First / Last as given (they need not agree).
  CapsBuilder& With(ChannelKind kind, std::int32_t count, std::int32_t first, std::int32_t last) {
    SetChannels(caps_, kind, count, first, last);
    return *this;
  }
  // count channels numbered first..first+count-1.
  CapsBuilder& With(ChannelKind kind, std::int32_t count, std::int32_t first = 0) {
    return With(kind, count, first, first + count - 1);
  }
  CapsBuilder& Type(const char* type) {
    SetFixedFieldText(caps_.szBoardType, type);
    return *this;
  }
  CapsBuilder& Date(const char* date) {
    SetFixedFieldText(caps_.szManufactureDate, date);
    return *this;
  }
  CapsBuilder& Features(std::uint32_t features) {
    caps_.dwFeatures = features;
    return *this;
  }
  CapsBuilder& UpdateLevel(std::int32_t level) {
    caps_.nUpdateLevel = level;
    return *this;
  }
  const BOARDCAPS& Build() const { return caps_; }
  operator const BOARDCAPS&() const { return caps_; }

 private:
  BOARDCAPS caps_{};
};
