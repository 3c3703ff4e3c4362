// The window's pixels per inch, the designer's 96-DPI pixels scaled to them, and what a window
// does when it moves to a monitor of another DPI.
#pragma once

#include <windows.h>

// The designer's pixels per inch: at this DPI every size is exactly as laid out.
inline constexpr UINT kDesignDpi = 96;

// The DPI of the monitor the window is on (GetDpiForWindow where the system has it, loaded
// at run time), else the screen's logical DPI.
UINT WindowDpi(HWND window);

// A 96-DPI length at dpi, rounded to the nearest pixel.
int ScaleForDpi(int designPixels, UINT dpi);

// The outer size of a window whose client area is clientWidth x clientHeight at dpi
// (AdjustWindowRectExForDpi where present).
SIZE FrameSizeForClient(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, UINT dpi);

// Where the system puts a window that moved to a monitor of another DPI: the rectangle that
// WM_DPICHANGED suggests in lParam (its place there, at its size scaled to the new DPI). Does
// nothing when the message came without one.
void TakeSuggestedRect(HWND window, LPARAM suggested);

// Every window's WM_DPICHANGED, whose result it returns: rescale(dpi) remakes what depends on
// the DPI (the DPI kept, the fonts, the sizes of owned controls) at the new one, before the
// window takes the suggested rectangle, so the WM_SIZE that brings already lays it out at the
// new DPI; then layOut() lays it out at the new DPI in any case (the size may not change).
template <typename Rescale, typename LayOut>
LRESULT FollowDpiChange(HWND window, WPARAM wParam, LPARAM lParam, Rescale&& rescale,
                        LayOut&& layOut) {
  rescale(static_cast<UINT>(HIWORD(wParam)));
  TakeSuggestedRect(window, lParam);
  layOut();
  return 0;
}
