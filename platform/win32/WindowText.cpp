/*
 * Reads a window's whole text into a wstring, and turns LF line breaks into CR LF.
 */
#include "WindowText.h"

#include <algorithm>

std::wstring WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  // One extra slot for the NUL that GetWindowTextW writes; a negative length counts as zero.
  std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  // Trimmed to what was actually copied, which can be less than the length reported.
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return text;
}

std::wstring WithCrLf(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size() + text.size() / 16);
  for (wchar_t c : text) {
    if (c == L'\n') out.push_back(L'\r');
    out.push_back(c);
  }
  return out;
}
