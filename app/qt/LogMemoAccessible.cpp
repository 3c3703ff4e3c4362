/*
 * Exposes the log memo to Qt accessibility as an editable, multi-line text. A factory, installed
 * once, gives Qt a LogMemoAccessible for any widget whose class name is "LogMemo". That interface
 * answers text, caret and selection queries in UTF-16 offsets by converting to and from MemoText
 * positions (a line and a column in wide characters) through LogMemoLength, LogMemoOffsetOf and
 * LogMemoPositionOf. A TextChangeWatch or EditWatch is built before a change, capturing the old
 * state only while accessibility is active. Its Tell, called after the change, sends Qt the
 * removed and inserted text and then the caret.
 */
#include "LogMemoAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QScrollBar>
#include <algorithm>
#include <mutex>

#include "LogMemo.h"

namespace {

using Position = MemoText::Position;

QString ToQString(std::wstring_view text) {
  return QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size()));
}

// A line's characters in UTF-16 units: wide characters are UTF-32 where wchar_t is 32 bits.
int Utf16Length(std::wstring_view text) {
  // With a 16-bit wchar_t, each wide character already counts as one UTF-16 unit.
  if constexpr (sizeof(wchar_t) == 2) {
    return static_cast<int>(text.size());
  } else {
    // A code point above 0xFFFF takes a surrogate pair, so each one adds an extra unit. For
    // example, "a" followed by an emoji is 2 wide characters and 3 units.
    const auto beyond = std::count_if(text.begin(), text.end(),
                                      [](wchar_t c) { return static_cast<char32_t>(c) > 0xFFFF; });
    return static_cast<int>(text.size() + static_cast<std::size_t>(beyond));
  }
}

// The lines from first to last (inclusive), '\n' between them.
QString Lines(const MemoText& text, std::size_t first, std::size_t last) {
  QString joined;
  // A last line past the text is cut to the final line. When first is greater than last, the
  // result is empty.
  for (std::size_t i = first; i <= last && i < text.LineCount(); ++i) {
    if (i != first) joined += QLatin1Char('\n');
    joined += ToQString(text.Line(i));
  }
  return joined;
}

// The breaks the memo would count in lines: "\r\n", a lone '\r' and a lone '\n' each one.
std::size_t LineBreaks(std::wstring_view lines) {
  std::size_t breaks = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != L'\r' && lines[i] != L'\n') continue;
    // A "\r\n" pair counts as one break because its '\n' is skipped. For example, "a\r\nb\rc\n"
    // gives 3 breaks.
    if (lines[i] == L'\r' && i + 1 < lines.size() && lines[i + 1] == L'\n') ++i;
    ++breaks;
  }
  return breaks;
}

bool Listening() {
  return QAccessible::isActive();
}

