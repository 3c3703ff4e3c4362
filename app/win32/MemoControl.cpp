/*
 * Implements a window procedure for a text control that keeps its text in a MemoText and answers
 * mouse, keyboard, clipboard and edit messages against it. HandleMemoMessage makes a Memo on
 * WM_NCCREATE, stores its pointer in the window's extra bytes, routes each later message to
 * Memo::Handle, and deletes the Memo on WM_NCDESTROY. Handlers change the text or selection, then
 * invalidate the window and call KeepCaretVisible, which scrolls through ScrollTo and places the
 * system caret with ShowCaret. Edits also go through Changed, which marks the text modified and
 * sends EN_CHANGE to the parent. Paint draws only the lines from top_ down to the client's bottom.
 * AppendMemoLines reaches a Memo directly, without a message, and only a Memo made by the calling
 * thread.
 */
#include "MemoControl.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <cwctype>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "MemoText.h"
#include "WindowProcGuard.h"

namespace {

using Position = MemoText::Position;

// The gap between the border and the text until EM_SETMARGINS sets it.
constexpr int kDefaultMargin = 1;

// The context menu's commands, an edit's own.
enum MenuCommand : UINT { kUndo = 1, kCut, kCopy, kPaste, kDelete, kSelectAll };

// A key that is down has the high bit of GetKeyState's SHORT set, so the value is negative; the
// state is the one current when the message being handled was queued.
bool KeyDown(int key) { return GetKeyState(key) < 0; }

// Per-window state, owned through the window's extra bytes, with one Memo for each window; top_
// counts lines and left_ counts pixels, and both are kept within the text by ScrollTo.
class Memo {
 public:
  explicit Memo(HWND hwnd) : hwnd_(hwnd) {}

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  std::size_t AppendLines(std::wstring_view text, std::size_t keepLines);

 private:
  bool ReadOnly() const { return (GetWindowLongPtrW(hwnd_, GWL_STYLE) & ES_READONLY) != 0; }
  int LineHeight();
  int ClientWidth() const;
  int FullRows();
  int XOf(Position position);
  Position HitTest(int x, int y);
  std::size_t ColumnAt(std::size_t line, int x);
  void ScrollTo(std::size_t top, int left);
  void ShowCaret();
  void KeepCaretVisible();
  void Changed();
  void Notify(WORD code);
  void Paint();
  void OnKey(WPARAM key);
  void OnChar(wchar_t ch);
  void Copy();
  void Paste();
  void Cut();
  void Delete();
  void ContextMenu(int x, int y);
  Position WordStart(Position p) const;
  Position WordEnd(Position p) const;
  LRESULT CopyLine(std::size_t line, LPARAM buffer) const;

