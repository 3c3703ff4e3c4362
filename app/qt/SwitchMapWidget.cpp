/*
 * Draws switch coverage as a vertically scrolled grid of cells. grid_ holds the switch range and
 * the column count that resizeEvent sets from the width. The scroll bar's value is the top row,
 * and painting reads only the cells in view, in one Cells call on coverage_. The focus switch
 * moves by key or click through SetFocusSwitch, which clamps it, scrolls it into view, repaints
 * and refreshes the reader's line.
 */
#include "SwitchMapWidget.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "SwitchCoverage.h"

SwitchMapWidget::SwitchMapWidget(const SwitchCoverage& coverage, QWidget* parent)
    : QAbstractScrollArea(parent), coverage_(coverage) {
  grid_.switches = coverage.Switches();
  focus_ = grid_.switches.first;
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A single step of one row keeps the bar's value equal to the top row's index.
  verticalScrollBar()->setSingleStep(1);
  viewport()->setBackgroundRole(QPalette::Base);
  setAccessibleName(QString::fromUtf8(kMapName));
  UpdateScrollRange();
  TellFocusLine();
}

QColor SwitchMapWidget::ColourOf(CellLook look) {
  return QColor::fromRgb(static_cast<QRgb>(LookColour(look)));
}

void SwitchMapWidget::UpdateScrollRange() {
  const int rowsInView = std::max(1, viewport()->height() / kCellHeight);
  const auto rows = static_cast<long long>(grid_.Rows());
  verticalScrollBar()->setPageStep(rowsInView);
  // The maximum keeps the last row at the bottom. For example, 100 rows with 10 in view give a
  // range of 0..90.
  verticalScrollBar()->setRange(0, static_cast<int>(std::max(0LL, rows - rowsInView)));
}

void SwitchMapWidget::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // As many columns as fit beside a scroll bar, at least one, whether the bar shows or not:
  // the columns stay while the rows come and go.
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  // For example, a width of 500, a frame of 1 and a bar of 16 give (500 - 2 - 16) / 46 = 10
  // columns.
  grid_.columns = std::max(1, (width() - 2 * frameWidth() - bar) / kCellWidth);
  // A small board's map is as tall as its rows (four at least); a big one scrolls in sixteen.
  const auto rows = static_cast<int>(std::clamp<std::size_t>(grid_.Rows(), 4, 16));
  setMaximumHeight(rows * kCellHeight + 2 * frameWidth());
  UpdateScrollRange();
  // New columns move the focus cell's row, so it is scrolled back into view.
  KeepFocusVisible();
}

void SwitchMapWidget::scrollContentsBy(int, int) {
  // Cells are placed from the bar's value while painting, so a scroll needs only a repaint.
  viewport()->update();
}

QRect SwitchMapWidget::CellRect(std::int32_t switchNumber) const {
  // Rows above the top give negative y, which places them off the viewport.
  const long long row =
      static_cast<long long>(grid_.RowOf(switchNumber)) - verticalScrollBar()->value();
  return QRect(grid_.ColumnOf(switchNumber) * kCellWidth, static_cast<int>(row) * kCellHeight,
               kCellWidth, kCellHeight);
}

std::optional<std::int32_t> SwitchMapWidget::SwitchAt(QPoint point) const {
  if (point.x() < 0 || point.y() < 0) return std::nullopt;
  const auto row = static_cast<std::size_t>(verticalScrollBar()->value() + point.y() / kCellHeight);
  // grid_ decides whether that row and column hold a switch.
  return grid_.SwitchAt(row, point.x() / kCellWidth);
}