class LogMemoAccessible final : public QAccessibleWidget,
                                public QAccessibleTextInterface,
                                public QAccessibleEditableTextInterface {
 public:
  explicit LogMemoAccessible(LogMemo* memo) : QAccessibleWidget(memo, QAccessible::EditableText) {}

  // Returns this, cast to the matching base, so that under multiple inheritance Qt gets a pointer
  // to the right subobject.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
      return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.multiLine = true;
    state.selectableText = true;
    // The read-only and editable flags follow the widget's flag each time the state is asked.
    state.readOnly = Memo()->isReadOnly();
    state.editable = !Memo()->isReadOnly();
    return state;
  }

  QString text(QAccessible::Text kind) const override {
    // The Value text is the whole plain text; every other kind goes to the widget default.
    if (kind == QAccessible::Value) return Memo()->toPlainText();
    return QAccessibleWidget::text(kind);
  }

  // --- the text interface ---
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    // Only selection 0 exists. With no selection, both ends stay 0.
    if (index != 0 || !Text().HasSelection()) return;
    *start = LogMemoOffsetOf(Text(), Text().SelectionStart());
    *end = LogMemoOffsetOf(Text(), Text().SelectionEnd());
  }
  int selectionCount() const override { return Text().HasSelection() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    if (index != 0) return;
    // Removing the selection collapses it onto the caret.
    Memo()->SetSelection(Text().Caret(), Text().Caret());
  }
  void setSelection(int index, int start, int end) override {
    if (index != 0) return;
    Memo()->SetSelection(LogMemoPositionOf(Text(), start), LogMemoPositionOf(Text(), end));
  }
  int cursorPosition() const override { return LogMemoOffsetOf(Text(), Text().Caret()); }
  void setCursorPosition(int position) override {
    const Position at = LogMemoPositionOf(Text(), position);
    Memo()->SetSelection(at, at);
  }
  // The end is clamped to the length when it is negative or past the text, and the start to 0. The
  // full lines from both ends are then joined and trimmed. For lines "abc" and "de" with start 1
  // and end 5, the joined text is "abc\nde", head is 1 and tail is 1, so the result is "bc\nd".
  QString text(int start, int end) const override {
    const int length = LogMemoLength(Text());
    if (end < 0 || end > length) end = length;
    if (start < 0) start = 0;
    if (start >= end) return {};
    const Position from = LogMemoPositionOf(Text(), start);
    const Position to = LogMemoPositionOf(Text(), end);
    QString lines = Lines(Text(), from.line, to.line);
    // Cut to the columns, in UTF-16 units of the first and the last line.
    const int head = Utf16Length(Text().Line(from.line).substr(0, from.column));
    const int tailLine = Utf16Length(Text().Line(to.line));
    const int tail = tailLine - Utf16Length(Text().Line(to.line).substr(0, to.column));
    return lines.mid(head, lines.size() - head - tail);
  }
  int characterCount() const override { return LogMemoLength(Text()); }
  // The right edge is pulled to one pixel before the next character's left edge, and never left of
  // the rect's own left. At a line's end, the rect keeps RectOf's width. The result is mapped from
  // viewport to screen coordinates.
  QRect characterRect(int offset) const override {
    const Position at = LogMemoPositionOf(Text(), offset);
    QRect rect = Memo()->RectOf(at);
    const Position next{at.line, at.column + 1};
    if (next.column <= Text().Line(at.line).size())
      rect.setRight(std::max(rect.left(), Memo()->RectOf(next).left() - 1));
    return QRect(Memo()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint local = Memo()->viewport()->mapFromGlobal(point);
    // A point outside the viewport has no offset, so -1 is returned.
    if (!Memo()->viewport()->rect().contains(local)) return -1;
    return LogMemoOffsetOf(Text(), Memo()->PositionAt(local));
  }
  // Scrolls only when the start's line lies outside the fully shown rows [TopLine, TopLine +
  // FullRows). The end offset is ignored.
  void scrollToSubstring(int start, int) override {
    const Position at = LogMemoPositionOf(Text(), start);
    if (at.line < Memo()->TopLine() ||
        at.line >= Memo()->TopLine() + static_cast<std::size_t>(Memo()->FullRows()))
      Memo()->ScrollToLine(at.line);
  }
  // The whole text is one run [0, length). A negative offset gives the empty run 0..0.
  QString attributes(int offset, int* start, int* end) const override {
    // One run of plain text, no attributes.
    *start = 0;
    *end = offset < 0 ? 0 : LogMemoLength(Text());
    return {};
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                       int* end) const override {
    // Other boundaries fall back to Qt's default implementation.
    if (type != QAccessible::LineBoundary)
      return QAccessibleTextInterface::textAtOffset(offset, type, start, end);
    // A line by itself, without walking the whole text into a string.
    const Position at = LogMemoPositionOf(Text(), offset);
    *start = LogMemoOffsetOf(Text(), Position{at.line, 0});
    const QString line = ToQString(Text().Line(at.line));
    *end = *start + static_cast<int>(line.size());
    return line;
  }

  // --- the editable text interface ---
  void deleteText(int start, int end) override { replaceText(start, end, QString()); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  // This is a no-op on a read-only memo. Otherwise it selects the range and inserts over it, so
  // deleteText and insertText, which route here, behave as typing.
  void replaceText(int start, int end, const QString& text) override {
    if (Memo()->isReadOnly()) return;
    Memo()->SetSelection(LogMemoPositionOf(Text(), start), LogMemoPositionOf(Text(), end));
    Memo()->insertPlainText(text);
  }

 private:
  // widget() is the LogMemo given to the constructor, which is why the static_cast holds.
  LogMemo* Memo() const { return static_cast<LogMemo*>(widget()); }
  const MemoText& Text() const { return Memo()->Text(); }
};

QAccessibleInterface* MakeLogMemoInterface(const QString& className, QObject* object) {
  // Returns nullptr for any other class or non-widget, which leaves that object to other
  // factories.
  if (className != QLatin1String("LogMemo") || object == nullptr || !object->isWidgetType())
    return nullptr;
  return new LogMemoAccessible(static_cast<LogMemo*>(object));
}

}  // namespace

