// The event log's text box as a screen reader reads it: an editable, multi-line text with
// Qt's text and editable-text interfaces (the whole text, its lines, the caret and the
// selection), and the events that tell a reader what changed. Offsets count as Qt's text does:
// UTF-16 units, one '\n' between lines.
#pragma once

#include <QString>
#include <cstddef>
#include <string_view>

#include "MemoText.h"

class LogMemo;

// Makes Qt ask for the log's own accessible interface; once per process, harmless again.
void InstallLogMemoAccessibility();

// The text's length, and a position as an offset and back (clamped to the text).
int LogMemoLength(const MemoText& text);
int LogMemoOffsetOf(const MemoText& text, MemoText::Position position);
MemoText::Position LogMemoPositionOf(const MemoText& text, int offset);

// What a reader is told, only while one listens.
void TellCaretMoved(LogMemo* memo, const MemoText& text);
void TellSelectionChanged(LogMemo* memo, const MemoText& text);

// Lines appended at the end and the oldest dropped: what is removed is read before, what is
// inserted after.
class TextChangeWatch {
 public:
  TextChangeWatch(LogMemo* memo, const MemoText& text, std::wstring_view lines,
                  std::size_t keepLines);
  void Tell(std::size_t dropped) const;

 private:
  LogMemo* memo_;
  const MemoText& text_;
  bool listening_;
  std::size_t newLines_ = 0;  // the lines the append brings
  bool wasEmpty_ = false;
  QString dropping_;  // the lines the append will drop, with their line breaks
  std::size_t droppingLines_ = 0;
};

// An edit (typing, deleting, pasting, a new text): told as the text it removed and inserted.
class EditWatch {
 public:
  EditWatch(LogMemo* memo, const MemoText& text);
  void Tell() const;

 private:
  LogMemo* memo_;
  const MemoText& text_;
  bool listening_;
  QString before_;
};
