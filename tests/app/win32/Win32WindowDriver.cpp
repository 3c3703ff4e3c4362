// The window driver for the Win32 window: input posted to the controls' queue (WM_CHAR typing,
// mouse messages on the board list), BM_CLICK on the buttons, and the window's own message
// box answered from another thread.
#include <windows.h>

#include <cwctype>
#include <map>
#include <memory>
#include <utility>

#include "CheckOutWindow.h"
#include "EventLogQueue.h"
#include "UiTimer.h"
#include "Unit1.h"
#include "WideText.h"
#include "Win32CheckOutDriver.h"
#include "Win32TestWindow.h"
#include "WindowDriver.h"

namespace window_test {
namespace {

class Win32BoxAnswer : public BoxAnswer {
 public:
  SeenBox Result() override {
    // Waits for the presser's thread. The presser was made with this answer, in AnswerNextBox, so
    // it was already watching before the window showed the box.
    const win32_test::SeenBox box = presser_.Result();
    SeenBox seen;
    seen.seen = box.seen;
    // Title and text are turned into the ANSI code page, the same narrowing every other text read
    // in this driver gets.
    seen.title = win32_test::Narrow(box.title);
    seen.text = win32_test::Narrow(box.text);
    // The window's boxes show an icon only for the error report.
    seen.errorIcon = box.hasIcon;
    return seen;
  }

 private:
  // Starts its watching thread on construction, so each answer watches for only the box that
  // follows its creation.
  win32_test::BoxPresser presser_;
};

// The window class's name, in capitals.
std::wstring ClassName(HWND w) {
  // Room for 63 characters and the terminator; GetClassNameW cuts a longer name short and still
  // ends it with a null.
  wchar_t name[64] = {};
  GetClassNameW(w, name, 64);
  std::wstring s = name;
  // Upper-casing lets KindOf compare against capitalised names, since Win32 class names match
  // regardless of case.
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towupper(c));
  return s;
}

// The virtual key of each key a test presses.
UINT VirtualKey(Key key) {
  // Only the three keys the tests press are mapped; any other value falls through to 0.
  switch (key) {
    case Key::kTab:
      return VK_TAB;
    case Key::kUp:
      return VK_UP;
    case Key::kDown:
      return VK_DOWN;
  }
  return 0;
}

// The window's message that wakes the log (the first of the application's own).
constexpr UINT kLogWakeMessage = WM_APP + 1;

class Win32WindowDriver : public WindowDriver {
 public:
  ~Win32WindowDriver() override { Close(); }

  void Open(TForm1Options options, bool realBoxes) override {
    if (realBoxes) {
      options.errorBox = [this](const std::string& t) {
        TForm1::ShowErrorBox(form_->Handle(), win32_test::Wide(t));
      };
      options.errorReport = [this](const std::string& t) {
        TForm1::ShowDefaultErrorReport(form_->Handle(), win32_test::Wide(t));
      };
    }
    // The order follows the program: construct, FormCreate, show, bring to the front, then run
    // what showing queued.
    form_ = std::make_unique<TForm1>(std::move(options));
    form_->FormCreate();
    form_->Show();
    SetForegroundWindow(form_->Handle());
    win32_test::PumpPending(form_.get());
  }

  void Close() override {
    // WM_CLOSE is sent only while the window still exists, so a form already closed by
    // CloseKeepingTheForm is not closed twice.
    if (form_ && form_->Handle() != nullptr) SendMessageW(form_->Handle(), WM_CLOSE, 0, 0);
    if (!form_) return;
    // The check-out drivers are dropped before the form, because each was made on the form and one
    // of its check-out windows.
    checkOuts_.clear();
    form_.reset();
    // With the form gone, leftover messages are run without any window's dialog keys.
    win32_test::PumpPending(nullptr);
  }
  // Keeps form_ alive so Closed can see its handle become null afterwards.
  void CloseKeepingTheForm() override { SendMessageW(form_->Handle(), WM_CLOSE, 0, 0); }
  bool Closed() override { return form_->Handle() == nullptr; }

