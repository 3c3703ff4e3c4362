/*
 * Qt widgets for a board card. CellGrid lays out equal cells in rows that wrap to the widget's
 * width and reports its height for a width. Three subclasses paint on it: LampGrid as round lamps,
 * SegmentDisplay as seven-segment glyphs with a decimal point, and SwitchPad as clickable
 * momentary buttons. Each subclass stores its values, does nothing when they equal what it already
 * has, sets the cell count and repaints only cells that cross the exposed rectangle. Every cell
 * carries a small number counted up from first_. SwitchPad keeps its own held, focus and key-hold
 * state and emits switchChanged with the pressed or released direction.
 */
#include "PanelWidgets.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "PanelCard.h"

namespace {

// Pixels between cells, both across and down; the last column and row have no gap after them.
constexpr int kGap = 4;

void DrawNumber(QPainter& p, const QRect& area, std::int64_t number, QColor color) {
  QFont font = p.font();
  // A fixed pixel size keeps the cell numbers at the same height whatever the widget's font.
  font.setPixelSize(9);
  p.setFont(font);
  p.setPen(color);
  p.drawText(area, Qt::AlignHCenter | Qt::AlignBottom, QString::number(number));
}

}  // namespace

// --- CellGrid ---------------------------------------------------------------------------

CellGrid::CellGrid(QSize cell, QWidget* parent) : QWidget(parent), cell_(cell) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Height-for-width lets a layout give the grid as many rows as its width needs.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void CellGrid::SetCellCount(int count) {
  // An unchanged count skips updateGeometry, so setting the same values again causes no relayout.
  if (count == count_) return;
  count_ = count;
  updateGeometry();
}

int CellGrid::ColumnsFor(int width) const {
  // Each column takes a cell width plus a gap except the last, hence the extra gap added to the
  // width. With cell 26 and width 110, (110+4)/30 gives 3 columns. The result is never fewer than
  // one.
  return std::max(1, (width + kGap) / (cell_.width() + kGap));
}

int CellGrid::heightForWidth(int width) const {
  if (count_ == 0) return 0;
  const int columns = ColumnsFor(width);
  // Rows round up, so 7 cells in 3 columns take 3 rows; the trailing gap is removed from the
  // height.
  const int rows = (count_ + columns - 1) / columns;
  return rows * (cell_.height() + kGap) - kGap;
}

QSize CellGrid::sizeHint() const {
  // The preferred width fits up to 16 cells in one row, and one cell's width when there are none.
  const int columns = std::clamp(count_, 1, 16);
  const int width = columns * (cell_.width() + kGap) - kGap;
  return {width, heightForWidth(width)};
}

QSize CellGrid::minimumSizeHint() const {
  // The smallest size is one cell, with no height when there are no cells.
  return {cell_.width(), count_ == 0 ? 0 : cell_.height()};
}

QRect CellGrid::CellRect(int index) const {
  const int columns = Columns();
  return {(index % columns) * (cell_.width() + kGap), (index / columns) * (cell_.height() + kGap),
          cell_.width(), cell_.height()};
}

int CellGrid::CellAt(QPoint point) const {
  // Negative coordinates would divide toward zero into row or column 0, so they are rejected
  // first.
  if (point.x() < 0 || point.y() < 0) return -1;
  const int column = point.x() / (cell_.width() + kGap);
  const int row = point.y() / (cell_.height() + kGap);
  if (column >= Columns()) return -1;
  const int index = row * Columns() + column;
  // The count check rejects the empty tail of the last row, and the contains check rejects points
  // in the gaps between cells.
  if (index >= count_ || !CellRect(index).contains(point)) return -1;
  return index;
}

// --- LampGrid ---------------------------------------------------------------------------

LampGrid::LampGrid(QColor lit, QWidget* parent) : CellGrid(QSize(26, 30), parent), lit_(lit) {}

void LampGrid::SetLamps(std::int32_t first, const std::vector<std::uint8_t>& on) {
  // Same start and same states: no cell count change and no repaint.
  if (first == first_ && on == on_) return;
  first_ = first;
  on_ = on;
  SetCellCount(static_cast<int>(on_.size()));
  update();
}

QColor LampGrid::DarkColor() const {
  return lit_.darker(500);
}

QRect LampGrid::LampRect(int index) const {
  const QRect cell = CellRect(index);
  // A 16-pixel lamp centred across the cell, one pixel below its top; the number takes the cell's
  // bottom.
  return {cell.x() + (cell.width() - 16) / 2, cell.y() + 1, 16, 16};
}

