#include "Unit1.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <utility>

#include "CheckOutWindow.h"
#include "DialogKeys.h"
#include "Dpi.h"
#include "EventLogQueue.h"
#include "FormCommands.h"
#include "FormControls.h"
#include "FormLayout.h"
#include "FormView.h"
#include "LogMemo.h"
#include "ScreenReaderNames.h"
#include "UiTimer.h"
#include "WideText.h"
#include "WindowClass.h"
#include "WindowProcGuard.h"
#include "WindowText.h"

TForm1* Form1 = nullptr;

namespace {

constexpr wchar_t kWindowClass[] = L"CorvalaConsoleForm1";
constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;

// Posted to the window by the log queue when event-log lines are waiting.
constexpr UINT kLogWakeMessage = WM_APP + 1;
// Posted by the window to itself to go on with a backlog on the next turn of the loop.
constexpr UINT kLogDrainMessage = WM_APP + 2;
// Posted by Timer3's thread, one at a time.
constexpr UINT kTimer3TickMessage = WM_APP + 3;
// Posted by a check-out window once the operator closed it: wParam 0, lParam its board.
constexpr UINT kCheckOutGoneMessage = WM_APP + 4;
// The event log's one-shot gathering timer (a window timer: its 10 ms are plenty).
constexpr UINT_PTR kLogGatheringTimer = 1;
// The rest of a backlog while input waits: a window timer comes after it, where a posted
// message would go before it.
constexpr UINT_PTR kLogDrainTimer = 2;

// Control identifiers: the row of the designer's table, clear of IDOK and IDCANCEL, which
// the dialog keys send for Enter and Escape.
constexpr int kFirstControlId = 1000;

// The letter of the check-out key, "Ctrl+K" (Ctrl and one letter).
UINT CheckOutKeyLetter() {
  const std::string_view key = kCheckOutMenuKey;
  constexpr std::string_view ctrl = "Ctrl+";
  return key.size() == ctrl.size() + 1 && key.starts_with(ctrl) ? static_cast<UINT>(key.back()) : 0;
}

bool IsCheckOutKey(const MSG& msg) {
  return msg.message == WM_KEYDOWN && msg.wParam == CheckOutKeyLetter() &&
         GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0 && GetKeyState(VK_SHIFT) >= 0;
}

}  // namespace

// What the form core asks of the window, done with its controls.
class TForm1::View final : public FormView {
 public:
  explicit View(TForm1& form) : form_(form) {}

