// What the mouse and the keyboard do to a run of switch buttons, without a window: both panels'
// windows follow these, the Qt window over one card's switches, the Win32 window over every
// card's in order. A switch is momentary: the mouse button held on it, or Space held while the
// keyboard is on it, holds it pressed; one switch at a time. It is released when the mouse
// button comes up (wherever it is) or the mouse is taken away, when Space comes up, when the
// focus leaves while Space holds it, or when the switches go.
#pragma once

#include <cstdint>
#include <optional>

// What a window sends for an input: switch index of the run pressed or released.
struct PanelSwitchSend {
  int index = -1;
  std::int32_t direction = 0;  // CORVALA_SWITCH_PRESSED or CORVALA_SWITCH_RELEASED
  bool byKey = false;          // held by Space (else by the mouse, which the window captured)
  friend bool operator==(const PanelSwitchSend&, const PanelSwitchSend&) = default;
};

// The arrow keys: by one switch, or by a row of the focused switch's grid.
enum class PanelArrow { Left, Right, Up, Down };

class PanelSwitchRules {
 public:
  // New switches: count of them, nothing held (what was held belongs to switches gone, so
  // nothing is sent for it), the keyboard on focus (-1: on none until the first arrow).
  void Reset(int count, int focus = -1);

  int Count() const { return count_; }
  // The switch held down, -1 for none.
  int Held() const { return held_; }
  bool HeldByKey() const { return held_ >= 0 && byKey_; }
  // The switch the keyboard is on, -1 for none.
  int Focused() const { return focus_; }
  // True when index is drawn pushed in: held here, or closed in the board's state.
  bool Down(int index, bool closed) const { return index == held_ || closed; }

  // The left mouse button down on switch index (-1: on none): presses it and puts the keyboard
  // on it, unless one is held already.
  std::optional<PanelSwitchSend> MouseDown(int index);
  // The mouse button up, or the mouse taken from the window: releases what the mouse holds.
  std::optional<PanelSwitchSend> MouseUp();
  // Space down on the focused switch; a key's repeats send nothing.
  std::optional<PanelSwitchSend> SpaceDown(bool repeat);
  std::optional<PanelSwitchSend> SpaceUp(bool repeat);
  // The keyboard's focus left the switches: releases what Space holds.
  std::optional<PanelSwitchSend> FocusLost();
  // Releases whatever is held (the switches are going).
  std::optional<PanelSwitchSend> Release();

  // Moves the keyboard by step switches, kept inside the run; from none, to the first. True
  // when it moved.
  bool MoveFocus(int step);
  // Puts the keyboard on switch index of the run; true when it moved.
  bool FocusOn(int index);
  // The step of an arrow key over a grid of columns.
  static int StepOf(PanelArrow arrow, int columns);

 private:
  std::optional<PanelSwitchSend> Press(int index, bool byKey);

  int count_ = 0;
  int held_ = -1;
  bool byKey_ = false;
  int focus_ = -1;
};
