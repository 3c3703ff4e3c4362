// The check-out's switch map in Qt: one cell per switch of First..Last in rows, coloured by
// what was seen of it, its number and its count of changes, the last to change framed. Only
// the rows in view are drawn, so a board of 65,536 switches opens and scrolls like one of 16.
// The arrow keys, Page Up/Down, Home and End move a focus cell, whose line a screen reader
// reads as the map's description.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QStaticText>
#include <cstdint>
#include <unordered_map>

#include "CheckOutControls.h"

class SwitchCoverage;

class SwitchMapWidget : public QAbstractScrollArea {
  Q_OBJECT
 public:
  static constexpr int kCellWidth = 46;
  static constexpr int kCellHeight = 30;

  SwitchMapWidget(const SwitchCoverage& coverage, QWidget* parent = nullptr);

  // The colour of a look, the same on screen and in the legend.
  static QColor ColourOf(CellLook look);

  // The switch the focus cell is on (the range's first at the start).
  std::int32_t FocusSwitch() const { return focus_; }
  void SetFocusSwitch(std::int32_t switchNumber);
  const SwitchGrid& Grid() const { return grid_; }
  // Where a switch's cell is drawn, in viewport coordinates.
  QRect CellRect(std::int32_t switchNumber) const;
  // The switch under a viewport point; none beside the cells.
  std::optional<std::int32_t> SwitchAt(QPoint point) const;
  // The coverage moved: repaint, and tell a reader when the focus cell's line changed.
  void CoverageChanged();
  // Times the map has been painted (benchmarks count repaints per frame).
  std::uint64_t Paints() const { return paints_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void UpdateScrollRange();
  void KeepFocusVisible();
  void TellFocusLine();

  const SwitchCoverage& coverage_;
  SwitchGrid grid_;
  std::int32_t focus_ = 0;
  std::uint64_t paints_ = 0;
  QString toldLine_;
  // The numbers of the cells drawn lately, laid out once.
  std::unordered_map<std::int32_t, QStaticText> numbers_;
};
