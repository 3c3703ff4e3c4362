// A board's control on its card: a knob (encoder), a rotary switch with its positions
// (selector) or a three-position lever (toggle), painted and worked as PanelControls.h has it.
// It shows the position the console's library reports and asks for moves; it never moves
// itself, so what it shows is always the board's state.
#pragma once

#include <QWidget>
#include <cstdint>

#include "PanelControls.h"

class ControlFace : public QWidget {
  Q_OBJECT
 public:
  ControlFace(const PanelControlInfo& control, QWidget* parent);

  void SetPosition(std::int32_t position);
  std::int32_t Position() const { return position_; }
  const PanelControlInfo& Control() const { return control_; }
  // The face inside the widget, and the dot or third of a position on it (for tests).
  PanelRect Face() const;
  QPoint PositionPoint(std::int32_t position) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 signals:
  void asked(const PanelControlAsk& ask);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Ask(const std::optional<PanelControlAsk>& ask);
  void PaintKnob(QPainter& p, const QRect& face);
  void PaintDial(QPainter& p, const QRect& face);
  void PaintToggle(QPainter& p, const QRect& face);

  PanelControlInfo control_;
  std::int32_t position_ = 0;
  PanelWheelNotches wheel_;
};