  HWND hwnd_;
  MemoText text_;
  HFONT font_ = nullptr;
  // 0 means not yet measured; LineHeight fills it on demand and WM_SETFONT resets it to 0.
  int lineHeight_ = 0;
  std::size_t top_ = 0;  // the first line in view
  int left_ = 0;         // pixels scrolled to the right
  int goalX_ = -1;       // the caret's x for moves up and down (-1: where it is)
  // The part of the wheel's movement not yet worth a whole notch (WHEEL_DELTA), carried over to
  // the next WM_MOUSEWHEEL so that fine-grained wheels still scroll.
  int wheelDelta_ = 0;
  // Margins are in pixels, measured from the client area's left and right edges.
  int leftMargin_ = kDefaultMargin;
  int rightMargin_ = kDefaultMargin;
  bool focused_ = false;
  bool dragging_ = false;
  // Only Changed and EM_SETMODIFY set this flag; WM_SETTEXT clears it, and AppendLines leaves it
  // as it is.
  bool modified_ = false;
};

// A device context with the memo's font selected.
class MemoDc {
 public:
  // Falls back to the stock system font when no font was set, the same choice Paint makes, so
  // measured widths match the drawn text.
  MemoDc(HWND hwnd, HFONT font) : hwnd_(hwnd), dc_(GetDC(hwnd)) {
    old_ = SelectObject(dc_, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
  }
  // Selects the old object back before releasing, so the DC goes back to the system without the
  // memo's font in it.
  ~MemoDc() {
    SelectObject(dc_, old_);
    ReleaseDC(hwnd_, dc_);
  }
  MemoDc(const MemoDc&) = delete;
  MemoDc& operator=(const MemoDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
  HGDIOBJ old_;
};

// Returns the width in pixels of the first count characters of line, and 0 for none without
// calling GDI; count must not exceed the line's size.
int TextWidth(HDC dc, std::wstring_view line, std::size_t count) {
  SIZE size{};
  if (count == 0) return 0;
  GetTextExtentPoint32W(dc, line.data(), static_cast<int>(count), &size);
  return size.cx;
}

// Measures tmHeight once per font and caches it; the value is at least 1, so the divisions in
// FullRows and HitTest always have a nonzero divisor.
int Memo::LineHeight() {
  if (lineHeight_ == 0) {
    MemoDc dc(hwnd_, font_);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.get(), &metrics);
    lineHeight_ = std::max(1, static_cast<int>(metrics.tmHeight));
  }
  return lineHeight_;
}

int Memo::ClientWidth() const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  return client.right - client.left;
}

// Counts the whole rows that fit in the client area, at least 1 even for a window shorter than a
// line; e.g. 100 pixels at 16 per line gives 6.
int Memo::FullRows() {
  RECT client{};
  GetClientRect(hwnd_, &client);
  return std::max(1, static_cast<int>(client.bottom - client.top) / LineHeight());
}

// Gives the pixel offset of a position from its line's start, before the margin and the horizontal
// scroll are applied.
int Memo::XOf(Position position) {
  MemoDc dc(hwnd_, font_);
  return TextWidth(dc.get(), text_.Line(position.line), position.column);
}

// Maps an x in text coordinates to the nearest character boundary on the line. ends[i] receives
// the width of the first i+1 characters; the loop finds the first character whose right edge lies
// past x and picks whichever of its two boundaries is closer, with ties going right. E.g. ends {7,
// 14, 21} and x 12: the second character spans 7 to 14, 5 is not less than 2, so the result is
// column 2.
std::size_t Memo::ColumnAt(std::size_t line, int x) {
  const std::wstring_view text = text_.Line(line);
  if (x <= 0 || text.empty()) return 0;
  MemoDc dc(hwnd_, font_);
  std::vector<int> ends(text.size());
  SIZE size{};
  int fit = 0;
  GetTextExtentExPointW(dc.get(), text.data(), static_cast<int>(text.size()), INT_MAX, &fit,
                        ends.data(), &size);
  // The boundary nearest to x.
  int before = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (x < ends[i]) return x - before < ends[i] - x ? i : i + 1;
    before = ends[i];
  }
  // x lies at or past the last character's right edge, so the result is the line's end.
  return text.size();
}

// Turns client coordinates into the nearest text position. For points above the client area the
// row rounds toward minus infinity, so y -1 gives row -1 rather than 0 and a drag above the window
// reaches the line before top_. The line is then clamped into the text, and x is shifted by the
// margin and the horizontal scroll.
Position Memo::HitTest(int x, int y) {
  const int row = y < 0 ? -1 - (-y - 1) / LineHeight() : y / LineHeight();
  const long long line = static_cast<long long>(top_) + row;
  const std::size_t last = text_.LineCount() - 1;
  const std::size_t at = line < 0 ? 0 : std::min(static_cast<std::size_t>(line), last);
  return Position{at, ColumnAt(at, x - leftMargin_ + left_)};
}

// Clamps top to the last line and left to at least 0, and repaints and moves the caret only when
// either value changed.
void Memo::ScrollTo(std::size_t top, int left) {
  top = std::min(top, text_.LineCount() - 1);
  left = std::max(left, 0);
  if (top == top_ && left == left_) return;
  top_ = top;
  left_ = left;
  InvalidateRect(hwnd_, nullptr, FALSE);
  ShowCaret();
}

// Places the system caret only while focused, since the caret exists only between WM_SETFOCUS and
// WM_KILLFOCUS. A caret line above the view, or more than FullRows below top_, is parked four line
// heights above and to the left of the client area. The row just past the full rows is still
// placed, because it can be partly visible.
void Memo::ShowCaret() {
  if (!focused_) return;
  const Position caret = text_.Caret();
  const long long row = static_cast<long long>(caret.line) - static_cast<long long>(top_);
  if (row < 0 || row > FullRows()) {
    SetCaretPos(-LineHeight() * 4, -LineHeight() * 4);
    return;
  }
  SetCaretPos(leftMargin_ + XOf(caret) - left_, static_cast<int>(row) * LineHeight());
}

