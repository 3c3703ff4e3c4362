/*
 * Helpers that drive Win32 test windows from the test thread: message pumps, posted keys,
 * characters and clicks, readers of control text, list rows, placement and fonts, and background
 * watchers for message boxes and popup menus. Input helpers post to the target and then drain the
 * thread's queue with PumpPending, which offers each message to the form's PreTranslateMessage
 * first, so the input has been handled when a helper returns. BoxPresser and MenuChooser each
 * start a thread that polls the UI thread's windows for up to ten seconds and acts on the first
 * box or menu found; their results are read only after that thread is joined. RecordedWindow opens
 * a form whose error boxes and reports it collects, and tears it down in a fixed order.
 */
#include "Win32TestWindow.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include "BoardRegistry.h"
#include "WideText.h"

namespace win32_test {

// The condition is checked after each drain and once more at the deadline, so one that became true
// at the last moment still counts; between rounds the thread sleeps until input arrives or 5 ms
// pass.
bool PumpUntil(TForm1* form, const std::function<bool()>& done, int timeoutMs) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
  for (;;) {
    PumpPending(form);
    if (done()) return true;
    if (GetTickCount64() >= end) return done();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

void PumpPending(TForm1* form) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // A WM_QUIT is dropped instead of dispatched, and draining goes on with what follows it.
    if (msg.message == WM_QUIT) continue;
    // A message the form's PreTranslateMessage takes is neither translated nor dispatched.
    if (form != nullptr && form->PreTranslateMessage(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// PumpUntil's own limit is ms plus a second, so the elapsed-time condition is what ends the pump.
void PumpFor(TForm1* form, int ms) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(ms);
  PumpUntil(
      form, [end] { return GetTickCount64() >= end; }, ms + 1000);
}

namespace {

// Posted input leaves the keyboard state alone; Shift and Ctrl are set in it for the dialog
// keys and the controls while the input is handled, and put back afterwards.
class HeldModifiers {
 public:
  // 0x80, the high bit of a key's byte, marks it as down; the previous Shift and Ctrl bytes are
  // saved so the destructor can restore them, whatever they held before.
  HeldModifiers(bool shift, bool control) {
    GetKeyboardState(keys_);
    shiftBefore_ = keys_[VK_SHIFT];
    controlBefore_ = keys_[VK_CONTROL];
    keys_[VK_SHIFT] = shift ? 0x80 : 0;
    keys_[VK_CONTROL] = control ? 0x80 : 0;
    SetKeyboardState(keys_);
  }
  ~HeldModifiers() {
    keys_[VK_SHIFT] = shiftBefore_;
    keys_[VK_CONTROL] = controlBefore_;
    SetKeyboardState(keys_);
  }
  HeldModifiers(const HeldModifiers&) = delete;
  HeldModifiers& operator=(const HeldModifiers&) = delete;

 private:
  BYTE keys_[256] = {};
  BYTE shiftBefore_ = 0;
  BYTE controlBefore_ = 0;
};

}  // namespace

void PressKey(TForm1& form, HWND target, UINT vk, bool shift, bool control) {
  const HeldModifiers held(shift, control);
  // lParam 1 is a repeat count of one; 0xC0000001 also sets the previous-state and transition bits
  // that a real key release carries. Both are posted before the pump, so the press and release are
  // handled in order while the modifiers are still held.
  PostMessageW(target, WM_KEYDOWN, vk, 1);
  PostMessageW(target, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
  PumpPending(&form);
}

void TypeInto(TForm1& form, HWND edit, const std::wstring& text) {
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  // For empty text a Backspace deletes the all-selected content; afterwards the edit's text must
  // equal text exactly.
  if (text.empty()) PostMessageW(edit, WM_CHAR, VK_BACK, 1);
  for (wchar_t c : text) PostMessageW(edit, WM_CHAR, static_cast<WPARAM>(c), 1);
  PumpPending(&form);
  EXPECT_EQ(TextOf(edit), text);
}

// Clicks the middle of the row's item rectangle, in the list's client coordinates; Ctrl goes both
// into the mouse message's key flags and into the keyboard state. A row the list rejects with
// LB_ERR stops the test.
void ClickListRow(TForm1& form, HWND list, int row, bool control) {
  RECT item{};
  ASSERT_NE(
      SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)),
      LB_ERR);
  const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  const WPARAM keys = control ? MK_CONTROL : 0;
  const HeldModifiers held(false, control);
  PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON | keys, at);
  PostMessageW(list, WM_LBUTTONUP, keys, at);
  PumpPending(&form);
}

std::wstring TextOf(HWND control) {
  const auto length = static_cast<std::size_t>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0));
  // One extra character for the terminator that WM_GETTEXT writes; the string is then cut to the
  // count it reports copied.
  std::wstring text(length + 1, L'\0');
  const auto copied =
      static_cast<std::size_t>(SendMessageW(control, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                            reinterpret_cast<LPARAM>(text.data())));
  text.resize(copied);
  return text;
}