void SwitchMapWidget::paintEvent(QPaintEvent*) {
  ++paints_;
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), palette().brush(QPalette::Base));
  if (grid_.Count() == 0) return;
  const auto firstRow = static_cast<std::size_t>(verticalScrollBar()->value());
  // One extra row covers a partly shown bottom row.
  const std::size_t rowsInView = static_cast<std::size_t>(viewport()->height() / kCellHeight) + 1;
  const std::optional<std::int32_t> first = grid_.SwitchAt(firstRow, 0);
  if (!first) return;
  // The last index is the end of the last row in view, capped at the last switch. For example, top
  // row 0, 10 columns and 11 rows give 109.
  const std::int64_t lastIndex = std::min<std::int64_t>(
      static_cast<std::int64_t>((firstRow + rowsInView) * static_cast<std::size_t>(grid_.columns)) -
          1,
      static_cast<std::int64_t>(grid_.Count()) - 1);
  const auto last = static_cast<std::int32_t>(std::int64_t{grid_.switches.first} + lastIndex);
  // One read of the cells in view, under the coverage's lock once.
  const std::vector<SwitchCell> cells = coverage_.Cells(*first, last);
  const std::optional<std::int32_t> changedLast = coverage_.LastChanged();
  QFont small = font();
  small.setPixelSize(std::max(8, font().pixelSize() > 0 ? font().pixelSize() - 1 : 10));
  painter.setFont(small);
  const QFontMetrics metrics(small);
  // Text at points, not in rectangles to align in: the map is painted every frame while
  // switches change, and laying text out in a rectangle costs several times as much.
  const int countY = kCellHeight - 3 - metrics.descent();
  // The label cache is cleared once it passes 4096 entries, which bounds it while scrolling.
  if (numbers_.size() > 4096) numbers_.clear();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const auto number =
        static_cast<std::int32_t>(std::int64_t{*first} + static_cast<std::int64_t>(i));
    const QRect cell = CellRect(number).adjusted(1, 1, -1, -1);
    const SwitchCell& c = cells[i];
    painter.fillRect(cell, ColourOf(LookOf(c)));
    painter.setPen(Qt::black);
    auto label = numbers_.find(number);
    if (label == numbers_.end()) {
      label = numbers_.emplace(number, QStaticText(QString::number(number))).first;
      // Each number is laid out once for this font and reused on later paints.
      label->second.prepare(QTransform(), small);
    }
    painter.drawStaticText(cell.left() + 2, cell.top() + 1, label->second);
    if (c.changes != 0) {
      painter.drawText(QPoint(cell.left() + kCellWidth / 2, cell.top() + countY),
                       QString::number(c.changes));
    }
    if (changedLast && *changedLast == number) {
      painter.setPen(QPen(QColor::fromRgb(kChangedLastColour), 3));
      painter.drawRect(cell.adjusted(1, 1, -2, -2));
    }
    // The dotted focus frame is drawn only while the map has keyboard focus, which is why focus in
    // and out repaint.
    if (hasFocus() && number == focus_) {
      painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
      painter.drawRect(cell.adjusted(3, 3, -4, -4));
    }
  }
}

void SwitchMapWidget::SetFocusSwitch(std::int32_t switchNumber) {
  if (grid_.Count() == 0) return;
  // The number is clamped to the range, so out-of-range requests land on the first or last switch.
  focus_ = std::clamp(switchNumber, grid_.switches.first, grid_.switches.last);
  KeepFocusVisible();
  viewport()->update();
  TellFocusLine();
}

void SwitchMapWidget::KeepFocusVisible() {
  if (grid_.Count() == 0) return;
  QScrollBar* bar = verticalScrollBar();
  const auto row = static_cast<int>(grid_.RowOf(focus_));
  const int rowsInView = std::max(1, viewport()->height() / kCellHeight);
  // Scrolls by the least amount: up puts the row on top, down puts it at the bottom. For example,
  // with 10 rows in view and value 0, row 15 gives value 6.
  if (row < bar->value())
    bar->setValue(row);
  else if (row >= bar->value() + rowsInView)
    bar->setValue(row - rowsInView + 1);
}

void SwitchMapWidget::keyPressEvent(QKeyEvent* event) {
  if (grid_.Count() == 0) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  // 64-bit arithmetic keeps moves near the int32 limits from overflowing before the clamp.
  const std::int64_t columns = grid_.columns;
  const std::int64_t page = columns * std::max(1, viewport()->height() / kCellHeight);
  std::int64_t to = focus_;
  switch (event->key()) {
    case Qt::Key_Left:
      to -= 1;
      break;
    case Qt::Key_Right:
      to += 1;
      break;
    case Qt::Key_Up:
      to -= columns;
      break;
    case Qt::Key_Down:
      to += columns;
      break;
    case Qt::Key_PageUp:
      to -= page;
      break;
    case Qt::Key_PageDown:
      to += page;
      break;
    case Qt::Key_Home:
      to = grid_.switches.first;
      break;
    case Qt::Key_End:
      to = grid_.switches.last;
      break;
    default:
      // Keys other than these go to the scroll area.
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  to = std::clamp<std::int64_t>(to, grid_.switches.first, grid_.switches.last);
  SetFocusSwitch(static_cast<std::int32_t>(to));
}

void SwitchMapWidget::mousePressEvent(QMouseEvent* event) {
  // A click beside the cells changes nothing.
  if (const std::optional<std::int32_t> at = SwitchAt(event->position().toPoint()))
    SetFocusSwitch(*at);
}

void SwitchMapWidget::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

void SwitchMapWidget::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

void SwitchMapWidget::CoverageChanged() {
  viewport()->update();
  TellFocusLine();
}

void SwitchMapWidget::TellFocusLine() {
  QString line;
  if (grid_.Count() == 0) {
    line = QStringLiteral("no switches");
  } else {
    const std::optional<std::int32_t> changedLast = coverage_.LastChanged();
    line = QString::fromStdString(
        CellLine(focus_, coverage_.Cell(focus_), changedLast && *changedLast == focus_));
  }
  // The description and tooltip are set only when the line differs from the one last told, so a
  // reader is not told the same line again.
  if (line == toldLine_) return;
  toldLine_ = line;
  setAccessibleDescription(line);
  setToolTip(line);
}