void Memo::KeepCaretVisible() {
  const Position caret = text_.Caret();
  const auto rows = static_cast<std::size_t>(FullRows());
  std::size_t top = top_;
  if (caret.line < top) top = caret.line;
  else if (caret.line >= top + rows) top = caret.line - rows + 1;
  // Sideways by a third of the width at a time, as an edit scrolls.
  const int width = std::max(1, ClientWidth() - leftMargin_ - rightMargin_);
  const int x = XOf(caret);
  int left = left_;
  // E.g. with width 300, caret x 450 and left_ 0, left becomes 450 - 300 + 100 = 250, leaving the
  // caret 200 pixels in.
  if (x < left) left = std::max(0, x - width / 3);
  else if (x >= left + width) left = x - width + width / 3;
  ScrollTo(top, left);
  // ScrollTo places the caret only when the view actually scrolls, so the caret is placed again
  // here for a move within the view.
  ShowCaret();
}

// Tells the parent as an edit does: WM_COMMAND carries the control's id and the code in wParam and
// the memo's handle in lParam. A window with no parent gets nothing sent.
void Memo::Notify(WORD code) {
  HWND parent = GetParent(hwnd_);
  if (parent == nullptr) return;
  const auto id = static_cast<WORD>(GetDlgCtrlID(hwnd_));
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(hwnd_));
}

// The common tail of every edit: it forgets the vertical goal x, repaints, brings the caret into
// view, and notifies the parent last, so a parent reading the text on EN_CHANGE sees it with the
// caret settled.
void Memo::Changed() {
  modified_ = true;
  goalX_ = -1;
  InvalidateRect(hwnd_, nullptr, FALSE);
  KeepCaretVisible();
  Notify(EN_CHANGE);
}

// Draws each line from top_ while its row starts above the client's bottom, and skips rows outside
// the update rectangle. Each row is first filled across the full width in the normal colours, then
// the selected span is drawn over it in highlight colours. The background is the window colour
// only when the memo is enabled and writable, and the button face otherwise.
void Memo::Paint() {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(hwnd_, &paint);
  RECT client{};
  GetClientRect(hwnd_, &client);
  HGDIOBJ old = SelectObject(dc, font_ != nullptr ? font_ : GetStockObject(SYSTEM_FONT));
  const bool enabled = IsWindowEnabled(hwnd_) != FALSE;
  const COLORREF text = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  const COLORREF back = GetSysColor(enabled && !ReadOnly() ? COLOR_WINDOW : COLOR_BTNFACE);
  // Without the focus the selection is shown only with ES_NOHIDESEL.
  const bool showSelection =
      text_.HasSelection() &&
      (focused_ || (GetWindowLongPtrW(hwnd_, GWL_STYLE) & ES_NOHIDESEL) != 0);
  const Position from = text_.SelectionStart();
  const Position to = text_.SelectionEnd();
  const int height = LineHeight();
  int y = 0;
  for (std::size_t line = top_; line < text_.LineCount() && y < client.bottom; ++line) {
    const RECT row{client.left, y, client.right, y + height};
    if (y + height > paint.rcPaint.top && y < paint.rcPaint.bottom) {
      const std::wstring_view s = text_.Line(line);
      const int x = leftMargin_ - left_;
      SetTextColor(dc, text);
      SetBkColor(dc, back);
      ExtTextOutW(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &row, s.data(),
                  static_cast<UINT>(s.size()), nullptr);
      if (showSelection && line >= from.line && line <= to.line) {
        const std::size_t start = line == from.line ? from.column : 0;
        const std::size_t end = line == to.line ? to.column : s.size();
        const int x0 = x + TextWidth(dc, s, start);
        int x1 = x + TextWidth(dc, s, end);
        // A selected line break shows as a space's width.
        if (line != to.line) x1 += std::max(2, height / 4);
        // Clipped to the client area so that a selection running off either side paints no further
        // than the row.
        const RECT selected{std::max(x0, static_cast<int>(client.left)), y,
                            std::min(x1, static_cast<int>(client.right)), y + height};
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
        ExtTextOutW(dc, x0, y, ETO_OPAQUE | ETO_CLIPPED, &selected, s.data() + start,
                    static_cast<UINT>(end - start), nullptr);
      }
    }
    y += height;
  }
  // Below the last line the rest of the client area gets the background here, since WM_ERASEBKGND
  // erases nothing.
  if (y < client.bottom) {
    const RECT rest{client.left, y, client.right, client.bottom};
    SetBkColor(dc, back);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rest, nullptr, 0, nullptr);
  }
  SelectObject(dc, old);
  EndPaint(hwnd_, &paint);
}

// Steps back over whitespace, then over the word before it, without leaving the line; e.g. in "ab
// cd" from column 4 it reaches 0.
Position Memo::WordStart(Position p) const {
  const std::wstring_view s = text_.Line(p.line);
  while (p.column > 0 && std::iswspace(s[p.column - 1]) != 0) --p.column;
  while (p.column > 0 && std::iswspace(s[p.column - 1]) == 0) --p.column;
  return p;
}

