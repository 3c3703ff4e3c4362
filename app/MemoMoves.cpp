/*
 * Computes caret moves, word bounds, clamped line numbers and the scroll that shows the caret, all
 * from a MemoText or from plain measures, without changing the text. CaretAfter clamps the caret
 * first and uses WordStart and WordEnd for the word moves. LineAfter and TopAfterPage share
 * LineAtRow's clamp.
 */
#include "MemoMoves.h"

#include <algorithm>
#include <cwctype>
#include <string_view>

using Position = MemoText::Position;

// Expects a column within the line, as CaretAfter's clamped caret is; it skips spaces back, then
// the word: in "ab  cd" from column 4 it stops at 0.
Position WordStart(const MemoText& text, Position p) {
  const std::wstring_view s = text.Line(p.line);
  while (p.column > 0 && std::iswspace(s[p.column - 1]) != 0) --p.column;
  while (p.column > 0 && std::iswspace(s[p.column - 1]) == 0) --p.column;
  return p;
}

// Skips the rest of the word, then the spaces after it: in "ab  cd" from column 0 it stops at 4.
Position WordEnd(const MemoText& text, Position p) {
  const std::wstring_view s = text.Line(p.line);
  while (p.column < s.size() && std::iswspace(s[p.column]) == 0) ++p.column;
  while (p.column < s.size() && std::iswspace(s[p.column]) != 0) ++p.column;
  return p;
}

Position CaretAfter(const MemoText& text, MemoMove move, bool extend) {
  const Position caret = text.Clamped(text.Caret());
  // Called only when caret.line is above 0.
  const auto endOfLineAbove = [&text, caret] {
    return Position{caret.line - 1, text.Line(caret.line - 1).size()};
  };
  const bool atLineEnd = caret.column >= text.Line(caret.line).size();
  const bool lineBelow = caret.line + 1 < text.LineCount();
  switch (move) {
    case MemoMove::Left:
    case MemoMove::WordLeft:
      if (text.HasSelection() && !extend) return text.SelectionStart();
      if (caret.column == 0) return caret.line > 0 ? endOfLineAbove() : caret;
      return move == MemoMove::Left ? Position{caret.line, caret.column - 1}
                                    : WordStart(text, caret);
    case MemoMove::Right:
    case MemoMove::WordRight:
      if (text.HasSelection() && !extend) return text.SelectionEnd();
      if (atLineEnd) return lineBelow ? Position{caret.line + 1, 0} : caret;
      return move == MemoMove::Right ? Position{caret.line, caret.column + 1}
                                     : WordEnd(text, caret);
    case MemoMove::LineStart:
      return Position{caret.line, 0};
    case MemoMove::LineEnd:
      return Position{caret.line, text.Line(caret.line).size()};
    case MemoMove::TextStart:
      return Position{};
    case MemoMove::TextEnd:
      return text.End();
  }
  return caret;
}

std::pair<Position, Position> WordAround(const MemoText& text, Position p) {
  p = text.Clamped(p);
  const std::wstring_view s = text.Line(p.line);
  // Over the character at the position, or the one before it at the end of a word.
  std::size_t at = p.column;
  // At a line's end the last character decides; on an empty line at stays 0 and the next check
  // returns the empty span.
  if (at == s.size() && at > 0) --at;
  if (s.empty()) return {p, p};
  const bool space = std::iswspace(s[at]) != 0;
  // True where character i is a space exactly when the one at `at` is, so the span stops where
  // that changes: in "ab cd" at column 5, at is 4 and the span is 3 to 5.
  const auto same = [&s, space](std::size_t i) { return (std::iswspace(s[i]) != 0) == space; };
  std::size_t from = at;
  std::size_t to = at + 1;
  while (from > 0 && same(from - 1)) --from;
  while (to < s.size() && same(to)) ++to;
  return {Position{p.line, from}, Position{p.line, to}};
}

std::size_t LineAtRow(std::size_t top, long long row, std::size_t lineCount) {
  const long long line = static_cast<long long>(top) + row;
  return line < 0 ? 0 : std::min(static_cast<std::size_t>(line), lineCount - 1);
}

std::size_t MemoVertical::LineAfter(std::size_t line, long long lines, std::size_t lineCount) {
  return LineAtRow(line, lines, lineCount);
}

std::size_t TopAfterPage(std::size_t top, long long lines, std::size_t lineCount) {
  return LineAtRow(top, lines, lineCount);
}

MemoScroll ScrollShowingCaret(MemoScroll scroll, std::size_t caretLine, int caretX,
                              std::size_t rows, int width) {
  rows = std::max<std::size_t>(rows, 1);
  width = std::max(width, 1);
  if (caretLine < scroll.top)
    scroll.top = caretLine;
  else if (caretLine >= scroll.top + rows)
    scroll.top = caretLine - rows + 1;
  // Width 300: a caret at x 400 with left 0 sets left to 200, two-thirds across; at x 50 with left
  // 200, left becomes 0, since 50 - 100 is below 0.
  if (caretX < scroll.left)
    scroll.left = std::max(0, caretX - width / 3);
  else if (caretX >= scroll.left + width)
    scroll.left = caretX - width + width / 3;
  return scroll;
}
