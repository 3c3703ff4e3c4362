/*
 * Paints a board card's lamps, digits and switch buttons as cell grids, and turns mouse and key
 * input on the switches into reported switch changes. CellGrid places the cells: at a given width
 * it asks PanelCellGrid for the layout, so the height follows the width and the card grows
 * downwards as cells wrap. Each subclass keeps the last values it was given and repaints only when
 * they differ. Input on the switch pad goes through PanelSwitchRules, and SwitchPad repaints and
 * emits whatever switch change the rules hand back.
 */
#include "CardParts.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

// Puts a cell's channel number in small text along the cell's bottom edge.
void DrawNumber(QPainter& p, const QRect& area, std::int64_t number, QColor color) {
  QFont font = p.font();
  font.setPixelSize(9);
  p.setFont(font);
  p.setPen(color);
  p.drawText(area, Qt::AlignHCenter | Qt::AlignBottom, QString::number(number));
}

}  // namespace

// --- CellGrid ---------------------------------------------------------------------------

CellGrid::CellGrid(PanelCardKind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
  // Height-for-width in the size policy lets layouts ask heightForWidth, so a narrower card gets
  // more rows and not clipped cells.
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

// The layout depends only on kind, count and width, so any width can be asked for, not just the
// current one.
PanelCellGrid CellGrid::Grid(int width) const {
  return PanelCellGrid(kind_, static_cast<std::size_t>(count_), width);
}

void CellGrid::SetCellCount(int count) {
  // The geometry is only announced again when the count changes, since the height depends on the
  // count and not on the values shown.
  if (count == count_) return;
  count_ = count;
  updateGeometry();
}

int CellGrid::heightForWidth(int width) const {
  return Grid(width).Height();
}

QSize CellGrid::sizeHint() const {
  // Prefers a row of up to 16 cells: 40 cells asks for 16 cells' width, and 0 cells still asks for
  // one cell's width.
  const int width = Grid(0).WidthOf(std::clamp(count_, 1, 16));
  return {width, heightForWidth(width)};
}

QSize CellGrid::minimumSizeHint() const {
  const PanelCellSize cell = PanelCellSizeOf(kind_);
  // One cell's width, and one cell's height unless there are no cells, in which case it takes no
  // height.
  return {cell.width, count_ == 0 ? 0 : cell.height};
}

QRect CellGrid::CellRect(int index) const {
  return QtRect(Cell(index));
}

int CellGrid::CellAt(QPoint point) const {
  return Grid(width()).CellAt(point.x(), point.y());
}

// --- LampGrid ---------------------------------------------------------------------------

LampGrid::LampGrid(PanelCardKind kind, QWidget* parent)
    : CellGrid(kind, parent), lit_(PanelLampColor(kind)) {}

// Equal values return early, so a repeated state neither relays out nor repaints.
void LampGrid::SetLamps(std::int32_t first, const std::vector<std::uint8_t>& on) {
  if (first == first_ && on == on_) return;
  first_ = first;
  on_ = on;
  SetCellCount(static_cast<int>(on_.size()));
  update();
}

QRect LampGrid::LampRect(int index) const {
  return QtRect(PanelLampRect(Cell(index)));
}

// Only cells that meet the dirty rect are drawn; on_ has CellCount entries because SetLamps sets
// the count from its size.
void LampGrid::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor lit = LitColor();
  const QColor dark = DarkColor();
  for (int i = 0; i < CellCount(); ++i) {
    const QRect cell = CellRect(i);
    if (!event->rect().intersects(cell)) continue;
    p.setPen(QPen(QtColor(kPanelLampOutline), 1));
    p.setBrush(on_[static_cast<std::size_t>(i)] != 0 ? lit : dark);
    p.drawEllipse(LampRect(i));
    // Widening to 64 bits keeps first_ plus the index from overflowing a 32-bit number.
    DrawNumber(p, cell, std::int64_t{first_} + i, palette().color(QPalette::WindowText));
  }
}

// --- SegmentDisplay ---------------------------------------------------------------------

SegmentDisplay::SegmentDisplay(QWidget* parent) : CellGrid(PanelCardKind::Digits, parent) {}

void SegmentDisplay::SetDigits(std::int32_t first, const std::vector<PanelDigit>& digits,
                               std::int32_t brightness) {
  // The brightness is compared as well, because a brightness change alone recolours every lit
  // segment.
  if (first == first_ && digits == digits_ && brightness == brightness_) return;
  first_ = first;
  digits_ = digits;
  brightness_ = brightness;
  SetCellCount(static_cast<int>(digits_.size()));
  update();
}

QColor SegmentDisplay::SegmentColor() const {
  return QtColor(PanelSegmentColor(brightness_));
}

QRect SegmentDisplay::SegmentRect(int index, int segment) const {
  return QtRect(PanelSegmentRect(Cell(index), segment));
}

QRect SegmentDisplay::GlyphRect(int index) const {
  return QtRect(PanelGlyphRect(Cell(index)));
}

