/*
 * Draws a grid of switch cells in a Win32 child window, reading each cell's state from a
 * SwitchCoverage, and lets the keyboard, mouse, wheel and scroll bar move through it. The column
 * count follows the window's width, top_ holds the first row in view and focus_ the focused
 * switch; Resized, ScrollTo and KeepFocusVisible keep the three consistent and refresh the scroll
 * bar. A paint reads only the cells in view and draws them into a back buffer kept while the size
 * stays, then copies it to the screen. Every focus or coverage change rebuilds the focus cell's
 * line, and the listener hears it only when it differs.
 */
#include "SwitchMapControl.h"

#include <algorithm>
#include <vector>

#include "Dpi.h"
#include "SwitchCoverage.h"
#include "WideText.h"
#include "WinHandles.h"
#include "WindowClass.h"
#include "WindowProcGuard.h"

namespace {

constexpr wchar_t kMapClass[] = L"CorvalaSwitchMap";

// The stock DC brush takes its colour from SetDCBrushColor, so no brush is created per fill.
void Fill(HDC dc, const RECT& rect, COLORREF colour) {
  SetDCBrushColor(dc, colour);
  FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// The null brush keeps Rectangle to the outline, leaving the cell's fill beneath.
void Frame(HDC dc, RECT rect, COLORREF colour, int width, int style = PS_SOLID) {
  const UniquePen pen(CreatePen(style, width, colour));
  const SelectedObject usePen(dc, pen.Get());
  const SelectedObject noFill(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
}

}  // namespace

SwitchMapControl::SwitchMapControl(HWND parent, int id, const SwitchCoverage& coverage)
    : coverage_(coverage) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterWindowClass({.name = kMapClass,
                       .procedure = &SwitchMapControl::WindowProc,
                       .style = CS_HREDRAW | CS_VREDRAW});
  // The grid, focus and DPI are set before the window exists, because messages handled during
  // creation may already reach Handle and use them.
  grid_.switches = coverage.Switches();
  focus_ = grid_.switches.first;
  dpi_ = WindowDpi(parent);
  // this travels as the creation parameter; WindowProc binds it to the window and sets hwnd_ on
  // WM_NCCREATE.
  CreateWindowExW(WS_EX_CLIENTEDGE, kMapClass, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL,
                  0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                  this);
  // The first line is stored now, so a listener attached later by SetOnFocusLine is told it at
  // once.
  TellFocusLine();
}

SwitchMapControl::~SwitchMapControl() {
  if (hwnd_ != nullptr) {
    // Unbinding first sends the messages of the destruction to DefWindowProcW instead of this
    // object.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

COLORREF SwitchMapControl::ColourOf(std::uint32_t rgb) {
  // COLORREF keeps red in its lowest byte, so the bytes are reordered: 0x3366CC gives RGB(0x33,
  // 0x66, 0xCC).
  return RGB((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

COLORREF SwitchMapControl::ColourOf(CellLook look) {
  return ColourOf(LookColour(look));
}

int SwitchMapControl::CellWidth() const {
  return ScaleForDpi(kCellWidth, dpi_);
}

int SwitchMapControl::CellHeight() const {
  return ScaleForDpi(kCellHeight, dpi_);
}

int SwitchMapControl::RowsInView() const {
  RECT client{};
  if (hwnd_ != nullptr) GetClientRect(hwnd_, &client);
  // Only whole rows count, and never fewer than one, including before the window exists, when the
  // client rect is all zero.
  return std::max(1, static_cast<int>(client.bottom / CellHeight()));
}

void SwitchMapControl::SetOnFocusLine(std::function<void(const std::wstring&)> told) {
  onFocusLine_ = std::move(told);
  if (onFocusLine_) onFocusLine_(toldLine_);
}

void SwitchMapControl::SetDpi(UINT dpi) {
  dpi_ = dpi;
  Resized();
}

RECT SwitchMapControl::CellRect(std::int32_t switchNumber) const {
  // Signed, so a row above top_ lands above the client area: row 2 with top_ at 5 gives a top of
  // -3 cell heights.
  const long long row =
      static_cast<long long>(grid_.RowOf(switchNumber)) - static_cast<long long>(top_);
  const int left = grid_.ColumnOf(switchNumber) * CellWidth();
  const auto top = static_cast<int>(row * CellHeight());
  return RECT{left, top, left + CellWidth(), top + CellHeight()};
}

std::optional<std::int32_t> SwitchMapControl::SwitchAt(POINT point) const {
  // Checked first because integer division truncates toward zero: y = -10 would otherwise count as
  // the top row.
  if (point.x < 0 || point.y < 0) return std::nullopt;
  return grid_.SwitchAt(top_ + static_cast<std::size_t>(point.y / CellHeight()),
                        point.x / CellWidth());
}

void SwitchMapControl::Resized() {
  // As many columns as fit beside the scroll bar, at least one, whether the bar shows or not:
  // the columns stay while the rows come and go.
  RECT outer{};
  // With a 400-pixel window, SM_CXEDGE 2 and SM_CXVSCROLL 17, the width is 379, which holds 8
  // cells of 46 at 96 DPI.
  GetWindowRect(hwnd_, &outer);
  const int width = static_cast<int>(outer.right - outer.left) - 2 * GetSystemMetrics(SM_CXEDGE) -
                    GetSystemMetrics(SM_CXVSCROLL);
  grid_.columns = std::max(1, width / CellWidth());
  // A new column count changes the number of rows, so top_ is clamped again before the focus is
  // brought into view.
  ScrollTo(static_cast<long long>(top_));
  KeepFocusVisible();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void SwitchMapControl::ScrollTo(long long row) {
  const auto rows = static_cast<long long>(grid_.Rows());
  // The top row that still fills the view: 100 rows with 10 in view give 90; fewer rows than the
  // view give 0.
  const long long last = std::max(0LL, rows - RowsInView());
  const auto top = static_cast<std::size_t>(std::clamp(row, 0LL, last));
  if (top != top_) {
    top_ = top;
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
  // Called even when top_ stays, since the range or page may have changed with the size.
  UpdateScrollBar();
}

void SwitchMapControl::UpdateScrollBar() {
  // The bar counts rows; a map of 65,536 switches has 4,096 of 16, well inside its range.
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  // No bar while every row is in view.
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  // The last row's index; an empty grid still gives a valid range of one.
  info.nMax = std::max(0, static_cast<int>(grid_.Rows()) - 1);
  info.nPage = static_cast<UINT>(RowsInView());
  info.nPos = static_cast<int>(top_);
  SetScrollInfo(hwnd_, SB_VERT, &info, TRUE);
}

void SwitchMapControl::KeepFocusVisible() {
  if (grid_.Count() == 0) return;
  const auto row = static_cast<long long>(grid_.RowOf(focus_));
  const auto top = static_cast<long long>(top_);
  // Scrolls just far enough: with 10 rows in view from row 0, a focus on row 12 brings the top to
  // row 3.
  if (row < top)
    ScrollTo(row);
  else if (row >= top + RowsInView())
    ScrollTo(row - RowsInView() + 1);
}

void SwitchMapControl::SetFocusSwitch(std::int32_t switchNumber) {
  if (grid_.Count() == 0) return;
  // Clamped here as well, so any caller's number lands inside the range.
  focus_ = std::clamp(switchNumber, grid_.switches.first, grid_.switches.last);
  KeepFocusVisible();
  InvalidateRect(hwnd_, nullptr, FALSE);
  // Told after the focus moved, so the listener hears the new cell's line.
  TellFocusLine();
}

void SwitchMapControl::CoverageChanged() {
  InvalidateRect(hwnd_, nullptr, FALSE);
  TellFocusLine();
}

void SwitchMapControl::TellFocusLine() {
  std::wstring line;
  if (grid_.Count() == 0) {
    line = L"no switches";
  } else {
    const std::optional<std::int32_t> changedLast = coverage_.LastChanged();
    line = WideFromUtf8(
        CellLine(focus_, coverage_.Cell(focus_), changedLast && *changedLast == focus_));
  }
  // CoverageChanged calls this after every change; an unchanged line is not told again.
  if (line == toldLine_) return;
  toldLine_ = line;
  if (onFocusLine_) onFocusLine_(toldLine_);
}

bool SwitchMapControl::Key(WPARAM key) {
  if (grid_.Count() == 0) return false;
  // 64-bit, so a page jump from a switch near the 32-bit limit cannot overflow before the clamp.
  const std::int64_t columns = grid_.columns;
  const std::int64_t page = columns * RowsInView();
  std::int64_t to = focus_;
  switch (key) {
    case VK_LEFT:
      to -= 1;
      break;
    case VK_RIGHT:
      to += 1;
      break;
    case VK_UP:
      to -= columns;
      break;
    case VK_DOWN:
      to += columns;
      break;
    case VK_PRIOR:
      to -= page;
      break;
    case VK_NEXT:
      to += page;
      break;
    case VK_HOME:
      to = grid_.switches.first;
      break;
    case VK_END:
      to = grid_.switches.last;
      break;
    default:
      return false;
  }
  // Moves past either end stop on the first or last switch rather than being ignored.
  to = std::clamp<std::int64_t>(to, grid_.switches.first, grid_.switches.last);
  SetFocusSwitch(static_cast<std::int32_t>(to));
  return true;
}

void SwitchMapControl::Paint() {
  ++paints_;
  const PaintDc paint(hwnd_);
  RECT client{};
  GetClientRect(hwnd_, &client);
  const SIZE size{std::max(1L, client.right), std::max(1L, client.bottom)};
  // The size is at least 1 by 1; the bitmap is rebuilt only when the client size changes.
  if (buffer_ == nullptr || size.cx != bufferSize_.cx || size.cy != bufferSize_.cy) {
    buffer_ = std::make_unique<BackBuffer>(paint.Get(), size.cx, size.cy);
    bufferSize_ = size;
  }
  // Without the buffer's DC it paints straight to the window.
  HDC dc = buffer_->Get() != nullptr ? buffer_->Get() : paint.Get();
  PaintCells(dc, client);
  if (dc != paint.Get()) BitBlt(paint.Get(), 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
}

void SwitchMapControl::PaintCells(HDC dc, const RECT& client) {
  Fill(dc, client, GetSysColor(COLOR_WINDOW));
  if (grid_.Count() == 0) return;
  // The switch in the first column of the top row; none when top_ lies past the grid.
  const std::optional<std::int32_t> first = grid_.SwitchAt(top_, 0);
  if (!first) return;
  // One more row for the one partly shown at the bottom.
  const auto rowsInView = static_cast<std::size_t>(client.bottom / CellHeight()) + 1;
  // An index from the range's first: top_ 2, 5 rows and 8 columns give 55, cut to the last
  // switch's index when the grid ends sooner.
  const std::int64_t lastIndex = std::min<std::int64_t>(
      static_cast<std::int64_t>((top_ + rowsInView) * static_cast<std::size_t>(grid_.columns)) - 1,
      static_cast<std::int64_t>(grid_.Count()) - 1);
  const auto last = static_cast<std::int32_t>(std::int64_t{grid_.switches.first} + lastIndex);
  // One read of the cells in view, under the coverage's lock once.
  const std::vector<SwitchCell> cells = coverage_.Cells(*first, last);
  const std::optional<std::int32_t> changedLast = coverage_.LastChanged();
  // The focus rectangle is drawn only while the window has the keyboard focus.
  const bool focused = GetFocus() == hwnd_;
  const SelectedObject useFont(dc, font_ != nullptr ? font_ : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  // The texts keep off the cell's edges.
  const int inset = ScaleForDpi(4, dpi_);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const auto number =
        static_cast<std::int32_t>(std::int64_t{*first} + static_cast<std::int64_t>(i));
    RECT cell = CellRect(number);
    // A one-pixel gap divides neighbouring cells.
    InflateRect(&cell, -1, -1);
    const SwitchCell& c = cells[i];
    Fill(dc, cell, ColourOf(LookOf(c)));
    // The frame first, so that the cell's texts stay readable over it.
    if (changedLast && *changedLast == number) {
      RECT frame = cell;
      InflateRect(&frame, -1, -1);
      Frame(dc, frame, ColourOf(kChangedLastColour), ScaleForDpi(3, dpi_));
    }
    RECT text = cell;
    InflateRect(&text, -inset, -inset / 2);
    // The number at the top left, the count of changes at the bottom right, each clipped to
    // the cell. ExtTextOut, not DrawText: no layout to work out for a few digits, many times
    // a frame.
    const std::wstring numberText = std::to_wstring(number);
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    ExtTextOutW(dc, text.left, text.top, ETO_CLIPPED, &text, numberText.c_str(),
                static_cast<UINT>(numberText.size()), nullptr);
    if (c.changes != 0) {
      const std::wstring changes = std::to_wstring(c.changes);
      SetTextAlign(dc, TA_RIGHT | TA_BOTTOM | TA_NOUPDATECP);
      ExtTextOutW(dc, text.right, text.bottom, ETO_CLIPPED, &text, changes.c_str(),
                  static_cast<UINT>(changes.size()), nullptr);
    }
    if (focused && number == focus_) {
      RECT focusRect = cell;
      // Inside the text inset, so the dotted rectangle stays off the number and the count.
      InflateRect(&focusRect, -3 * inset / 2, -3 * inset / 2);
      DrawFocusRect(dc, &focusRect);
    }
  }
}

LRESULT CALLBACK SwitchMapControl::WindowProc(HWND hwnd, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
  return GuardedWindowProc(message == WM_NCCREATE ? FALSE : 0, [&]() -> LRESULT {
    auto* map = reinterpret_cast<SwitchMapControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Binds only while the window is not yet tied to an object.
    if (message == WM_NCCREATE && map == nullptr) {
      map =
          static_cast<SwitchMapControl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      map->hwnd_ = hwnd;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(map));
    }
    if (map == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    // The last message the window gets: clearing hwnd_ keeps the destructor from destroying it
    // again.
    if (message == WM_NCDESTROY) {
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      map->hwnd_ = nullptr;
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return map->Handle(message, wParam, lParam);
  });
}

LRESULT SwitchMapControl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      // Painting covers every pixel from the bitmap.
      return 1;
    case WM_SIZE:
      Resized();
      return 0;
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      // The low word of lParam asks for a redraw with the new font.
      if (LOWORD(lParam) != 0) InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_GETDLGCODE:
      // The arrow keys move the focus cell; Tab still leaves the map.
      return DLGC_WANTARROWS;
    case WM_KEYDOWN:
      if (Key(wParam)) return 0;
      // Keys Key does not take go on to DefWindowProcW.
      break;
    case WM_VSCROLL: {
      SCROLLINFO info{};
      info.cbSize = sizeof(info);
      info.fMask = SIF_ALL;
      GetScrollInfo(hwnd_, SB_VERT, &info);
      // Starts from the bar's current position; codes not listed below, such as SB_ENDSCROLL,
      // leave it there.
      long long row = info.nPos;
      switch (LOWORD(wParam)) {
        case SB_LINEUP:
          row -= 1;
          break;
        case SB_LINEDOWN:
          row += 1;
          break;
        case SB_PAGEUP:
          row -= RowsInView();
          break;
        case SB_PAGEDOWN:
          row += RowsInView();
          break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
          // nTrackPos carries the full 32-bit position, unlike the 16-bit one in wParam.
          row = info.nTrackPos;
          break;
        case SB_TOP:
          row = 0;
          break;
        case SB_BOTTOM:
          // The last row; ScrollTo then stops at the top of the last full page.
          row = info.nMax;
          break;
        default:
          break;
      }
      ScrollTo(row);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // Three rows per notch, upward for a positive delta; deltas under one notch truncate to
      // zero.
      const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
      ScrollTo(static_cast<long long>(top_) - 3LL * notches);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd_);
      // Through short, so the coordinates keep their sign.
      const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (const std::optional<std::int32_t> hit = SwitchAt(at)) SetFocusSwitch(*hit);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Repaints to show or hide the focus rectangle.
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}
