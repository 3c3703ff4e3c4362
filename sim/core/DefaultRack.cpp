/*
 * Builds the rack that a plain run opens on. MakeConfig turns each board's identifier, handle,
 * channel list, type text, date and analog flag into a BoardConfig. DefaultRack returns the four
 * boards in rack order.
 */
#include "DefaultRack.h"

#include <initializer_list>

#include "UnitBoardcaps.h"

namespace corvala::sim {

namespace {

// Describes one kind's channels: how many there are and the inclusive numbers first..last they
// answer to. For example, {kSwitch, 32, 1, 32} gives switches numbered 1 to 32.
struct KindChannels {
  ChannelKind kind;
  int32_t count;
  int32_t first;
  int32_t last;
};

constexpr int32_t kUpdateLevel = 2;
constexpr int32_t kAnalogMidScale = 512;  // where the analog inputs hold until set

// A board with the given channel kinds (the others have none).
BoardConfig MakeConfig(const char* identifier, CorvalaHandle handle,
                       std::initializer_list<KindChannels> channels, const char* type,
                       const char* date, bool analog) {
  BoardConfig config;
  config.identifier = identifier;
  config.handle = handle;
  BOARDCAPS& caps = config.caps;
  for (const KindChannels& c : channels) SetChannels(caps, c.kind, c.count, c.first, c.last);
  SetFixedFieldText(caps.szBoardType, type);
  SetFixedFieldText(caps.szManufactureDate, date);
  // The feature flag and the starting analog value both follow the analog flag, so a board without
  // the feature reads 0.
  caps.dwFeatures = analog ? CORVALA_FEATURE_ANALOG : 0u;
  caps.nUpdateLevel = kUpdateLevel;
  config.analogValue = analog ? kAnalogMidScale : 0;
  return config;
}

constexpr ChannelKind kLed = ChannelKind::Led;
constexpr ChannelKind kSwitch = ChannelKind::Switch;
constexpr ChannelKind kDigit = ChannelKind::SevenSegment;
constexpr ChannelKind kDataline = ChannelKind::Dataline;

}  // namespace

// Each board gets its own handle, so each of these handles resolves to exactly one board.
std::vector<BoardConfig> DefaultRack() {
  return {
      MakeConfig(
          "00A1B2", 0x1001,
          {{kLed, 64, 0, 63}, {kSwitch, 128, 0, 127}, {kDigit, 16, 0, 15}, {kDataline, 8, 0, 7}},
          "1A2B", "20240312", true),
      MakeConfig("00C3D4", 0x1002, {{kSwitch, 32, 1, 32}}, "2C01", "20231105", false),
      MakeConfig("01E5F6", 0x1003, {{kDigit, 8, 1, 8}}, "5555", "20220817", true),
      MakeConfig("0F0F0F", 0x1004, {{kLed, 32, 1, 32}, {kSwitch, 16, 0, 15}, {kDigit, 4, 0, 3}},
                 "3B10", "20250101", false),
  };
}

}  // namespace corvala::sim
