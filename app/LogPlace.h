// The operator's place in the event log, and what keeps it there as lines arrive. The log grows
// at its end and loses its oldest lines at the top. While the operator reads it (something is
// selected, or the view is scrolled up from the end) the selection, the caret and the first
// line shown stay on the text they were on; otherwise the log follows its end, as a terminal
// does. Both windows' logs apply this one rule.
#pragma once

#include <cstddef>
#include <string_view>

#include "MemoText.h"

struct LogPlace {
  MemoText::Position anchor;
  MemoText::Position caret;
  std::size_t top = 0;  // the first line shown
};

// Whether lines arriving now take the caret and the view to the end: nothing is selected and
// the last line is in view. top is the first line shown, rows the lines the view shows from
// there, lines the lines of the log.
bool LogFollowsEnd(bool hasSelection, std::size_t top, std::size_t rows, std::size_t lines);

// The same text's place once its dropped oldest lines are gone: each line moves up by
// dropped. A position on a dropped line goes to the start of what is left, so a selection
// over dropped text is clipped to the rest of it, or left empty when all of it went, and never
// covers other text; a first line shown that was dropped becomes the first line.
LogPlace LogPlaceAfterTrim(const LogPlace& place, std::size_t dropped);

// What appending to a log did: the lines dropped from the top, whether it followed its end,
// and the first line to show now.
struct LogAppended {
  std::size_t dropped = 0;
  bool followed = false;
  std::size_t top = 0;
};

// Appends lines ("\r\n" between them) to a log shown from line top with rows whole lines in
// view, keeping keepLines (0: all), by the rule above: following its end, the caret goes to
// the end and the view is for the window to bring to it; otherwise the caret, the selection
// and top stay on their text. When memory runs out partway, the lines appended until then
// stay.
LogAppended AppendToLog(MemoText& text, std::size_t top, std::size_t rows, std::wstring_view lines,
                        std::size_t keepLines);
