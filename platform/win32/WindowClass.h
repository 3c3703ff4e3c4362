// Our window classes: each one's name and procedure, and the few ways they differ; the rest
// (this module, the size field) is the same for all of them.
#pragma once

#include <windows.h>

struct WindowClassFields {
  const wchar_t* name = nullptr;
  WNDPROC procedure = nullptr;
  UINT style = 0;                 // CS_*
  LPCWSTR cursor = IDC_ARROW;     // one of the system's cursors
  bool dialogBackground = false;  // erased in the dialog colour (COLOR_BTNFACE)
  bool programIcon = false;       // the program's icon, resource 1, large and small
  int windowExtra = 0;            // bytes of its own in every window of the class
  HINSTANCE module = nullptr;     // null: the program's own
};

// Registers the class in its module unless it is registered already, so every
// window may call it before it creates one. True when the class is there afterwards.
bool RegisterWindowClass(const WindowClassFields& fields);
