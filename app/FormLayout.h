// The window as its designer laid it out: caption, client size, font and every control. Both
// windows build their controls from this one table, so they cannot drift apart.
#pragma once

#include <span>

// What kind of standard control a row stands for.
enum class ControlKind { List, Memo, Edit, Button, Label };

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
};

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

// True for the controls that take focus (and so have a place in the tab order).
constexpr bool TakesFocus(ControlKind kind) {
  return kind != ControlKind::Label;
}
