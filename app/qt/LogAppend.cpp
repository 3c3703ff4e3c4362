#include "LogAppend.h"

#include <QPlainTextEdit>
#include <QRect>
#include <QScrollBar>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstddef>

#include "LogPlace.h"

namespace {

using Position = MemoText::Position;

// A line is a block; its column is the offset within the block.
Position PositionAt(const QTextDocument& document, int offset) {
  const QTextBlock block = document.findBlock(offset);
  return Position{static_cast<std::size_t>(block.blockNumber()),
                  static_cast<std::size_t>(offset - block.position())};
}

int OffsetOf(const QTextDocument& document, Position position) {
  const QTextBlock block = document.findBlockByNumber(static_cast<int>(position.line));
  if (!block.isValid()) return document.characterCount() - 1;
  return block.position() + std::min(static_cast<int>(position.column), block.length() - 1);
}

}  // namespace

void AppendLogLines(QPlainTextEdit& log, const QString& lines) {
  QTextDocument& document = *log.document();
  QScrollBar& bar = *log.verticalScrollBar();
  const QTextCursor cursor = log.textCursor();
  // The lines in view, the last one whole or in part: what the operator sees of the log.
  const QRect view = log.viewport()->rect();
  const QTextBlock topBlock = log.cursorForPosition(view.topLeft()).block();
  const int bottomLine = log.cursorForPosition(view.bottomLeft()).blockNumber();
  const auto top = static_cast<std::size_t>(std::max(0, topBlock.blockNumber()));
  const bool follows =
      LogFollowsEnd(cursor.hasSelection(), top,
                    static_cast<std::size_t>(std::max(0, bottomLine - topBlock.blockNumber()) + 1),
                    static_cast<std::size_t>(document.blockCount()));
  // The scroll bar counts rows, a wrapped line's each.
  const int rowInTopBlock = std::max(0, bar.value() - topBlock.firstLineNumber());
  const LogPlace before{PositionAt(document, cursor.anchor()),
                        PositionAt(document, cursor.position()), top};
  // An empty log's one block takes the first line; the log drops its oldest blocks beyond
  // its maximum once the lines are in.
  const int blocksBefore = document.isEmpty() ? 0 : document.blockCount();
  log.appendPlainText(lines);
  const int added = static_cast<int>(lines.count(QLatin1Char('\n'))) + 1;
  const auto dropped =
      static_cast<std::size_t>(std::max(0, blocksBefore + added - document.blockCount()));

  if (follows) {
    log.moveCursor(QTextCursor::End);
    bar.setValue(bar.maximum());
    return;
  }
  const LogPlace kept = LogPlaceAfterTrim(before, dropped);
  const int anchor = OffsetOf(document, kept.anchor);
  const int caret = OffsetOf(document, kept.caret);
  if (log.textCursor().anchor() != anchor || log.textCursor().position() != caret) {
    QTextCursor place(&document);
    place.setPosition(anchor);
    place.setPosition(caret, QTextCursor::KeepAnchor);
    log.setTextCursor(place);  // which scrolls the caret into view: the view is set after
  }
  // The rows of a wrapped first line scrolled past stay scrolled past, while that line stays.
  const bool topStays = before.top >= dropped;
  const QTextBlock keptTop = document.findBlockByNumber(static_cast<int>(kept.top));
  bar.setValue(keptTop.firstLineNumber() + (topStays ? rowInTopBlock : 0));
}
