// The text of a memo as lines, with its caret and selection: what a multi-line text box
// holds, without a window. Appending lines at the end and dropping the oldest cost only the
// lines concerned, however many the memo holds, which a log of a hundred thousand lines
// needs. Line breaks are "\r\n" in and out; a lone "\r" or "\n" put in also breaks a line.
#pragma once

#include <cstddef>
#include <deque>
#include <memory_resource>
#include <string>
#include <string_view>

class MemoText {
 public:
  struct Position {
    std::size_t line = 0;
    std::size_t column = 0;
    friend bool operator==(const Position&, const Position&) = default;
    friend auto operator<=>(const Position&, const Position&) = default;
  };

  // One empty line, the caret at its start.
  MemoText();
  MemoText(const MemoText&) = delete;
  MemoText& operator=(const MemoText&) = delete;

  // --- the text ---
  std::size_t LineCount() const { return lines_.size(); }
  std::wstring_view Line(std::size_t index) const { return lines_[index]; }
  // Characters in the whole text, each line break counted as two ("\r\n").
  std::size_t Length() const { return length_; }
  // Characters of the text beyond the Basic Multilingual Plane where wchar_t holds them
  // whole (two UTF-16 units each: what a UTF-16 count adds to Length); 0 where wchar_t is
  // UTF-16 already.
  std::size_t BeyondBmp() const { return beyondBmp_; }
  std::wstring Text() const;
  // Copies at most size - 1 characters of the text and a final NUL into buffer (nothing when
  // size is 0); returns the characters copied.
  std::size_t CopyText(wchar_t* buffer, std::size_t size) const;
  // Replaces the whole text; the caret goes to the start, nothing selected.
  void SetText(std::wstring_view text);

  // What appending does with the caret and the selection.
  enum class AppendCaret {
    ToEnd,      // the caret goes to the end, nothing selected
    KeptOnText  // both stay on the text they were on, as LogPlaceAfterTrim moves them
  };
  // Appends text as lines of their own after the last line (into it when the memo is empty),
  // then drops the oldest lines beyond keepLines (0: keep all). Returns the number of lines
  // dropped from the top.
  std::size_t AppendLines(std::wstring_view text, std::size_t keepLines,
                          AppendCaret caret = AppendCaret::ToEnd);

  // --- caret and selection ---
  Position Caret() const { return caret_; }
  Position Anchor() const { return anchor_; }
  bool HasSelection() const { return caret_ != anchor_; }
  Position SelectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
  Position SelectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
  std::wstring SelectedText() const;
  Position End() const;
  // Puts the caret at position (clamped to the text); the anchor stays when extend is set,
  // and follows the caret otherwise.
  void MoveCaret(Position position, bool extend);
  void Select(Position anchor, Position caret);
  void SelectAll();

  // --- editing at the caret ---
  // Replaces the selection (or inserts at the caret) with text; the caret ends after it.
  // When memory runs out, the text, caret and selection stay as they were.
  void ReplaceSelection(std::wstring_view text);
  // Backspace and Delete: the selection if there is one, else the character before (after)
  // the caret, a line break included.
  void DeleteBackward();
  void DeleteForward();

  // --- character offsets, as an edit control counts them ("\r\n" is two) ---
  // These walk the lines: for occasional use, not for every line appended.
  std::size_t OffsetOf(Position position) const;
  Position PositionOf(std::size_t offset) const;

  // The position clamped to the text.
  Position Clamped(Position position) const;

 private:
  // Replaces the text from one position to another with text; returns the position after it.
  // Nothing changes when it throws.
  Position Replace(Position from, Position to, std::wstring_view text);

  // The lines come from a pool of their own: a log's lines are many small strings, and
  // letting a hundred thousand of them go at once (a clear) costs the pool little and the
  // process heap a long stall.
  std::pmr::unsynchronized_pool_resource pool_;
  std::pmr::deque<std::pmr::wstring> lines_;
  std::size_t length_ = 0;
  std::size_t beyondBmp_ = 0;
  Position caret_;
  Position anchor_;
};
