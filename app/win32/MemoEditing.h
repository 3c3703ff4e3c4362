// What the operator does to the event-log memo's text, as in an EDIT: the caret moved and the
// selection made with keys and the mouse, typing, the clipboard and the context menu. Every
// change is shown through the view and told to the parent (EN_CHANGE). The memo keeps no undo:
// its menu shows Undo greyed, as an edit with nothing to undo does.
#pragma once

#include <windows.h>

#include <string_view>

#include "MemoMoves.h"
#include "MemoText.h"
#include "MemoView.h"

// Tells the memo's parent one EN_* notification (WM_COMMAND with the memo's identifier).
void NotifyMemoParent(HWND memo, WORD code);

class MemoEditor {
 public:
  using Position = MemoText::Position;

  MemoEditor(HWND hwnd, MemoText& text, MemoView& view) : hwnd_(hwnd), text_(text), view_(view) {}

  // --- keys ---
  // WM_KEYDOWN: moves the caret (Shift extends the selection), Delete, Ctrl+Insert and
  // Shift+Insert.
  void Key(WPARAM key);
  // WM_CHAR: a typed character, Backspace, Enter, and Ctrl+A, C, V and X.
  void Char(wchar_t ch);

  // --- the mouse ---
  // A left press puts the caret at the point (Shift extends) and starts a drag.
  void MouseDown(int x, int y, bool shift);
  // A double click selects the word under the point.
  void DoubleClick(int x, int y);
  // While dragging, the selection follows the mouse.
  void MouseMove(int x, int y);
  void MouseUp();
  // The capture went elsewhere: the drag is over.
  void DragEnded() { dragging_ = false; }
  // At a screen point, or at the caret for (-1, -1) (the keyboard's menu key).
  void ContextMenu(int x, int y);

  // --- the edit messages ---
  void Copy();
  void Paste();
  void Cut();
  // Deletes the selection (WM_CLEAR).
  void Delete();
  // EM_REPLACESEL: the text in place of the selection; null changes nothing but notifies.
  void ReplaceSelection(const wchar_t* text);
  // EM_SETSEL: offsets as an edit counts them; start -1 drops the selection, end -1 is the end.
  void SetSelection(int start, int end);
  bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }
  // The text was replaced or appended to by the program: up and down start from where the
  // caret is.
  void ForgetGoal() { vertical_.Forget(); }

 private:
  bool ReadOnly() const;
  // After a change of the text: modified, shown, the caret in view, the parent told.
  void Changed();
  // After a move of the caret or the selection: shown and in view.
  void Moved();

  HWND hwnd_;
  MemoText& text_;
  MemoView& view_;
  MemoVertical vertical_;  // the column moves up and down keep
  bool dragging_ = false;
  bool modified_ = false;
};