// Splits on CR LF: "a\r\nb" gives "a" and "b", "a\r\n" gives "a" and an empty last line, and empty
// text gives no lines; a missing separator makes substr take the rest.
std::vector<std::wstring> LinesOf(HWND memo) {
  const std::wstring text = TextOf(memo);
  std::vector<std::wstring> lines;
  if (text.empty()) return lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(L"\r\n", start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::wstring::npos) break;
    start = end + 2;
  }
  return lines;
}

std::vector<std::wstring> ListLines(HWND list) {
  std::vector<std::wstring> lines;
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    // Room for the terminator LB_GETTEXT writes, then cut back to the reported length.
    std::wstring line(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line.data()));
    line.resize(static_cast<std::size_t>(length));
    lines.push_back(line);
  }
  return lines;
}

// The window rectangle in screen coordinates, mapped as two points into the parent's client
// coordinates.
RECT PlaceOf(HWND control) {
  RECT rect{};
  GetWindowRect(control, &rect);
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// When WM_GETFONT returns no font, a non-fatal failure is recorded and the zeroed LOGFONTW comes
// back.
LOGFONTW FontOf(HWND control) {
  LOGFONTW font{};
  auto handle = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  EXPECT_NE(handle, nullptr);
  if (handle != nullptr) GetObjectW(handle, sizeof(font), &font);
  return font;
}

// The listed name whose control holds focus; "(none)" when nothing has focus or focus is on a
// control outside the list.
std::string FocusName(const TForm1& form) {
  HWND focus = GetFocus();
  for (const char* name :
       {"ListBox1", "Memo1", "Edit1", "Button1", "Edit2", "Edit3", "Button2", "Button3", "Button4",
        "Edit4", "Button5", "Edit5", "Button6", "Button7", "memo2", "Button10", "Edit6"})
    if (focus != nullptr && form.Control(name) == focus) return name;
  return "(none)";
}

// Each char becomes one wchar_t of the same value.
std::wstring Wide(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

std::string Narrow(const std::wstring& text) {
  return ToAnsi(text);
}

// --- the real boxes -------------------------------------------------------------------------

struct BoxPresser::State {
  // Shared through a shared_ptr by the presser and its polling thread, which keeps its own copy.
  DWORD uiThread = 0;
  std::atomic<bool> stop{false};
  SeenBox seen;
  std::thread thread;
};

namespace {

struct Found {
  HWND box = nullptr;
};

// Stops at the first visible top-level window of class "#32770".
BOOL CALLBACK FindBox(HWND window, LPARAM param) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  if (lstrcmpW(name, L"#32770") == 0 && IsWindowVisible(window)) {
    reinterpret_cast<Found*>(param)->box = window;
    return FALSE;
  }
  return TRUE;
}

// Sets the flag for the first icon-style static that has an icon set.
BOOL CALLBACK FindIcon(HWND child, LPARAM param) {
  wchar_t name[16] = {};
  GetClassNameW(child, name, 16);
  if (lstrcmpiW(name, L"STATIC") == 0 &&
      (GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
      SendMessageW(child, STM_GETICON, 0, 0) != 0) {
    *reinterpret_cast<bool*>(param) = true;
    return FALSE;
  }
  return TRUE;
}

// Takes the text of the first non-icon static whose text is not empty.
BOOL CALLBACK FindText(HWND child, LPARAM param) {
  wchar_t name[16] = {};
  GetClassNameW(child, name, 16);
  if (lstrcmpiW(name, L"STATIC") == 0 &&
      (GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) {
    std::wstring text = TextOf(child);
    if (!text.empty()) {
      *reinterpret_cast<std::wstring*>(param) = std::move(text);
      return FALSE;
    }
  }
  return TRUE;
}

}  // namespace

// Only top-level windows of the calling thread are searched.
bool BoxShown() {
  Found found;
  EnumThreadWindows(GetCurrentThreadId(), &FindBox, reinterpret_cast<LPARAM>(&found));
  return found.box != nullptr;
}

// The thread polls the UI thread every 10 ms for at most ten seconds; on the first box it records
// the title, the text and whether an icon is shown, then posts an OK click, which the box's own
// modal loop handles on the UI thread.
BoxPresser::BoxPresser() : state_(std::make_shared<State>()) {
  state_->uiThread = GetCurrentThreadId();
  state_->thread = std::thread([state = state_] {
    const ULONGLONG end = GetTickCount64() + 10000;
    while (!state->stop.load() && GetTickCount64() < end) {
      Found found;
      EnumThreadWindows(state->uiThread, &FindBox, reinterpret_cast<LPARAM>(&found));
      if (found.box != nullptr) {
        state->seen.seen = true;
        state->seen.title = TextOf(found.box);
        EnumChildWindows(found.box, &FindText, reinterpret_cast<LPARAM>(&state->seen.text));
        EnumChildWindows(found.box, &FindIcon, reinterpret_cast<LPARAM>(&state->seen.hasIcon));
        PostMessageW(found.box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(found.box, IDOK)));
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
}

BoxPresser::~BoxPresser() {
  // Ends the polling early when no box came; the join waits for the loop to notice.
  state_->stop.store(true);
  if (state_->thread.joinable()) state_->thread.join();
}

SeenBox BoxPresser::Result() {
  // Blocks until the thread has pressed a box or given up; joinable keeps a second join from
  // happening.
  if (state_->thread.joinable()) state_->thread.join();
  return state_->seen;
}

// --- the fixture ----------------------------------------------------------------------------

MenuChooser::MenuChooser() : uiThread_(GetCurrentThreadId()) {
  // The thread captures this, so the destructor must join it before members go away; it polls for
  // the UI thread's menu, records the first item's text and whether it is enabled, then posts Down
  // and Return to choose an item.
  thread_ = std::thread([this] {
    const ULONGLONG end = GetTickCount64() + 10000;
    while (GetTickCount64() < end) {
      HWND menu = nullptr;
      EnumThreadWindows(uiThread_, &FindMenu, reinterpret_cast<LPARAM>(&menu));
      if (menu != nullptr && IsWindowVisible(menu)) {
        auto* items = reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0));
        wchar_t text[128] = {};
        if (items != nullptr) {
          GetMenuStringW(items, 0, text, 128, MF_BYPOSITION);
          enabled_ = (GetMenuState(items, 0, MF_BYPOSITION) & MF_GRAYED) == 0;
        }
        item_ = text;
        PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 1);
        PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 1);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
}

MenuChooser::~MenuChooser() {
  if (thread_.joinable()) thread_.join();
}

std::wstring MenuChooser::Item() {
  // item_ and enabled_ are written on the thread, so they are read only after the join.
  if (thread_.joinable()) thread_.join();
  return item_;
}

// Stops at the first top-level window of class "#32768", visible or not; the caller checks
// visibility.
BOOL CALLBACK MenuChooser::FindMenu(HWND window, LPARAM found) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  if (lstrcmpW(name, L"#32768") != 0) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

TForm1& RecordedWindow::OpenWindow(TForm1Options options) {
  // Collectors are filled in only where the caller gave no callback; a given callback bypasses
  // boxes_ or reports_.
  if (!options.errorBox) options.errorBox = [this](const std::string& t) { boxes_.push_back(t); };
  if (!options.errorReport)
    options.errorReport = [this](const std::string& t) { reports_.push_back(t); };
  form_ = std::make_unique<TForm1>(std::move(options));
  form_->FormCreate();
  form_->Show();
  // Brought to the front and pumped so the window has shown itself before its visibility is
  // checked.
  SetForegroundWindow(form_->Handle());
  PumpPending(form_.get());
  EXPECT_TRUE(IsWindowVisible(form_->Handle()));
  return *form_;
}

void RecordedWindow::CloseWindow() {
  // Closes only when a form exists and still has a window handle.
  if (form_ && form_->Handle() != nullptr) {
    SendMessageW(form_->Handle(), WM_CLOSE, 0, 0);
    PumpPending(form_.get());
  }
}

// Closes the window, destroys the form, drains what is left with no form to pre-translate it, and
// only then releases the registry.
void RecordedWindow::TearDown() {
  CloseWindow();
  form_.reset();
  PumpPending(nullptr);
  ReleaseRegistry();
}

}  // namespace win32_test
