// The manual commands as an operator drives them through a window: which board is selected,
// what is typed into which edit field, which button is pressed, and what the device sees or
// the default error report says. Controls by their designer names, so every window's tests
// read the same rows.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "CommandBackends.h"

namespace commands_test {

// --- the seven buttons ------------------------------------------------------------------------

struct ButtonRow {
  const char* name;
  int board;
  std::vector<std::pair<const char*, std::string>> typed;  // edit field, text typed into it
  const char* button;
  std::vector<std::string> expected;
};

inline void PrintTo(const ButtonRow& row, std::ostream* os) {
  *os << row.name;
}

inline const ButtonRow kButtonRows[] = {
    {"SendCharacter",
     kFullBoard,
     {{"Edit1", "8.8"}, {"Edit2", "2"}},
     "Button1",
     {"7Segment_Display " + H(0) + " 8.8 2"}},
    {"SendCharacterEmptyTextIsNull",
     kFullBoard,
     {{"Edit1", ""}, {"Edit2", "0"}},
     "Button1",
     {"7Segment_Display " + H(0) + " (null) 0"}},
    {"LedOn", kFullBoard, {{"Edit3", "12"}}, "Button2", {"LED_Set " + H(0) + " 12 1"}},
    {"LedOffNegative", kFullBoard, {{"Edit3", "-1"}}, "Button3", {"LED_Set " + H(0) + " -1 0"}},
    {"LedOnHex", kLedBoard, {{"Edit3", "$1F"}}, "Button2", {"LED_Set " + H(3) + " 31 1"}},
    {"AnalogGetValue", kSwitchBoard, {}, "Button4", {"Analog_GetValue " + H(1) + " 0"}},
    {"SetBrightness", kDigitBoard, {{"Edit4", "5"}}, "Button5", {"Brightness_Set " + H(2) + " 5"}},
    {"DatalineOn", kFullBoard, {{"Edit5", "3"}}, "Button6", {"Dataline_Set " + H(0) + " 3 1"}},
    {"DatalineOffHex", kFullBoard, {{"Edit5", "$7"}}, "Button7", {"Dataline_Set " + H(0) + " 7 0"}},
    // Gated: no call, and the text is never converted, so no report either.
    {"SendCharacterWithoutDigits", kLedBoard, {{"Edit1", "1"}, {"Edit2", "abc"}}, "Button1", {}},
    {"LedOnWithoutLeds", kDigitBoard, {{"Edit3", "abc"}}, "Button2", {}},
    {"BrightnessWithoutDigits", kLedBoard, {{"Edit4", "abc"}}, "Button5", {}},
    {"DatalineOnWithoutLinesEmptyField", kLedBoard, {{"Edit5", ""}}, "Button6", {}},
};

// --- text that does not convert --------------------------------------------------------------

struct BadTextRow {
  const char* name;
  const char* field;
  std::string text;
  const char* button;
  std::string report;
};

inline void PrintTo(const BadTextRow& row, std::ostream* os) {
  *os << row.name;
}

inline const BadTextRow kBadTextRows[] = {
    {"LedOn", "Edit3", "abc", "Button2", "'abc' is not a valid integer value"},
    {"SendCharacterFirst", "Edit2", "1x", "Button1", "'1x' is not a valid integer value"},
    {"Brightness", "Edit4", "1.5", "Button5", "'1.5' is not a valid integer value"},
    // Edit5 starts empty: "Dataline ON" before typing a number reports the empty text.
    {"DatalineOnUntyped", "Edit5", "", "Button6", "'' is not a valid integer value"},
    {"DatalineOff", "Edit5", "7 ", "Button7", "'7 ' is not a valid integer value"},
};

}  // namespace commands_test
