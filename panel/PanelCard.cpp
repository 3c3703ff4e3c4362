/*
 * Holds the Qt-free logic behind a board card. LayOutPanelCard turns a board's record into header
 * texts and an ordered list of channel sections. ConditionOf reduces a state to a condition, which
 * ConditionText and PanelConditionColor then render as words and a colour. The colour helpers give
 * lamp, dark, switch and segment colours, and PanelContrast measures the sRGB contrast ratio
 * between two of them. SegmentsFor maps a character to the segment bits a 7-segment digit lights.
 */
#include "PanelCard.h"

#include <algorithm>
#include <cmath>

#include "UnitBoardcaps.h"

namespace {

// For example, 3 and 10 give "3..10".
std::string Range(std::int32_t first, std::int32_t last) {
  return std::to_string(first) + ".." + std::to_string(last);
}

}  // namespace

PanelCardLayout LayOutPanelCard(const PanelBoardInfo& info) {
  const BOARDCAPS& caps = info.caps;
  PanelCardLayout layout;
  layout.identifier = info.identifier;
  layout.type = FixedFieldText(caps.szBoardType);
  layout.date = FixedFieldText(caps.szManufactureDate);
  layout.handle = info.handle;
  // The channels a board really has are those its blank state holds (a range with a count of
  // 0 is none).
  const PanelBoardState blank = PanelBlankState(caps);
  // Kinds with no channels are skipped. A kept section's title reads like "LEDs 1..16", plus the
  // note.
  auto add = [&](PanelCardKind kind, const std::string& title, std::int32_t first,
                 std::int32_t last, std::size_t count, const char* note) {
    if (count == 0) return;
    layout.sections.push_back({kind, title + " " + Range(first, last) + note, first, count});
  };
  // Sections come in this fixed order: LEDs, digits, data lines, switches.
  add(PanelCardKind::Leds, "LEDs", caps.nLEDFirst, caps.nLEDLast, blank.leds.size(), "");
  add(PanelCardKind::Digits, "Digits", caps.n7SegmentFirst, caps.n7SegmentLast, blank.digits.size(),
      "");
  add(PanelCardKind::Datalines, "Data lines", caps.nDatalineFirst, caps.nDatalineLast,
      blank.datalines.size(), "");
  add(PanelCardKind::Switches, "Switches", caps.nSwitchFirst, caps.nSwitchLast,
      blank.switches.size(), " (held down = pressed)");
  layout.analog = (caps.dwFeatures & CORVALA_FEATURE_ANALOG) != 0;
  layout.controls = info.controls;
  return layout;
}

// Unplugged is checked first, so a pulled board counts as unplugged even while bound.
PanelBoardCondition ConditionOf(const PanelBoardState& state) {
  if (state.unplugged) return PanelBoardCondition::Unplugged;
  return state.bound ? PanelBoardCondition::Bound : PanelBoardCondition::NotBound;
}

std::string ConditionText(PanelBoardCondition condition) {
  switch (condition) {
    case PanelBoardCondition::Unplugged:
      return "cable pulled";
    case PanelBoardCondition::Bound:
      return "bound";
    case PanelBoardCondition::NotBound:
      return "not bound";
  }
  // Reached only by a value outside the three named conditions; it gives an empty text.
  return {};
}

std::string PanelCardDetails(const PanelCardLayout& layout) {
  return "type " + layout.type + "  date " + layout.date + "  handle " +
         std::to_string(layout.handle);
}

// "1 board", but "0 boards" and "2 boards".
std::string BoardCountText(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " board" : " boards");
}

std::string PanelBoardListEntry(const PanelBoardInfo& info) {
  return info.identifier + "  (type " + FixedFieldText(info.caps.szBoardType) + ")";
}

PanelColor PanelLampColor(PanelCardKind kind) {
  switch (kind) {
    case PanelCardKind::Leds:
      return {255, 70, 40};
    case PanelCardKind::Datalines:
      return {60, 220, 90};
    case PanelCardKind::Digits:
    case PanelCardKind::Switches:
      break;
  }
  // Digits and switches fall through to the same blue as a pressed switch.
  return {110, 170, 240};
}

