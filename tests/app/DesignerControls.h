// The designer's layout of the window, as the tests expect every window to show it: kind,
// name, place, text and tab order of each control.
#pragma once

namespace designer {

enum class Kind { List, Memo, Edit, Button, Label };

struct ControlRow {
  const char* name;
  Kind kind;
  int left, top, width, height;  // height 13 and width 0 for labels: one line, as wide as text
  const char* text;
  int tabIndex;  // position in the tab order, -1 for controls that take no focus
};

inline const ControlRow kControls[] = {
    {"ListBox1", Kind::List, 8, 8, 368, 104, "", 0},
    {"Memo1", Kind::Memo, 8, 118, 366, 166, "", 1},
    {"Edit1", Kind::Edit, 33, 357, 121, 21, "", 2},
    {"Button1", Kind::Button, 160, 355, 107, 25, "Send character", 3},
    {"Edit2", Kind::Edit, 32, 330, 34, 21, "0", 4},
    {"Edit3", Kind::Edit, 33, 432, 66, 21, "0", 5},
    {"Button2", Kind::Button, 28, 456, 75, 25, "ON", 6},
    {"Button3", Kind::Button, 105, 456, 75, 25, "OFF", 7},
    {"Button4", Kind::Button, 370, 439, 107, 25, "Analog Get Value", 8},
    {"Edit4", Kind::Edit, 371, 470, 80, 21, "0", 9},
    {"Button5", Kind::Button, 457, 470, 75, 25, "Set Brightness", 10},
    {"Edit5", Kind::Edit, 371, 330, 121, 21, "", 11},
    {"Button6", Kind::Button, 371, 357, 75, 25, "Dataline ON", 12},
    {"Button7", Kind::Button, 450, 357, 75, 25, "Dataline OFF", 13},
    {"memo2", Kind::Memo, 382, 8, 316, 276, "", 14},
    {"Button10", Kind::Button, 574, 516, 96, 25, "Test LED Speed", 15},
    {"Edit6", Kind::Edit, 574, 547, 121, 21, "50", 16},
    {"Label1", Kind::Label, 32, 311, 0, 13, "7 segments:", -1},
    {"Label2", Kind::Label, 34, 415, 0, 13, "LEDs:", -1},
    {"Label3", Kind::Label, 371, 311, 0, 13, "DataLines / Screen power:", -1},
    {"Label4", Kind::Label, 371, 415, 0, 13, "Analog inputs/brightness:", -1},
};
inline constexpr int kFocusableCount = 17;

}  // namespace designer
