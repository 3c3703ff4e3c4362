/*
 * Draws a MemoText line by line and converts between text positions and client pixels. Every
 * measurement goes through MeasureDc, which selects the memo's font for that one measurement.
 * LineHeight is cached in lineHeight_ until SetFont clears it. The view scrolls by whole lines
 * through top_ and by pixels sideways through left_, and ScrollTo clamps both before repainting.
 * Invalidate asks the system only once until Paint clears invalidated_, and PlaceCaret skips
 * unchanged points, so frequent appends cost little.
 */
#include "MemoView.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string_view>
#include <vector>

#include "MemoMoves.h"

namespace {

// An empty prefix returns 0 without a GDI call.
int TextWidth(HDC dc, std::wstring_view line, std::size_t count) {
  SIZE size{};
  if (count == 0) return 0;
  GetTextExtentPoint32W(dc, line.data(), static_cast<int>(count), &size);
  return size.cx;
}

HGDIOBJ FontOrSystem(HFONT font) {
  return font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT);
}

}  // namespace

// The memo's font selected into its measuring context for one measurement (so the context
// never holds a font its owner deletes), or the window's own context when none was made.
class MemoView::MeasureDc {
 public:
  // Members are built in declaration order, so window_ exists before dc_ reads it. It also
  // outlives font_, which puts the old font back.
  explicit MeasureDc(const MemoView& view)
      : dc_(view.measuring_.Get() != nullptr ? view.measuring_.Get() : WindowContext(view.hwnd_)),
        font_(dc_, FontOrSystem(view.font_)) {}
  HDC Get() const { return dc_; }

 private:
  HDC WindowContext(HWND hwnd) { return window_.emplace(hwnd).Get(); }

  std::optional<WindowDc> window_;  // declared first: made before dc_ and font_, gone after
  HDC dc_;
  SelectedObject font_;
};

// Clearing lineHeight_ makes the next LineHeight measure the new font. A focused memo gets a caret
// of the new height, and clearing caretPlaced_ makes the next PlaceCaret move it.
void MemoView::SetFont(HFONT font) {
  font_ = font;
  lineHeight_ = 0;
  if (focused_) {
    caret_.Create(hwnd_, LineHeight());
    caretPlaced_ = false;
    ::ShowCaret(hwnd_);
  }
}

bool MemoView::ReadOnly() const {
  return (GetWindowLongPtrW(hwnd_, GWL_STYLE) & ES_READONLY) != 0;
}

int MemoView::LineHeight() {
  if (lineHeight_ == 0) {
    MeasureDc dc(*this);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.Get(), &metrics);
    // The height is at least 1, so FullRows and HitTest never divide by zero.
    lineHeight_ = std::max(1, static_cast<int>(metrics.tmHeight));
  }
  return lineHeight_;
}

int MemoView::ClientWidth() const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  return client.right - client.left;
}

int MemoView::FullRows() {
  RECT client{};
  GetClientRect(hwnd_, &client);
  // Partial rows do not count, so 100 px of client at 16 px a line gives 6.
  return std::max(1, static_cast<int>(client.bottom - client.top) / LineHeight());
}

int MemoView::XOf(Position position) {
  // The start of a line needs nothing measured.
  if (position.column == 0) return 0;
  MeasureDc dc(*this);
  return TextWidth(dc.Get(), text_.Line(position.line), position.column);
}

std::size_t MemoView::ColumnAt(std::size_t line, int x) {
  const std::wstring_view text = text_.Line(line);
  if (x <= 0 || text.empty()) return 0;
  MeasureDc dc(*this);
  std::vector<int> ends(text.size());
  SIZE size{};
  int fit = 0;
  // INT_MAX lets every character fit, and ends[i] gets the width of the first i + 1 characters,
  // which ColumnNearest compares with x.
  GetTextExtentExPointW(dc.Get(), text.data(), static_cast<int>(text.size()), INT_MAX, &fit,
                        ends.data(), &size);
  return ColumnNearest(text.size(), x, [&ends](std::size_t i) { return ends[i]; });
}

MemoView::Position MemoView::HitTest(int x, int y) {
  // Rounds toward minus infinity, so points above the window give negative rows. At 16 px, y = -1
  // is row -1 and y = -17 is row -2, where plain division would give 0 and -1.
  const int row = y < 0 ? -1 - (-y - 1) / LineHeight() : y / LineHeight();
  const std::size_t line = LineAtRow(top_, row, text_.LineCount());
  return Position{line, ColumnAt(line, x - leftMargin_ + left_)};
}

POINT MemoView::CaretPoint() {
  const Position caret = text_.Caret();
  return POINT{leftMargin_ + XOf(caret) - left_,
               static_cast<int>(caret.line - std::min(top_, caret.line)) * LineHeight()};
}

void MemoView::ScrollTo(std::size_t top, int left) {
  // The last line is the lowest allowed top, and a negative left becomes 0. An unchanged scroll
  // neither repaints nor moves the caret.
  top = std::min(top, text_.LineCount() - 1);
  left = std::max(left, 0);
  if (top == top_ && left == left_) return;
  top_ = top;
  left_ = left;
  Invalidate();
  PlaceCaret();
}

void MemoView::ScrollLines(long long lines) {
  // A signed sum lets a scroll above the first line clamp to 0, so top 2 and -5 lines give 0.
  const long long top = static_cast<long long>(top_) + lines;
  ScrollTo(static_cast<std::size_t>(std::max(0LL, top)), left_);
}