  void Click(const std::string& button) override {
    HWND control = form_->Control(button);
    ASSERT_NE(control, nullptr) << button;
    // BM_CLICK is sent straight to the button rather than queued; the pump then runs whatever the
    // click left in the queue.
    SendMessageW(control, BM_CLICK, 0, 0);
    win32_test::PumpPending(form_.get());
  }

  void Type(const std::string& edit, const std::string& text) override {
    HWND control = form_->Control(edit);
    ASSERT_NE(control, nullptr) << edit;
    win32_test::TypeInto(*form_, control, win32_test::Wide(text));
  }

  std::string TextOf(const std::string& control) override {
    HWND window = form_->Control(control);
    if (window == nullptr) {
      ADD_FAILURE() << "no control " << control;
      return {};
    }
    return win32_test::Narrow(win32_test::TextOf(window));
  }

  std::vector<std::string> BoardLines() override {
    std::vector<std::string> lines;
    for (const std::wstring& line : win32_test::ListLines(form_->Control("ListBox1")))
      lines.push_back(win32_test::Narrow(line));
    return lines;
  }

  void ClickBoard(int row, Modifiers modifiers) override {
    win32_test::ClickListRow(*form_, form_->Control("ListBox1"), row, modifiers.control);
  }

  int SelectedBoard() override { return form_->SelectedIndex(); }

  void OnDetailsRebuilt(std::function<void(int)> observer) override {
    form_->onDetailsRebuilt = std::move(observer);
  }

  std::vector<std::string> LinesOf(const std::string& memo) override {
    std::vector<std::string> lines;
    for (const std::wstring& line : win32_test::LinesOf(form_->Control(memo)))
      lines.push_back(win32_test::Narrow(line));
    return lines;
  }

  std::vector<std::string> LogLines() override {
    // Queued log lines are moved into the memo first, so the lines read include everything
    // appended so far.
    form_->DrainLogNow();
    return LinesOf("Memo1");
  }
  int ShownLogLineCount() override {
    HWND log = form_->Control("Memo1");
    // An empty edit still reports one line to EM_GETLINECOUNT, so an empty memo is counted as 0
    // here from its length.
    if (SendMessageW(log, WM_GETTEXTLENGTH, 0, 0) == 0) return 0;
    return static_cast<int>(SendMessageW(log, EM_GETLINECOUNT, 0, 0));
  }
  void AppendLogLine(const std::string& line) override { form_->AppendLogLine(line); }
  void DrainLog() override { form_->DrainLogNow(); }
  std::size_t LogPending() override { return form_->LogQueue()->Pending(); }
  void DeliverLogWake() override {
    MSG msg;
    // Takes exactly one queued wake message for the form's window and fails the test if none is
    // waiting. Other messages stay queued.
    ASSERT_TRUE(PeekMessageW(&msg, form_->Handle(), kLogWakeMessage, kLogWakeMessage, PM_REMOVE));
    DispatchMessageW(&msg);
  }