// Steps past the rest of the word, then past the whitespace after it, so Ctrl+Right lands on the
// next word's start; e.g. in "ab  cd" from column 0 it reaches 4.
Position Memo::WordEnd(Position p) const {
  const std::wstring_view s = text_.Line(p.line);
  while (p.column < s.size() && std::iswspace(s[p.column]) == 0) ++p.column;
  while (p.column < s.size() && std::iswspace(s[p.column]) != 0) ++p.column;
  return p;
}

// Computes the new caret for a navigation key and moves it once through MoveCaret, which extends
// the selection while Shift is held. Delete and the Insert combinations act and return early, as
// do keys not handled here.
void Memo::OnKey(WPARAM key) {
  const bool shift = KeyDown(VK_SHIFT);
  const bool control = KeyDown(VK_CONTROL);
  Position caret = text_.Caret();
  const std::size_t lines = text_.LineCount();
  bool vertical = false;
  switch (key) {
    case VK_LEFT:
      // Left or Right without Shift collapses a selection to its start or end instead of moving
      // from the caret.
      if (text_.HasSelection() && !shift) caret = text_.SelectionStart();
      else if (control)
        caret = caret.column == 0 && caret.line > 0
                    ? Position{caret.line - 1, text_.Line(caret.line - 1).size()}
                    : WordStart(caret);
      else if (caret.column > 0) --caret.column;
      else if (caret.line > 0) caret = Position{caret.line - 1, text_.Line(caret.line - 1).size()};
      break;
    case VK_RIGHT:
      if (text_.HasSelection() && !shift) caret = text_.SelectionEnd();
      else if (caret.column < text_.Line(caret.line).size())
        caret = control ? WordEnd(caret) : Position{caret.line, caret.column + 1};
      else if (caret.line + 1 < lines) caret = Position{caret.line + 1, 0};
      break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      // Up and Down move one line; Page Up and Page Down move a screen of full rows and scroll the
      // view by the same step.
      const std::size_t step =
          key == VK_UP || key == VK_DOWN ? 1 : static_cast<std::size_t>(FullRows());
      // The first vertical move records the caret's x, and later ones reuse it, so passing through
      // a short or empty line does not lose the column on the next long one.
      if (goalX_ < 0) goalX_ = XOf(caret);
      std::size_t line = caret.line;
      if (key == VK_UP || key == VK_PRIOR) {
        line = line > step ? line - step : 0;
        if (key == VK_PRIOR) ScrollTo(top_ > step ? top_ - step : 0, left_);
      } else {
        line = std::min(line + step, lines - 1);
        if (key == VK_NEXT) ScrollTo(std::min(top_ + step, lines - 1), left_);
      }
      caret = Position{line, ColumnAt(line, goalX_)};
      vertical = true;
      break;
    }
    case VK_HOME:
      caret = control ? Position{} : Position{caret.line, 0};
      break;
    case VK_END:
      caret = control ? text_.End() : Position{caret.line, text_.Line(caret.line).size()};
      break;
    case VK_DELETE:
      if (ReadOnly()) return;
      if (shift) {
        Cut();
      } else {
        text_.DeleteForward();
        Changed();
      }
      return;
    case VK_INSERT:
      if (control) Copy();
      else if (shift) Paste();
      return;
    default:
      return;
  }
  const int goal = goalX_;
  text_.MoveCaret(caret, shift);
  InvalidateRect(hwnd_, nullptr, FALSE);
  KeepCaretVisible();
  // The goal survives only a vertical move; any other key clears it.
  goalX_ = vertical ? goal : -1;
}

// Ctrl+A, C, V and X work even in a read-only memo, where any other character beeps. Backspace
// deletes, Enter inserts a CRLF line break, and printable characters replace the selection. Other
// control characters, Tab among them, are ignored.
void Memo::OnChar(wchar_t ch) {
  switch (ch) {
    case 0x01:  // Ctrl+A
      text_.SelectAll();
      InvalidateRect(hwnd_, nullptr, FALSE);
      KeepCaretVisible();
      return;
    case 0x03:  // Ctrl+C
      Copy();
      return;
    case 0x16:  // Ctrl+V
      Paste();
      return;
    case 0x18:  // Ctrl+X
      Cut();
      return;
    default:
      break;
  }
  if (ReadOnly()) {
    MessageBeep(MB_OK);
    return;
  }
  if (ch == L'\b') {
    text_.DeleteBackward();
  } else if (ch == L'\r' || ch == L'\n') {
    text_.ReplaceSelection(L"\r\n");
  } else if (ch >= 0x20 && ch != 0x7F) {
    text_.ReplaceSelection(std::wstring_view(&ch, 1));
  } else {
    return;
  }
  Changed();
}

