// The memo's window procedure: each message the memo answers goes to the view (what is shown),
// the editor (what the operator does to the text) or the text itself, as an EDIT answers it.
#include "LogMemo.h"

#include <windowsx.h>

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "LogPlace.h"
#include "MemoEditing.h"
#include "MemoText.h"
#include "MemoView.h"
#include "WinHandles.h"
#include "WindowClass.h"
#include "WindowProcGuard.h"

namespace {

using Position = MemoText::Position;

// The memo's edge, drawn flat in the shadow colour with the memo's own colour inside, as the
// themed list and edit beside it draw theirs: a sunken client edge's right and bottom lines
// are white and vanish against the form, at every DPI.
void PaintFlatEdge(HWND hwnd, HDC dc, COLORREF inside) {
  WINDOWINFO info{};
  info.cbSize = sizeof(info);
  if (dc == nullptr || GetWindowInfo(hwnd, &info) == FALSE) return;
  const int x = static_cast<int>(info.cxWindowBorders);
  const int y = static_cast<int>(info.cyWindowBorders);
  const RECT outer{0, 0, info.rcWindow.right - info.rcWindow.left,
                   info.rcWindow.bottom - info.rcWindow.top};
  if (x <= 0 || y <= 0) return;
  const int saved = SaveDC(dc);
  ExcludeClipRect(dc, x, y, outer.right - x, outer.bottom - y);
  const UniqueBrush fill(CreateSolidBrush(inside));
  FillRect(dc, &outer, fill.Get());
  FrameRect(dc, &outer, GetSysColorBrush(COLOR_BTNSHADOW));
  RestoreDC(dc, saved);
}

// One memo's state, made at WM_NCCREATE and freed at WM_NCDESTROY.
class Memo {
 public:
  explicit Memo(HWND hwnd) : hwnd_(hwnd), view_(hwnd, text_), editor_(hwnd, text_, view_) {}

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  std::size_t AppendLines(std::wstring_view text, std::size_t keepLines);

 private:
  // The window's own messages: creation, painting, size, font, focus, keys and the mouse.
  std::optional<LRESULT> WindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // The text as an edit answers for it: WM_*TEXT*, the clipboard messages and EM_*.
  std::optional<LRESULT> EditMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT SetText(const wchar_t* text);
  LRESULT GetSelection(WPARAM startOut, LPARAM endOut) const;
  LRESULT LineLength(int index) const;
  LRESULT CopyLine(std::size_t line, LPARAM buffer) const;
  LRESULT SetReadOnly(bool readOnly);
  void SetMargins(WPARAM which, LPARAM margins);
  // The colour the text sits on, as MemoView paints it.
  COLORREF Background() const {
    return GetSysColor(IsWindowEnabled(hwnd_) != FALSE &&
                               (GetWindowLongPtrW(hwnd_, GWL_STYLE) & ES_READONLY) == 0
                           ? COLOR_WINDOW
                           : COLOR_BTNFACE);
  }
  void RedrawEdge() const { RedrawWindow(hwnd_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE); }

