// Where the caret of a memo goes for the keys that move it along the text (a character, a
// word, to either end of a line or the text) and up and down, which column a point is over,
// and how far the view scrolls to show the caret. The same for both windows' logs: what
// depends on how a window measures its text comes in as its measures.
#pragma once

#include <cstddef>
#include <utility>

#include "MemoText.h"

enum class MemoMove {
  Left,       // the character before, or the end of the line above
  Right,      // the character after, or the start of the line below
  WordLeft,   // the start of this word (or the one before), or the end of the line above
  WordRight,  // the start of the next word, or the start of the line below
  LineStart,
  LineEnd,
  TextStart,
  TextEnd
};

// The caret's place after the move. Left and right with something selected and extend unset
// go to the selection's start or end.
MemoText::Position CaretAfter(const MemoText& text, MemoMove move, bool extend);

// The start of the word position is in or after the spaces of (within its line).
MemoText::Position WordStart(const MemoText& text, MemoText::Position position);
// The start of the next word: past this word and the spaces after it (within its line).
MemoText::Position WordEnd(const MemoText& text, MemoText::Position position);
// The word under position: from its start to its last character's end, within its line.
// On spaces, the spaces.
std::pair<MemoText::Position, MemoText::Position> WordAround(const MemoText& text,
                                                             MemoText::Position position);

// --- what the window measures ---------------------------------------------------------------

// The column of a line of count characters nearest to x (from the line's start), where
// edgeAfter(i) is the x at which character i ends, ascending: a point halfway between two
// boundaries goes to the later one, a point at or before the start to column 0.
template <class EdgeAfter>
std::size_t ColumnNearest(std::size_t count, double x, EdgeAfter edgeAfter) {
  if (x <= 0) return 0;
  double before = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double after = edgeAfter(i);
    if (x < (before + after) / 2) return i;
    before = after;
  }
  return count;
}

// The line row rows below the first line shown, top (negative: above it), within the text.
std::size_t LineAtRow(std::size_t top, long long row, std::size_t lineCount);

// Moves up and down that keep their column: the caret goes on to the line that far away
// (within the text), to the column nearest to the x it had when the first of the run began.
// Any other move, and every edit, ends the run.
class MemoVertical {
 public:
  // The caret's place after moving by lines (negative: up). caretX() measures the caret's x
  // when a run begins; columnAt(line, x) is the window's column nearest to x on line.
  template <class CaretX, class ColumnAt>
  MemoText::Position Move(const MemoText& text, long long lines, CaretX caretX, ColumnAt columnAt) {
    if (goalX_ < 0) goalX_ = caretX();
    const std::size_t line = LineAfter(text.Caret().line, lines, text.LineCount());
    return MemoText::Position{line, columnAt(line, goalX_)};
  }
  void Forget() { goalX_ = -1; }

  // The line lines away from line (negative: up), within lineCount lines.
  static std::size_t LineAfter(std::size_t line, long long lines, std::size_t lineCount);

 private:
  int goalX_ = -1;  // -1: no run
};

// The first line shown after a page up or down by lines (negative: up): as far as the caret
// goes, within the text. A window may hold it further from the end.
std::size_t TopAfterPage(std::size_t top, long long lines, std::size_t lineCount);

// How a view is scrolled: its first line shown and the pixels scrolled sideways.
struct MemoScroll {
  std::size_t top = 0;
  int left = 0;
  friend bool operator==(const MemoScroll&, const MemoScroll&) = default;
};

// The least scroll from scroll that shows the caret, on caretLine at caretX (from the line's
// start), in a view of rows whole lines and width pixels (less than 1 counts as 1): by whole
// lines up or down, and sideways a third of the width beyond the caret, as a text box scrolls.
MemoScroll ScrollShowingCaret(MemoScroll scroll, std::size_t caretLine, int caretX,
                              std::size_t rows, int width);
