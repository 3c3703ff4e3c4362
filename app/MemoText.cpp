#include "MemoText.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <iterator>
#include <memory_resource>
#include <vector>

#include "LogPlace.h"

namespace {

constexpr std::size_t kBreak = 2;  // "\r\n"

std::size_t BeyondBmpIn(std::wstring_view text) {
#if WCHAR_MAX > 0xFFFF
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](wchar_t c) { return static_cast<std::uint32_t>(c) > 0xFFFF; }));
#else
  (void)text;  // UTF-16 already: a character beyond the plane is two wchar_t
  return 0;
#endif
}

// The lines of a text: "\r\n", a lone "\r" and a lone "\n" each end one.
std::vector<std::wstring_view> SplitLines(std::wstring_view text) {
  std::vector<std::wstring_view> pieces;
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'\r' && text[i] != L'\n') continue;
    pieces.push_back(text.substr(from, i - from));
    if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    from = i + 1;
  }
  pieces.push_back(text.substr(from));
  return pieces;
}

}  // namespace

MemoText::MemoText() : lines_(&pool_) {
  lines_.emplace_back();
}

std::wstring MemoText::Text() const {
  std::wstring text;
  text.reserve(length_);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i != 0) text += L"\r\n";
    text += lines_[i];
  }
  return text;
}

std::size_t MemoText::CopyText(wchar_t* buffer, std::size_t size) const {
  if (size == 0) return 0;
  std::size_t copied = 0;
  const auto put = [&](std::wstring_view piece) {
    const std::size_t n = std::min(piece.size(), size - 1 - copied);
    std::copy_n(piece.data(), n, buffer + copied);
    copied += n;
    return copied < size - 1;
  };
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i != 0 && !put(L"\r\n")) break;
    if (!put(lines_[i])) break;
  }
  buffer[copied] = L'\0';
  return copied;
}

void MemoText::SetText(std::wstring_view text) {
  lines_.clear();
  length_ = 0;
  beyondBmp_ = 0;
  for (std::wstring_view piece : SplitLines(text)) {
    if (!lines_.empty()) length_ += kBreak;
    lines_.emplace_back(piece);
    length_ += piece.size();
    beyondBmp_ += BeyondBmpIn(piece);
  }
  caret_ = anchor_ = Position{};
}

std::size_t MemoText::AppendLines(std::wstring_view text, std::size_t keepLines,
                                  AppendCaret caret) {
  std::vector<std::wstring_view> pieces = SplitLines(text);
  std::size_t first = 0;
  if (length_ == 0) {
    // An empty memo's one empty line takes the first line.
    lines_.front().assign(pieces.front());
    length_ = pieces.front().size();
    beyondBmp_ = BeyondBmpIn(pieces.front());
    first = 1;
  }
  // Lines that would be dropped at once are never stored.
  std::size_t dropped = 0;
  if (keepLines != 0 && pieces.size() - first > keepLines) {
    dropped = pieces.size() - first - keepLines;
    first += dropped;
  }
  std::size_t removed = 0;
  // The lines kept move up by those that went, also when memory runs out half-way.
  const auto placeCaret = [&] {
    if (caret == AppendCaret::ToEnd) {
      caret_ = anchor_ = End();
    } else {
      // Lines never stored were dropped only when every old line went too: the count moves
      // each old position past the top either way.
      const LogPlace kept = LogPlaceAfterTrim(LogPlace{anchor_, caret_, 0}, removed + dropped);
      anchor_ = kept.anchor;
      caret_ = kept.caret;
    }
  };
  try {
    for (std::size_t i = first; i < pieces.size(); ++i) {
      if (keepLines != 0 && lines_.size() >= keepLines && lines_.size() > 1) {
        // A full log: the oldest line's storage takes the new one, with no allocation when it
        // is as long (a log's lines mostly are).
        std::pmr::wstring line = std::move(lines_.front());
        lines_.pop_front();
        length_ -= line.size() + kBreak;
        beyondBmp_ -= BeyondBmpIn(line);
        ++removed;
        line.assign(pieces[i]);
        lines_.push_back(std::move(line));
      } else {
        lines_.emplace_back(pieces[i]);
      }
      length_ += kBreak + pieces[i].size();
      beyondBmp_ += BeyondBmpIn(pieces[i]);
    }
  } catch (...) {
    placeCaret();
    throw;
  }
  while (keepLines != 0 && lines_.size() > keepLines) {
    length_ -= lines_.front().size() + kBreak;
    beyondBmp_ -= BeyondBmpIn(lines_.front());
    lines_.pop_front();
    ++removed;
  }
  placeCaret();
  return removed + dropped;
}

