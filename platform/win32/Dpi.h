// The window's pixels per inch, and the designer's 96-DPI pixels scaled to them.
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
