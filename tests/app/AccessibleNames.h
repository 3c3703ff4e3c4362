// What a screen reader announces for each control of the window, the same in both windows:
// the label or role an operator reads beside a field, and a button's or label's own text.
#pragma once

#include "app/DesignerControls.h"

namespace accessible {

struct NameRow {
  const char* control;  // the designer name
  designer::Kind kind;
  const char* name;  // the accessible name
};

inline const NameRow kNames[] = {
    {"ListBox1", designer::Kind::List, "boards"},
    {"Memo1", designer::Kind::Memo, "event log"},
    {"Edit1", designer::Kind::Edit, "7 segments: text"},
    {"Button1", designer::Kind::Button, "Send character"},
    {"Edit2", designer::Kind::Edit, "first digit"},
    {"Edit3", designer::Kind::Edit, "LEDs: number"},
    {"Button2", designer::Kind::Button, "ON"},
    {"Button3", designer::Kind::Button, "OFF"},
    {"Button4", designer::Kind::Button, "Analog Get Value"},
    {"Edit4", designer::Kind::Edit, "brightness level"},
    {"Button5", designer::Kind::Button, "Set Brightness"},
    {"Edit5", designer::Kind::Edit, "data line number"},
    {"Button6", designer::Kind::Button, "Dataline ON"},
    {"Button7", designer::Kind::Button, "Dataline OFF"},
    {"memo2", designer::Kind::Memo, "board details"},
    {"Button10", designer::Kind::Button, "Test LED Speed"},
    {"Edit6", designer::Kind::Edit, "blink interval in ms"},
    {"Label1", designer::Kind::Label, "7 segments:"},
    {"Label2", designer::Kind::Label, "LEDs:"},
    {"Label3", designer::Kind::Label, "DataLines / Screen power:"},
    {"Label4", designer::Kind::Label, "Analog inputs/brightness:"},
};

}  // namespace accessible
