#include "Win32PanelDriver.h"

namespace panel_test {

bool RunUntil(PanelWindow& frame, const std::function<bool()>& done, int timeoutMs) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
  for (;;) {
    frame.RunOnce(0);
    if (done()) return true;
    if (GetTickCount64() >= end) return done();
    frame.RunOnce(5);
  }
}

void RunFor(PanelWindow& frame, int ms) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(ms);
  RunUntil(
      frame, [end] { return GetTickCount64() >= end; }, ms + 1000);
}

LPARAM PointIn(const RECT& rect) {
  return MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

POINT Centre(const RECT& rect) {
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

void MouseDown(PanelWindow& frame, HWND target, LPARAM at) {
  PostMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, at);
  frame.RunOnce(0);
}

void MouseUp(PanelWindow& frame, HWND target, LPARAM at) {
  PostMessageW(target, WM_MOUSEMOVE, MK_LBUTTON, at);
  PostMessageW(target, WM_LBUTTONUP, 0, at);
  frame.RunOnce(0);
}

void KeyDown(PanelWindow& frame, HWND target, UINT vk, bool repeat) {
  // Bit 30: the key was down before (a repeat).
  const LPARAM flags = repeat ? static_cast<LPARAM>(0x40000001u) : 1;
  PostMessageW(target, WM_KEYDOWN, vk, flags);
  frame.RunOnce(0);
}

void KeyUp(PanelWindow& frame, HWND target, UINT vk) {
  PostMessageW(target, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
  frame.RunOnce(0);
}

COLORREF CardPixel(HWND cards, POINT at) {
  RECT client{};
  GetClientRect(cards, &client);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = client.right;
  info.bmiHeader.biHeight = -client.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  SendMessageW(cards, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  const COLORREF pixel = GetPixel(dc, at.x, at.y);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return pixel;
}

std::wstring TextOf(HWND control) {
  const auto length = static_cast<std::size_t>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0));
  std::wstring text(length + 1, L'\0');
  SendMessageW(control, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()));
  text.resize(length);
  return text;
}

std::wstring ComboLine(HWND combo, int index) {
  const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == CB_ERR) return L"(none)";
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

}  // namespace panel_test