void MemoView::Wheel(int delta) {
  UINT perNotch = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &perNotch, 0);
  // Parts of a notch are kept: two deltas of 60 make one 120 notch with nothing left over.
  // Truncating division leaves a negative remainder negative.
  wheelDelta_ += delta;
  const int notches = wheelDelta_ / WHEEL_DELTA;
  wheelDelta_ -= notches * WHEEL_DELTA;
  if (notches == 0 || perNotch == 0) return;
  const long long step = perNotch == WHEEL_PAGESCROLL ? FullRows() : perNotch;
  // A positive delta, the wheel turned away from the user, scrolls up, so one notch at 3 lines a
  // notch moves top_ up 3.
  ScrollLines(-notches * step);
}

void MemoView::LinesDroppedAbove(std::size_t count) {
  // Keeps the same text in view after lines leave the start: top 10 with 4 dropped becomes 6, and
  // top 2 becomes 0.
  top_ -= std::min(top_, count);
}

void MemoView::KeepCaretVisible() {
  const Position caret = text_.Caret();
  const MemoScroll shown = ScrollShowingCaret(MemoScroll{top_, left_}, caret.line, XOf(caret),
                                              static_cast<std::size_t>(FullRows()),
                                              ClientWidth() - leftMargin_ - rightMargin_);
  ScrollTo(shown.top, shown.left);
  // Called again because ScrollTo places the caret only when the scroll changed.
  PlaceCaret();
}

void MemoView::Home() {
  top_ = 0;
  left_ = 0;
}

void MemoView::Focused() {
  focused_ = true;
  caret_.Create(hwnd_, LineHeight());
  // The new caret has been put nowhere yet. It is shown after it is placed, and the repaint shows
  // the selection that focus reveals.
  caretPlaced_ = false;
  PlaceCaret();
  ::ShowCaret(hwnd_);
  Invalidate();
}

void MemoView::Unfocused() {
  focused_ = false;
  caret_.Reset();
  caretPlaced_ = false;
  Invalidate();
}

void MemoView::PlaceCaret() {
  if (!focused_) return;
  const Position caret = text_.Caret();
  const long long row = static_cast<long long>(caret.line) - static_cast<long long>(top_);
  // A line above top_, or more than FullRows below it, sends the caret to a point four line
  // heights above and left of the window. The partly shown row just below the last full row is
  // still placed.
  const POINT at = row < 0 || row > FullRows() ? POINT{-LineHeight() * 4, -LineHeight() * 4}
                                               : POINT{leftMargin_ + XOf(caret) - left_,
                                                       static_cast<int>(row) * LineHeight()};
  // A log that follows its end appends many times a second with the caret where it was.
  if (caretPlaced_ && at.x == caretAt_.x && at.y == caretAt_.y) return;
  SetCaretPos(at.x, at.y);
  caretAt_ = at;
  caretPlaced_ = true;
}

void MemoView::Paint() {
  PaintDc paint(hwnd_);
  // Cleared first, so an Invalidate made during this paint asks for another.
  invalidated_ = false;
  const HDC dc = paint.Get();
  RECT client{};
  GetClientRect(hwnd_, &client);
  const SelectedObject font(dc, FontOrSystem(font_));
  const bool enabled = IsWindowEnabled(hwnd_) != FALSE;
  const COLORREF text = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  const COLORREF back = GetSysColor(enabled && !ReadOnly() ? COLOR_WINDOW : COLOR_BTNFACE);
  const bool showSelection =
      text_.HasSelection() &&
      (focused_ || (GetWindowLongPtrW(hwnd_, GWL_STYLE) & ES_NOHIDESEL) != 0);
  const Position from = text_.SelectionStart();
  const Position to = text_.SelectionEnd();
  const int height = LineHeight();
  int y = 0;
  for (std::size_t line = top_; line < text_.LineCount() && y < client.bottom; ++line) {
    const RECT row{client.left, y, client.right, y + height};
    // Only rows meeting the update rectangle are drawn. ETO_OPAQUE fills each row across the
    // client's width with the background colour.
    if (y + height > paint.Dirty().top && y < paint.Dirty().bottom) {
      const std::wstring_view s = text_.Line(line);
      const int x = leftMargin_ - left_;
      SetTextColor(dc, text);
      SetBkColor(dc, back);
      ExtTextOutW(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &row, s.data(), static_cast<UINT>(s.size()),
                  nullptr);
      // The selected span is drawn a second time, over the plain line, in the highlight colours.
      if (showSelection && line >= from.line && line <= to.line) {
        const std::size_t start = line == from.line ? from.column : 0;
        const std::size_t end = line == to.line ? to.column : s.size();
        const int x0 = x + TextWidth(dc, s, start);
        int x1 = x + TextWidth(dc, s, end);
        // A selected line break shows as a space's width.
        if (line != to.line) x1 += std::max(2, height / 4);
        // The span is clipped to the client area. At a 16 px line height a selected break adds 4
        // px, and never less than 2.
        const RECT selected{std::max(x0, static_cast<int>(client.left)), y,
                            std::min(x1, static_cast<int>(client.right)), y + height};
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
        ExtTextOutW(dc, x0, y, ETO_OPAQUE | ETO_CLIPPED, &selected, s.data() + start,
                    static_cast<UINT>(end - start), nullptr);
      }
    }
    y += height;
  }
  if (y < client.bottom) {
    const RECT rest{client.left, y, client.right, client.bottom};
    SetBkColor(dc, back);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rest, nullptr, 0, nullptr);
  }
}
