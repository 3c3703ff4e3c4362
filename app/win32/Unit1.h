// The console's one window in plain Win32: standard controls, forwarding every event to the
// form core.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DialogKeys.h"
#include "FormFront.h"
#include "WinHandles.h"

class CheckOutWindow;
class EventLogQueue;
class FormFonts;
class ScreenReaderNames;
struct FormCommand;
class UiTimer;

class TForm1 final : public FormFront {
 public:
  // Creates the window and its controls, hidden. Nothing is loaded until FormCreate.
  explicit TForm1(TForm1Options options = {});
  // The core closes the log queue (and a library it loaded) first, then the timer's thread
  // ends, then the window goes.
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // The window; null once it has been destroyed (closed).
  HWND Handle() const { return hwnd_; }

  UiTimer* Timer3 = nullptr;

  // The control of that designer name; null for none.
  HWND Control(const std::string& name) const;
  int SelectedIndex() const override;
  // The pixels per inch the window is laid out for now.
  UINT Dpi() const { return dpi_; }

  // The board list's "Check out board…" (its context menu, a double-click on a line, Ctrl+K):
  // the check-out window of the board at index, made or, when it is open, raised. Null when
  // index is no board's.
  CheckOutWindow* OpenCheckOut(int index);
  // The open check-out window of the board at index (its line in the board list); null for
  // none.
  CheckOutWindow* CheckOutAt(int index) const;

  // Shows the window (ShowWindow's command, e.g. SW_SHOWNORMAL).
  void Show(int command = SW_SHOWNORMAL);
  // Once the window is destroyed, the thread's message loop ends (the program's window).
  void QuitOnDestroy() { quitOnDestroy_ = true; }

  // The keyboard of a dialog for a message taken from the queue: Tab and Shift+Tab walk the
  // tab order, Enter and Space press the focused button; Ctrl+K opens the selected board's
  // check-out, and each open check-out window has its own keys. True when the message was
  // handled (then it must not be dispatched).
  bool PreTranslateMessage(MSG& msg);

  // The two modal boxes as the real program shows them, with the application's title; the
  // report has the error icon and adds the final ".".
  static void ShowErrorBox(HWND owner, const std::wstring& text);
  static void ShowDefaultErrorReport(HWND owner, const std::wstring& message);
  // The application's title: the program's file name without its extension.
  static std::wstring ApplicationTitle();

  // Told the index each time the detail view has been rebuilt (after it was cleared; also
  // when the report then failed).
  std::function<void(int)> onDetailsRebuilt;

 private:
  class View;

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT HandleFormMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleListBox(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCommand(int id, int code);
  void OnSelectionChanged();
  void CreateControls();
  void LayOut();
  std::string FieldText(const char* name) const override;
  void OnDetailsRebuilt(int index) override;
  void AppendToLog(const std::wstring& block);
  std::string TextOf(HWND control) const;
  void ShowBoardMenu(LPARAM at);
  // Every check-out window closes, its walked outputs left off, before the library closes.
  void CloseCheckOuts();

  std::unique_ptr<View> view_;
  std::unique_ptr<UiTimer> timer3_;
  HWND hwnd_ = nullptr;
  std::vector<HWND> controls_;  // in the designer's table order
  HWND boardList_ = nullptr;
  HWND log_ = nullptr;
  HWND details_ = nullptr;
  UINT dpi_ = 96;
  std::unique_ptr<FormFonts> fonts_;
  std::unique_ptr<ScreenReaderNames> names_;
  WNDPROC listBoxProc_ = nullptr;
  DialogFocus dialogFocus_;
  bool quitOnDestroy_ = false;
  // A mouse click on the board list: between the press and the end of the release.
  bool inListClick_ = false;
  bool pressOnLine_ = false;
  // The selection before the last key in the board list.
  int selectedBeforeKey_ = -1;
  // The open check-outs, one per board; a window the operator closed is let go on the next
  // turn of the message loop.
  std::map<int, std::unique_ptr<CheckOutWindow>> checkOuts_;  // by board line
};

// Runs the thread's message loop with the window's keyboard until WM_QUIT; returns its code.
int RunMessageLoop(TForm1& form);

// The program's window.
extern TForm1* Form1;
