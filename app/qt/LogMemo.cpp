/*
 * Implements LogMemo as a QAbstractScrollArea whose vertical scroll bar counts whole lines, so its
 * value is the first line shown (top_), and whose horizontal bar counts pixels against the widest
 * line measured so far. Each change passes through MemoText text_. Edits are wrapped in an
 * EditWatch and finish in Edited. Caret and selection moves save the caret and anchor first and
 * hand them to Told, which compares them with the new ones to raise signals, accessibility events
 * and the X11 primary selection. Painting draws only the rows from top_ to the viewport's bottom.
 * Up and down moves keep a goal column in vertical_, which other moves and edits forget.
 */
#include "LogMemo.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimerEvent>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "LogMemoAccessible.h"
#include "LogPlace.h"
#include "MemoMoves.h"

namespace {

using Position = MemoText::Position;

// fromWCharArray reads wchar_t as UTF-16 or UCS-4, whichever the platform's wchar_t is, so a line
// converts the same way on Windows and elsewhere.
QString ToQString(std::wstring_view text) {
  return QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::wstring ToWide(const QString& text) {
  return text.toStdWString();
}

// The keys that move the caret along the text, and whether they extend the selection.
struct AlongKey {
  QKeySequence::StandardKey key;
  MemoMove move;
  bool extend;
};
// keyPressEvent searches this table in order and acts on the first entry the key matches. Line and
// block keys map to the same moves because lines are never wrapped here, so a line is a block.
constexpr AlongKey kAlongKeys[] = {
    {QKeySequence::MoveToNextChar, MemoMove::Right, false},
    {QKeySequence::SelectNextChar, MemoMove::Right, true},
    {QKeySequence::MoveToPreviousChar, MemoMove::Left, false},
    {QKeySequence::SelectPreviousChar, MemoMove::Left, true},
    {QKeySequence::MoveToNextWord, MemoMove::WordRight, false},
    {QKeySequence::SelectNextWord, MemoMove::WordRight, true},
    {QKeySequence::MoveToPreviousWord, MemoMove::WordLeft, false},
    {QKeySequence::SelectPreviousWord, MemoMove::WordLeft, true},
    {QKeySequence::MoveToStartOfLine, MemoMove::LineStart, false},
    {QKeySequence::SelectStartOfLine, MemoMove::LineStart, true},
    {QKeySequence::MoveToStartOfBlock, MemoMove::LineStart, false},
    {QKeySequence::SelectStartOfBlock, MemoMove::LineStart, true},
    {QKeySequence::MoveToEndOfLine, MemoMove::LineEnd, false},
    {QKeySequence::SelectEndOfLine, MemoMove::LineEnd, true},
    {QKeySequence::MoveToEndOfBlock, MemoMove::LineEnd, false},
    {QKeySequence::SelectEndOfBlock, MemoMove::LineEnd, true},
    {QKeySequence::MoveToStartOfDocument, MemoMove::TextStart, false},
    {QKeySequence::SelectStartOfDocument, MemoMove::TextStart, true},
    {QKeySequence::MoveToEndOfDocument, MemoMove::TextEnd, false},
    {QKeySequence::SelectEndOfDocument, MemoMove::TextEnd, true},
};

// The keys that move the caret up and down: by a line (1) or a page (0), and which way.
struct UpDownKey {
  QKeySequence::StandardKey key;
  int lines;  // 0: a page
  int sign;
  bool extend;
};
// For the page entries the step is FullRows() at the moment of the key press, so a taller window
// pages further.
constexpr UpDownKey kUpDownKeys[] = {
    {QKeySequence::MoveToNextLine, 1, 1, false},
    {QKeySequence::SelectNextLine, 1, 1, true},
    {QKeySequence::MoveToPreviousLine, 1, -1, false},
    {QKeySequence::SelectPreviousLine, 1, -1, true},
    {QKeySequence::MoveToNextPage, 0, 1, false},
    {QKeySequence::SelectNextPage, 0, 1, true},
    {QKeySequence::MoveToPreviousPage, 0, -1, false},
    {QKeySequence::SelectPreviousPage, 0, -1, true},
};

// The texts of a plain text edit's own menu, in the application's language.
QString MenuText(const char* text) {
  // The context is the plain text edit's own, so the menu picks up Qt's existing translations of
  // these texts.
  return QCoreApplication::translate("QWidgetTextControl", text);
}

QString WithShortcut(const QString& text, QKeySequence::StandardKey key) {
  const QKeySequence sequence(key);
  // UnknownKey, and a key the platform does not bind, give an empty sequence, so the text is shown
  // without a tab and shortcut, as for Delete.
  if (sequence.isEmpty()) return text;
  return text + QLatin1Char('\t') + sequence.toString(QKeySequence::NativeText);
}

}  // namespace

LogMemo::LogMemo(QWidget* parent) : QAbstractScrollArea(parent) {
  InstallLogMemoAccessibility();
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  // The vertical bar counts lines, so one step of the bar or the wheel is one line.
  verticalScrollBar()->setSingleStep(1);
  // Gives the bars ranges that fit the empty text and the initial viewport size, before anything
  // is shown.
  UpdateScrollRanges();
}

LogMemo::~LogMemo() = default;

// --- the text -----------------------------------------------------------------------------

QString LogMemo::toPlainText() const {
  QString text;
  text.reserve(static_cast<qsizetype>(text_.Length()));
  for (std::size_t i = 0; i < text_.LineCount(); ++i) {
    if (i != 0) text += QLatin1Char('\n');
    text += ToQString(text_.Line(i));
  }
  return text;
}

void LogMemo::setPlainText(const QString& text) {
  const EditWatch watch(this, text_);
  text_.SetText(ToWide(text));
  // The old view, the widest line and the goal column all belong to the old text, so they are
  // reset before the ranges are recomputed.
  top_ = 0;
  widest_ = 0;
  vertical_.Forget();
  horizontalScrollBar()->setValue(0);
  UpdateScrollRanges();
  verticalScrollBar()->setValue(0);
  viewport()->update();
  watch.Tell();
  emit textChanged();
  emit cursorPositionChanged();
}

std::size_t LogMemo::AppendLines(std::wstring_view lines, std::size_t keepLines) {
  const TextChangeWatch watch(this, text_, lines, keepLines);
  // AppendToLog is given the rows the view shows whole, so it can decide whether the operator is
  // following the end. It returns whether the view follows, the line to show first, and how many
  // lines were dropped.
  const LogAppended appended =
      AppendToLog(text_, top_, static_cast<std::size_t>(FullRows()), lines, keepLines);
  // The ranges must match the new line count before either scroll, because ScrollToLine clamps to
  // the bar's maximum.
  UpdateScrollRanges();
  if (appended.followed) {
    vertical_.Forget();
    // The line count is past the bar's maximum, so the clamp in ScrollToLine lands on the last
    // full page.
    ScrollToLine(text_.LineCount());
    KeepCaretVisible();
  } else {
    // The operator is reading: the text in view stays in view, wherever the caret is.
    ScrollToLine(appended.top);
  }
  viewport()->update();
  // The count of dropped lines goes to the watch so the accessibility update can account for lines
  // leaving the top.
  watch.Tell(appended.dropped);
  emit textChanged();
  return appended.dropped;
}

void LogMemo::setReadOnly(bool readOnly) {
  if (readOnly_ == readOnly) return;
  readOnly_ = readOnly;
  // Input methods are offered only while the text can be edited.
  setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
  // The event names readOnly and editable as the states that changed, so assistive tools read both
  // afresh.
  QAccessibleStateChangeEvent event(this, [] {
    QAccessible::State changed;
    changed.readOnly = true;
    changed.editable = true;
    return changed;
  }());
  QAccessible::updateAccessibility(&event);
  viewport()->update();
}

// --- caret and selection ------------------------------------------------------------------

void LogMemo::SetSelection(Position anchor, Position caret) {
  // Saved so that Told can report only what actually changed.
  const Position caretBefore = text_.Caret();
  const Position anchorBefore = text_.Anchor();
  text_.Select(anchor, caret);
  // An explicit selection is not an up or down move, so the next such move starts from the new
  // caret's x.
  vertical_.Forget();
  KeepCaretVisible();
  RestartBlink();
  viewport()->update();
  Told(caretBefore, anchorBefore);
}

void LogMemo::selectAll() {
  SetSelection(Position{}, text_.End());
}

void LogMemo::copy() {
  if (!text_.HasSelection()) return;
  QApplication::clipboard()->setText(ToQString(text_.SelectedText()));
}

void LogMemo::cut() {
  if (readOnly_ || !text_.HasSelection()) return;
  copy();
  DeleteSelection();
}

void LogMemo::paste() {
  if (readOnly_) return;
  const QString pasted = QApplication::clipboard()->text();
  if (pasted.isEmpty()) return;
  insertPlainText(pasted);
}

void LogMemo::DeleteSelection() {
  if (readOnly_ || !text_.HasSelection()) return;
  insertPlainText(QString());
}

void LogMemo::insertPlainText(const QString& typed) {
  const std::wstring text = ToWide(typed);
  const EditWatch watch(this, text_);
  text_.ReplaceSelection(text);
  watch.Tell();
  Edited();
}

// --- what is shown ------------------------------------------------------------------------

int LogMemo::LineHeight() const {
  // The font's height is fractional, so it is rounded up. The minimum of one keeps the divisions
  // in FullRows and PositionAt away from zero.
  return std::max(1, static_cast<int>(std::ceil(QFontMetricsF(font()).height())));
}

int LogMemo::FullRows() const {
  // For example, a 200-pixel viewport with 16-pixel lines gives (200 − 4) / 16 = 12 full rows. A
  // partly shown last row is not counted.
  return std::max(1, (viewport()->height() - kMargin) / LineHeight());
}

int LogMemo::XOf(Position position) const {
  // Clamping keeps a line or column beyond the text from reading past the store.
  position = text_.Clamped(position);
  const std::wstring_view line = text_.Line(position.line);
  return static_cast<int>(std::lround(
      QFontMetricsF(font()).horizontalAdvance(ToQString(line.substr(0, position.column)))));
}

std::size_t LogMemo::ColumnAt(std::size_t line, int x) const {
  const std::wstring_view text = text_.Line(line);
  const QFontMetricsF metrics(font());
  // ColumnNearest gets the line's length, the x, and a function giving the right edge of character
  // i, measured as the width of the prefix through i.
  return ColumnNearest(text.size(), x, [&text, &metrics](std::size_t i) {
    return metrics.horizontalAdvance(ToQString(text.substr(0, i + 1)));
  });
}

Position LogMemo::PositionAt(QPoint point) const {
  // Above the view: the line above; in the margin over the first line: that line.
  const long long row = point.y() < 0         ? -1
                        : point.y() < kMargin ? 0
                                              : (point.y() - kMargin) / LineHeight();
  // With 16-pixel lines, y = 40 gives row (40 − 4) / 16 = 2, y = 2 gives row 0, and y = −5 gives
  // row −1. LineAtRow turns the row into a line index from top_ within the line count.
  const std::size_t line = LineAtRow(top_, row, text_.LineCount());
  return Position{line, ColumnAt(line, point.x() - kMargin + horizontalScrollBar()->value())};
}

QRect LogMemo::RectOf(Position position) const {
  position = text_.Clamped(position);
  // Signed, so a position above the view gives a negative row and a rectangle above the viewport.
  const long long row = static_cast<long long>(position.line) - static_cast<long long>(top_);
  const int x = kMargin + XOf(position) - horizontalScrollBar()->value();
  return QRect(x, kMargin + static_cast<int>(row) * LineHeight(), 1, LineHeight());
}

void LogMemo::ScrollToLine(std::size_t top) {
  QScrollBar* bar = verticalScrollBar();
  const std::size_t last = static_cast<std::size_t>(bar->maximum());
  bar->setValue(static_cast<int>(std::min(top, last)));
  top_ = static_cast<std::size_t>(bar->value());
}

void LogMemo::UpdateScrollRanges() {
  const int rows = FullRows();
  const auto lines = static_cast<long long>(text_.LineCount());
  QScrollBar* vertical = verticalScrollBar();
  vertical->setPageStep(rows);
  // The maximum leaves the last page full. With 100 lines and 12 rows the range is 0 to 88, and
  // with 12 lines or fewer it is 0.
  vertical->setRange(0, static_cast<int>(std::max(0LL, lines - rows)));
  QScrollBar* horizontal = horizontalScrollBar();
  const int width = viewport()->width();
  horizontal->setPageStep(std::max(1, width));
  horizontal->setSingleStep(std::max(1, QFontMetrics(font()).averageCharWidth()));
  // The widest line plus both margins and the one-pixel caret. For example, a 500-pixel line in a
  // 300-pixel viewport allows 500 + 8 + 1 − 300 = 209 pixels of sideways scroll.
  horizontal->setRange(0, std::max(0, widest_ + 2 * kMargin + 1 - width));
  // setRange clamps the bar's value into the new range, so top_ is read back rather than assumed.
  top_ = static_cast<std::size_t>(vertical->value());
}

void LogMemo::KeepCaretVisible() {
  const Position caret = text_.Caret();
  const int x = XOf(caret);
  // The caret can sit on a line not yet painted and so never measured. Widening the range first
  // lets the sideways scroll reach it.
  if (x > widest_) {
    widest_ = x;
    UpdateScrollRanges();
  }
  QScrollBar* horizontal = horizontalScrollBar();
  // The width given is the viewport's less both margins and the caret's pixel, the room the text
  // has for the caret.
  const MemoScroll shown = ScrollShowingCaret(MemoScroll{top_, horizontal->value()}, caret.line, x,
                                              static_cast<std::size_t>(FullRows()),
                                              viewport()->width() - 2 * kMargin - 1);
  if (shown.top != top_) ScrollToLine(shown.top);
  horizontal->setValue(shown.left);
}

void LogMemo::Edited() {
  // After an edit, an old goal column no longer refers to the same text.
  vertical_.Forget();
  UpdateScrollRanges();
  KeepCaretVisible();
  RestartBlink();
  viewport()->update();
  emit textChanged();
  emit cursorPositionChanged();
  OfferPrimarySelection();
}

void LogMemo::Moved(bool keepGoal) {
  // Only MoveVertically passes true, so repeated up and down keys keep the column they started
  // from across shorter lines.
  if (!keepGoal) vertical_.Forget();
  KeepCaretVisible();
  RestartBlink();
  viewport()->update();
}

void LogMemo::Told(Position caretBefore, Position anchorBefore) {
  const bool caretMoved = text_.Caret() != caretBefore;
  // The selection changed if the anchor moved, or if the caret moved while a selection existed
  // before or exists now. A caret moving with nothing selected before or after changes no
  // selection.
  const bool selectionChanged =
      text_.Anchor() != anchorBefore ||
      (caretMoved && (text_.HasSelection() || caretBefore != anchorBefore));
  if (caretMoved) {
    TellCaretMoved(this, text_);
    emit cursorPositionChanged();
  }
  if (selectionChanged) {
    TellSelectionChanged(this, text_);
    emit this->selectionChanged();
    OfferPrimarySelection();
  }
}

void LogMemo::OfferPrimarySelection() {
  QClipboard* clipboard = QApplication::clipboard();
  // Only platforms with a primary selection take part, and an empty selection is never offered.
  if (!clipboard->supportsSelection() || !text_.HasSelection()) return;
  clipboard->setText(ToQString(text_.SelectedText()), QClipboard::Selection);
}

void LogMemo::RestartBlink() {
  caretShown_ = true;
  // The timer fires twice per flash period, showing and then hiding the caret. A flash time of 0
  // means no blinking: the caret stays shown.
  const int flash = QApplication::cursorFlashTime();
  if (hasFocus() && flash > 0)
    blink_.start(flash / 2, this);
  else
    blink_.stop();
}

void LogMemo::MoveVertically(long long lines, bool extend) {
  const Position caret = text_.Caret();
  const Position anchorBefore = text_.Anchor();
  // The x of the caret is passed as a function, so vertical_ measures it only when it needs a new
  // goal column.
  const Position to = vertical_.Move(
      text_, lines, [this, caret] { return XOf(caret); },
      [this](std::size_t line, int x) { return ColumnAt(line, x); });
  text_.MoveCaret(to, extend);
  Moved(true);
  Told(caret, anchorBefore);
}

// --- painting -----------------------------------------------------------------------------

void LogMemo::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QPalette& pal = palette();
  // The window's colours as its state has them; the selection's as the focus has them, so
  // that it shows, dimmed, while another control has the focus (as in a text edit).
  const QPalette::ColorGroup focus = hasFocus() ? QPalette::Active : QPalette::Inactive;
  // The whole viewport is filled first, because only lines with text are drawn below.
  painter.fillRect(viewport()->rect(), pal.brush(QPalette::Base));
  painter.setFont(font());
  const QFontMetricsF metrics(font());
  const int lineHeight = LineHeight();
  const int left = kMargin - horizontalScrollBar()->value();
  const qreal ascent = metrics.ascent();
  const Position from = text_.SelectionStart();
  const Position to = text_.SelectionEnd();
  const int height = viewport()->height();
  // Collected locally and compared after the loop, so the ranges change at most once per paint.
  int widest = widest_;
  // Rows run from top_ until the first row that starts at or below the viewport's bottom. A partly
  // shown last row is still drawn.
  for (std::size_t line = top_, row = 0; line < text_.LineCount(); ++line, ++row) {
    const int y = kMargin + static_cast<int>(row) * lineHeight;
    if (y >= height) break;
    const QString text = ToQString(text_.Line(line));
    const qreal width = metrics.horizontalAdvance(text);
    widest = std::max(widest, static_cast<int>(std::ceil(width)));
    const QPointF baseline(left, y + ascent);
    // A line outside the selection is drawn in one piece in the text colour.
    if (!text_.HasSelection() || line < from.line || line > to.line) {
      painter.setPen(pal.color(QPalette::Text));
      painter.drawText(baseline, text);
      continue;
    }
    // The selected part of the line: highlighted, the line break too for a line it goes on from.
    const auto column = [this, line](std::size_t c) {
      // Columns count wchar_t units and QString counts UTF-16 units. Converting the prefix gives
      // the matching QString length. Where wchar_t is 32 bits, a character outside the BMP is one
      // column but two QString units.
      return static_cast<qsizetype>(
          QString::fromWCharArray(text_.Line(line).data(), static_cast<qsizetype>(c)).size());
    };
    const qsizetype start = line == from.line ? column(from.column) : 0;
    const qsizetype end = line == to.line ? column(to.column) : text.size();
    const qreal x0 = metrics.horizontalAdvance(text.left(start));
    const qreal x1 = metrics.horizontalAdvance(text.left(end));
    // A space's width stands for the line break, so a selection running on past this line shows
    // the break as selected.
    const qreal breakWidth = line < to.line ? metrics.horizontalAdvance(QLatin1Char(' ')) : 0;
    painter.fillRect(QRectF(left + x0, y, x1 - x0 + breakWidth, lineHeight),
                     pal.brush(focus, QPalette::Highlight));
    painter.setPen(pal.color(QPalette::Text));
    // The line is drawn as three pieces so the selected middle gets the highlighted text colour
    // over the highlight.
    painter.drawText(baseline, text.left(start));
    painter.drawText(QPointF(left + x1, y + ascent), text.mid(end));
    painter.setPen(pal.color(focus, QPalette::HighlightedText));
    painter.drawText(QPointF(left + x0, y + ascent), text.mid(start, end - start));
  }
  // With focus, in its shown phase of the blink, and editable. A read-only log shows no caret.
  if (hasFocus() && caretShown_ && !readOnly_) {
    const QRect caret = RectOf(text_.Caret());
    // RectOf can return a row off the view, so only an on-screen caret is painted.
    if (caret.bottom() >= 0 && caret.top() < height)
      painter.fillRect(caret, pal.brush(QPalette::Text));
  }
  if (widest != widest_) {
    // The sideways range follows the widest line seen; set once painting is over.
    widest_ = widest;
    QMetaObject::invokeMethod(
        this, [this] { UpdateScrollRanges(); }, Qt::QueuedConnection);
  }
}

