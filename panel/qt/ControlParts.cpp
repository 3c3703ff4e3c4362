/*
 * Draws one board control, as a knob for an encoder, a dial for a selector or a lever for a
 * toggle, and turns clicks, the wheel and keys into asks. The face is a fixed-size rect from
 * PanelControlFaceSize centred in the widget, and the geometry helpers place the knob, the dial
 * points and the lever in it. Input handlers never change position_: they pass the current
 * position to a Panel*Ask helper and emit asked only when it returns an ask. Where the face stands
 * changes in SetPosition, which also keeps the accessible description in step with the value text.
 */
#include "ControlParts.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "CardParts.h"

namespace {

// Room round a face for a selector's position numbers and the focus ring.
constexpr int kMargin = 6;

QPoint QtPoint(PanelPoint point) {
  return {point.x, point.y};
}

// Maps the eight keys the controls use; any other key returns nothing and goes on to the base
// class.
std::optional<PanelControlKey> KeyOf(int key) {
  switch (key) {
    case Qt::Key_Left:
      return PanelControlKey::Left;
    case Qt::Key_Right:
      return PanelControlKey::Right;
    case Qt::Key_Up:
      return PanelControlKey::Up;
    case Qt::Key_Down:
      return PanelControlKey::Down;
    case Qt::Key_PageUp:
      return PanelControlKey::PageUp;
    case Qt::Key_PageDown:
      return PanelControlKey::PageDown;
    case Qt::Key_Home:
      return PanelControlKey::Home;
    case Qt::Key_End:
      return PanelControlKey::End;
    default:
      return std::nullopt;
  }
}

}  // namespace

ControlFace::ControlFace(const PanelControlInfo& control, QWidget* parent)
    : QWidget(parent), control_(control) {
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(QString::fromStdString(PanelControlName(control_)));
  setAccessibleDescription(QString::fromStdString(PanelControlValue(control_, position_)));
  setToolTip(QString::fromStdString(PanelControlDetails(control_)));
}

void ControlFace::SetPosition(std::int32_t position) {
  // An unchanged position skips the description update and the repaint.
  if (position == position_) return;
  position_ = position;
  setAccessibleDescription(QString::fromStdString(PanelControlValue(control_, position_)));
  update();
}

QSize ControlFace::sizeHint() const {
  const PanelCellSize face = PanelControlFaceSize(control_.kind);
  // The face plus kMargin on each side: a 40 by 40 face asks for 52 by 52.
  return {face.width + 2 * kMargin, face.height + 2 * kMargin};
}

PanelRect ControlFace::Face() const {
  const PanelCellSize face = PanelControlFaceSize(control_.kind);
  // The face is centred, so spare widget size is split evenly round it.
  return {(width() - face.width) / 2, (height() - face.height) / 2, face.width, face.height};
}

QPoint ControlFace::PositionPoint(std::int32_t position) const {
  const PanelRect face = Face();
  // A toggle's position is its knob's centre; the other kinds use a point on the dial for that
  // many positions.
  if (control_.kind == CORVALA_SIM_CONTROL_TOGGLE) {
    return QtRect(PanelToggleKnob(face, position)).center();
  }
  return QtPoint(PanelDialPoint(face, position, PanelControlPositions(control_)));
}

void ControlFace::Ask(const std::optional<PanelControlAsk>& ask) {
  if (ask) emit asked(*ask);
}

void ControlFace::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // Any left press takes the keyboard focus, even on a knob, which ignores clicks.
  setFocus(Qt::MouseFocusReason);
  const QPoint at = event->position().toPoint();
  const PanelRect face = Face();
  switch (control_.kind) {
    case CORVALA_SIM_CONTROL_SELECTOR:
      // The ask is built from the position under the click, so clicking a dial point asks for that
      // position.
      return Ask(PanelControlClickAsk(
          control_, position_,
          PanelDialPositionAt(face, PanelControlPositions(control_), at.x(), at.y())));
    case CORVALA_SIM_CONTROL_TOGGLE:
      return Ask(
          PanelControlClickAsk(control_, position_, PanelTogglePositionAt(face, at.x(), at.y())));
    default:
      return;  // a knob turns by the wheel, the keys and its spin buttons
  }
}

