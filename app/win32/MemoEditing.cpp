/*
 * Turns the memo's key, character and mouse messages and its edit commands into changes of a
 * MemoText, then has the MemoView show them. An edit ends in Changed, which marks the text
 * modified, drops the column kept by up and down, repaints, brings the caret into view and sends
 * EN_CHANGE. A move of the caret or selection ends in Moved, which only repaints and scrolls. Each
 * editing entry point checks the read-only style itself, while moves, selecting and Copy also work
 * on a read-only memo.
 */
#include "MemoEditing.h"

#include <algorithm>
#include <string>

#include "Clipboard.h"
#include "MemoMoves.h"
#include "WinHandles.h"

namespace {

// The context menu's commands, an edit's own.
enum MenuCommand : UINT { kUndo = 1, kCut, kCopy, kPaste, kDelete, kSelectAll };

// WM_CHAR delivers these control codes for Ctrl with A, C, V and X, and Char handles them as
// commands before its read-only check.
constexpr wchar_t kSelectAllChar = 0x01;  // Ctrl+A
constexpr wchar_t kCopyChar = 0x03;       // Ctrl+C
constexpr wchar_t kPasteChar = 0x16;      // Ctrl+V
constexpr wchar_t kCutChar = 0x18;        // Ctrl+X

bool KeyDown(int key) {
  return GetKeyState(key) < 0;
}

}  // namespace

// SendMessageW waits for the parent's handler to return. The identifier is cut to a WORD so it
// fits the low half of wParam, with the code in the high half.
void NotifyMemoParent(HWND memo, WORD code) {
  HWND parent = GetParent(memo);
  if (parent == nullptr) return;
  const auto id = static_cast<WORD>(GetDlgCtrlID(memo));
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(memo));
}

bool MemoEditor::ReadOnly() const {
  return (GetWindowLongPtrW(hwnd_, GWL_STYLE) & ES_READONLY) != 0;
}

void MemoEditor::Changed() {
  modified_ = true;
  vertical_.Forget();
  view_.Invalidate();
  view_.KeepCaretVisible();
  NotifyMemoParent(hwnd_, EN_CHANGE);
}

void MemoEditor::Moved() {
  view_.Invalidate();
  view_.KeepCaretVisible();
}

void MemoEditor::Key(WPARAM key) {
  const bool shift = KeyDown(VK_SHIFT);
  const bool control = KeyDown(VK_CONTROL);
  Position caret = text_.Caret();
  bool vertical = false;
  const auto along = [&](MemoMove move) { caret = CaretAfter(text_, move, shift); };
  switch (key) {
    case VK_LEFT:
      along(control ? MemoMove::WordLeft : MemoMove::Left);
      break;
    case VK_RIGHT:
      along(control ? MemoMove::WordRight : MemoMove::Right);
      break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      // Up and Down step one line, and Page Up and Page Down step the whole rows in view. Up and
      // Page Up make the count negative, so 20 full rows give -20 for Page Up.
      const long long step = key == VK_UP || key == VK_DOWN ? 1 : view_.FullRows();
      const long long lines = key == VK_UP || key == VK_PRIOR ? -step : step;
      if (key == VK_PRIOR || key == VK_NEXT)
        view_.ScrollTo(TopAfterPage(view_.Top(), lines, text_.LineCount()), view_.Left());
      // The first lambda gives the caret's present x and the second maps an x back to a column on
      // a line, so vertical_ can hold one x across a run of up and down moves.
      caret = vertical_.Move(
          text_, lines, [this, caret] { return view_.XOf(caret); },
          [this](std::size_t line, int x) { return view_.ColumnAt(line, x); });
      vertical = true;
      break;
    }
    case VK_HOME:
      along(control ? MemoMove::TextStart : MemoMove::LineStart);
      break;
    case VK_END:
      along(control ? MemoMove::TextEnd : MemoMove::LineEnd);
      break;
    case VK_DELETE:
      // Delete edits, so on a read-only memo it does nothing, not even a beep. Shift+Delete is
      // Cut.
      if (ReadOnly()) return;
      if (shift) {
        Cut();
      } else {
        text_.DeleteForward();
        Changed();
      }
      return;
    case VK_INSERT:
      if (control)
        Copy();
      else if (shift)
        Paste();
      return;
    default:
      return;
  }
  text_.MoveCaret(caret, shift);
  Moved();
  // Any other move ends the run, so the next Up or Down starts again from the caret's own x.
  if (!vertical) vertical_.Forget();
}