void LogMemo::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A new height changes the number of full rows and a new width changes the sideways range.
  UpdateScrollRanges();
}

void LogMemo::scrollContentsBy(int, int) {
  // The bar's value is the first line, so scrolling only rereads it and repaints. Nothing is
  // scrolled pixel by pixel.
  top_ = static_cast<std::size_t>(verticalScrollBar()->value());
  viewport()->update();
}

void LogMemo::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    // Widths measured in the old font are forgotten. The next paint measures the lines in view
    // again.
    widest_ = 0;
    UpdateScrollRanges();
    viewport()->update();
  }
}

void LogMemo::timerEvent(QTimerEvent* event) {
  if (event->timerId() == blink_.timerId()) {
    caretShown_ = !caretShown_;
    // Only the caret's one-pixel rectangle is repainted on each tick.
    viewport()->update(RectOf(text_.Caret()));
    return;
  }
  if (event->timerId() == dragScroll_.timerId()) {
    // Dragging beyond the lines shown: the view scrolls and the selection follows.
    const int y = dragPoint_.y();
    // Each tick scrolls one line toward the pointer and then extends the selection to the line now
    // under it, so a drag held outside keeps selecting.
    if (y < 0)
      ScrollToLine(top_ > 0 ? top_ - 1 : 0);
    else if (y >= viewport()->height())
      ScrollToLine(top_ + 1);
    const Position caretBefore = text_.Caret();
    const Position anchorBefore = text_.Anchor();
    text_.MoveCaret(PositionAt(dragPoint_), true);
    Moved();
    Told(caretBefore, anchorBefore);
    return;
  }
  QAbstractScrollArea::timerEvent(event);
}

