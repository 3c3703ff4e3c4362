// What a board's card shows, without a window: its header (identifier, type code, date,
// handle), its sections in order (LEDs, digits, data lines, switches, each numbered First..Last
// as the board's record gives them; a kind the board has none of gets no section), whether it
// has an analog input, and the word for its state. Both panels' cards are drawn from this.
#pragma once

#include <cstdint>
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
  bool analog = false;  // an analog input, shown as a slider
};

PanelCardLayout LayOutPanelCard(const PanelBoardInfo& info);

enum class PanelBoardCondition { Unplugged, Bound, NotBound };
PanelBoardCondition ConditionOf(const PanelBoardState& state);
// "cable pulled", "bound" or "not bound".
std::string ConditionText(PanelBoardCondition condition);