std::wstring MemoText::SelectedText() const {
  const Position from = SelectionStart();
  const Position to = SelectionEnd();
  if (from.line == to.line)
    return std::wstring(Line(from.line).substr(from.column, to.column - from.column));
  std::wstring text(Line(from.line).substr(from.column));
  for (std::size_t line = from.line + 1; line < to.line; ++line) {
    text += L"\r\n";
    text += lines_[line];
  }
  text += L"\r\n";
  text += Line(to.line).substr(0, to.column);
  return text;
}

MemoText::Position MemoText::End() const {
  return Position{lines_.size() - 1, lines_.back().size()};
}

MemoText::Position MemoText::Clamped(Position position) const {
  if (position.line >= lines_.size()) return End();
  position.column = std::min(position.column, lines_[position.line].size());
  return position;
}

void MemoText::MoveCaret(Position position, bool extend) {
  caret_ = Clamped(position);
  if (!extend) anchor_ = caret_;
}

void MemoText::Select(Position anchor, Position caret) {
  anchor_ = Clamped(anchor);
  caret_ = Clamped(caret);
}

void MemoText::SelectAll() {
  Select(Position{}, End());
}

MemoText::Position MemoText::Replace(Position from, Position to, std::wstring_view text) {
  // Every line that changes is built before the lines are touched: when memory runs out (a
  // paste larger than it, say), the text stays as it was.
  const std::vector<std::wstring_view> pieces = SplitLines(text);
  std::pmr::wstring first(std::wstring_view(lines_[from.line]).substr(0, from.column), &pool_);
  first += pieces.front();
  std::pmr::vector<std::pmr::wstring> added(&pool_);
  added.reserve(pieces.size() - 1);
  for (std::size_t i = 1; i < pieces.size(); ++i) added.emplace_back(pieces[i]);
  std::pmr::wstring& last = added.empty() ? first : added.back();
  const Position after{from.line + added.size(), last.size()};
  last += std::wstring_view(lines_[to.line]).substr(to.column);

  // What goes: from's tail, the lines between, to's head and the breaks; what comes: the text.
  std::size_t removed = (to.line - from.line) * kBreak + to.column;
  std::size_t removedBeyond = BeyondBmpIn(std::wstring_view(lines_[to.line]).substr(0, to.column));
  for (std::size_t line = from.line; line < to.line; ++line) {
    removed += lines_[line].size();
    removedBeyond += BeyondBmpIn(lines_[line]);
  }
  removed -= from.column;
  removedBeyond -= BeyondBmpIn(std::wstring_view(lines_[from.line]).substr(0, from.column));
  std::size_t inserted = (pieces.size() - 1) * kBreak;
  std::size_t insertedBeyond = 0;
  for (std::wstring_view piece : pieces) {
    inserted += piece.size();
    insertedBeyond += BeyondBmpIn(piece);
  }

  // The one step left that allocates; a deque it fails in is left as it was. The lines move
  // within one pool, so nothing after it allocates. Not for no lines: the deque then moves
  // lines onto themselves, which empties them.
  if (!added.empty()) {
    const auto afterTo = lines_.begin() + static_cast<std::ptrdiff_t>(to.line) + 1;
    lines_.insert(afterTo, std::make_move_iterator(added.begin()),
                  std::make_move_iterator(added.end()));
  }
  lines_[from.line].swap(first);
  const auto between = lines_.begin() + static_cast<std::ptrdiff_t>(from.line) + 1;
  lines_.erase(between, between + static_cast<std::ptrdiff_t>(to.line - from.line));
  length_ = length_ - removed + inserted;
  beyondBmp_ = beyondBmp_ - removedBeyond + insertedBeyond;
  return after;
}

void MemoText::ReplaceSelection(std::wstring_view text) {
  caret_ = anchor_ = Replace(SelectionStart(), SelectionEnd(), text);
}

void MemoText::DeleteBackward() {
  if (!HasSelection()) {
    if (caret_ == Position{}) return;
    anchor_ = caret_.column > 0 ? Position{caret_.line, caret_.column - 1}
                                : Position{caret_.line - 1, lines_[caret_.line - 1].size()};
  }
  ReplaceSelection({});
}

void MemoText::DeleteForward() {
  if (!HasSelection()) {
    if (caret_ == End()) return;
    anchor_ = caret_.column < lines_[caret_.line].size() ? Position{caret_.line, caret_.column + 1}
                                                         : Position{caret_.line + 1, 0};
  }
  ReplaceSelection({});
}

std::size_t MemoText::OffsetOf(Position position) const {
  position = Clamped(position);
  std::size_t offset = 0;
  for (std::size_t line = 0; line < position.line; ++line) offset += lines_[line].size() + kBreak;
  return offset + position.column;
}

MemoText::Position MemoText::PositionOf(std::size_t offset) const {
  for (std::size_t line = 0; line < lines_.size(); ++line) {
    const std::size_t size = lines_[line].size();
    if (offset <= size) return Position{line, offset};
    // An offset inside a line break is the end of that line.
    if (offset < size + kBreak) return Position{line, size};
    offset -= size + kBreak;
  }
  return End();
}