// --- keys ---------------------------------------------------------------------------------

void LogMemo::keyPressEvent(QKeyEvent* event) {
  const Position caretBefore = text_.Caret();
  const Position anchorBefore = text_.Anchor();
  for (const AlongKey& along : kAlongKeys) {
    // Moves are matched before editing keys and before the read-only check, so a read-only log can
    // still be navigated, selected and copied.
    if (!event->matches(along.key)) continue;
    text_.MoveCaret(CaretAfter(text_, along.move, along.extend), along.extend);
    Moved();
    Told(caretBefore, anchorBefore);
    return;
  }
  for (const UpDownKey& upDown : kUpDownKeys) {
    if (!event->matches(upDown.key)) continue;
    const long long rows = FullRows();
    const long long step = upDown.lines == 0 ? rows : upDown.lines;
    if (upDown.lines == 0) {
      // A page: the view goes a page as the caret does.
      ScrollToLine(TopAfterPage(top_, upDown.sign * step, text_.LineCount()));
    }
    MoveVertically(upDown.sign * step, upDown.extend);
    return;
  }
  if (event->matches(QKeySequence::SelectAll)) {
    selectAll();
    return;
  }
  if (event->matches(QKeySequence::Copy)) {
    copy();
    return;
  }
  if (event->matches(QKeySequence::Cut)) {
    cut();
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    paste();
    return;
  }
  if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
    // The key is consumed rather than ignored, so a parent does not act on it.
    return;  // the log keeps no history of its edits
  }
  if (readOnly_) {
    // Ignored, the key goes on to the parent widget.
    event->ignore();
    return;
  }
  // Wraps a change in the same watch-and-Edited steps that insertPlainText uses.
  const auto edit = [this](auto change) {
    const EditWatch watch(this, text_);
    change();
    watch.Tell();
    Edited();
  };
  switch (event->key()) {
    case Qt::Key_Backspace:
      edit([this] { text_.DeleteBackward(); });
      return;
    case Qt::Key_Delete:
      edit([this] { text_.DeleteForward(); });
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter inserts a CRLF pair, not a single '\n'.
      insertPlainText(QStringLiteral("\r\n"));
      return;
    default:
      break;
  }
  const QString typed = event->text();
  // Ctrl alone marks a command whose text must not be typed. Ctrl together with Alt is not treated
  // as a command.
  const bool command = (event->modifiers() & Qt::ControlModifier) != 0 &&
                       (event->modifiers() & Qt::AltModifier) == 0;
  // Only printable text is inserted. Control characters that arrive as text, such as Tab or
  // Escape, go to the parent.
  if (!typed.isEmpty() && !command && typed.at(0).isPrint()) {
    insertPlainText(typed);
    return;
  }
  event->ignore();
}

