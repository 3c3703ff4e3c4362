// The event log's text box in Qt: an ordinary editable multi-line text box (caret, selection
// by keys and the mouse, typing, the clipboard, the context menu, the wheel, focus in the tab
// order) over the window-free line store the Win32 log uses too (MemoText). It draws only the
// lines in view, so appending a block of lines costs only those lines however many the log
// holds: a text edit lays out every line it is given, which at the bus's full rate leaves the
// window no time for anything else. Lines are not wrapped; a long line scrolls sideways.
//
// Drawn as the plain text edit it stands in for draws: the widget's font, the document's
// 4-pixel margin, the palette's base, text and highlight colours.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QString>
#include <cstddef>
#include <string_view>

#include "MemoMoves.h"
#include "MemoText.h"

class QMenu;

class LogMemo : public QAbstractScrollArea {
  Q_OBJECT
 public:
  using Position = MemoText::Position;

  // The gap between the frame and the text, the plain text edit's document margin.
  static constexpr int kMargin = 4;

  explicit LogMemo(QWidget* parent = nullptr);
  ~LogMemo() override;

  // --- the text ---
  const MemoText& Text() const { return text_; }
  // The whole text, '\n' between lines.
  QString toPlainText() const;
  // Replaces the whole text; the caret at the start, nothing selected, the view at the top.
  void setPlainText(const QString& text);
  void clear() { setPlainText(QString()); }
  // Appends lines ('\n' or "\r\n" between them) by the log's rule for the operator's place
  // (LogPlace.h), keeping the newest keepLines (0: all). Returns the lines dropped from the
  // top.
  std::size_t AppendLines(std::wstring_view lines, std::size_t keepLines);
  bool isReadOnly() const { return readOnly_; }
  void setReadOnly(bool readOnly);

  // --- caret and selection ---
  void SetSelection(Position anchor, Position caret);
  void selectAll();
  void copy();
  void cut();
  void paste();
  // Deletes the selection.
  void DeleteSelection();
  // Puts text in place of the selection (or at the caret), as typing does.
  void insertPlainText(const QString& text);

  // --- what is shown ---
  // The first line in view and the lines the view shows whole (at least one).
  std::size_t TopLine() const { return top_; }
  int FullRows() const;
  int LineHeight() const;
  // The text position under a point of the viewport; points beside the lines go to the
  // nearest line.
  Position PositionAt(QPoint point) const;
  // Where a position is drawn, in viewport coordinates: its line's row, one pixel wide.
  QRect RectOf(Position position) const;
  // Shows line top first (clamped to the text).
  void ScrollToLine(std::size_t top);

  // The menu the right button and the menu key open; the caller owns it.
  QMenu* CreateStandardContextMenu();

 signals:
  // After each change of the text, by the operator or by the program.
  void textChanged();
  void cursorPositionChanged();
  void selectionChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  int XOf(Position position) const;
  std::size_t ColumnAt(std::size_t line, int x) const;
  // After the text changed: the scroll ranges, the caret in view, repainted, told.
  void Edited();
  // After the caret or the selection moved: the caret in view, repainted, told.
  void Moved(bool keepGoal = false);
  void KeepCaretVisible();
  void UpdateScrollRanges();
  void RestartBlink();
  // Signals and accessibility events for a move from where the caret and selection were.
  void Told(Position caretBefore, Position anchorBefore);
  // Offers the selection to X11's primary selection, where there is one.
  void OfferPrimarySelection();
  void MoveVertically(long long lines, bool extend);

  MemoText text_;
  std::size_t top_ = 0;
  int widest_ = 0;         // the widest line measured so far, for the sideways scroll
  MemoVertical vertical_;  // the column moves up and down keep
  bool readOnly_ = false;
  bool dragging_ = false;
  bool caretShown_ = false;
  QBasicTimer blink_;
  QBasicTimer dragScroll_;
  QPoint dragPoint_;
};
