// Driving the real Win32 window from a test on its own UI thread: the message loop, keys,
// typing, clicks, reading controls back, and a fixture whose modal sinks record.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Unit1.h"

namespace win32_test {

// Runs the thread's messages (with the window's dialog keys) until done() holds or timeoutMs
// passes; returns done().
bool PumpUntil(TForm1* form, const std::function<bool()>& done, int timeoutMs = 5000);
// Runs every message already waiting.
void PumpPending(TForm1* form);
// Runs messages for about ms milliseconds.
void PumpFor(TForm1* form, int ms);

// A key pressed and released on target, through the queue and the dialog keys, with Shift
// and Ctrl held as asked.
void PressKey(TForm1& form, HWND target, UINT vk, bool shift = false, bool control = false);
// Replaces the text of an edit field by typing: all of it selected, then WM_CHAR for each
// character (a backspace when the new text is empty).
void TypeInto(TForm1& form, HWND edit, const std::wstring& text);
// A left mouse click on line row of a list box, Ctrl held down when asked.
void ClickListRow(TForm1& form, HWND list, int row, bool control = false);
// The control's text (WM_GETTEXT).
std::wstring TextOf(HWND control);
// The lines of a multi-line edit (split at CR LF); none for an empty one.
std::vector<std::wstring> LinesOf(HWND memo);
// The list box's lines (LB_GETTEXT).
std::vector<std::wstring> ListLines(HWND list);
// The control's place relative to its parent's client area (GetWindowRect, MapWindowPoints).
RECT PlaceOf(HWND control);
// The face name and height of the font the control draws with (WM_GETFONT).
LOGFONTW FontOf(HWND control);
// The designer name of the control that has the focus; "(none)" when none of the form's.
std::string FocusName(const TForm1& form);

// UTF-16 of plain ASCII text.
std::wstring Wide(const std::string& ascii);
// Text of the window in the ANSI code page, as the device library gets it.
std::string Narrow(const std::wstring& text);

// A real message box seen and dismissed by another thread: it waits for a box owned by the
// UI thread, reads it, and sends IDOK.
struct SeenBox {
  std::wstring title, text;
  bool hasIcon = false;
  bool seen = false;
};
// True while a message box of this thread's is shown.
bool BoxShown();
class BoxPresser {
 public:
  BoxPresser();
  ~BoxPresser();
  BoxPresser(const BoxPresser&) = delete;
  BoxPresser& operator=(const BoxPresser&) = delete;
  // Waits for the thread (it gives up after a while when no box comes).
  SeenBox Result();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// The popup menu the UI thread shows, found and driven from another thread: it reads the first
// item and chooses it with the keyboard, as the operator would.
class MenuChooser {
 public:
  MenuChooser();
  ~MenuChooser();
  MenuChooser(const MenuChooser&) = delete;
  MenuChooser& operator=(const MenuChooser&) = delete;
  // Waits for the thread; the first item's text, empty when no menu came.
  std::wstring Item();
  bool Enabled() const { return enabled_; }

 private:
  static BOOL CALLBACK FindMenu(HWND window, LPARAM found);

  DWORD uiThread_;
  std::wstring item_;
  bool enabled_ = false;
  std::thread thread_;
};

// A window test fixture whose two modal sinks record their messages instead of showing them.
class RecordedWindow : public ::testing::Test {
 protected:
  // Creates the window, runs FormCreate and shows it, as the program does.
  TForm1& OpenWindow(TForm1Options options);
  void CloseWindow();
  void TearDown() override;

  std::unique_ptr<TForm1> form_;
  std::vector<std::string> boxes_;    // error boxes of the loading
  std::vector<std::string> reports_;  // default error reports of the handlers
};

}  // namespace win32_test
