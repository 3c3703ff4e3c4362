// The window as its designer laid it out: caption, client size, font and every control. Both
// windows build their controls from this one table, so they cannot drift apart.
#pragma once

#include <span>
#include <string_view>

// What kind of standard control a row stands for.
enum class ControlKind { List, Memo, Edit, Button, Label };

// What the window does with a control beyond what its kind does: the board list, the event
// log (a memo that takes lines faster than a standard one can hold them) and the details.
enum class ControlRole { Plain, BoardList, EventLog, Details };

// The scroll bars a memo shows at all times.
enum class ScrollBars { None, Vertical };

// One control. Geometry in pixels at 96 pixels per inch, relative to the client area.
struct ControlDesign {
  const char* name;  // the designer's name, also the control's object name
  ControlKind kind;
  int left, top;
  int width;              // 0 for labels: as wide as their text
  int height;             // labels: one line of text
  const char* text;       // initial text or caption (ASCII)
  int fontHeight;         // the control's own font height in pixels; 0: the form's font
  ScrollBars scrollBars;  // memos only
  ControlRole role;
  // What a screen reader announces for it: the label or role an operator reads beside it.
  // Null for buttons and labels, which are named by their text.
  const char* accessibleName;
};

// The name a screen reader announces for the control.
constexpr const char* AccessibleNameOf(const ControlDesign& design) {
  return design.accessibleName != nullptr ? design.accessibleName : design.text;
}

// The form itself.
struct FormDesign {
  const char* caption;
  int clientWidth, clientHeight;  // pixels at 96 pixels per inch
  const char* fontFamily;
  int fontHeight;  // pixels at 96 pixels per inch (8 points)
};

inline constexpr FormDesign kForm1Design = {"Nemvik Corvala Test", 741, 600, "MS Sans Serif", 11};

// Every control of TForm1: the ones that take focus first, in tab order, then the labels,
// which take no focus.
std::span<const ControlDesign> Form1Controls();

// The row of that designer name; null for none.
const ControlDesign* FindControlDesign(std::string_view name);
// The one row of that role; null when the form has none or several.
const ControlDesign* OnlyControlOf(ControlRole role);

// True for the controls that take focus (and so have a place in the tab order).
constexpr bool TakesFocus(ControlKind kind) {
  return kind != ControlKind::Label;
}
