/*
 * Registers a window class from a spec in the given module, or in the program's own module when
 * none is given.
 */
#include "WindowClass.h"

bool RegisterWindowClass(const WindowClassSpec& spec) {
  const HINSTANCE instance = spec.module != nullptr ? spec.module : GetModuleHandleW(nullptr);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  // A class already registered under that name counts as success, so calling this again registers
  // nothing new.
  if (GetClassInfoExW(instance, spec.name, &existing) != FALSE) return true;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = spec.style;
  windowClass.lpfnWndProc = spec.procedure;
  windowClass.cbWndExtra = spec.windowExtra;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, spec.cursor);
  if (spec.dialogBackground)
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  if (spec.programIcon) {
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    // Icon resource 1 serves as both the large and the small icon.
    windowClass.hIconSm = windowClass.hIcon;
  }
  windowClass.lpszClassName = spec.name;
  return RegisterClassExW(&windowClass) != 0;
}