// Puts the selection on the clipboard as CF_UNICODETEXT with its terminating NUL. Once
// SetClipboardData succeeds the clipboard owns the memory; on failure it is freed here. Nothing
// happens without a selection or when the clipboard cannot be opened.
void Memo::Copy() {
  if (!text_.HasSelection() || !OpenClipboard(hwnd_)) return;
  const std::wstring selected = text_.SelectedText();
  const std::size_t bytes = (selected.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory != nullptr) {
    if (void* data = GlobalLock(memory)) {
      std::copy_n(selected.c_str(), selected.size() + 1, static_cast<wchar_t*>(data));
      GlobalUnlock(memory);
      EmptyClipboard();
      if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
    } else {
      GlobalFree(memory);
    }
  }
  CloseClipboard();
}

// The read is bounded by the global block's size, so text without a NUL stops at the block's end.
// The clipboard is closed before the text is changed, and an empty paste changes nothing.
void Memo::Paste() {
  if (ReadOnly() || !OpenClipboard(hwnd_)) return;
  std::wstring pasted;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      pasted.assign(chars, wcsnlen(chars, GlobalSize(data) / sizeof(wchar_t)));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  if (pasted.empty()) return;
  text_.ReplaceSelection(pasted);
  Changed();
}

// Cut does nothing in a read-only memo or without a selection, the same conditions Delete checks.
void Memo::Cut() {
  if (ReadOnly() || !text_.HasSelection()) return;
  Copy();
  Delete();
}

void Memo::Delete() {
  if (ReadOnly() || !text_.HasSelection()) return;
  text_.ReplaceSelection({});
  Changed();
}

// WM_CONTEXTMENU gives (-1, -1) when the menu comes from the keyboard. With TPM_RETURNCMD the
// chosen command is returned instead of posted, so it runs here after the menu is destroyed, and 0
// (dismissed) does nothing. Undo is always grayed, matching EM_CANUNDO's 0.
void Memo::ContextMenu(int x, int y) {
  if (x == -1 && y == -1) {
    // From the keyboard: at the caret.
    POINT at{leftMargin_ + XOf(text_.Caret()) - left_,
             static_cast<int>(text_.Caret().line - std::min(top_, text_.Caret().line)) *
                 LineHeight()};
    ClientToScreen(hwnd_, &at);
    x = at.x;
    y = at.y;
  }
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return;
  const bool selected = text_.HasSelection();
  const bool editable = !ReadOnly();
  const bool canPaste = editable && IsClipboardFormatAvailable(CF_UNICODETEXT);
  AppendMenuW(menu, MF_STRING | MF_GRAYED, kUndo, L"&Undo");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING | (selected && editable ? 0 : MF_GRAYED), kCut, L"Cu&t");
  AppendMenuW(menu, MF_STRING | (selected ? 0 : MF_GRAYED), kCopy, L"&Copy");
  AppendMenuW(menu, MF_STRING | (canPaste ? 0 : MF_GRAYED), kPaste, L"&Paste");
  AppendMenuW(menu, MF_STRING | (selected && editable ? 0 : MF_GRAYED), kDelete, L"&Delete");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING | (text_.Length() != 0 ? 0 : MF_GRAYED), kSelectAll,
              L"Select &All");
  const auto command = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, hwnd_, nullptr));
  DestroyMenu(menu);
  switch (command) {
    case kCut:
      Cut();
      break;
    case kCopy:
      Copy();
      break;
    case kPaste:
      Paste();
      break;
    case kDelete:
      Delete();
      break;
    case kSelectAll:
      // Select All goes through the same path as Ctrl+A.
      OnChar(0x01);
      break;
    default:
      break;
  }
}

// Returns the count of characters copied; a line longer than the buffer's size is cut to fit, and
// a null buffer or a line past the end gives 0.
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

// Dropping lines from the top shifts every line index down, so top_ moves up by the same count,
// not below 0, to keep the same text in view; e.g. top_ 500 with 120 dropped gives 380. Unlike
// Changed, this path leaves modified_ alone.
std::size_t Memo::AppendLines(std::wstring_view text, std::size_t keepLines) {
  std::size_t dropped = 0;
  try {
    dropped = text_.AppendLines(text, keepLines);
  } catch (const std::bad_alloc&) {
    // The lines appended before memory ran out stay, and are shown like any others.
  }
  top_ -= std::min(top_, dropped);
  InvalidateRect(hwnd_, nullptr, FALSE);
  goalX_ = -1;
  KeepCaretVisible();
  Notify(EN_CHANGE);
  return dropped;
}