void SegmentDisplay::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  const QColor on = SegmentColor();
  const QColor off = QtColor(kPanelSegmentOff);
  for (int i = 0; i < CellCount(); ++i) {
    const PanelRect cell = Cell(i);
    if (!event->rect().intersects(QtRect(cell))) continue;
    p.fillRect(QtRect(PanelGlyphRect(cell)), QtColor(kPanelGlyphFace));
    const PanelDigit& digit = digits_[static_cast<std::size_t>(i)];
    // Bit s of the mask lights segment s, so a mask of 0b0000110 lights segments 1 and 2 (b and
    // c); segment 7, the decimal point, comes from the digit instead.
    const std::uint8_t lit = SegmentsFor(digit.character);
    for (int s = 0; s < 8; ++s) {
      const bool shown = s < 7 ? ((lit >> s) & 1) != 0 : digit.decimalPoint;
      p.fillRect(QtRect(PanelSegmentRect(cell, s)), shown ? on : off);
    }
    DrawNumber(p, QtRect(cell), std::int64_t{first_} + i, palette().color(QPalette::WindowText));
  }
}

// --- SwitchPad --------------------------------------------------------------------------

SwitchPad::SwitchPad(QWidget* parent) : CellGrid(PanelCardKind::Switches, parent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
}

void SwitchPad::SetSwitches(std::int32_t first, const std::vector<std::uint8_t>& closed) {
  if (first == first_ && closed == closed_) return;
  // The rules are reset only when the switch count changes, so the focus and a held button survive
  // ordinary state updates.
  if (closed.size() != closed_.size()) rules_.Reset(static_cast<int>(closed.size()), 0);
  first_ = first;
  closed_ = closed;
  SetCellCount(static_cast<int>(closed_.size()));
  update();
}

void SwitchPad::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < CellCount(); ++i) {
    const PanelRect cell = Cell(i);
    if (!event->rect().intersects(QtRect(cell))) continue;
    const PanelSwitchColors colours =
        PanelSwitchColor(rules_.Down(i, closed_[static_cast<std::size_t>(i)] != 0));
    const QRect face = QtRect(PanelSwitchFace(cell));
    p.setPen(QPen(QtColor(colours.edge), 1));
    p.setBrush(QtColor(colours.face));
    p.drawRoundedRect(face, 4, 4);
    p.setPen(QtColor(colours.label));
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    p.drawText(face, Qt::AlignCenter, QString::number(std::int64_t{first_} + i));
    // The dotted ring marks the keyboard's button only while the pad itself has focus.
    if (hasFocus() && i == rules_.Focused()) {
      p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(QtRect(PanelFocusRing(cell)), 3, 3);
    }
  }
}

void SwitchPad::UpdateCell(int index) {
  // A negative index means no cell, so nothing is repainted.
  if (index >= 0) update(CellRect(index));
}

void SwitchPad::Send(const std::optional<PanelSwitchSend>& sent) {
  if (!sent) return;
  UpdateCell(sent->index);
  emit switchChanged(NumberOf(sent->index), sent->direction);
}

void SwitchPad::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The old focused cell is saved so its ring can be erased once the press moves the focus.
  const int before = rules_.Focused();
  const std::optional<PanelSwitchSend> sent = rules_.MouseDown(CellAt(event->position().toPoint()));
  // When the rules send nothing, the press neither takes focus nor repaints.
  if (!sent) return;
  setFocus(Qt::MouseFocusReason);
  UpdateCell(before);
  Send(sent);
}

void SwitchPad::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Send(rules_.MouseUp());
}

void SwitchPad::keyPressEvent(QKeyEvent* event) {
  // With no cells every key goes to the base class.
  if (CellCount() == 0) return QWidget::keyPressEvent(event);
  PanelArrow arrow;
  switch (event->key()) {
    case Qt::Key_Left:
      arrow = PanelArrow::Left;
      break;
    case Qt::Key_Right:
      arrow = PanelArrow::Right;
      break;
    case Qt::Key_Up:
      arrow = PanelArrow::Up;
      break;
    case Qt::Key_Down:
      arrow = PanelArrow::Down;
      break;
    case Qt::Key_Space:
      // The auto-repeat flag goes to the rules, so a Space held down is not reported again for
      // each repeat.
      return Send(rules_.SpaceDown(event->isAutoRepeat()));
    default:
      return QWidget::keyPressEvent(event);
  }
  UpdateCell(rules_.Focused());
  // The step is given the column count at the current width, so Up and Down can cross a wrapped
  // row; both the old and new focused cells are repainted.
  rules_.MoveFocus(PanelSwitchRules::StepOf(arrow, Columns()));
  UpdateCell(rules_.Focused());
}

void SwitchPad::keyReleaseEvent(QKeyEvent* event) {
  // Only a real Space release, while the keyboard holds a button, releases it; anything else goes
  // to the base class.
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && rules_.HeldByKey())
    return Send(rules_.SpaceUp(false));
  QWidget::keyReleaseEvent(event);
}

void SwitchPad::focusOutEvent(QFocusEvent* event) {
  // Losing focus sends whatever release the rules give, then repaints the focused cell to drop its
  // ring.
  Send(rules_.FocusLost());
  UpdateCell(rules_.Focused());
  QWidget::focusOutEvent(event);
}
