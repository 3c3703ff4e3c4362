/*
 * Keeps the operator's log position across appends that drop old lines: it decides whether to
 * follow the end and shifts the caret, anchor and top.
 */
#include "LogPlace.h"

#include <new>

namespace {

MemoText::Position AfterTrim(MemoText::Position position, std::size_t dropped) {
  if (position.line < dropped) return MemoText::Position{};
  return MemoText::Position{position.line - dropped, position.column};
}

}  // namespace

bool LogFollowsEnd(bool hasSelection, std::size_t top, std::size_t rows, std::size_t lines) {
  // For example, with top 10 and 20 rows, a log of 30 lines follows its end and one of 31 does
  // not.
  return !hasSelection && top + rows >= lines;
}

LogPlace LogPlaceAfterTrim(const LogPlace& place, std::size_t dropped) {
  return LogPlace{AfterTrim(place.anchor, dropped), AfterTrim(place.caret, dropped),
                  place.top < dropped ? 0 : place.top - dropped};
}

LogAppended AppendToLog(MemoText& text, std::size_t top, std::size_t rows, std::wstring_view lines,
                        std::size_t keepLines) {
  // The place is captured before appending because AppendLines moves the anchor and the caret.
  const LogPlace before{text.Anchor(), text.Caret(), top};
  LogAppended result;
  result.followed = LogFollowsEnd(text.HasSelection(), top, rows, text.LineCount());
  try {
    result.dropped = text.AppendLines(
        lines, keepLines,
        result.followed ? MemoText::AppendCaret::ToEnd : MemoText::AppendCaret::KeptOnText);
  } catch (const std::bad_alloc&) {
    // The lines appended before memory ran out stay, and are shown like any others.
  }
  // If bad_alloc was thrown, dropped stays 0, so top comes back unchanged.
  result.top = LogPlaceAfterTrim(before, result.dropped).top;
  return result;
}