  void ReplaceBoardList(const std::vector<std::string>& lines) override {
    SendMessageW(form_.boardList_, WM_SETREDRAW, FALSE, 0);
    SendMessageW(form_.boardList_, LB_RESETCONTENT, 0, 0);
    for (const std::string& line : lines) {
      const std::wstring text = FromAnsi(line);
      SendMessageW(form_.boardList_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SendMessageW(form_.boardList_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(form_.boardList_, nullptr, TRUE);
  }
  void SetDetailsText(const std::string& text) override {
    SetWindowTextW(form_.details_, WithCrLf(FromAnsi(text)).c_str());
  }
  void AppendLogText(const std::string& block) override {
    form_.AppendToLog(WithCrLf(FromAnsi(block)));
  }
  void ClearLog() override { SetWindowTextW(form_.log_, L""); }
  void ShowErrorBox(const std::string& text) override {
    TForm1::ShowErrorBox(form_.hwnd_, FromAnsi(text));
  }
  void ShowDefaultErrorReport(const std::string& message) override {
    TForm1::ShowDefaultErrorReport(form_.hwnd_, FromAnsi(message));
  }
  void SetLedTimer(const TimerSettings& settings) override {
    if (form_.Timer3 != nullptr) form_.Timer3->Apply(settings);
  }
  void StartLogGathering(int ms) override {
    SetTimer(form_.hwnd_, kLogGatheringTimer, static_cast<UINT>(ms), nullptr);
  }
  void StopLogGathering() override { KillTimer(form_.hwnd_, kLogGatheringTimer); }
  // The library's thread, under the queue's lock. The queue is closed before the window's
  // handle goes (WM_NCDESTROY), so the handle read here is always the live window's. A post
  // fails when the thread's message queue is full (10,000 messages by default).
  bool PostLogWake() override { return PostMessageW(form_.hwnd_, kLogWakeMessage, 0, 0) != FALSE; }
  // The UI thread, between slices of a backlog: the rest comes on a later turn of the loop.
  // A posted message is taken before input and painting, so the window paints what waits
  // first (the log's new lines among it), and while input waits the rest comes by a window
  // timer, which comes after it. (A timer for painting too would hold every slice of a
  // backlog back by the timer's 10 ms or more, far longer than its painting takes.)
  bool PostLogDrain() override {
    const DWORD waiting = HIWORD(GetQueueStatus(QS_INPUT | QS_PAINT));
    if ((waiting & QS_PAINT) != 0)
      RedrawWindow(form_.hwnd_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    if ((waiting & QS_INPUT) != 0 &&
        SetTimer(form_.hwnd_, kLogDrainTimer, USER_TIMER_MINIMUM, nullptr) != 0)
      return true;
    return PostMessageW(form_.hwnd_, kLogDrainMessage, 0, 0) != FALSE;
  }

 private:
  TForm1& form_;
};

TForm1::TForm1(TForm1Options options) : view_(std::make_unique<View>(*this)) {
  MakeCore(*view_, std::move(options));
  HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterWindowClass({.name = kWindowClass,
                       .procedure = &TForm1::WindowProc,
                       .dialogBackground = true,
                       .programIcon = true});
  const SIZE frame = FrameSizeForClient(kForm1Design.clientWidth, kForm1Design.clientHeight,
                                        kFormStyle, kFormExStyle, kDesignDpi);
  CreateWindowExW(kFormExStyle, kWindowClass, FromAnsi(kForm1Design.caption).c_str(), kFormStyle,
                  CW_USEDEFAULT, CW_USEDEFAULT, frame.cx, frame.cy, nullptr, nullptr, instance,
                  this);
  dpi_ = WindowDpi(hwnd_);
  fonts_ = std::make_unique<FormFonts>(Form1Controls(), dpi_);
  CreateControls();
  LayOut();
  timer3_ = std::make_unique<UiTimer>(hwnd_, kTimer3TickMessage);
  Timer3 = timer3_.get();
  Timer3->Apply(Core().Timer3Settings());
  Timer3->SetOnTimer([this] { Timer3Timer(); });
}

TForm1::~TForm1() {
  CloseCheckOuts();
  // The core closes the log queue and the library it loaded while every control still exists.
  DestroyCore();
  Timer3 = nullptr;
  timer3_.reset();
  // The names are taken back while their controls exist.
  names_.reset();
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::CreateControls() {
  RegisterLogMemo(GetModuleHandleW(nullptr));
  const std::span<const ControlDesign> designs = Form1Controls();
  // Made in table order: the Z order, which is the order Tab walks.
  for (std::size_t i = 0; i < designs.size(); ++i)
    controls_.push_back(
        CreateFormControl(hwnd_, designs[i], kFirstControlId + static_cast<int>(i)));
  // Without a screen reader's name a control is still usable: a failed annotation is let be.
  names_ = std::make_unique<ScreenReaderNames>();
  for (std::size_t i = 0; i < designs.size(); ++i)
    (void)names_->Name(controls_[i], FromAnsi(AccessibleNameOf(designs[i])));
  // The controls the window treats apart: the board list, the event log and the details.
  const auto only = [this](ControlRole role) {
    const ControlDesign* design = OnlyControlOf(role);
    return design != nullptr ? Control(design->name) : nullptr;
  };
  boardList_ = only(ControlRole::BoardList);
  dialogFocus_.SetFallback(boardList_);
  log_ = only(ControlRole::EventLog);
  details_ = only(ControlRole::Details);
  // The memos hold as much as the log keeps, not the 32 K characters an edit starts with.
  SendMessageW(log_, EM_SETLIMITTEXT, 0, 0);
  SendMessageW(details_, EM_SETLIMITTEXT, 0, 0);
  SetWindowLongPtrW(boardList_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  listBoxProc_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      boardList_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TForm1::ListBoxProc)));
}

HWND TForm1::Control(const std::string& name) const {
  const std::span<const ControlDesign> designs = Form1Controls();
  for (std::size_t i = 0; i < designs.size() && i < controls_.size(); ++i)
    if (name == designs[i].name) return controls_[i];
  return nullptr;
}

void TForm1::LayOut() {
  LayOutFormControls(Form1Controls(), controls_, *fonts_, dpi_);
  // The event log's memo leaves the margins an edit leaves with the same font (the details').
  SendMessageW(log_, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
               SendMessageW(details_, EM_GETMARGINS, 0, 0));
  const SIZE frame = FrameSizeForClient(ScaleForDpi(kForm1Design.clientWidth, dpi_),
                                        ScaleForDpi(kForm1Design.clientHeight, dpi_), kFormStyle,
                                        kFormExStyle, dpi_);
  SetWindowPos(hwnd_, nullptr, 0, 0, frame.cx, frame.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm1::Show(int command) {
  ShowWindow(hwnd_, command);
  UpdateWindow(hwnd_);
}

int TForm1::SelectedIndex() const {
  const LRESULT selected = SendMessageW(boardList_, LB_GETCURSEL, 0, 0);
  return selected == LB_ERR ? -1 : static_cast<int>(selected);
}

std::string TForm1::TextOf(HWND control) const {
  return ToAnsi(WindowText(control));
}

// --- the modal boxes ----------------------------------------------------------------------

std::wstring TForm1::ApplicationTitle() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  return std::filesystem::path(path).stem().wstring();
}

void TForm1::ShowErrorBox(HWND owner, const std::wstring& text) {
  MessageBoxW(owner, text.c_str(), ApplicationTitle().c_str(), MB_OK);
}

void TForm1::ShowDefaultErrorReport(HWND owner, const std::wstring& message) {
  MessageBoxW(owner, WithFinalStop(message).c_str(), ApplicationTitle().c_str(),
              MB_OK | MB_ICONERROR);
}

// --- the event log ------------------------------------------------------------------------

void TForm1::AppendToLog(const std::wstring& block) {
  // The log keeps its most recent lines: the oldest go as the new ones come.
  AppendMemoLines(log_, block, LogQueue()->capacity());
}

// --- the keyboard -------------------------------------------------------------------------

bool TForm1::PreTranslateMessage(MSG& msg) {
  for (const auto& [board, checkOut] : checkOuts_)
    if (checkOut->PreTranslateMessage(msg)) return true;
  if (IsCheckOutKey(msg) && hwnd_ != nullptr && (msg.hwnd == hwnd_ || IsChild(hwnd_, msg.hwnd))) {
    OpenCheckOut(SelectedIndex());
    return true;
  }
  return HandleDialogKey(hwnd_, msg);
}

int RunMessageLoop(TForm1& form) {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (form.PreTranslateMessage(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

// --- the window procedure -----------------------------------------------------------------

LRESULT CALLBACK TForm1::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return GuardedWindowProc(message == WM_NCCREATE ? FALSE : 0,
                           [&] { return HandleFormMessage(hwnd, message, wParam, lParam); });
}

LRESULT TForm1::HandleFormMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    // Anyone may send a window WM_NCCREATE; only the creation's own ties it to its form.
    if (form != nullptr) return FALSE;
    form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  if (form == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // No line may wake a window that is gone: closing the queue waits for a wake on its way
    // (it runs under the queue's lock), and none comes after.
    if (form->HasCore()) form->LogQueue()->Close();
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    form->hwnd_ = nullptr;
    if (form->quitOnDestroy_) PostQuitMessage(0);
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  return form->Handle(message, wParam, lParam);
}

LRESULT TForm1::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_CLOSE:
      // The close is never refused.
      CloseCheckOuts();
      FormClose();
      DestroyWindow(hwnd_);
      return 0;
    case WM_NEXTDLGCTL:
    case WM_ACTIVATE:
      // A memo passes Tab on to its parent as a dialog's would; the focus comes back to the
      // control that had it.
      if (dialogFocus_.Handle(hwnd_, message, wParam, lParam)) return 0;
      break;
    case WM_DPICHANGED:
      // LayOut sizes the frame to the designed client area at the new DPI.
      return FollowDpiChange(
          hwnd_, wParam, lParam,
          [this](UINT dpi) {
            dpi_ = dpi;
            fonts_ = std::make_unique<FormFonts>(Form1Controls(), dpi_);
          },
          [this] { LayOut(); });
    case WM_TIMER:
      if (wParam == kLogGatheringTimer) {
        KillTimer(hwnd_, kLogGatheringTimer);
        if (HasCore()) Core().LogGatheringDone();
        return 0;
      }
      if (wParam == kLogDrainTimer) {
        KillTimer(hwnd_, kLogDrainTimer);
        if (HasCore()) Core().DrainLog();
        return 0;
      }
      break;
    case kLogWakeMessage:
      if (HasCore()) Core().LogWake();
      return 0;
    case kLogDrainMessage:
      if (HasCore()) Core().DrainLog();
      return 0;
    case kCheckOutGoneMessage: {
      const auto gone = checkOuts_.find(static_cast<int>(lParam));
      if (gone != checkOuts_.end() && gone->second->Handle() == nullptr) checkOuts_.erase(gone);
      return 0;
    }
    case kTimer3TickMessage:
      if (Timer3 != nullptr) Timer3->OnTickMessage(wParam);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void TForm1::OnCommand(int id, int code) {
  const int row = id - kFirstControlId;
  if (row < 0 || static_cast<std::size_t>(row) >= controls_.size()) return;
  HWND control = controls_[static_cast<std::size_t>(row)];
  if (control == boardList_) {
    if (code == LBN_SELCHANGE) OnSelectionChanged();
    if (code == LBN_DBLCLK) OpenCheckOut(SelectedIndex());
    return;
  }
  if (code != BN_CLICKED) return;
  if (const FormCommand* command =
          CommandOfButton(Form1Controls()[static_cast<std::size_t>(row)].name))
    RunCommand(*command);
}

// --- the board list -----------------------------------------------------------------------

LRESULT CALLBACK TForm1::ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return GuardedWindowProc(0, [&] { return form->HandleListBox(message, wParam, lParam); });
}

LRESULT TForm1::HandleListBox(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN: {
      inListClick_ = false;
      selectedBeforeKey_ = SelectedIndex();
      // Focus leaves the first line current without selecting it, so a plain arrow key would
      // move on to the second line. With nothing selected, the first arrow key selects the
      // first line.
      const bool arrow = wParam == VK_DOWN || wParam == VK_UP;
      if (arrow && SelectedIndex() < 0 && SendMessageW(boardList_, LB_GETCOUNT, 0, 0) > 0) {
        SendMessageW(boardList_, LB_SETCURSEL, 0, 0);
        ListBox1Click();
        return 0;
      }
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // One click rebuilds the details once: whether the list reports a change on the press,
      // on the release, on both or (the same line again) on neither.
      inListClick_ = true;
      const LRESULT hit = SendMessageW(boardList_, LB_ITEMFROMPOINT, 0, lParam);
      pressOnLine_ = HIWORD(hit) == 0;
      break;
    }
    case WM_CONTEXTMENU:
      ShowBoardMenu(lParam);
      return 0;
    case WM_LBUTTONUP: {
      const LRESULT result = CallWindowProcW(listBoxProc_, boardList_, message, wParam, lParam);
      if (inListClick_) {
        inListClick_ = false;
        if (pressOnLine_) ListBox1Click();
      }
      return result;
    }
    default:
      break;
  }
  return CallWindowProcW(listBoxProc_, boardList_, message, wParam, lParam);
}

void TForm1::OnSelectionChanged() {
  // During a mouse click the release decides; a key rebuilds at once, when it moved the
  // selection (the list also reports a key that stays on the last line).
  if (inListClick_) return;
  if (SelectedIndex() == selectedBeforeKey_) return;
  selectedBeforeKey_ = SelectedIndex();
  ListBox1Click();
}

void TForm1::OnDetailsRebuilt(int index) {
  if (onDetailsRebuilt) onDetailsRebuilt(index);
}

// --- commands -----------------------------------------------------------------------------

std::string TForm1::FieldText(const char* name) const {
  HWND edit = Control(name);
  return edit != nullptr ? TextOf(edit) : std::string();
}

// --- the board check-out ------------------------------------------------------------------

CheckOutWindow* TForm1::CheckOutAt(int index) const {
  const auto open = checkOuts_.find(index);
  return open != checkOuts_.end() && open->second->Handle() != nullptr ? open->second.get()
                                                                       : nullptr;
}

CheckOutWindow* TForm1::OpenCheckOut(int index) {
  std::optional<CheckOutBoard> board = CheckOutBoardAt(index);
  if (!board) return nullptr;
  if (CheckOutWindow* open = CheckOutAt(board->line)) {
    open->Raise();
    return open;
  }
  const int line = board->line;
  // A window closed but not let go yet is replaced.
  checkOuts_.erase(line);
  auto window = std::make_unique<CheckOutWindow>(*this, std::move(*board), hwnd_, [this](int gone) {
    if (hwnd_ != nullptr) PostMessageW(hwnd_, kCheckOutGoneMessage, 0, static_cast<LPARAM>(gone));
  });
  CheckOutWindow* made = window.get();
  checkOuts_.emplace(line, std::move(window));
  return made;
}

void TForm1::CloseCheckOuts() {
  checkOuts_.clear();
}

void TForm1::ShowBoardMenu(LPARAM at) {
  POINT where{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
  if (at == -1) {
    // From the keyboard: at the selected line, else the list's corner.
    RECT line{};
    const int selected = SelectedIndex();
    if (selected < 0 || SendMessageW(boardList_, LB_GETITEMRECT, static_cast<WPARAM>(selected),
                                     reinterpret_cast<LPARAM>(&line)) == LB_ERR)
      line = RECT{0, 0, 0, 0};
    where = POINT{line.left + 4, line.bottom};
    ClientToScreen(boardList_, &where);
  } else {
    // The right button picks the line under it first, as the left one would.
    POINT client = where;
    ScreenToClient(boardList_, &client);
    const LRESULT hit =
        SendMessageW(boardList_, LB_ITEMFROMPOINT, 0, MAKELPARAM(client.x, client.y));
    if (HIWORD(hit) == 0 && static_cast<int>(LOWORD(hit)) != SelectedIndex()) {
      SendMessageW(boardList_, LB_SETCURSEL, LOWORD(hit), 0);
      selectedBeforeKey_ = SelectedIndex();
      ListBox1Click();
    }
  }
  constexpr UINT kCheckOutItemId = 1;
  UINT chosen = 0;
  {
    // The menu goes before its command runs.
    const UniqueMenu menu(CreatePopupMenu());
    if (!menu) return;
    const std::wstring item =
        WideFromUtf8(kCheckOutMenuItem) + L"\t" + WideFromUtf8(kCheckOutMenuKey);
    AppendMenuW(menu.Get(), MF_STRING | (SelectedIndex() >= 0 ? 0 : MF_GRAYED), kCheckOutItemId,
                item.c_str());
    chosen = static_cast<UINT>(TrackPopupMenu(menu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, where.x,
                                              where.y, 0, hwnd_, nullptr));
  }
  if (chosen == kCheckOutItemId) OpenCheckOut(SelectedIndex());
}
