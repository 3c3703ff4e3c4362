// Plain text onto the clipboard, as the memo's Copy and the check-out's "Copy report" put it.
#pragma once

#include <windows.h>

#include <string>

// Replaces the clipboard's content with text (CF_UNICODETEXT), the clipboard opened for owner;
// false when another program holds the clipboard or the memory could not be had.
bool PutTextOnClipboard(HWND owner, const std::wstring& text);
