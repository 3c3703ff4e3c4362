// Where the caret of a memo goes for the keys that move it along the text: a character, a
// word or to either end of a line or the text. The same for both windows' logs; moves up and
// down depend on what each window draws, and stay with it.
#pragma once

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
