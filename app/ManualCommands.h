// The manual output and input commands of the board-list selection.
#pragma once

#include <optional>
#include <string>

#include "CorvalaAPI.h"

// The registry entry behind a board-list line. An index that is negative or past the end of
// any registry list names no board, so a stale selection can never read out of bounds. Only
// LoadBoards lists boards, and only over a complete table: a board found here can make every
// call.
struct SelectedBoard {
  CorvalaHandle handle = 0;
  const std::string* id = nullptr;
  const BOARDCAPS* caps = nullptr;
};
std::optional<SelectedBoard> BoardAt(int selected);

// Each command takes the selected line (-1 for none) and the 8-bit texts of its edit fields.
// With a board whose gate count is above 0 it converts the number text (ConvertError from
// IntText.h: no call) and makes one call through the registry's table.

// "Send character": gate n7SegmentCount; text is already 8-bit, an empty one is sent as null.
void SendCharacterCommand(int selected, const std::string& text, const std::string& firstText);
// "ON" / "OFF": gate nLEDCount.
void LedCommand(int selected, const std::string& ledText, bool on);
// "Set Brightness": gate n7SegmentCount.
void BrightnessCommand(int selected, const std::string& levelText);
// "Dataline ON" / "Dataline OFF": gate nDatalineCount.
void DatalineCommand(int selected, const std::string& lineText, bool on);
// "Analog Get Value": no gate. Returns the event-log line "<id>  Analog Value:<v> <r>" when
// a call was made, nothing when no line is selected.
std::optional<std::string> AnalogGetValueCommand(int selected);