void LampGrid::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor dark = DarkColor();
  for (int i = 0; i < CellCount(); ++i) {
    const QRect cell = CellRect(i);
    if (!event->rect().intersects(cell)) continue;
    // on_ has exactly CellCount entries, because SetLamps sets the count from its size.
    const bool lit = on_[static_cast<std::size_t>(i)] != 0;
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(lit ? lit_ : dark);
    p.drawEllipse(LampRect(i));
    // first_ is widened to 64 bits before adding i, so a start near the int32 maximum cannot
    // overflow.
    DrawNumber(p, cell, std::int64_t{first_} + i, palette().color(QPalette::WindowText));
  }
}

// --- SegmentDisplay ---------------------------------------------------------------------

namespace {

constexpr int kDigitWidth = 26;
constexpr int kDigitHeight = 52;  // glyph 40 + number 12
constexpr int kSegmentLength = 14;
constexpr int kSegmentThickness = 4;

// Segment rectangles of a glyph whose top left is at origin.
QRect SegmentIn(QPoint o, int segment) {
  // The glyph is inset 4 across and 2 down. Segments are placed in lengths l and thicknesses t,
  // with t/2 offsets so that horizontal and vertical segments meet at the corners. At origin
  // (0,0), segment a spans x 6..20 and y 2..6.
  const int x = o.x() + 4;
  const int y = o.y() + 2;
  const int l = kSegmentLength;
  const int t = kSegmentThickness;
  switch (segment) {
    case 0:
      return {x + t / 2, y, l, t};  // a
    case 1:
      return {x + l + t / 2, y + t / 2, t, l};  // b
    case 2:
      return {x + l + t / 2, y + l + t + t / 2, t, l};  // c
    case 3:
      return {x + t / 2, y + 2 * l + 2 * t, l, t};  // d
    case 4:
      return {x - t / 2, y + l + t + t / 2, t, l};  // e
    case 5:
      return {x - t / 2, y + t / 2, t, l};  // f
    case 6:
      return {x + t / 2, y + l + t, l, t};  // g
    default:
      // Any segment number past 6 is the decimal point: a t-by-t square right of the glyph, on the
      // bottom segment's row.
      return {x + l + t + 2, y + 2 * l + 2 * t, t, t};  // decimal point
  }
}

}  // namespace

SegmentDisplay::SegmentDisplay(QWidget* parent)
    : CellGrid(QSize(kDigitWidth, kDigitHeight), parent) {}

void SegmentDisplay::SetDigits(std::int32_t first, const std::vector<PanelDigit>& digits,
                               std::int32_t brightness) {
  // Brightness is part of the comparison because it changes the segment colour of every digit.
  if (first == first_ && digits == digits_ && brightness == brightness_) return;
  first_ = first;
  digits_ = digits;
  brightness_ = brightness;
  SetCellCount(static_cast<int>(digits_.size()));
  update();
}

QColor SegmentDisplay::SegmentColor() const {
  const PanelColor color = PanelSegmentColor(brightness_);
  return QColor(color.red, color.green, color.blue);
}

QRect SegmentDisplay::SegmentRect(int index, int segment) const {
  return SegmentIn(CellRect(index).topLeft(), segment);
}

void SegmentDisplay::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  const QColor on = SegmentColor();
  const QColor off(40, 20, 18);
  for (int i = 0; i < CellCount(); ++i) {
    const QRect cell = CellRect(i);
    if (!event->rect().intersects(cell)) continue;
    // The dark background covers only the 40-pixel glyph, leaving the number strip below it on the
    // widget's own background.
    p.fillRect(QRect(cell.x(), cell.y(), cell.width(), 40), QColor(12, 8, 8));
    const PanelDigit& digit = digits_[static_cast<std::size_t>(i)];
    // Bit s of the mask lights segment s, with 0 for a through 6 for g. The loop reads only bits 0
    // to 6, and the point comes from decimalPoint.
    const std::uint8_t lit = SegmentsFor(digit.character);
    for (int s = 0; s < 7; ++s) p.fillRect(SegmentIn(cell.topLeft(), s), (lit >> s) & 1 ? on : off);
    p.fillRect(SegmentIn(cell.topLeft(), 7), digit.decimalPoint ? on : off);
    DrawNumber(p, cell, std::int64_t{first_} + i, palette().color(QPalette::WindowText));
  }
}

