// What the event-log memo shows of its text: the lines in view painted, the first line shown
// and the sideways scroll, the caret's place on screen, and which text position a point of
// the window is over. It reads the text and never changes it.
#pragma once

#include <windows.h>

#include <cstddef>

#include "MemoText.h"
#include "WinHandles.h"

class MemoView {
 public:
  using Position = MemoText::Position;

  // The gap between the border and the text until SetMargins sets it.
  static constexpr int kDefaultMargin = 1;

  MemoView(HWND hwnd, const MemoText& text) : hwnd_(hwnd), text_(text) {}

  // --- font and margins ---
  // The font is the caller's (WM_SETFONT): borrowed, never deleted here. Null: the system font.
  void SetFont(HFONT font);
  HFONT Font() const { return font_; }
  void SetLeftMargin(int margin) { leftMargin_ = margin; }
  void SetRightMargin(int margin) { rightMargin_ = margin; }
  int LeftMargin() const { return leftMargin_; }
  int RightMargin() const { return rightMargin_; }

  // --- geometry ---
  int LineHeight();
  // The rows the window shows whole (at least one).
  int FullRows();
  // The x of a position within its line, from the text's left edge.
  int XOf(Position position);
  // The column of line nearest to x (from the text's left edge).
  std::size_t ColumnAt(std::size_t line, int x);
  // The text position under a point of the client area; points outside the lines go to the
  // nearest line.
  Position HitTest(int x, int y);
  // The caret's top left in client coordinates (above the window when its line is above
  // the view).
  POINT CaretPoint();

  // --- scrolling ---
  std::size_t Top() const { return top_; }
  int Left() const { return left_; }
  // Shows line top first and scrolls left pixels sideways (clamped to the text).
  void ScrollTo(std::size_t top, int left);
  // Scrolls by whole lines, up for negative counts.
  void ScrollLines(long long lines);
  // The wheel's delta, gathered until it makes whole notches.
  void Wheel(int delta);
  // The first line after count lines went from the top of the text.
  void LinesDroppedAbove(std::size_t count);
  // Scrolls just enough for the caret to be in view, sideways by a third of the width.
  void KeepCaretVisible();
  // Back to the first line, not scrolled sideways (a new text).
  void Home();

  // --- focus and the caret ---
  // The memo has the focus: the caret is made, placed and shown; the selection shows.
  void Focused();
  // The focus went: the caret goes; the selection shows only with ES_NOHIDESEL.
  void Unfocused();
  bool HasFocus() const { return focused_; }
  // Puts the caret where the text's caret is (off the window when its line is not in view).
  void PlaceCaret();

  // --- painting ---
  // The whole memo is to be painted again. Once it waits for painting, asking again costs
  // nothing: a log that appends many times a frame asks the system once.
  void Invalidate() {
    if (invalidated_) return;
    invalidated_ = true;
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
  void Paint();

 private:
  // A device context with the memo's font selected, for measuring.
  class MeasureDc;
  int ClientWidth() const;
  bool ReadOnly() const;

  HWND hwnd_;
  const MemoText& text_;
  HFONT font_ = nullptr;
  MemoryDc measuring_;
  OwnedCaret caret_;
  int lineHeight_ = 0;   // 0: to be measured with the font
  std::size_t top_ = 0;  // the first line in view
  int left_ = 0;         // pixels scrolled to the right
  int wheelDelta_ = 0;
  int leftMargin_ = kDefaultMargin;
  int rightMargin_ = kDefaultMargin;
  bool focused_ = false;
  bool invalidated_ = false;  // invalidated whole since the last WM_PAINT
  bool caretPlaced_ = false;  // the caret made now is at caretAt_
  POINT caretAt_{};
};