void LogMemo::inputMethodEvent(QInputMethodEvent* event) {
  // Only committed text is inserted. Text still being composed is not shown in the log.
  if (!readOnly_ && !event->commitString().isEmpty()) insertPlainText(event->commitString());
  event->accept();
}

QVariant LogMemo::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImEnabled:
      return !readOnly_;
    case Qt::ImCursorRectangle:
      return RectOf(text_.Caret()).translated(viewport()->pos());
    case Qt::ImFont:
      return font();
    case Qt::ImCursorPosition:
      return static_cast<int>(text_.Caret().column);
    case Qt::ImAnchorPosition:
      // The surrounding text is the caret's line only, so an anchor on another line is reported at
      // the caret.
      return text_.Anchor().line == text_.Caret().line ? static_cast<int>(text_.Anchor().column)
                                                       : static_cast<int>(text_.Caret().column);
    case Qt::ImSurroundingText:
      return ToQString(text_.Line(text_.Caret().line));
    case Qt::ImCurrentSelection:
      return ToQString(text_.SelectedText());
    default:
      return QAbstractScrollArea::inputMethodQuery(query);
  }
}

// --- the mouse ----------------------------------------------------------------------------

void LogMemo::mousePressEvent(QMouseEvent* event) {
  const Position caretBefore = text_.Caret();
  const Position anchorBefore = text_.Anchor();
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    // Shift keeps the anchor, so a shift-click extends the selection from where it began.
    text_.MoveCaret(PositionAt(at), shift);
    // Marks a drag started here. mouseMoveEvent extends the selection only while this is set and
    // the left button is down.
    dragging_ = true;
    Moved();
    Told(caretBefore, anchorBefore);
    return;
  }
  if (event->button() == Qt::MiddleButton && !readOnly_ &&
      QApplication::clipboard()->supportsSelection()) {
    // X11's middle-button paste: the primary selection at the point.
    const QString selected = QApplication::clipboard()->text(QClipboard::Selection);
    // The paste goes to the clicked point, not to the caret's old place.
    text_.MoveCaret(PositionAt(at), false);
    if (!selected.isEmpty()) insertPlainText(selected);
    return;
  }
  event->ignore();
}