void MemoEditor::Char(wchar_t ch) {
  switch (ch) {
    case kSelectAllChar:
      text_.SelectAll();
      Moved();
      return;
    case kCopyChar:
      Copy();
      return;
    case kPasteChar:
      Paste();
      return;
    case kCutChar:
      Cut();
      return;
    default:
      break;
  }
  // Only editing characters get here; on a read-only memo they beep and change nothing.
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

void MemoEditor::MouseDown(int x, int y, bool shift) {
  // Capture keeps mouse messages coming while the drag leaves the window, until MouseUp or
  // DragEnded.
  SetFocus(hwnd_);
  text_.MoveCaret(view_.HitTest(x, y), shift);
  dragging_ = true;
  SetCapture(hwnd_);
  vertical_.Forget();
  Moved();
}

void MemoEditor::DoubleClick(int x, int y) {
  const Position at = view_.HitTest(x, y);
  text_.Select(WordStart(text_, at), WordEnd(text_, at));
  Moved();
}

void MemoEditor::MouseMove(int x, int y) {
  if (!dragging_) return;
  text_.MoveCaret(view_.HitTest(x, y), true);
  Moved();
}

void MemoEditor::MouseUp() {
  if (dragging_) ReleaseCapture();
  dragging_ = false;
}

void MemoEditor::Copy() {
  if (!text_.HasSelection()) return;
  (void)PutTextOnClipboard(hwnd_, text_.SelectedText());
}

void MemoEditor::Paste() {
  if (ReadOnly()) return;
  std::wstring pasted;
  {
    const ClipboardSession clipboard(hwnd_);
    if (!clipboard.Opened()) return;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      const GlobalLocked<const wchar_t> chars(data);
      if (chars.Get() != nullptr)
        pasted.assign(chars.Get(), wcsnlen(chars.Get(), GlobalSize(data) / sizeof(wchar_t)));
    }
  }
  if (pasted.empty()) return;
  text_.ReplaceSelection(pasted);
  Changed();
}

void MemoEditor::Cut() {
  if (ReadOnly() || !text_.HasSelection()) return;
  // Copy runs while the selection still exists; Delete then repeats the checks and notifies.
  Copy();
  Delete();
}

void MemoEditor::Delete() {
  if (ReadOnly() || !text_.HasSelection()) return;
  text_.ReplaceSelection({});
  Changed();
}

void MemoEditor::ReplaceSelection(const wchar_t* text) {
  if (text != nullptr) text_.ReplaceSelection(text);
  Changed();
}

void MemoEditor::SetSelection(int start, int end) {
  // Moving the caret onto itself without Shift drops the selection and leaves the caret in place.
  if (start == -1) {
    text_.MoveCaret(text_.Caret(), false);
  } else {
    // For example, (0, -1) selects from the first character to the end of the text.
    const Position to = end < 0 ? text_.End() : text_.PositionOf(static_cast<std::size_t>(end));
    text_.Select(text_.PositionOf(static_cast<std::size_t>(start)), to);
  }
  // Unlike Moved, this neither scrolls nor notifies.
  view_.Invalidate();
  view_.PlaceCaret();
}

void MemoEditor::ContextMenu(int x, int y) {
  if (x == -1 && y == -1) {
    // From the keyboard: at the caret.
    POINT at = view_.CaretPoint();
    ClientToScreen(hwnd_, &at);
    x = at.x;
    y = at.y;
  }
  UINT command = 0;
  {
    // The menu goes before its command runs.
    const UniqueMenu menu(CreatePopupMenu());
    if (!menu) return;
    const bool selected = text_.HasSelection();
    const bool editable = !ReadOnly();
    const bool canPaste = editable && IsClipboardFormatAvailable(CF_UNICODETEXT);
    const auto item = [&menu](bool enabled, MenuCommand id, const wchar_t* caption) {
      AppendMenuW(menu.Get(), MF_STRING | (enabled ? 0 : MF_GRAYED), id, caption);
    };
    const auto separator = [&menu] { AppendMenuW(menu.Get(), MF_SEPARATOR, 0, nullptr); };
    item(false, kUndo, L"&Undo");
    separator();
    item(selected && editable, kCut, L"Cu&t");
    item(selected, kCopy, L"&Copy");
    item(canPaste, kPaste, L"&Paste");
    item(selected && editable, kDelete, L"&Delete");
    separator();
    item(text_.Length() != 0, kSelectAll, L"Select &All");
    // TPM_RETURNCMD returns the chosen identifier instead of posting WM_COMMAND, and returns 0
    // when the menu is dismissed, which falls to the default case.
    command = static_cast<UINT>(
        TrackPopupMenu(menu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, hwnd_, nullptr));
  }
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
      Char(kSelectAllChar);
      break;
    default:
      break;
  }
}
