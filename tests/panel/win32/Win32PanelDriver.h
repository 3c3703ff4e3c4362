// Driving the Win32 panel window from a test on its own UI thread, with real window messages:
// its event loop turned until something holds, clicks and keys posted through the queue, and
// the card area painted into a bitmap to read its pixels back.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "PanelWindow.h"

namespace panel_test {

// Turns the window's event loop (messages and the connection) until done() holds or timeoutMs
// passes; returns done().
bool RunUntil(PanelWindow& frame, const std::function<bool()>& done, int timeoutMs = 5000);
// Turns it for about ms milliseconds.
void RunFor(PanelWindow& frame, int ms);

// The centre of a rectangle, as a mouse message's point.
LPARAM PointIn(const RECT& rect);
// A left button pressed at one point of target and released at another (where the mouse
// went while held), posted through the queue and run.
void MouseDown(PanelWindow& frame, HWND target, LPARAM at);
void MouseUp(PanelWindow& frame, HWND target, LPARAM at);
// A key pressed (and, with repeat, held so that it repeats) or released on target.
void KeyDown(PanelWindow& frame, HWND target, UINT vk, bool repeat = false);
void KeyUp(PanelWindow& frame, HWND target, UINT vk);

// The colour of a pixel of the card area as it paints itself now (WM_PRINTCLIENT into a
// 32-bit bitmap).
COLORREF CardPixel(HWND cards, POINT at);
POINT Centre(const RECT& rect);

// The control's text (WM_GETTEXT).
std::wstring TextOf(HWND control);
// The combo box's lines.
std::wstring ComboLine(HWND combo, int index);

}  // namespace panel_test
