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