void LogMemo::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || (event->buttons() & Qt::LeftButton) == 0) return;
  dragPoint_ = event->position().toPoint();
  // Outside the viewport vertically, a 50 ms timer keeps scrolling. Back inside, the pointer alone
  // sets the selection.
  if (dragPoint_.y() < 0 || dragPoint_.y() >= viewport()->height())
    dragScroll_.start(50, this);
  else
    dragScroll_.stop();
  const Position caretBefore = text_.Caret();
  const Position anchorBefore = text_.Anchor();
  text_.MoveCaret(PositionAt(dragPoint_), true);
  Moved();
  Told(caretBefore, anchorBefore);
}

void LogMemo::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // The auto-scroll stops with the drag, or it would go on selecting after release.
    dragging_ = false;
    dragScroll_.stop();
    return;
  }
  event->ignore();
}

void LogMemo::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  const Position caretBefore = text_.Caret();
  const Position anchorBefore = text_.Anchor();
  // A double-click selects the span WordAround returns for the clicked position.
  const auto [start, end] = WordAround(text_, PositionAt(event->position().toPoint()));
  text_.Select(start, end);
  Moved();
  Told(caretBefore, anchorBefore);
}

QMenu* LogMemo::CreateStandardContextMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("qt_edit_menu"));
  const bool selected = text_.HasSelection();
  const auto add = [menu](const QString& text, QKeySequence::StandardKey key, bool enabled,
                          auto run) {
    QAction* action = menu->addAction(WithShortcut(text, key));
    action->setEnabled(enabled);
    QObject::connect(action, &QAction::triggered, menu, run);
    return action;
  };
  // Nothing to undo: the log keeps no history of its edits, so these stay greyed.
  add(MenuText("&Undo"), QKeySequence::Undo, false, [] {});
  add(MenuText("&Redo"), QKeySequence::Redo, false, [] {});
  menu->addSeparator();
  add(MenuText("Cu&t"), QKeySequence::Cut, selected && !readOnly_, [this] { cut(); });
  add(MenuText("&Copy"), QKeySequence::Copy, selected, [this] { copy(); });
  const QMimeData* clipboard = QApplication::clipboard()->mimeData();
  // Paste is enabled only when the clipboard holds text and the log can be edited.
  const bool canPaste = !readOnly_ && clipboard != nullptr && clipboard->hasText();
  add(MenuText("&Paste"), QKeySequence::Paste, canPaste, [this] { paste(); });
  add(MenuText("Delete"), QKeySequence::UnknownKey, selected && !readOnly_,
      [this] { DeleteSelection(); });
  menu->addSeparator();
  add(MenuText("Select All"), QKeySequence::SelectAll, text_.Length() != 0,
      [this] { selectAll(); });
  return menu;
}

void LogMemo::contextMenuEvent(QContextMenuEvent* event) {
  QPoint at = event->globalPos();
  // Opened from the keyboard, the menu appears below the caret rather than at the mouse.
  if (event->reason() == QContextMenuEvent::Keyboard)
    at = viewport()->mapToGlobal(RectOf(text_.Caret()).bottomLeft());
  QMenu* menu = CreateStandardContextMenu();
  // This caller owns the menu from CreateStandardContextMenu, and the menu deletes itself when
  // closed.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(at);
}

// --- focus --------------------------------------------------------------------------------

void LogMemo::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  RestartBlink();
  viewport()->update();
}

void LogMemo::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  blink_.stop();
  // The release may go to another widget once the focus has left, so the drag and its auto-scroll
  // end here.
  dragging_ = false;
  dragScroll_.stop();
  viewport()->update();
}
