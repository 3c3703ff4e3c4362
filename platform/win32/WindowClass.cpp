/*
 * Builds a WNDCLASSEXW from WindowClassFields and registers it, but first asks the system whether
 * the name is already registered in the module, so a repeated call returns true without
 * registering again.
 */
#include "WindowClass.h"

bool RegisterWindowClass(const WindowClassFields& fields) {
  const HINSTANCE instance = fields.module != nullptr ? fields.module : GetModuleHandleW(nullptr);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(instance, fields.name, &existing) != FALSE) return true;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = fields.style;
  windowClass.lpfnWndProc = fields.procedure;
  windowClass.cbWndExtra = fields.windowExtra;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, fields.cursor);
  if (fields.dialogBackground)
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  if (fields.programIcon) {
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    windowClass.hIconSm = windowClass.hIcon;
  }
  windowClass.lpszClassName = fields.name;
  return RegisterClassExW(&windowClass) != 0;
}