  HWND hwnd_;
  MemoText text_;
  MemoView view_;
  MemoEditor editor_;
};

LRESULT Memo::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  if (const std::optional<LRESULT> answer = WindowMessage(message, wParam, lParam)) return *answer;
  if (const std::optional<LRESULT> answer = EditMessage(message, wParam, lParam)) return *answer;
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

std::optional<LRESULT> Memo::WindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const int x = GET_X_LPARAM(lParam);
  const int y = GET_Y_LPARAM(lParam);
  switch (message) {
    case WM_CREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      if (create->lpszName != nullptr && !IS_INTRESOURCE(create->lpszName))
        text_.SetText(create->lpszName);
      return 0;
    }
    case WM_PAINT:
      view_.Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // every pixel is painted by WM_PAINT
    case WM_NCPAINT: {
      const LRESULT done = DefWindowProcW(hwnd_, message, wParam, lParam);  // scroll bars
      HDC dc = GetWindowDC(hwnd_);
      PaintFlatEdge(hwnd_, dc, Background());
      if (dc != nullptr) ReleaseDC(hwnd_, dc);
      return done;
    }
    case WM_PRINT: {
      const LRESULT done = DefWindowProcW(hwnd_, message, wParam, lParam);
      if ((lParam & PRF_NONCLIENT) != 0)
        PaintFlatEdge(hwnd_, reinterpret_cast<HDC>(wParam), Background());
      return done;
    }
    case WM_SIZE:
      view_.KeepCaretVisible();
      view_.Invalidate();
      return 0;
    case WM_SETFONT:
      view_.SetFont(reinterpret_cast<HFONT>(wParam));
      view_.KeepCaretVisible();
      if (LOWORD(lParam) != 0) view_.Invalidate();
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(view_.Font());
    case WM_SETFOCUS:
      view_.Focused();
      NotifyMemoParent(hwnd_, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      editor_.DragEnded();
      view_.Unfocused();
      NotifyMemoParent(hwnd_, EN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      view_.Invalidate();
      RedrawEdge();
      return 0;
    case WM_GETDLGCODE: {
      // Characters and arrows; Enter too, for a new line. Tab stays the dialog's. No
      // DLGC_HASSETSEL: a memo is entered without its text selected.
      LRESULT code = DLGC_WANTCHARS | DLGC_WANTARROWS;
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN)
        code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_KEYDOWN:
      editor_.Key(wParam);
      return 0;
    case WM_CHAR:
      editor_.Char(static_cast<wchar_t>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      editor_.MouseDown(x, y, (wParam & MK_SHIFT) != 0);
      return 0;
    case WM_LBUTTONDBLCLK:
      editor_.DoubleClick(x, y);
      return 0;
    case WM_MOUSEMOVE:
      editor_.MouseMove(x, y);
      return 0;
    case WM_LBUTTONUP:
      editor_.MouseUp();
      return 0;
    case WM_CAPTURECHANGED:
      editor_.DragEnded();
      return 0;
    case WM_CONTEXTMENU:
      SetFocus(hwnd_);
      editor_.ContextMenu(x, y);
      return 0;
    case WM_MOUSEWHEEL:
      view_.Wheel(GET_WHEEL_DELTA_WPARAM(wParam));
      return 0;
    default:
      return std::nullopt;
  }
}

std::optional<LRESULT> Memo::EditMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETTEXT:
      return SetText(lParam != 0 ? reinterpret_cast<const wchar_t*>(lParam) : L"");
    case WM_GETTEXT:
      return static_cast<LRESULT>(
          text_.CopyText(reinterpret_cast<wchar_t*>(lParam), lParam != 0 ? wParam : 0));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(text_.Length());
    case WM_COPY:
      editor_.Copy();
      return 0;
    case WM_CUT:
      editor_.Cut();
      return 0;
    case WM_PASTE:
      editor_.Paste();
      return 0;
    case WM_CLEAR:
      editor_.Delete();
      return 0;
    case EM_GETSEL:
      return GetSelection(wParam, lParam);
    case EM_SETSEL:
      editor_.SetSelection(static_cast<int>(wParam), static_cast<int>(lParam));
      return 0;
    case EM_REPLACESEL:
      editor_.ReplaceSelection(reinterpret_cast<const wchar_t*>(lParam));
      return 0;
    case EM_SCROLLCARET:
      view_.KeepCaretVisible();
      return 0;
    case EM_GETLINECOUNT:
      return static_cast<LRESULT>(text_.LineCount());
    case EM_GETFIRSTVISIBLELINE:
      return static_cast<LRESULT>(view_.Top());
    case EM_LINEINDEX: {
      const std::size_t line = static_cast<int>(wParam) < 0 ? text_.Caret().line : wParam;
      if (line >= text_.LineCount()) return -1;
      return static_cast<LRESULT>(text_.OffsetOf(Position{line, 0}));
    }
    case EM_LINEFROMCHAR:
      return static_cast<LRESULT>(static_cast<int>(wParam) < 0 ? text_.Caret().line
                                                               : text_.PositionOf(wParam).line);
    case EM_LINELENGTH:
      return LineLength(static_cast<int>(wParam));
    case EM_GETLINE:
      return CopyLine(wParam, lParam);
    case EM_LINESCROLL: {
      const long long top = static_cast<long long>(view_.Top()) + static_cast<int>(lParam);
      view_.ScrollTo(static_cast<std::size_t>(std::max(0LL, top)),
                     view_.Left() + static_cast<int>(wParam) * std::max(1, view_.LineHeight() / 2));
      return TRUE;
    }
    case EM_SETREADONLY:
      return SetReadOnly(wParam != 0);
    case EM_GETMODIFY:
      return editor_.Modified() ? TRUE : FALSE;
    case EM_SETMODIFY:
      editor_.SetModified(wParam != 0);
      return 0;
    case EM_SETMARGINS:
      SetMargins(wParam, lParam);
      return 0;
    case EM_GETMARGINS:
      return MAKELRESULT(view_.LeftMargin(), view_.RightMargin());
    case EM_SETLIMITTEXT:
      return 0;  // no limit but memory
    case EM_GETLIMITTEXT:
      return 0x7FFFFFFE;
    case EM_CANUNDO:
    case EM_UNDO:
    case EM_EMPTYUNDOBUFFER:
      return 0;
    default:
      return std::nullopt;
  }
}

LRESULT Memo::SetText(const wchar_t* text) {
  text_.SetText(text);
  view_.Home();
  editor_.SetModified(false);
  view_.Invalidate();
  view_.KeepCaretVisible();
  NotifyMemoParent(hwnd_, EN_CHANGE);
  return TRUE;
}

