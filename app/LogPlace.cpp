#include "LogPlace.h"

namespace {

MemoText::Position AfterTrim(MemoText::Position position, std::size_t dropped) {
  if (position.line < dropped) return MemoText::Position{};
  return MemoText::Position{position.line - dropped, position.column};
}

}  // namespace

bool LogFollowsEnd(bool hasSelection, std::size_t top, std::size_t rows, std::size_t lines) {
  return !hasSelection && top + rows >= lines;
}

LogPlace LogPlaceAfterTrim(const LogPlace& place, std::size_t dropped) {
  return LogPlace{AfterTrim(place.anchor, dropped), AfterTrim(place.caret, dropped),
                  place.top < dropped ? 0 : place.top - dropped};
}
