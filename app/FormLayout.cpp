/*
 * Holds the form's one control table and looks rows up by designer name or by role, each lookup a
 * linear scan. Rows follow tab order as listed, not screen position: Edit1 (top 357) comes before
 * Edit2 (top 330). The four labels come last. Only ListBox1 sets its own font height (13). Every
 * other row uses 0 and so takes the form's 11. Only memo2 shows a vertical scroll bar.
 */
#include "FormLayout.h"

namespace {

using enum ControlKind;
using enum ControlRole;

// Rows: name, kind, left, top, width, height, text, own font height, scroll bars, role,
// accessible name.
// clang-format off
constexpr ControlDesign kControls[] = {
    {"ListBox1", List,   8,   8,   368, 104, "",                          13, ScrollBars::None,     BoardList, "boards"},
    {"Memo1",    Memo,   8,   118, 366, 166, "",                          0,  ScrollBars::None,     EventLog,  "event log"},
    {"Edit1",    Edit,   33,  357, 121, 21,  "",                          0,  ScrollBars::None,     Plain,     "7 segments: text"},
    {"Button1",  Button, 160, 355, 107, 25,  "Send character",            0,  ScrollBars::None,     Plain,     nullptr},
    {"Edit2",    Edit,   32,  330, 34,  21,  "0",                         0,  ScrollBars::None,     Plain,     "first digit"},
    {"Edit3",    Edit,   33,  432, 66,  21,  "0",                         0,  ScrollBars::None,     Plain,     "LEDs: number"},
    {"Button2",  Button, 28,  456, 75,  25,  "ON",                        0,  ScrollBars::None,     Plain,     nullptr},
    {"Button3",  Button, 105, 456, 75,  25,  "OFF",                       0,  ScrollBars::None,     Plain,     nullptr},
    {"Button4",  Button, 370, 439, 107, 25,  "Analog Get Value",          0,  ScrollBars::None,     Plain,     nullptr},
    {"Edit4",    Edit,   371, 470, 80,  21,  "0",                         0,  ScrollBars::None,     Plain,     "brightness level"},
    {"Button5",  Button, 457, 470, 75,  25,  "Set Brightness",            0,  ScrollBars::None,     Plain,     nullptr},
    {"Edit5",    Edit,   371, 330, 121, 21,  "",                          0,  ScrollBars::None,     Plain,     "data line number"},
    {"Button6",  Button, 371, 357, 75,  25,  "Dataline ON",               0,  ScrollBars::None,     Plain,     nullptr},
    {"Button7",  Button, 450, 357, 75,  25,  "Dataline OFF",              0,  ScrollBars::None,     Plain,     nullptr},
    {"memo2",    Memo,   382, 8,   316, 276, "",                          0,  ScrollBars::Vertical, Details,   "board details"},
    {"Button10", Button, 574, 516, 96,  25,  "Test LED Speed",            0,  ScrollBars::None,     Plain,     nullptr},
    {"Edit6",    Edit,   574, 547, 121, 21,  "50",                        0,  ScrollBars::None,     Plain,     "blink interval in ms"},
    {"Label1",   Label,  32,  311, 0,   13,  "7 segments:",               0,  ScrollBars::None,     Plain,     nullptr},
    {"Label2",   Label,  34,  415, 0,   13,  "LEDs:",                     0,  ScrollBars::None,     Plain,     nullptr},
    {"Label3",   Label,  371, 311, 0,   13,  "DataLines / Screen power:", 0,  ScrollBars::None,     Plain,     nullptr},
    {"Label4",   Label,  371, 415, 0,   13,  "Analog inputs/brightness:", 0,  ScrollBars::None,     Plain,     nullptr},
};
// clang-format on

}  // namespace

// The span views the static array, so it stays valid for the whole program and always has 21 rows.
std::span<const ControlDesign> Form1Controls() {
  return kControls;
}

// The match is exact and case-sensitive, so "memo2" finds the details memo while "Memo2" gives
// null. The first row with that name wins.
const ControlDesign* FindControlDesign(std::string_view name) {
  for (const ControlDesign& design : kControls)
    if (name == design.name) return &design;
  return nullptr;
}

// The scan returns null as soon as a second row of the role turns up. Plain covers many rows and
// so gives null, while BoardList gives ListBox1, EventLog gives Memo1 and Details gives memo2.
const ControlDesign* OnlyControlOf(ControlRole role) {
  const ControlDesign* found = nullptr;
  for (const ControlDesign& design : kControls) {
    if (design.role != role) continue;
    if (found != nullptr) return nullptr;
    found = &design;
  }
  return found;
}
