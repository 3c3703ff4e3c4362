// The manual output and input commands, without any window: each takes the board list's
// selected index (-1 when no line is selected) and the raw texts of its edit fields, checks
// selection and gate, converts the texts (throwing ConvertError from IntText.h) and makes
// one device call through the registry's table for that board.
#pragma once

#include <optional>
#include <string>

#include "CorvalaAPI.h"

// The registry entry behind a board-list line. An index that is negative or past the end of
// any registry list names no board, so a stale selection can never read out of bounds.
struct SelectedBoard {
  CorvalaHandle handle = 0;
  const std::string* id = nullptr;
  const BOARDCAPS* caps = nullptr;
};
std::optional<SelectedBoard> BoardAt(int selected);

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