LRESULT Memo::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // The window name given at creation becomes the first text; a name given as an integer
      // resource is not a string and is ignored.
      if (create->lpszName != nullptr && !IS_INTRESOURCE(create->lpszName))
        text_.SetText(create->lpszName);
      return 0;
    }
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // every pixel is painted by WM_PAINT
    case WM_SIZE:
      // The number of full rows changes with the height, so the view is adjusted to keep the caret
      // in it.
      KeepCaretVisible();
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_SETFONT:
      // The memo keeps only the handle and never deletes the font. A new font needs a new line
      // height and, with the focus, a caret of the new height.
      font_ = reinterpret_cast<HFONT>(wParam);
      lineHeight_ = 0;
      if (focused_) {
        CreateCaret(hwnd_, nullptr, 1, LineHeight());
        ::ShowCaret(hwnd_);
      }
      KeepCaretVisible();
      // LOWORD(lParam) is WM_SETFONT's redraw flag.
      if (LOWORD(lParam) != 0) InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_SETFOCUS:
      focused_ = true;
      // The caret is a one-pixel bar one line high; ShowCaret positions it before ::ShowCaret
      // makes it visible.
      CreateCaret(hwnd_, nullptr, 1, LineHeight());
      ShowCaret();
      ::ShowCaret(hwnd_);
      InvalidateRect(hwnd_, nullptr, FALSE);
      Notify(EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // Losing the focus ends any drag and repaints, since the selection may now be hidden.
      focused_ = false;
      dragging_ = false;
      DestroyCaret();
      InvalidateRect(hwnd_, nullptr, FALSE);
      Notify(EN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_GETDLGCODE: {
      // Characters and arrows; Enter too, for a new line. Tab stays the dialog's. No
      // DLGC_HASSETSEL: a memo is entered without its text selected.
      LRESULT code = DLGC_WANTCHARS | DLGC_WANTARROWS;
      // lParam is the message being checked, or null when the dialog asks in general; only Enter's
      // key-down is claimed, so Escape and Tab still reach the dialog.
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN)
        code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_KEYDOWN:
      OnKey(wParam);
      return 0;
    case WM_CHAR:
      OnChar(static_cast<wchar_t>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      // A click takes the focus and moves the caret, with Shift extending the selection, and
      // captures the mouse so that a drag outside the window keeps selecting.
      SetFocus(hwnd_);
      text_.MoveCaret(HitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)),
                      (wParam & MK_SHIFT) != 0);
      dragging_ = true;
      SetCapture(hwnd_);
      goalX_ = -1;
      InvalidateRect(hwnd_, nullptr, FALSE);
      KeepCaretVisible();
      return 0;
    case WM_LBUTTONDBLCLK: {
      // Needs CS_DBLCLKS on the class; this selects the word under the pointer together with its
      // trailing spaces.
      const Position at = HitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      text_.Select(WordStart(at), WordEnd(at));
      InvalidateRect(hwnd_, nullptr, FALSE);
      KeepCaretVisible();
      return 0;
    }
    case WM_MOUSEMOVE:
      if (dragging_) {
        text_.MoveCaret(HitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), true);
        InvalidateRect(hwnd_, nullptr, FALSE);
        KeepCaretVisible();
      }
      return 0;
    case WM_LBUTTONUP:
      if (dragging_) ReleaseCapture();
      dragging_ = false;
      return 0;
    case WM_CAPTURECHANGED:
      // The system took the capture away, so the drag ends without a button-up.
      dragging_ = false;
      return 0;
    case WM_CONTEXTMENU:
      SetFocus(hwnd_);
      ContextMenu(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_MOUSEWHEEL: {
      // Three lines a notch unless the system setting says otherwise; WHEEL_PAGESCROLL means a
      // screen per notch, and 0 turns wheel scrolling off. E.g. two notches up (+240) at three
      // lines each moves top_ up by 6.
      UINT perNotch = 3;
      SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &perNotch, 0);
      wheelDelta_ += GET_WHEEL_DELTA_WPARAM(wParam);
      const int notches = wheelDelta_ / WHEEL_DELTA;
      wheelDelta_ -= notches * WHEEL_DELTA;
      if (notches == 0 || perNotch == 0) return 0;
      const long long step = perNotch == WHEEL_PAGESCROLL ? FullRows() : perNotch;
      const long long top = static_cast<long long>(top_) - notches * step;
      ScrollTo(static_cast<std::size_t>(std::max(0LL, top)), left_);
      return 0;
    }

    // --- the text, as an edit answers for it ---
    case WM_SETTEXT:
      // A null text empties the memo; the view returns to the start, and the new text counts as
      // unmodified.
      text_.SetText(lParam != 0 ? reinterpret_cast<const wchar_t*>(lParam) : L"");
      top_ = 0;
      left_ = 0;
      modified_ = false;
      InvalidateRect(hwnd_, nullptr, FALSE);
      KeepCaretVisible();
      Notify(EN_CHANGE);
      return TRUE;
    case WM_GETTEXT:
      return static_cast<LRESULT>(
          text_.CopyText(reinterpret_cast<wchar_t*>(lParam), lParam != 0 ? wParam : 0));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(text_.Length());
    case WM_COPY:
      Copy();
      return 0;
    case WM_CUT:
      Cut();
      return 0;
    case WM_PASTE:
      Paste();
      return 0;
    case WM_CLEAR:
      Delete();
      return 0;
    case EM_GETSEL: {
      const auto start = static_cast<DWORD>(text_.OffsetOf(text_.SelectionStart()));
      const auto end = static_cast<DWORD>(text_.OffsetOf(text_.SelectionEnd()));
      if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = start;
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = end;
      // As an EDIT: -1 where either offset does not fit its WORD.
      if (start > 0xFFFF || end > 0xFFFF) return -1;
      return MAKELRESULT(start, end);
    }
    case EM_SETSEL: {
      const auto start = static_cast<int>(wParam);
      const auto end = static_cast<int>(lParam);
      // A start of -1 drops the selection and leaves the caret; an end below 0 selects to the end
      // of the text.
      if (start == -1) {
        text_.MoveCaret(text_.Caret(), false);
      } else {
        const Position to = end < 0 ? text_.End() : text_.PositionOf(static_cast<std::size_t>(end));
        text_.Select(text_.PositionOf(static_cast<std::size_t>(start)), to);
      }
      InvalidateRect(hwnd_, nullptr, FALSE);
      ShowCaret();
      return 0;
    }
    case EM_REPLACESEL:
      if (lParam != 0) text_.ReplaceSelection(reinterpret_cast<const wchar_t*>(lParam));
      Changed();
      return 0;
    case EM_SCROLLCARET:
      KeepCaretVisible();
      return 0;
    case EM_GETLINECOUNT:
      return static_cast<LRESULT>(text_.LineCount());
    case EM_GETFIRSTVISIBLELINE:
      return static_cast<LRESULT>(top_);
    case EM_LINEINDEX: {
      // A negative index means the caret's line, and a line past the last answers -1.
      const std::size_t line = static_cast<int>(wParam) < 0 ? text_.Caret().line : wParam;
      if (line >= text_.LineCount()) return -1;
      return static_cast<LRESULT>(text_.OffsetOf(Position{line, 0}));
    }
    case EM_LINEFROMCHAR:
      // A negative index means the caret's line.
      return static_cast<LRESULT>(static_cast<int>(wParam) < 0
                                      ? text_.Caret().line
                                      : text_.PositionOf(wParam).line);
    case EM_LINELENGTH: {
      const int index = static_cast<int>(wParam);
      // As an EDIT: 0 for a character index past the text.
      if (index >= 0 && static_cast<std::size_t>(index) > text_.Length()) return 0;
      const std::size_t line =
          index < 0 ? text_.Caret().line : text_.PositionOf(static_cast<std::size_t>(index)).line;
      return static_cast<LRESULT>(text_.Line(line).size());
    }
    case EM_GETLINE:
      return CopyLine(wParam, lParam);
    case EM_LINESCROLL: {
      // lParam scrolls by lines and wParam by characters, each character taken as half a line
      // height in pixels; e.g. 3 characters at a 16-pixel line height move 24 pixels.
      const long long top = static_cast<long long>(top_) + static_cast<int>(lParam);
      ScrollTo(static_cast<std::size_t>(std::max(0LL, top)),
               left_ + static_cast<int>(wParam) * std::max(1, LineHeight() / 2));
      return TRUE;
    }
    case EM_SETREADONLY: {
      // Read-only is the style bit itself, which ReadOnly reads on every use; the repaint changes
      // the background colour.
      LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_STYLE);
      style = wParam != 0 ? (style | ES_READONLY) : (style & ~static_cast<LONG_PTR>(ES_READONLY));
      SetWindowLongPtrW(hwnd_, GWL_STYLE, style);
      InvalidateRect(hwnd_, nullptr, FALSE);
      return TRUE;
    }
    case EM_GETMODIFY:
      return modified_ ? TRUE : FALSE;
    case EM_SETMODIFY:
      modified_ = wParam != 0;
      return 0;
    case EM_SETMARGINS: {
      // EC_USEFONTINFO (an edit's margins for its font) is left to the caller: it can ask an
      // edit with the same font for them.
      const auto margin = [](WORD value) {
        return value == EC_USEFONTINFO ? kDefaultMargin : static_cast<int>(value);
      };
      if ((wParam & EC_LEFTMARGIN) != 0) leftMargin_ = margin(LOWORD(lParam));
      if ((wParam & EC_RIGHTMARGIN) != 0) rightMargin_ = margin(HIWORD(lParam));
      InvalidateRect(hwnd_, nullptr, FALSE);
      ShowCaret();
      return 0;
    }
    case EM_GETMARGINS:
      // The left margin is in the low word and the right margin in the high word.
      return MAKELRESULT(leftMargin_, rightMargin_);
    case EM_SETLIMITTEXT:
      return 0;  // no limit but memory
    case EM_GETLIMITTEXT:
      // A fixed answer, since EM_SETLIMITTEXT sets nothing.
      return 0x7FFFFFFE;
    // There is no undo buffer: these messages answer 0 and change nothing.
    case EM_CANUNDO:
    case EM_UNDO:
    case EM_EMPTYUNDOBUFFER:
      return 0;
    default:
      return DefWindowProcW(hwnd_, message, wParam, lParam);
  }
}