void InstallLogMemoAccessibility() {
  static std::once_flag installed;
  // call_once makes repeated or concurrent calls install the factory just once.
  std::call_once(installed, [] { QAccessible::installFactory(&MakeLogMemoInterface); });
}

int LogMemoLength(const MemoText& text) {
  // Breaks are one unit here ("\n"), two in Length ("\r\n").
  return static_cast<int>(text.Length() - (text.LineCount() - 1) + text.BeyondBmp());
}

// Offsets and positions are found from whichever end of the text is nearer, so that a
// reader following the end of a long log costs only the lines near it.

int LogMemoOffsetOf(const MemoText& text, Position position) {
  // Clamping first means an out-of-range position still yields an offset inside the text.
  position = text.Clamped(position);
  const std::wstring_view at = text.Line(position.line);
  // In the first half, each earlier line adds its units plus one break. Otherwise, the units from
  // the position to the end are subtracted from the length. For lines "abc" and "de", position
  // (1,1) gives after = 1, so 6 - 1 = 5.
  if (position.line < text.LineCount() / 2) {
    int offset = 0;
    for (std::size_t i = 0; i < position.line; ++i) offset += Utf16Length(text.Line(i)) + 1;
    return offset + Utf16Length(at.substr(0, position.column));
  }
  int after = Utf16Length(at.substr(position.column));
  for (std::size_t i = position.line + 1; i < text.LineCount(); ++i)
    after += 1 + Utf16Length(text.Line(i));
  return LogMemoLength(text) - after;
}

namespace {

// The column of line that starts offset UTF-16 units into it (its end when past it).
std::size_t ColumnAtUnits(std::wstring_view line, int offset) {
  // With a 32-bit wchar_t, an offset that falls inside a surrogate pair moves the column past that
  // character, because units jumps by 2.
  std::size_t column = 0;
  for (int units = 0; column < line.size() && units < offset; ++column)
    units += Utf16Length(line.substr(column, 1));
  return column;
}

}  // namespace

Position LogMemoPositionOf(const MemoText& text, int offset) {
  // Offsets at or below 0 map to the start, and offsets at or past the length map to End().
  if (offset <= 0) return Position{};
  const int length = LogMemoLength(text);
  if (offset >= length) return text.End();
  if (offset <= length / 2) {
    for (std::size_t i = 0; i < text.LineCount(); ++i) {
      const std::wstring_view line = text.Line(i);
      const int units = Utf16Length(line);
      // An offset equal to a line's units is that line's end, before its break.
      if (offset <= units) return Position{i, ColumnAtUnits(line, offset)};
      offset -= units + 1;
    }
    return text.End();
  }
  // From the end: the line whose start is at or before offset.
  int start = length;
  for (std::size_t i = text.LineCount(); i-- > 0;) {
    const std::wstring_view line = text.Line(i);
    start -= Utf16Length(line);
    if (offset >= start) return Position{i, ColumnAtUnits(line, offset - start)};
    start -= 1;  // the break before it
  }
  return Position{};
}

void TellCaretMoved(LogMemo* memo, const MemoText& text) {
  // Every Tell sends nothing unless Qt accessibility is active.
  if (!Listening()) return;
  QAccessibleTextCursorEvent event(memo, LogMemoOffsetOf(text, text.Caret()));
  QAccessible::updateAccessibility(&event);
}

