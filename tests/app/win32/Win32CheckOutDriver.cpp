/*
 * Implements the check-out driver over the Win32 check-out window. Queries read its controls
 * through Win32 calls (window text, visibility, focus, scroll bar state, the clipboard), and most
 * actions post keys through the test helpers or send BM_CLICK, then pump the form's queue so the
 * window has handled them before the next query. The driver holds references to the form and the
 * window and owns neither; MakeWin32CheckOutDriver at the end is the only way to get one.
 */
#include "Win32CheckOutDriver.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "CheckOutWindow.h"
#include "OutputMapControl.h"
#include "SwitchMapControl.h"
#include "Unit1.h"
#include "WideText.h"
#include "Win32TestWindow.h"

namespace window_test {
namespace {

// Maps the driver's map keys to virtual-key codes; a value outside the four cases gives 0.
UINT VirtualKey(MapKey key) {
  switch (key) {
    case MapKey::kRight:
      return VK_RIGHT;
    case MapKey::kDown:
      return VK_DOWN;
    case MapKey::kHome:
      return VK_HOME;
    case MapKey::kEnd:
      return VK_END;
  }
  return 0;
}

// The control's whole window text, converted to UTF-8.
std::string Utf8Of(HWND control) {
  return Utf8FromWide(win32_test::TextOf(control));
}

class Win32CheckOutDriver : public CheckOutDriver {
 public:
  Win32CheckOutDriver(TForm1& form, CheckOutWindow& window) : form_(form), window_(window) {}

  CheckOutCore& Core() override { return window_.Core(); }
  std::string Caption() override { return Utf8Of(window_.Handle()); }
  bool IsShown() override { return IsWindowVisible(window_.Handle()) != FALSE; }
  // Pumps the form's messages until the check-out window is the thread's active window, or until
  // PumpUntil gives up, in which case the result is false.
  bool BecomesActive() override {
    return win32_test::PumpUntil(&form_, [this] { return GetActiveWindow() == window_.Handle(); });
  }

  std::string TextOf(CheckOutLine line) override { return Utf8Of(window_.Label(line)); }
  std::string FieldText(CheckOutField field) override { return Utf8Of(window_.Field(field)); }
  // TypeInto selects all first, so the typed text replaces the field's content; Return is then
  // pressed on the same edit.
  void Enter(CheckOutField field, const std::string& text) override {
    HWND edit = window_.Field(field);
    win32_test::TypeInto(form_, edit, WideFromUtf8(text));
    win32_test::PressKey(form_, edit, VK_RETURN);
  }
  // Activates the window and moves focus to the Reset switches button, a control that is not a
  // field; the pump lets the focus messages be handled before the assertion checks where focus
  // landed.
  void FocusOutsideFields() override {
    HWND reset = window_.Button(CheckOutCommand::ResetSwitches);
    SetActiveWindow(window_.Handle());
    SetFocus(reset);
    win32_test::PumpPending(&form_);
    ASSERT_EQ(GetFocus(), reset);
  }
  // The character goes out as a virtual-key code, which matches the character only for 'A' to 'Z'
  // and '0' to '9'.
  void PressLetter(char letter, bool control) override {
    win32_test::PressKey(form_, GetFocus(), static_cast<UINT>(letter), false, control);
  }
  void PressEscape() override { win32_test::PressKey(form_, GetFocus(), VK_ESCAPE); }
  // The first field, in CheckOutFields order, whose edit holds focus; nullopt when focus is on any
  // other control or none.
  std::optional<CheckOutField> FocusedField() override {
    for (const CheckOutFieldDesign& design : CheckOutFields())
      if (GetFocus() == window_.Field(design.field)) return design.field;
    return std::nullopt;
  }
  bool MapHasFocus() override { return GetFocus() == window_.Map().Handle(); }
  // A selection of zero length at the text's end puts the caret there, so the key appends instead
  // of replacing selected text.
  void PressLetterAtEndOf(CheckOutField field, char letter) override {
    HWND edit = window_.Field(field);
    SetFocus(edit);
    const auto end = static_cast<WPARAM>(GetWindowTextLengthW(edit));
    SendMessageW(edit, EM_SETSEL, end, static_cast<LPARAM>(end));
    win32_test::PressKey(form_, edit, static_cast<UINT>(letter));
  }
  void Click(CheckOutCommand command) override {
    SendMessageW(window_.Button(command), BM_CLICK, 0, 0);
    win32_test::PumpPending(&form_);
  }
  bool IsEnabled(CheckOutCommand command) override {
    return IsWindowEnabled(window_.Button(command)) != FALSE;
  }
  // The lambda keeps its own wide copy of the path, so path need not outlive this call.
  void AnswerSaveWith(const std::filesystem::path& path) override {
    window_.SetSavePathChooser([chosen = path.wstring()] { return chosen; });
  }
  void ClearStatus() override { SetWindowTextW(window_.Label(CheckOutLine::Status), L""); }