void ControlFace::wheelEvent(QWheelEvent* event) {
  // Notches are counted from the vertical wheel delta; accepting the event keeps it from also
  // scrolling an enclosing scroll area.
  const int notches = wheel_.Add(event->angleDelta().y());
  event->accept();
  Ask(PanelControlWheelAsk(control_, position_, notches));
}

void ControlFace::keyPressEvent(QKeyEvent* event) {
  const std::optional<PanelControlKey> key = KeyOf(event->key());
  if (!key) return QWidget::keyPressEvent(event);
  Ask(PanelControlKeyAsk(control_, position_, *key));
}

void ControlFace::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRect face = QtRect(Face());
  switch (control_.kind) {
    case CORVALA_SIM_CONTROL_ENCODER:
      PaintKnob(p, face);
      break;
    case CORVALA_SIM_CONTROL_SELECTOR:
      PaintDial(p, face);
      break;
    case CORVALA_SIM_CONTROL_TOGGLE:
      PaintToggle(p, face);
      break;
    default:
      break;
  }
  // The focus ring is inset so its one-pixel pen stays inside the widget.
  if (hasFocus()) {
    p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(1, 1, -2, -2));
  }
}

void ControlFace::PaintKnob(QPainter& p, const QRect& face) {
  const PanelControlColors colours = PanelControlColor();
  p.setPen(QPen(QtColor(colours.edge), 2));
  p.setBrush(QtColor(colours.body));
  p.drawEllipse(face.adjusted(2, 2, -2, -2));
  p.setPen(QPen(QtColor(colours.mark), 3, Qt::SolidLine, Qt::RoundCap));
  // The pointer runs from the face's centre to the point PanelKnobPointer gives for the current
  // position.
  p.drawLine(face.center(), QtPoint(PanelKnobPointer(Face(), position_)));
}

void ControlFace::PaintDial(QPainter& p, const QRect& face) {
  const PanelControlColors colours = PanelControlColor();
  const std::int32_t positions = PanelControlPositions(control_);
  // The body is the middle two fifths of the face: a 60-pixel face is inset 18 on each side,
  // leaving 24.
  const QRect body = face.adjusted(face.width() * 3 / 10, face.height() * 3 / 10,
                                   -face.width() * 3 / 10, -face.height() * 3 / 10);
  QFont font = p.font();
  font.setPixelSize(10);
  p.setFont(font);
  for (std::int32_t i = 0; i < positions; ++i) {
    const QPoint at = PositionPoint(i);
    const bool here = i == position_;
    p.setPen(Qt::NoPen);
    p.setBrush(QtColor(here ? colours.lit : colours.edge));
    // The current position's dot has radius 5 and the others radius 3.
    p.drawEllipse(at, here ? 5 : 3, here ? 5 : 3);
    // Past a dozen the numbers would overlap; the value line still says where it is.
    if (positions <= 12) {
      // Each number is centred in a 16 by 14 box on its label point.
      const QPoint label = QtPoint(PanelDialLabelPoint(Face(), i, positions));
      p.setPen(QtColor(colours.label));
      p.drawText(QRect(label.x() - 8, label.y() - 7, 16, 14), Qt::AlignCenter,
                 QString::fromStdString(PanelPositionLabel(control_, i)));
    }
  }
  p.setPen(QPen(QtColor(colours.edge), 2));
  p.setBrush(QtColor(colours.body));
  p.drawEllipse(body);
  p.setPen(QPen(QtColor(colours.mark), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(body.center(), PositionPoint(position_));
}

void ControlFace::PaintToggle(QPainter& p, const QRect& face) {
  const PanelControlColors colours = PanelControlColor();
  p.setPen(QPen(QtColor(colours.edge), 2));
  p.setBrush(QtColor(colours.slot));
  p.drawRoundedRect(face, 6, 6);
  const QRect knob = QtRect(PanelToggleKnob(Face(), position_));
  p.setPen(QPen(QtColor(colours.mark), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(face.center(), knob.center());
  p.setPen(QPen(QtColor(colours.edge), 1));
  // The knob is filled with the body colour at position 1 and the lit colour otherwise.
  p.setBrush(QtColor(position_ == 1 ? colours.body : colours.lit));
  p.drawEllipse(knob);
}
