// The keyboard of a dialog for a window that is not one: Tab and Shift+Tab walk the tab
// order, Enter and Space press the focused button.
#pragma once

#include <windows.h>

// For a message taken from the queue, before it is dispatched: true when it was one of the
// dialog keys of form (then it must not be dispatched).
bool HandleDialogKey(HWND form, MSG& msg);

// Moves the focus to the next (or previous) control of form's tab order, as a dialog does:
// an edit field is entered with its whole text selected, a memo is not.
void MoveDialogFocus(HWND form, bool previous);

// The focus of a window that is not a dialog, kept as a dialog keeps it: WM_NEXTDLGCTL moves it
// (a memo passes Tab on to its parent this way), and when the window is activated again the
// focus comes back to the control that had it, else to the fallback when none of the window's
// controls has it.
class DialogFocus {
 public:
  explicit DialogFocus(HWND fallback = nullptr) : fallback_(fallback) {}
  void SetFallback(HWND fallback) { fallback_ = fallback; }
  // For a message of window's procedure: true when it was handled here (the procedure then
  // returns 0); otherwise it goes on as before.
  bool Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  HWND fallback_;
  HWND focusWhenInactive_ = nullptr;
};