// The pointer lives in the window's extra bytes, sized to one LONG_PTR at registration; it is null
// before WM_NCCREATE and after WM_NCDESTROY.
Memo* MemoOf(HWND hwnd) {
  return reinterpret_cast<Memo*>(GetWindowLongPtrW(hwnd, 0));
}

// Owns the Memo's lifetime. The unique_ptr holds it until the pointer is stored, and the window
// then holds it until WM_NCDESTROY, which clears the slot before deleting, so a later message
// finds null and goes to DefWindowProc.
LRESULT HandleMemoMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Memo* memo = MemoOf(hwnd);
  if (message == WM_NCCREATE) {
    // Anyone may send a window WM_NCCREATE; only the creation's own makes the memo's state.
    if (memo != nullptr) return FALSE;
    auto made = std::make_unique<Memo>(hwnd);
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(made.get()));
    memo = made.release();
  }
  if (memo == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, 0, 0);
    delete memo;
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  return memo->Handle(message, wParam, lParam);
}

// Runs each message's handling inside GuardedWindowProc and passes along a result value for the
// message; for WM_NCCREATE that value is FALSE, the answer that fails a window's creation.
LRESULT CALLBACK MemoProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return GuardedWindowProc(message == WM_NCCREATE ? FALSE : 0,
                           [&] { return HandleMemoMessage(hwnd, message, wParam, lParam); });
}

}  // namespace

