#include "DefaultRack.h"

#include <cstddef>

namespace corvala::sim {

namespace {

struct Triple {
  int32_t count;
  int32_t first;
  int32_t last;
};

constexpr Triple kNone{0, 0, 0};

// Copies text into a fixed field, NUL-padded; a text as long as the field fills it whole.
template <std::size_t N>
void CopyField(char (&field)[N], const char* text) {
  std::size_t i = 0;
  for (; i < N && text[i] != '\0'; ++i) field[i] = text[i];
  for (; i < N; ++i) field[i] = '\0';
}
constexpr int32_t kUpdateLevel = 2;
constexpr int32_t kAnalogStart = 512;

BoardConfig MakeConfig(const char* identifier, CorvalaHandle handle, Triple leds, Triple switches,
                       Triple digits, Triple datalines, const char* type, const char* date,
                       bool analog) {
  BoardConfig config;
  config.identifier = identifier;
  config.handle = handle;
  BOARDCAPS& caps = config.caps;
  caps.nLEDCount = leds.count;
  caps.nLEDFirst = leds.first;
  caps.nLEDLast = leds.last;
  caps.nSwitchCount = switches.count;
  caps.nSwitchFirst = switches.first;
  caps.nSwitchLast = switches.last;
  caps.n7SegmentCount = digits.count;
  caps.n7SegmentFirst = digits.first;
  caps.n7SegmentLast = digits.last;
  caps.nDatalineCount = datalines.count;
  caps.nDatalineFirst = datalines.first;
  caps.nDatalineLast = datalines.last;
  CopyField(caps.szBoardType, type);
  CopyField(caps.szManufactureDate, date);
  caps.dwFeatures = analog ? CORVALA_FEATURE_ANALOG : 0u;
  caps.nUpdateLevel = kUpdateLevel;
  config.analogValue = analog ? kAnalogStart : 0;
  return config;
}

}  // namespace

std::vector<BoardConfig> DefaultRack() {
  return {
      MakeConfig("00A1B2", 0x1001, {64, 0, 63}, {128, 0, 127}, {16, 0, 15}, {8, 0, 7}, "1A2B",
                 "20240312", true),
      MakeConfig("00C3D4", 0x1002, kNone, {32, 1, 32}, kNone, kNone, "2C01", "20231105", false),
      MakeConfig("01E5F6", 0x1003, kNone, kNone, {8, 1, 8}, kNone, "5555", "20220817", true),
      MakeConfig("0F0F0F", 0x1004, {32, 1, 32}, {16, 0, 15}, {4, 0, 3}, kNone, "3B10", "20250101",
                 false),
  };
}

}  // namespace corvala::sim
