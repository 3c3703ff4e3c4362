// The check-out's output map in Win32: one cell per output of the walk that runs or ran last
// (OutputMapOf), coloured by its mark, the outputs the step lights framed, painted into a
// bitmap first. It never scrolls: the window gives it the rows its outputs need.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "CheckOutControls.h"

class OutputWalk;

class OutputMapControl {
 public:
  // At 96 pixels per inch.
  static constexpr int kCellWidth = 36;
  static constexpr int kCellHeight = 24;
  static constexpr int kMargin = 2;

  // A child of parent, in the Z order where it is made; walk must outlive the control.
  OutputMapControl(HWND parent, const OutputWalk& walk);
  ~OutputMapControl();
  OutputMapControl(const OutputMapControl&) = delete;
  OutputMapControl& operator=(const OutputMapControl&) = delete;

  HWND Handle() const { return hwnd_; }
  static COLORREF ColourOf(OutputMark mark);
  // The walk changed: repaint; readerLine is the map's line for a screen reader.
  void WalkChanged(const std::wstring& readerLine);
  const std::wstring& ReaderLine() const { return readerLine_; }
  const OutputMap& Shown() const { return shown_; }
  // Cells at this DPI.
  void SetDpi(UINT dpi);
  int Columns() const;
  // The height, in pixels at the DPI set, that shows every cell in a width.
  int HeightFor(int width) const;
  // Where an output's cell is painted, in client coordinates.
  RECT CellRect(std::size_t index) const;

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();
  int ColumnsFor(int width) const;

  HWND hwnd_ = nullptr;
  const OutputWalk& walk_;
  OutputMap shown_;
  UINT dpi_ = 96;
  HFONT font_ = nullptr;  // the parent's, set by WM_SETFONT
  std::wstring readerLine_;
};
