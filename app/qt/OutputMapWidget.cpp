/*
 * Draws the walk's outputs as fixed-size cells that wrap into as many columns as the width allows.
 * shown_ is a snapshot from OutputMapOf, taken at construction and in WalkChanged, and painting
 * reads only that snapshot. The widget's height comes from heightForWidth, so a layout gives it
 * every row.
 */
#include "OutputMapWidget.h"

#include <QPainter>
#include <algorithm>

#include "OutputWalk.h"

namespace {

// The cells' margin from the widget's edge and between their texts and their edges.
constexpr int kMargin = 2;

}  // namespace

OutputMapWidget::OutputMapWidget(const OutputWalk& walk, QWidget* parent)
    : QWidget(parent), walk_(walk), shown_(OutputMapOf(walk)) {
  setAccessibleName(QString::fromUtf8(kOutputMapName));
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // The height-for-width policy makes layouts ask heightForWidth.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

QColor OutputMapWidget::ColourOf(OutputMark mark) {
  return QColor::fromRgb(static_cast<QRgb>(MarkColour(mark)));
}

void OutputMapWidget::WalkChanged(const QString& readerLine) {
  const std::size_t before = shown_.cells.size();
  shown_ = OutputMapOf(walk_);
  // The height depends only on the cell count and width, so geometry is refreshed only when the
  // count changes.
  if (shown_.cells.size() != before) updateGeometry();
  if (accessibleDescription() != readerLine) {
    setAccessibleDescription(readerLine);
    setToolTip(readerLine);
  }
  update();
}

int OutputMapWidget::ColumnsFor(int width) const {
  // A width of 292 gives (292 - 4) / 36 = 8 columns. The count is never below 1.
  return std::max(1, (width - 2 * kMargin) / kCellWidth);
}

int OutputMapWidget::Columns() const {
  return ColumnsFor(width());
}

int OutputMapWidget::heightForWidth(int width) const {
  const auto count = static_cast<int>(shown_.cells.size());
  const int columns = ColumnsFor(width);
  // The row count is rounded up and at least 1. For example, 64 cells in 8 columns make 8 rows, 8
  // * 24 + 4 = 196 pixels.
  const int rows = std::max(1, (count + columns - 1) / columns);
  return rows * kCellHeight + 2 * kMargin;
}

QSize OutputMapWidget::sizeHint() const {
  // Eight columns: 64 LEDs in eight rows beside the switches.
  const int width = 8 * kCellWidth + 2 * kMargin;
  return {width, heightForWidth(width)};
}

QSize OutputMapWidget::minimumSizeHint() const {
  return {4 * kCellWidth + 2 * kMargin, kCellHeight + 2 * kMargin};
}

QRect OutputMapWidget::CellRect(std::size_t index) const {
  const auto columns = static_cast<std::size_t>(Columns());
  return QRect(kMargin + static_cast<int>(index % columns) * kCellWidth,
               kMargin + static_cast<int>(index / columns) * kCellHeight, kCellWidth, kCellHeight);
}

void OutputMapWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QFont small = font();
  // The font is one pixel smaller than the widget's pixel size, or 10 when the size is in points,
  // and never below 8.
  small.setPixelSize(std::max(8, font().pixelSize() > 0 ? font().pixelSize() - 1 : 10));
  painter.setFont(small);
  for (std::size_t i = 0; i < shown_.cells.size(); ++i) {
    const OutputCell& cell = shown_.cells[i];
    // A one-pixel gap separates neighbouring cells.
    const QRect box = CellRect(i).adjusted(1, 1, -1, -1);
    painter.fillRect(box, ColourOf(cell.mark));
    // A lit output gets a 3-pixel frame inside its cell.
    if (cell.lit) {
      painter.setPen(QPen(QColor::fromRgb(kChangedLastColour), 3));
      painter.drawRect(box.adjusted(1, 1, -2, -2));
    }
    painter.setPen(Qt::black);
    painter.drawText(box.adjusted(kMargin + 1, kMargin, -kMargin - 1, -kMargin), Qt::AlignCenter,
                     QString::fromStdString(cell.label));
  }
}