PanelColor PanelDarkColor(PanelColor lit) {
  // Rounds to the nearest fifth, so (255, 70, 40) gives (51, 14, 8).
  auto fifth = [](int channel) { return (channel + 2) / 5; };
  return {fifth(lit.red), fifth(lit.green), fifth(lit.blue)};
}

PanelSwitchColors PanelSwitchColor(bool down) {
  // Three colours for a pressed switch, built on the lamp blue, and three greys and black for a
  // released one.
  if (down) return {{110, 170, 240}, {40, 90, 160}, {255, 255, 255}};
  return {{225, 225, 225}, {120, 120, 120}, {0, 0, 0}};
}

std::optional<PanelColor> PanelConditionColor(PanelBoardCondition condition) {
  switch (condition) {
    case PanelBoardCondition::Unplugged:
      return PanelColor{0xbb, 0, 0};
    case PanelBoardCondition::Bound:
      return std::nullopt;
    case PanelBoardCondition::NotBound:
      return PanelColor{0x77, 0x77, 0x77};
  }
  return std::nullopt;
}

PanelColor PanelSegmentColor(std::int32_t brightness) {
  // The lowest level, at 80 %, keeps 3.4:1 against kPanelSegmentOff; a level below shows, and
  // none hides.
  const double level = std::clamp(brightness, 0, 15) / 15.0;
  const double intensity = 0.8 + 0.2 * level;
  auto channel = [intensity](int full) { return static_cast<int>(full * intensity + 0.5); };
  return {channel(255), channel(64), channel(26)};
}

// The ratio (lighter + 0.05) / (darker + 0.05) runs from 1 for equal colours to 21 for black
// against white. The order of the two arguments does not matter.
double PanelContrast(PanelColor a, PanelColor b) {
  auto linear = [](int channel) {
    const double c = std::clamp(channel, 0, 255) / 255.0;
    // The standard sRGB step from a gamma-encoded channel to linear light, with each channel first
    // clamped to 0..255.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  auto luminance = [&](PanelColor colour) {
    return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) +
           0.0722 * linear(colour.blue);
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::uint8_t SegmentsFor(char character) {
  // Bits: a=0 (top), b=1 (top right), c=2 (bottom right), d=3 (bottom), e=4 (bottom left),
  // f=5 (top left), g=6 (middle).
  switch (character) {
    case '0':
    case 'O':
      return 0x3F;
    case '1':
    case 'I':
      return 0x06;
    case '2':
      return 0x5B;
    case '3':
      return 0x4F;
    case '4':
      return 0x66;
    case '5':
    case 'S':
    case 's':
      return 0x6D;
    case '6':
      return 0x7D;
    case '7':
      return 0x07;
    case '8':
      return 0x7F;
    case '9':
      return 0x6F;
    case 'A':
    case 'a':
      return 0x77;
    case 'B':
    case 'b':
      return 0x7C;
    case 'C':
      return 0x39;
    case 'c':
      return 0x58;
    case 'D':
    case 'd':
      return 0x5E;
    case 'E':
    case 'e':
      return 0x79;
    case 'F':
    case 'f':
      return 0x71;
    case 'G':
    case 'g':
      return 0x3D;
    case 'H':
      return 0x76;
    case 'h':
      return 0x74;
    case 'J':
    case 'j':
      return 0x1E;
    case 'L':
    case 'l':
      return 0x38;
    case 'n':
    case 'N':
      return 0x54;
    case 'o':
      return 0x5C;
    case 'P':
    case 'p':
      return 0x73;
    case 'r':
    case 'R':
      return 0x50;
    case 't':
    case 'T':
      return 0x78;
    case 'U':
      return 0x3E;
    case 'u':
      return 0x1C;
    case 'y':
    case 'Y':
      return 0x6E;
    case '-':
      return 0x40;
    case '_':
      return 0x08;
    case '=':
      return 0x48;
    default:
      return 0;  // blank, and what a 7-segment digit cannot show
  }
}
