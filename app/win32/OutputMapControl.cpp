/*
 * A child window that draws the cells of an OutputWalk as a grid of coloured boxes, filled row by
 * row in as many columns as the width holds. WalkChanged rebuilds the shown_ snapshot through
 * OutputMapOf and repaints. Paint draws into a back buffer and copies it to the screen. The window
 * finds its object through GWLP_USERDATA, which is set at WM_NCCREATE from the create parameter
 * and cleared by the destructor or at WM_NCDESTROY. Sizes are scaled from constants by dpi_.
 */
#include "OutputMapControl.h"

#include <algorithm>

#include "Dpi.h"
#include "OutputWalk.h"
#include "SwitchMapControl.h"
#include "WideText.h"
#include "WinHandles.h"
#include "WindowClass.h"
#include "WindowProcGuard.h"

namespace {

constexpr wchar_t kOutputMapClass[] = L"CorvalaOutputMap";

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
  SetDCBrushColor(dc, colour);
  FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

}  // namespace

OutputMapControl::OutputMapControl(HWND parent, const OutputWalk& walk)
    : walk_(walk), shown_(OutputMapOf(walk)) {
  RegisterWindowClass({.name = kOutputMapClass,
                       .procedure = &OutputMapControl::WindowProc,
                       .style = CS_HREDRAW | CS_VREDRAW});
  // dpi_ is set before CreateWindowExW, because the window's messages begin inside that call. The
  // window starts with no size, for the parent to place it.
  dpi_ = WindowDpi(parent);
  CreateWindowExW(WS_EX_CLIENTEDGE, kOutputMapClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent,
                  nullptr, GetModuleHandleW(nullptr), this);
}

OutputMapControl::~OutputMapControl() {
  // The object is detached before DestroyWindow, so messages sent during destruction go to
  // DefWindowProcW.
  if (hwnd_ != nullptr) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

COLORREF OutputMapControl::ColourOf(OutputMark mark) {
  return SwitchMapControl::ColourOf(MarkColour(mark));
}

void OutputMapControl::WalkChanged(const std::wstring& readerLine) {
  shown_ = OutputMapOf(walk_);
  readerLine_ = readerLine;
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void OutputMapControl::SetDpi(UINT dpi) {
  dpi_ = dpi;
  InvalidateRect(hwnd_, nullptr, FALSE);
}

int OutputMapControl::ColumnsFor(int width) const {
  // At least one column, so HeightFor and CellRect never divide by zero. For example, 200 px less
  // two 4 px margins, at 40 px a cell, gives 4 columns.
  return std::max(1, (width - 2 * ScaleForDpi(kMargin, dpi_)) / ScaleForDpi(kCellWidth, dpi_));
}

int OutputMapControl::Columns() const {
  RECT client{};
  // With no window the width is 0, which gives one column.
  if (hwnd_ != nullptr) GetClientRect(hwnd_, &client);
  return ColumnsFor(static_cast<int>(client.right));
}

int OutputMapControl::HeightFor(int width) const {
  const auto count = static_cast<int>(shown_.cells.size());
  const int columns = ColumnsFor(width);
  // Rounds up, so 10 cells in 4 columns take 3 rows; with no cells there is still one row.
  const int rows = std::max(1, (count + columns - 1) / columns);
  // The client edge on both sides.
  return rows * ScaleForDpi(kCellHeight, dpi_) + 2 * ScaleForDpi(kMargin, dpi_) +
         2 * GetSystemMetrics(SM_CYEDGE);
}

RECT OutputMapControl::CellRect(std::size_t index) const {
  const auto columns = static_cast<std::size_t>(Columns());
  const int margin = ScaleForDpi(kMargin, dpi_);
  // Cells run row by row, so with 4 columns index 5 is column 1 of row 1.
  const int left = margin + static_cast<int>(index % columns) * ScaleForDpi(kCellWidth, dpi_);
  const int top = margin + static_cast<int>(index / columns) * ScaleForDpi(kCellHeight, dpi_);
  return RECT{left, top, left + ScaleForDpi(kCellWidth, dpi_),
              top + ScaleForDpi(kCellHeight, dpi_)};
}

void OutputMapControl::Paint() {
  const PaintDc paint(hwnd_);
  RECT client{};
  GetClientRect(hwnd_, &client);
  // The buffer is at least 1 × 1. If it was not made, drawing goes straight to the window's DC and
  // the final copy is skipped.
  const BackBuffer buffer(paint.Get(), std::max(1L, client.right), std::max(1L, client.bottom));
  HDC dc = buffer.Get() != nullptr ? buffer.Get() : paint.Get();
  Fill(dc, client, GetSysColor(COLOR_WINDOW));
  const SelectedObject useFont(dc, font_ != nullptr ? font_ : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  const int inset = ScaleForDpi(kMargin, dpi_);
  for (std::size_t i = 0; i < shown_.cells.size(); ++i) {
    const OutputCell& cell = shown_.cells[i];
    RECT box = CellRect(i);
    // Shrinking each box by a pixel leaves a gap between neighbours.
    InflateRect(&box, -1, -1);
    Fill(dc, box, ColourOf(cell.mark));
    if (cell.lit) {
      const UniquePen pen(CreatePen(PS_SOLID, ScaleForDpi(3, dpi_),
                                    SwitchMapControl::ColourOf(kChangedLastColour)));
      const SelectedObject usePen(dc, pen.Get());
      // The null brush makes Rectangle draw only the outline, over the fill.
      const SelectedObject noFill(dc, GetStockObject(NULL_BRUSH));
      Rectangle(dc, box.left + 1, box.top + 1, box.right - 1, box.bottom - 1);
    }
    RECT text = box;
    InflateRect(&text, -inset, -inset);
    const std::wstring label = WideFromUtf8(cell.label);
    // DT_NOPREFIX shows an ampersand in a label as itself.
    DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &text,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
  }
  if (dc != paint.Get()) BitBlt(paint.Get(), 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
}

LRESULT CALLBACK OutputMapControl::WindowProc(HWND hwnd, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
  return GuardedWindowProc(message == WM_NCCREATE ? FALSE : 0, [&]() -> LRESULT {
    auto* map = reinterpret_cast<OutputMapControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_NCCREATE && map == nullptr) {
      map =
          static_cast<OutputMapControl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      map->hwnd_ = hwnd;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(map));
    }
    if (map == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
      // This is the window's last message. Clearing hwnd_ stops the destructor from destroying the
      // window again.
      case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        map->hwnd_ = nullptr;
        break;
      case WM_PAINT:
        map->Paint();
        return 0;
      case WM_ERASEBKGND:
        return 1;  // painting covers every pixel from the bitmap
      case WM_SETFONT:
        map->font_ = reinterpret_cast<HFONT>(wParam);
        // The font is borrowed, and a repaint happens only when lParam's low word asks for one.
        if (LOWORD(lParam) != 0) InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
      case WM_GETFONT:
        return reinterpret_cast<LRESULT>(map->font_);
      default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  });
}
