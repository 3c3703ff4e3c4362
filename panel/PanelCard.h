// What a board's card shows, without a window: its header (identifier, type code, date,
// handle), its sections in order (LEDs, digits, data lines, switches, each numbered First..Last
// as the board's record gives them; a kind the board has none of gets no section), whether it
// has an analog input, and the word for its state. Both panels' cards are drawn from this.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "PanelProtocol.h"

enum class PanelCardKind { Leds, Digits, Datalines, Switches };

struct PanelCardSection {
  PanelCardKind kind;
  std::string title;   // "LEDs 0..63", "Switches 1..32 (held down = pressed)"
  std::int32_t first;  // the number of the section's first channel
  std::size_t count;   // channels in the section
};

struct PanelCardLayout {
  std::string identifier;
  std::string type;  // the record's type code and date, as text
  std::string date;
  std::uint32_t handle = 0;
  std::vector<PanelCardSection> sections;
  bool analog = false;                     // an analog input, shown as a slider
  std::vector<PanelControlInfo> controls;  // under the analog input (PanelControls.h)
};

PanelCardLayout LayOutPanelCard(const PanelBoardInfo& info);

enum class PanelBoardCondition { Unplugged, Bound, NotBound };
PanelBoardCondition ConditionOf(const PanelBoardState& state);
// "cable pulled", "bound" or "not bound".
std::string ConditionText(PanelBoardCondition condition);

// The header's details after the identifier: "type 0x21  date 2024-05  handle 7".
std::string PanelCardDetails(const PanelCardLayout& layout);
// "1 board", "4 boards".
std::string BoardCountText(std::size_t count);
// A board's line in the board list, which jumps to its card: "00A1B2  (type 0x21)".
std::string PanelBoardListEntry(const PanelBoardInfo& info);

// The fixed texts both panels' windows show.
inline constexpr const char* kPanelTitle = "Corvala board panel";
inline constexpr const char* kPanelNoConsole = "No console attached";
inline constexpr const char* kPanelNoBoards = "The console has no boards";
inline constexpr const char* kPanelBoardListName = "Go to board";
inline constexpr const char* kPanelUnpluggedText = "unplugged";
inline constexpr const char* kPanelAnalogTitle = "Analog input";

// A colour of the cards, 0..255 a channel.
struct PanelColor {
  int red = 0, green = 0, blue = 0;
  friend bool operator==(const PanelColor&, const PanelColor&) = default;
};
// A lit lamp of a section (LEDs red, data lines green), and a dark one: a fifth of it.
PanelColor PanelLampColor(PanelCardKind kind);
PanelColor PanelDarkColor(PanelColor lit);

// The rest of the cards' colours.
inline constexpr PanelColor kPanelLampOutline{90, 90, 90};
inline constexpr PanelColor kPanelGlyphFace{12, 8, 8};  // a digit's glyph behind its segments
inline constexpr PanelColor kPanelSegmentOff{40, 20, 18};
// A switch button, pushed in (held or closed) or out.
struct PanelSwitchColors {
  PanelColor face, edge, label;
};
PanelSwitchColors PanelSwitchColor(bool down);
// The condition's word in the header: none for Bound, which is in the text's own colour.
std::optional<PanelColor> PanelConditionColor(PanelBoardCondition condition);

// Which of the segments a..g (bits 0..6) a character lights; 0 for blank and unknown ones.
std::uint8_t SegmentsFor(char character);
// The colour of a lit segment at a brightness level 0..15: dimmer at lower levels but never
// below kPanelSegmentContrast against an unlit one, so a display at its lowest level reads.
PanelColor PanelSegmentColor(std::int32_t brightness);
// How far apart two colours look: the ratio of their relative luminances (sRGB), each plus
// 0.05; 1 for the same, 21 for black and white.
double PanelContrast(PanelColor a, PanelColor b);
// What a lit segment keeps against an unlit one at every brightness (a graphic's 3:1 rule).
inline constexpr double kPanelSegmentContrast = 3.0;
