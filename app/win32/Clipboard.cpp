/*
 * Copies text, its NUL included, into movable global memory and hands that memory to the clipboard
 * as CF_UNICODETEXT.
 */
#include "Clipboard.h"

#include <algorithm>

#include "WinHandles.h"

bool PutTextOnClipboard(HWND owner, const std::wstring& text) {
  const ClipboardSession clipboard(owner);
  if (!clipboard.Opened()) return false;
  UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t)));
  if (!memory) return false;
  {
    const GlobalLocked<wchar_t> data(memory.Get());
    if (data.Get() == nullptr) return false;
    std::copy_n(text.c_str(), text.size() + 1, data.Get());
  }
  // The clipboard is emptied only after the copy succeeded, so a failed allocation or lock leaves
  // its old content in place.
  EmptyClipboard();
  // The clipboard owns the memory once it took it.
  if (SetClipboardData(CF_UNICODETEXT, memory.Get()) == nullptr) return false;
  memory.Release();
  return true;
}