// --- SwitchPad --------------------------------------------------------------------------

SwitchPad::SwitchPad(QWidget* parent) : CellGrid(QSize(34, 24), parent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
}

void SwitchPad::SetSwitches(std::int32_t first, const std::vector<std::uint8_t>& closed) {
  if (first == first_ && closed == closed_) return;
  // A different switch count means different switches, so the hold and focus are dropped without
  // emitting a release for the held switch.
  if (closed.size() != closed_.size()) {
    held_ = -1;
    focused_ = 0;
  }
  first_ = first;
  closed_ = closed;
  SetCellCount(static_cast<int>(closed_.size()));
  update();
}

void SwitchPad::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < CellCount(); ++i) {
    const QRect cell = CellRect(i);
    if (!event->rect().intersects(cell)) continue;
    // A switch looks pushed while it is held here or while the board reports it closed.
    const bool down = i == held_ || closed_[static_cast<std::size_t>(i)] != 0;
    const QRect face = cell.adjusted(1, 1, -1, -1);
    p.setPen(QPen(down ? QColor(40, 90, 160) : QColor(120, 120, 120), 1));
    p.setBrush(down ? QColor(110, 170, 240) : QColor(225, 225, 225));
    p.drawRoundedRect(face, 4, 4);
    p.setPen(down ? Qt::white : Qt::black);
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    p.drawText(face, Qt::AlignCenter, QString::number(std::int64_t{first_} + i));
    // The dotted focus ring shows only while the pad has keyboard focus.
    if (hasFocus() && i == focused_) {
      p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(face.adjusted(2, 2, -2, -2), 3, 3);
    }
  }
}

void SwitchPad::Press(int index) {
  held_ = index;
  update(CellRect(index));
  // The signal carries NumberOf(index) rather than the cell index.
  emit switchChanged(NumberOf(index), CORVALA_SWITCH_PRESSED);
}

void SwitchPad::Release() {
  // With nothing held, no release is emitted.
  if (held_ < 0) return;
  const int index = held_;
  held_ = -1;
  heldByKey_ = false;
  update(CellRect(index));
  emit switchChanged(NumberOf(index), CORVALA_SWITCH_RELEASED);
}

void SwitchPad::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || held_ >= 0) return;
  const int index = CellAt(event->position().toPoint());
  if (index < 0) return;
  // A click gives the pad focus and moves the ring to the clicked switch. The old ring's cell is
  // repainted first so the ring is erased there.
  setFocus(Qt::MouseFocusReason);
  update(CellRect(focused_));
  focused_ = index;
  heldByKey_ = false;
  Press(index);
}

void SwitchPad::mouseReleaseEvent(QMouseEvent* event) {
  // A switch held by Space ignores the mouse button coming up.
  if (event->button() != Qt::LeftButton || held_ < 0 || heldByKey_) return;
  Release();
}

void SwitchPad::keyPressEvent(QKeyEvent* event) {
  const int count = CellCount();
  // With no switches every key goes to the base class.
  if (count == 0) return QWidget::keyPressEvent(event);
  int step = 0;
  switch (event->key()) {
    case Qt::Key_Left:
      step = -1;
      break;
    case Qt::Key_Right:
      step = 1;
      break;
    case Qt::Key_Up:
      step = -Columns();
      break;
    case Qt::Key_Down:
      step = Columns();
      break;
    case Qt::Key_Space:
      // Held keys repeat: the first one alone presses.
      if (!event->isAutoRepeat() && held_ < 0) {
        heldByKey_ = true;
        Press(focused_);
      }
      return;
    default:
      return QWidget::keyPressEvent(event);
  }
  update(CellRect(focused_));
  // Focus stays inside the run. With 10 switches in 4 columns, Down from 8 gives 12, which is
  // clamped to 9.
  focused_ = std::clamp(focused_ + step, 0, count - 1);
  update(CellRect(focused_));
}

void SwitchPad::keyReleaseEvent(QKeyEvent* event) {
  // Only a real Space release ends a key hold; every other release goes to the base class.
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && heldByKey_) return Release();
  QWidget::keyReleaseEvent(event);
}

void SwitchPad::focusOutEvent(QFocusEvent* event) {
  // Losing focus while Space holds a switch releases it, since the Space release would reach
  // another widget.
  if (heldByKey_) Release();
  update(CellRect(focused_));
  QWidget::focusOutEvent(event);
}