  void FocusMap() override { SetFocus(window_.Map().Handle()); }
  void PressOnMap(MapKey key) override {
    win32_test::PressKey(form_, window_.Map().Handle(), VirtualKey(key));
  }
  std::int32_t MapFocusSwitch() override { return window_.Map().FocusSwitch(); }
  int MapColumns() override { return window_.Map().Grid().columns; }
  std::string MapFocusLine() override { return Utf8FromWide(window_.Map().FocusLine()); }
  std::size_t MapRows() override { return window_.Map().Grid().Rows(); }
  // Client height divided by the cell height scaled from 96 DPI; with a cell height of 20 at 144
  // DPI, MulDiv gives 30, and a client 250 pixels high holds 8 whole rows, the partly visible one
  // dropped.
  int MapRowsInView() override {
    RECT client{};
    GetClientRect(window_.Map().Handle(), &client);
    const int cell = MulDiv(SwitchMapControl::kCellHeight, static_cast<int>(window_.Dpi()), 96);
    return static_cast<int>(client.bottom) / cell;
  }
  // rgstate[0] describes the bar as a whole; if GetScrollBarInfo fails the bar counts as hidden.
  bool MapScrollBarShown() override {
    SCROLLBARINFO bar{};
    bar.cbSize = sizeof(bar);
    if (!GetScrollBarInfo(window_.Map().Handle(), OBJID_VSCROLL, &bar)) return false;
    return (bar.rgstate[0] & STATE_SYSTEM_INVISIBLE) == 0;
  }

  OutputMap OutputCells() override { return window_.Outputs().Shown(); }
  std::string OutputMapLine() override { return Utf8FromWide(window_.Outputs().ReaderLine()); }
  // Every cell's rectangle must lie within the map's client rectangle, whose origin is 0,0, and
  // the map must be visible; a visible map without cells passes.
  bool OutputMapShowsEveryCell() override {
    const OutputMapControl& map = window_.Outputs();
    RECT client{};
    GetClientRect(map.Handle(), &client);
    for (std::size_t i = 0; i < map.Shown().cells.size(); ++i) {
      const RECT cell = map.CellRect(i);
      if (cell.left < 0 || cell.top < 0 || cell.right > client.right || cell.bottom > client.bottom)
        return false;
    }
    return IsWindowVisible(map.Handle()) != FALSE;
  }

  void ClickStayOnMark() override {
    SendMessageW(window_.StayOnMark(), BM_CLICK, 0, 0);
    win32_test::PumpPending(&form_);
  }
  bool StayOnMarkChecked() override {
    return SendMessageW(window_.StayOnMark(), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }

  std::pair<int, int> ClientSize() override {
    RECT client{};
    GetClientRect(window_.Handle(), &client);
    return {static_cast<int>(client.right), static_cast<int>(client.bottom)};
  }
  void Settle() override { win32_test::PumpPending(&form_); }

  // A clipboard that will not open is a non-fatal failure with an empty result; no Unicode text,
  // or a lock that fails, also yields an empty string. The lock is released before the clipboard
  // is closed.
  std::string ClipboardText() override {
    std::wstring copied;
    if (!OpenClipboard(window_.Handle())) {
      ADD_FAILURE() << "the clipboard did not open";
      return {};
    }
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
        copied = chars;
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
    return Utf8FromWide(copied);
  }
  // Windows programs read lines that end in CR LF.
  std::string ClipboardLineEnd() override { return "\r\n"; }

  // Sent, not posted, so the window's close handling has run by the time this returns; no pump
  // follows.
  void CloseByOperator() override { SendMessageW(window_.Handle(), WM_CLOSE, 0, 0); }

 private:
  TForm1& form_;
  CheckOutWindow& window_;
};

}  // namespace

std::unique_ptr<CheckOutDriver> MakeWin32CheckOutDriver(TForm1& form, CheckOutWindow& window) {
  return std::make_unique<Win32CheckOutDriver>(form, window);
}

}  // namespace window_test
