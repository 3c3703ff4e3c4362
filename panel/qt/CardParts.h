// The painted parts of a board card: lamps, 7-segment digits and switch buttons. Each paints
// all its channels itself (hundreds of channels stay one widget) and wraps them into as many
// rows as its width needs, so a card in a scroll area grows downwards.
#pragma once

#include <QColor>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include "PanelCard.h"
#include "PanelGeometry.h"
#include "PanelProtocol.h"
#include "PanelSwitchRules.h"

inline QColor QtColor(PanelColor color) {
  return QColor(color.red, color.green, color.blue);
}
inline QRect QtRect(const PanelRect& rect) {
  return QRect(rect.left, rect.top, rect.width, rect.height);
}

// A grid of a section's numbered cells, wrapped to the widget's width (PanelCellGrid).
class CellGrid : public QWidget {
 public:
  CellGrid(PanelCardKind kind, QWidget* parent);

  int CellCount() const { return count_; }
  // Where cell index (0-based, channel First + index) is drawn.
  QRect CellRect(int index) const;
  // The cell under a point, or -1.
  int CellAt(QPoint point) const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void SetCellCount(int count);
  int Columns() const { return Grid(width()).Columns(); }
  // The grid at a width, and a cell of it at the widget's width.
  PanelCellGrid Grid(int width) const;
  PanelRect Cell(int index) const { return Grid(width()).Cell(static_cast<std::size_t>(index)); }

 private:
  PanelCardKind kind_;
  int count_ = 0;
};

// Lamps numbered First..Last: lit or dark (LEDs, data lines).
class LampGrid : public CellGrid {
 public:
  // kind: LEDs or data lines, lit in their colour.
  LampGrid(PanelCardKind kind, QWidget* parent);

  void SetLamps(std::int32_t first, const std::vector<std::uint8_t>& on);
  // The lamp itself inside its cell (for tests and hit checks).
  QRect LampRect(int index) const;
  QColor LitColor() const { return QtColor(lit_); }
  QColor DarkColor() const { return QtColor(PanelDarkColor(lit_)); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PanelColor lit_;
  std::int32_t first_ = 0;
  std::vector<std::uint8_t> on_;
};

// 7-segment digits showing their characters, dimmed by the brightness level.
class SegmentDisplay : public CellGrid {
 public:
  explicit SegmentDisplay(QWidget* parent);

  void SetDigits(std::int32_t first, const std::vector<PanelDigit>& digits,
                 std::int32_t brightness);
  // The colour of a lit segment at the current brightness.
  QColor SegmentColor() const;
  // Segment s (0..6 = a..g, 7 = decimal point) of digit index, for tests.
  QRect SegmentRect(int index, int segment) const;
  // A digit's dark face, which holds every segment.
  QRect GlyphRect(int index) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::int32_t first_ = 0;
  std::vector<PanelDigit> digits_;
  std::int32_t brightness_ = 0;
};

// Buttons for switches First..Last, as PanelSwitchRules has them: mouse down on a button reports
// (number, 1), mouse up reports (number, 0) for the same button; a closed switch is drawn
// pushed in. The keyboard likewise: the arrow keys move the focus between buttons, Space held
// down holds the focused one pressed, and the focus leaving while it is held releases it.
class SwitchPad : public CellGrid {
  Q_OBJECT
 public:
  explicit SwitchPad(QWidget* parent);

  void SetSwitches(std::int32_t first, const std::vector<std::uint8_t>& closed);
  std::int32_t NumberOf(int index) const { return first_ + index; }
  // The button the keyboard is on.
  int FocusedIndex() const { return rules_.Focused(); }

 signals:
  void switchChanged(std::int32_t number, std::int32_t direction);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Repaints the switch sent and reports it.
  void Send(const std::optional<PanelSwitchSend>& sent);
  void UpdateCell(int index);

  std::int32_t first_ = 0;
  std::vector<std::uint8_t> closed_;
  PanelSwitchRules rules_;
};