// A class of this name that already exists for the module counts as success and is left as it is.
// The extra bytes hold the Memo pointer, and the I-beam is the class cursor.
bool RegisterMemoControl(HINSTANCE instance) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(instance, kMemoControlClass, &existing) != FALSE) return true;
  WNDCLASSEXW memoClass{};
  memoClass.cbSize = sizeof memoClass;
  memoClass.style = CS_DBLCLKS;
  memoClass.lpfnWndProc = &MemoProc;
  memoClass.cbWndExtra = sizeof(LONG_PTR);
  memoClass.hInstance = instance;
  memoClass.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
  memoClass.lpszClassName = kMemoControlClass;
  return RegisterClassExW(&memoClass) != 0;
}

std::size_t AppendMemoLines(HWND memo, std::wstring_view text, std::size_t keepLines) {
  // This thread's window, so this process's, and one of this class, so its extra bytes hold a
  // Memo (a subclass changes the window's procedure, not the class's).
  if (GetWindowThreadProcessId(memo, nullptr) != GetCurrentThreadId()) return 0;
  if (GetClassLongPtrW(memo, GCLP_WNDPROC) != reinterpret_cast<ULONG_PTR>(&MemoProc)) return 0;
  Memo* state = MemoOf(memo);
  // Null when the window has no Memo yet or has already freed it.
  if (state == nullptr) return 0;
  return state->AppendLines(text, keepLines);
}
