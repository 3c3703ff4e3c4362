// The check-out's switch map in Win32: one cell per switch of First..Last in rows, coloured by
// what was seen of it, its number and its count of changes, the last to change framed. Only
// the rows in view are painted, into a bitmap first, so a board of 65,536 switches opens and
// scrolls like one of 16 and never flickers. The arrow keys, Page Up/Down, Home and End move
// a focus cell, whose line (CellLine) is handed to the screen reader each time it changes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CheckOutControls.h"
#include "WinHandles.h"

class SwitchCoverage;

class SwitchMapControl {
 public:
  // At 96 pixels per inch.
  static constexpr int kCellWidth = 46;
  static constexpr int kCellHeight = 30;

  // A child of parent with that identifier, in the Z order (and so the Tab order) where it is
  // made. coverage must outlive the control.
  SwitchMapControl(HWND parent, int id, const SwitchCoverage& coverage);
  ~SwitchMapControl();
  SwitchMapControl(const SwitchMapControl&) = delete;
  SwitchMapControl& operator=(const SwitchMapControl&) = delete;

  HWND Handle() const { return hwnd_; }
  // The colour of a look, the same on the map and in the legend.
  static COLORREF ColourOf(CellLook look);
  static COLORREF ColourOf(std::uint32_t rgb);  // 0xRRGGBB

  // The switch the focus cell is on (the range's first at the start).
  std::int32_t FocusSwitch() const { return focus_; }
  void SetFocusSwitch(std::int32_t switchNumber);
  // The focus cell's line, as the screen reader was last told it.
  const std::wstring& FocusLine() const { return toldLine_; }
  // Told the focus cell's line each time it changes.
  void SetOnFocusLine(std::function<void(const std::wstring&)> told);
  const SwitchGrid& Grid() const { return grid_; }
  // The first row in view.
  std::size_t TopRow() const { return top_; }
  // Where a switch's cell is painted, in client coordinates.
  RECT CellRect(std::int32_t switchNumber) const;
  // The switch under a client point; none beside the cells.
  std::optional<std::int32_t> SwitchAt(POINT point) const;
  // The coverage moved: repaint, and tell the reader when the focus cell's line changed.
  void CoverageChanged();
  // Cells at this DPI (the window's own, for WM_DPICHANGED).
  void SetDpi(UINT dpi);
  // Times the map has been painted.
  std::uint64_t Paints() const { return paints_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();
  void PaintCells(HDC dc, const RECT& client);
  void Resized();
  void ScrollTo(long long row);
  void UpdateScrollBar();
  void KeepFocusVisible();
  void TellFocusLine();
  bool Key(WPARAM key);
  int CellWidth() const;
  int CellHeight() const;
  int RowsInView() const;

  HWND hwnd_ = nullptr;
  const SwitchCoverage& coverage_;
  SwitchGrid grid_;
  std::int32_t focus_ = 0;
  std::size_t top_ = 0;
  UINT dpi_ = 96;
  HFONT font_ = nullptr;  // the parent's, set by WM_SETFONT
  std::uint64_t paints_ = 0;
  // The bitmap a paint draws into, kept while the size stays: the map repaints every frame.
  std::unique_ptr<BackBuffer> buffer_;
  SIZE bufferSize_{};
  std::wstring toldLine_;
  std::function<void(const std::wstring&)> onFocusLine_;
};