  std::optional<designer::Kind> KindOf(const std::string& control) override {
    HWND w = form_->Control(control);
    if (w == nullptr) return std::nullopt;
    const std::wstring cls = ClassName(w);
    const LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
    // A list is only a notifying single-selection list box; LBS_MULTIPLESEL or LBS_EXTENDEDSEL
    // makes it no kind at all.
    if (cls == L"LISTBOX" && (style & LBS_NOTIFY) != 0 &&
        (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) == 0)
      return designer::Kind::List;
    // The event log is the memo made for it; the detail view an edit.
    if ((cls == L"EDIT" || cls == L"CORVALAMEMO") && (style & ES_MULTILINE) != 0)
      return designer::Kind::Memo;
    if (cls == L"EDIT" && (style & ES_MULTILINE) == 0) return designer::Kind::Edit;
    // BS_TYPEMASK isolates the button type, so check boxes and radio buttons are not counted as
    // buttons.
    if (cls == L"BUTTON" && (style & BS_TYPEMASK) == BS_PUSHBUTTON) return designer::Kind::Button;
    if (cls == L"STATIC") return designer::Kind::Label;
    return std::nullopt;
  }
  bool OnTheForm(const std::string& control) override {
    HWND w = form_->Control(control);
    return w != nullptr && GetParent(w) == form_->Handle();
  }
  Place PlaceOf(const std::string& control) override {
    HWND w = form_->Control(control);
    if (w == nullptr) return {};
    const RECT r = win32_test::PlaceOf(w);
    // From edges to origin and size: a rect (10,20)-(110,45) gives {10, 20, 100, 25}.
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
  }
  int TextWidth(const std::string& control, const std::string& text) override {
    HWND w = form_->Control(control);
    if (w == nullptr) return 0;
    const std::wstring wide = win32_test::Wide(text);
    // Measures with the control's own font selected into its DC, then puts back the old font and
    // releases the DC.
    HDC dc = GetDC(w);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(w, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(w, dc);
    return size.cx;
  }
  // A negative LOGFONT height is the characters' height; a positive one would be the line's
  // and reads here as a negative height.
  Font FontOf(const std::string& control) override {
    HWND w = form_->Control(control);
    if (w == nullptr) return {};
    const LOGFONTW font = win32_test::FontOf(w);
    return {win32_test::Narrow(font.lfFaceName), -static_cast<int>(font.lfHeight)};
  }
  bool IsShown(const std::string& control) override {
    HWND w = form_->Control(control);
    return w != nullptr && IsWindowVisible(w) != FALSE;
  }
  bool AlwaysShowsVerticalScrollBar(const std::string& memo) override {
    return (GetWindowLongPtrW(form_->Control(memo), GWL_STYLE) & WS_VSCROLL) != 0;
  }
  bool IsReadOnly(const std::string& memo) override {
    return (GetWindowLongPtrW(form_->Control(memo), GWL_STYLE) & ES_READONLY) != 0;
  }
  std::string Caption() override { return win32_test::Narrow(win32_test::TextOf(form_->Handle())); }
  Place ClientArea() override {
    RECT client{};
    GetClientRect(form_->Handle(), &client);
    // GetClientRect's left and top are 0, so the width and height are simply right and bottom.
    return {0, 0, client.right - client.left, client.bottom - client.top};
  }
  bool Resizable() override {
    // A sizing frame or a maximize box is enough to count as resizable.
    return (GetWindowLongPtrW(form_->Handle(), GWL_STYLE) & (WS_THICKFRAME | WS_MAXIMIZEBOX)) != 0;
  }
  bool BackgroundIsButtonFace() override {
    // A class background set to a system colour holds that colour's index plus one, so
    // COLOR_BTNFACE + 1 means the button face.
    return GetClassLongPtrW(form_->Handle(), GCLP_HBRBACKGROUND) == COLOR_BTNFACE + 1;
  }

  std::vector<std::string> TabChain() override {
    std::vector<std::string> chain;
    HWND first = form_->Control("ListBox1");
    // Follows the dialog tab order from the board list until it comes back to the list or finds no
    // next item. Sixty-four names at most, in case the walk loops without passing the list again.
    HWND w = first;
    do {
      chain.push_back(NameOf(w));
      w = GetNextDlgTabItem(form_->Handle(), w, FALSE);
    } while (w != nullptr && w != first && chain.size() < 64);
    return chain;
  }
  bool TakesFocus(const std::string& control) override {
    return (GetWindowLongPtrW(form_->Control(control), GWL_STYLE) & WS_TABSTOP) != 0;
  }
  void Focus(const std::string& control) override {
    HWND w = form_->Control(control);
    ASSERT_NE(w, nullptr) << control;
    SetFocus(w);
  }
  std::string FocusName() override { return win32_test::FocusName(*form_); }
  void PressKey(Key key, Modifiers modifiers) override {
    // The key goes to whichever window has the focus at that moment.
    win32_test::PressKey(*form_, GetFocus(), VirtualKey(key), modifiers.shift, modifiers.control);
  }

  std::unique_ptr<BoxAnswer> AnswerNextBox() override { return std::make_unique<Win32BoxAnswer>(); }
  std::string BoxTitle() override { return win32_test::Narrow(TForm1::ApplicationTitle()); }
  bool BoxOpen() override { return win32_test::BoxShown(); }
  void ShowDefaultErrorReport(const std::string& message) override {
    TForm1::ShowDefaultErrorReport(form_->Handle(), win32_test::Wide(message));
  }

  bool LedTimerEnabled() override { return form_->Timer3->Enabled(); }
  bool LedTimerActive() override { return form_->Timer3->Active(); }
  int LedTimerInterval() override { return form_->Timer3->Interval(); }

  void DoubleClickBoard(int row) override {
    HWND list = form_->Control("ListBox1");
    // A full click first selects the row. The double click and its button-up are then posted at
    // the centre of the row: an item (0,16)-(200,32) gives (100,24).
    win32_test::ClickListRow(*form_, list, row);
    RECT item{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageW(list, WM_LBUTTONUP, 0, at);
    win32_test::PumpPending(form_.get());
  }
  void PressOnBoardList(char letter, Modifiers modifiers) override {
    HWND list = form_->Control("ListBox1");
    // Activating the form and focusing the list makes the key reach the list and its dialog keys.
    SetActiveWindow(form_->Handle());
    SetFocus(list);
    win32_test::PressKey(*form_, list, static_cast<UINT>(letter), modifiers.shift,
                         modifiers.control);
  }
  bool FormBecomesActive() override {
    // Waits up to ten seconds for the form to become the active window.
    return PumpUntil([this] { return GetActiveWindow() == form_->Handle(); }, 10000);
  }
  // The menu key: WM_CONTEXTMENU from the keyboard, at no point.
  MenuItem ChooseFirstBoardMenuItem() override {
    HWND list = form_->Control("ListBox1");
    // The chooser must exist first: its thread has to be watching when the menu opens during the
    // SendMessageW that follows.
    win32_test::MenuChooser chooser;
    SendMessageW(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), -1);
    MenuItem item;
    item.text = Utf8FromWide(chooser.Item());
    // An empty text means no menu was found in time.
    item.seen = !item.text.empty();
    item.enabled = chooser.Enabled();
    // Runs whatever choosing the item left in the queue.
    win32_test::PumpPending(form_.get());
    return item;
  }
  CheckOutDriver* OpenCheckOut(int index) override { return Wrap(form_->OpenCheckOut(index)); }
  CheckOutDriver* CheckOutAt(int index) override { return Wrap(form_->CheckOutAt(index)); }

  bool PumpUntil(const std::function<bool()>& done, int timeoutMs) override {
    return win32_test::PumpUntil(form_.get(), done, timeoutMs);
  }
  void PumpFor(int ms) override { win32_test::PumpFor(form_.get(), ms); }

 private:
  // The designer's name of one of the form's controls; "(other)" for any other window.
  std::string NameOf(HWND w) const {
    // Returns the first designer row whose control is this window.
    for (const designer::ControlRow& row : designer::kControls)
      if (form_->Control(row.name) == w) return row.name;
    return "(other)";
  }

  // One driver a board's open window, made again when the board's window is another.
  CheckOutDriver* Wrap(CheckOutWindow* window) {
    if (window == nullptr) return nullptr;
    // One entry per board line; the first use of a line makes an entry with no window and no
    // driver.
    auto& [driven, driver] = checkOuts_[window->BoardLine()];
    // A different window on the same line, or no driver yet, gets a new driver, and the old one is
    // destroyed. A pointer returned stays valid until its line is rewrapped or Close clears the
    // map.
    if (driven != window || !driver) {
      driven = window;
      driver = MakeWin32CheckOutDriver(*form_, *window);
    }
    return driver.get();
  }

  std::unique_ptr<TForm1> form_;
  std::map<int, std::pair<CheckOutWindow*, std::unique_ptr<CheckOutDriver>>>
      checkOuts_;  // by board line
};

}  // namespace

std::unique_ptr<WindowDriver> MakeWindowDriver() {
  // The only way tests obtain a driver; the concrete type stays inside this file's unnamed
  // namespace.
  return std::make_unique<Win32WindowDriver>();
}

}  // namespace window_test