LRESULT Memo::GetSelection(WPARAM startOut, LPARAM endOut) const {
  const auto start = static_cast<DWORD>(text_.OffsetOf(text_.SelectionStart()));
  const auto end = static_cast<DWORD>(text_.OffsetOf(text_.SelectionEnd()));
  if (startOut != 0) *reinterpret_cast<DWORD*>(startOut) = start;
  if (endOut != 0) *reinterpret_cast<DWORD*>(endOut) = end;
  // As an EDIT: -1 where either offset does not fit its WORD.
  if (start > 0xFFFF || end > 0xFFFF) return -1;
  return MAKELRESULT(start, end);
}

LRESULT Memo::LineLength(int index) const {
  // As an EDIT: 0 for a character index past the text.
  if (index >= 0 && static_cast<std::size_t>(index) > text_.Length()) return 0;
  const std::size_t line =
      index < 0 ? text_.Caret().line : text_.PositionOf(static_cast<std::size_t>(index)).line;
  return static_cast<LRESULT>(text_.Line(line).size());
}

LRESULT Memo::CopyLine(std::size_t line, LPARAM buffer) const {
  if (buffer == 0 || line >= text_.LineCount()) return 0;
  auto* chars = reinterpret_cast<wchar_t*>(buffer);
  // The buffer's first WORD is its size in characters; the line is copied without a NUL.
  const std::size_t size = *reinterpret_cast<const WORD*>(buffer);
  const std::wstring_view s = text_.Line(line);
  const std::size_t n = std::min(size, s.size());
  std::copy_n(s.data(), n, chars);
  return static_cast<LRESULT>(n);
}

LRESULT Memo::SetReadOnly(bool readOnly) {
  LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_STYLE);
  style = readOnly ? (style | ES_READONLY) : (style & ~static_cast<LONG_PTR>(ES_READONLY));
  SetWindowLongPtrW(hwnd_, GWL_STYLE, style);
  view_.Invalidate();
  RedrawEdge();
  return TRUE;
}

void Memo::SetMargins(WPARAM which, LPARAM margins) {
  // EC_USEFONTINFO (an edit's margins for its font) is left to the caller: it can ask an
  // edit with the same font for them.
  const auto margin = [](WORD value) {
    return value == EC_USEFONTINFO ? MemoView::kDefaultMargin : static_cast<int>(value);
  };
  if ((which & EC_LEFTMARGIN) != 0) view_.SetLeftMargin(margin(LOWORD(margins)));
  if ((which & EC_RIGHTMARGIN) != 0) view_.SetRightMargin(margin(HIWORD(margins)));
  view_.Invalidate();
  view_.PlaceCaret();
}

std::size_t Memo::AppendLines(std::wstring_view text, std::size_t keepLines) {
  const LogAppended appended =
      AppendToLog(text_, view_.Top(), static_cast<std::size_t>(view_.FullRows()), text, keepLines);
  view_.Invalidate();
  if (appended.followed) {
    view_.LinesDroppedAbove(appended.dropped);
    editor_.ForgetGoal();
    view_.KeepCaretVisible();
  } else {
    // The operator is reading: the text in view stays in view, wherever the caret is.
    view_.ScrollTo(appended.top, view_.Left());
    view_.PlaceCaret();
  }
  NotifyMemoParent(hwnd_, EN_CHANGE);
  return appended.dropped;
}

Memo* MemoOf(HWND hwnd) {
  return reinterpret_cast<Memo*>(GetWindowLongPtrW(hwnd, 0));
}

LRESULT HandleMemoMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Memo* memo = MemoOf(hwnd);
  if (message == WM_NCCREATE) {
    // Anyone may send a window WM_NCCREATE; only the creation's own makes the memo's state.
    if (memo != nullptr) return FALSE;
    auto made = std::make_unique<Memo>(hwnd);
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(made.get()));
    memo = made.release();  // the window holds it until WM_NCDESTROY
  }
  if (memo == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    const std::unique_ptr<Memo> owned(memo);
    SetWindowLongPtrW(hwnd, 0, 0);
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  return memo->Handle(message, wParam, lParam);
}

LRESULT CALLBACK MemoProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return GuardedWindowProc(message == WM_NCCREATE ? FALSE : 0,
                           [&] { return HandleMemoMessage(hwnd, message, wParam, lParam); });
}

}  // namespace

bool RegisterLogMemo(HINSTANCE instance) {
  return RegisterWindowClass({.name = kLogMemoClass,
                              .procedure = &MemoProc,
                              .style = CS_DBLCLKS,
                              .cursor = IDC_IBEAM,
                              .windowExtra = sizeof(LONG_PTR),
                              .module = instance});
}

std::size_t AppendMemoLines(HWND memo, std::wstring_view text, std::size_t keepLines) {
  // This thread's window, so this process's, and one of this class, so its extra bytes hold a
  // Memo (a subclass changes the window's procedure, not the class's).
  if (GetWindowThreadProcessId(memo, nullptr) != GetCurrentThreadId()) return 0;
  if (GetClassLongPtrW(memo, GCLP_WNDPROC) != reinterpret_cast<ULONG_PTR>(&MemoProc)) return 0;
  Memo* state = MemoOf(memo);
  if (state == nullptr) return 0;
  return state->AppendLines(text, keepLines);
}
