// The check-out's output map in Qt: one cell per output of the walk that runs or ran last
// (OutputMapOf), coloured by its mark, the outputs the step lights framed. It never scrolls:
// a board's outputs fit in the rows its width gives, and it asks for that height.
#pragma once

#include <QColor>
#include <QWidget>

#include "CheckOutControls.h"

class OutputWalk;

class OutputMapWidget : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCellWidth = 36;
  static constexpr int kCellHeight = 24;

  explicit OutputMapWidget(const OutputWalk& walk, QWidget* parent = nullptr);

  static QColor ColourOf(OutputMark mark);
  // The walk changed: repaint, and this line is what a screen reader is told.
  void WalkChanged(const QString& readerLine);
  const OutputMap& Shown() const { return shown_; }
  int Columns() const;
  // Where an output's cell is drawn (its index in Shown().cells).
  QRect CellRect(std::size_t index) const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int ColumnsFor(int width) const;

  const OutputWalk& walk_;
  OutputMap shown_;
};
