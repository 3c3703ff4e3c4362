// A window's text, and text with the line breaks Windows shows and pastes.
#pragma once

#include <windows.h>

#include <string>

// The window's text (GetWindowTextW), whole; empty when it has none.
std::wstring WindowText(HWND window);

// text with each LF made CR LF: the line break of edit controls and of text on the clipboard,
// where our cores break lines with LF alone.
std::wstring WithCrLf(const std::wstring& text);
