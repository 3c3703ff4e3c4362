// A window as it paints itself into a bitmap of the test's own (WM_PRINT or WM_PRINTCLIENT),
// read back as 0x00RRGGBB pixels, row by row from the top: for tests that check what a Win32
// window draws without a screen to grab.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvala::test {

// width x height pixels of window printed by message (WM_PRINT or WM_PRINTCLIENT) with flags;
// background, when given, fills the bitmap first, so that what the window leaves unpainted
// reads as that colour.
inline std::vector<std::uint32_t> PrintedPixels(HWND window, int width, int height, UINT message,
                                                LPARAM flags, HBRUSH background = nullptr) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::vector<std::uint32_t> pixels;
  if (dc != nullptr && bitmap != nullptr && bits != nullptr) {
    HGDIOBJ old = SelectObject(dc, bitmap);
    if (background != nullptr) {
      const RECT all{0, 0, width, height};
      FillRect(dc, &all, background);
    }
    SendMessageW(window, message, reinterpret_cast<WPARAM>(dc), flags);
    GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    pixels.assign(first,
                  first + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    SelectObject(dc, old);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  if (dc != nullptr) DeleteDC(dc);
  return pixels;
}

}  // namespace corvala::test