void TellSelectionChanged(LogMemo* memo, const MemoText& text) {
  if (!Listening()) return;
  QAccessibleTextSelectionEvent event(memo, LogMemoOffsetOf(text, text.SelectionStart()),
                                      LogMemoOffsetOf(text, text.SelectionEnd()));
  // The caret is given separately because it may sit at either end of the selection.
  event.setCursorPosition(LogMemoOffsetOf(text, text.Caret()));
  QAccessible::updateAccessibility(&event);
}

TextChangeWatch::TextChangeWatch(LogMemo* memo, const MemoText& text, std::wstring_view lines,
                                 std::size_t keepLines)
    : memo_(memo), text_(text), listening_(Listening()) {
  if (!listening_) return;
  newLines_ = LineBreaks(lines) + 1;
  wasEmpty_ = text.Length() == 0;
  const std::size_t old = wasEmpty_ ? 0 : text.LineCount();
  const std::size_t stored = old + newLines_;
  const std::size_t dropping = keepLines != 0 && stored > keepLines ? stored - keepLines : 0;
  droppingLines_ = std::min(dropping, old);
  if (droppingLines_ == 0) return;
  dropping_ = Lines(text, 0, droppingLines_ - 1);
  // The break after the last line dropped goes with it while old lines stay; once every old
  // line goes, the whole old text goes.
  if (droppingLines_ < old) dropping_ += QLatin1Char('\n');
}

void TextChangeWatch::Tell(std::size_t dropped) const {
  if (!listening_) return;
  // The removal is reported at offset 0 only when the caller says lines went and text was
  // captured.
  if (dropped != 0 && !dropping_.isEmpty()) {
    QAccessibleTextRemoveEvent removed(memo_, 0, dropping_);
    QAccessible::updateAccessibility(&removed);
  }
  // What arrived: the lines at the end, after a break unless they are the whole text.
  const std::size_t arrived = std::min(newLines_, text_.LineCount());
  const std::size_t first = text_.LineCount() - arrived;
  QString inserted = Lines(text_, first, text_.LineCount() - 1);
  // The inserted text starts with the break before it, except when it forms the whole text.
  if (!wasEmpty_ && first != 0) inserted.prepend(QLatin1Char('\n'));
  // The insert sits at the end of the text, so its offset is the length minus its size.
  QAccessibleTextInsertEvent event(memo_, LogMemoLength(text_) - static_cast<int>(inserted.size()),
                                   inserted);
  QAccessible::updateAccessibility(&event);
  TellCaretMoved(memo_, text_);
}

EditWatch::EditWatch(LogMemo* memo, const MemoText& text)
    : memo_(memo), text_(text), listening_(Listening()) {
  // The whole old text is snapshotted only while a reader listens, because Tell diffs against it.
  if (listening_) before_ = memo->toPlainText();
}

void EditWatch::Tell() const {
  if (!listening_) return;
  const QString after = memo_->toPlainText();
  // The changed part: what lies between the common start and the common end.
  qsizetype head = 0;
  const qsizetype shorter = std::min(before_.size(), after.size());
  while (head < shorter && before_.at(head) == after.at(head)) ++head;
  qsizetype tail = 0;
  // The suffix is limited to what lies past the prefix, so the two never overlap. For example,
  // "abcd" to "abXd" gives head 2 and tail 1, so "c" is removed and "X" inserted at 2.
  while (tail < shorter - head &&
         before_.at(before_.size() - 1 - tail) == after.at(after.size() - 1 - tail))
    ++tail;
  const QString removed = before_.mid(head, before_.size() - head - tail);
  const QString inserted = after.mid(head, after.size() - head - tail);
  const auto at = static_cast<int>(head);
  // A replacement is sent as one update, a pure removal or insertion as its own event, and no
  // change sends only the caret.
  if (!removed.isEmpty() && !inserted.isEmpty()) {
    QAccessibleTextUpdateEvent event(memo_, at, removed, inserted);
    QAccessible::updateAccessibility(&event);
  } else if (!removed.isEmpty()) {
    QAccessibleTextRemoveEvent event(memo_, at, removed);
    QAccessible::updateAccessibility(&event);
  } else if (!inserted.isEmpty()) {
    QAccessibleTextInsertEvent event(memo_, at, inserted);
    QAccessible::updateAccessibility(&event);
  }
  TellCaretMoved(memo_, text_);
}
