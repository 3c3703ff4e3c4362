/*
 * Lays cards out at a DPI, all in design pixels scaled by PanelScale. Cells are wrapped into
 * grids, lamps and digit segments are placed inside their cells, and whole cards are stacked down
 * one scrolled document. LayOut must run before any PanelCardStack query. It rebuilds the cards,
 * the switch run and each board's first index in that run, and it keeps the scale that
 * ChannelRect, GlyphOf and ScrollTo use later. The queries only read that layout. FirstBelow's
 * binary search, and with it SwitchAt, relies on the cards lying in rising order, as LayOut places
 * them.
 */
#include "PanelGeometry.h"

#include "PanelControls.h"

#include <algorithm>

namespace {

// Design sizes, in 96-DPI pixels.
constexpr int kCellGap = 4;
constexpr int kLampSize = 16;
constexpr int kGlyphHeight = 40;
constexpr int kCardGap = 8;
constexpr int kPad = 8;
constexpr int kMinCardWidth = 120;
constexpr int kHeaderHeight = 24;
constexpr int kTitleHeight = 18;
constexpr int kGridGap = 6;
constexpr int kAnalogRow = 30;
constexpr int kValueWidth = 48;
// The width of the header's toggle, at the card's right.
constexpr int kToggleWidth = 110;
// A control's row: name, value and the spin control's parts side by side.
constexpr int kControlNameWidth = 190;
constexpr int kControlValueWidth = 130;
constexpr int kSpinButtonWidth = 76;
constexpr int kSpinRateWidth = 70;
constexpr int kControlLineHeight = 24;
constexpr int kControlGap = 6;

// A digit's glyph, in design pixels from its cell's top left (left, top, right, bottom): the
// dark face, and each segment inside it with a margin, the point included, so that nothing lit
// spills into the number below or the next cell.
struct DesignRect {
  int left, top, right, bottom;
};

constexpr int kGlyphWidth = 26;  // the cell's width
constexpr int kStroke = 4;       // a segment's thickness
constexpr int kAcross = 10;      // a, g and d, between the upright ones
constexpr int kUpright = 12;     // b, c, e and f
// The glyph's segments start this far in from the cell's top left.
constexpr int kGlyphLeft = 2;
constexpr int kGlyphTop = 3;

// Width and height become right and bottom edges. For example, segment a is Box(6, 3, 10, 4),
// giving {6, 3, 16, 7}.
constexpr DesignRect Box(int left, int top, int width, int height) {
  return {left, top, left + width, top + height};
}

// a..g, then the point, at the lower right beside c's foot.
constexpr DesignRect kSegments[8] = {
    Box(kGlyphLeft + kStroke, kGlyphTop, kAcross, kStroke),
    Box(kGlyphLeft + kStroke + kAcross, kGlyphTop + kStroke, kStroke, kUpright),
    Box(kGlyphLeft + kStroke + kAcross, kGlyphTop + 2 * kStroke + kUpright, kStroke, kUpright),
    Box(kGlyphLeft + kStroke, kGlyphTop + 2 * kStroke + 2 * kUpright, kAcross, kStroke),
    Box(kGlyphLeft, kGlyphTop + 2 * kStroke + kUpright, kStroke, kUpright),
    Box(kGlyphLeft, kGlyphTop + kStroke, kStroke, kUpright),
    Box(kGlyphLeft + kStroke, kGlyphTop + kStroke + kUpright, kAcross, kStroke),
    Box(kGlyphLeft + 2 * kStroke + kAcross + 1, kGlyphTop + 2 * kStroke + 2 * kUpright, kStroke,
        kStroke),
};

constexpr bool InsideTheGlyph(const DesignRect& s) {
  // Every edge must keep at least one design pixel from the glyph's edges. Segment d and the point
  // both end at bottom 39, the largest allowed, and the point's right edge is 25, also the limit.
  return s.left >= 1 && s.top >= 1 && s.right <= kGlyphWidth - 1 && s.bottom <= kGlyphHeight - 1;
}
// The check runs at compile time, so a constant that pushes a segment out of the glyph stops the
// build.
static_assert([] {
  for (const DesignRect& s : kSegments)
    if (!InsideTheGlyph(s)) return false;
  return true;
}());

}  // namespace

int PanelScale::operator()(int designPixels) const {
  // The product is taken in 64 bits so large values at high DPI cannot overflow.
  const long long product = static_cast<long long>(designPixels) * dpi_;
  // Halves round away from zero. For example, 6 design pixels at 120 DPI are 7.5 and become 8, and
  // -6 becomes -8; 5 at 120 is 6.25 and becomes 6.
  const long long rounded = product >= 0 ? (product + 48) / 96 : -((-product + 48) / 96);
  return static_cast<int>(rounded);
}

PanelCellSize PanelCellSizeOf(PanelCardKind kind, PanelScale scale) {
  switch (kind) {
    case PanelCardKind::Leds:
    case PanelCardKind::Datalines:
      return {scale(26), scale(30)};
    case PanelCardKind::Digits:
      return {scale(kGlyphWidth), scale(52)};  // the glyph and the number below it
    case PanelCardKind::Switches:
      return {scale(34), scale(24)};
  }
  // Reached only by a kind outside the enumeration.
  return {};
}

// --- PanelCellGrid ----------------------------------------------------------------------------

PanelCellGrid::PanelCellGrid(PanelCardKind kind, std::size_t count, int width, PanelScale scale)
    : cell_(PanelCellSizeOf(kind, scale)), gap_(scale(kCellGap)), count_(count) {
  // Adding a gap to the width counts the cells that fit, since the last one needs no gap after it.
  // For example, a width of 100 with cells of 26 and gaps of 4 gives 104 / 30 = 3 columns, 86
  // pixels wide. A width too narrow for one cell still gets one column.
  columns_ = std::max(1, (width + gap_) / (cell_.width + gap_));
}

int PanelCellGrid::Rows() const {
  const auto columns = static_cast<std::size_t>(columns_);
  // This rounds up: 7 cells in 3 columns make 3 rows, and no cells make none.
  return static_cast<int>((count_ + columns - 1) / columns);
}

int PanelCellGrid::Height() const {
  if (count_ == 0) return 0;
  return Rows() * (cell_.height + gap_) - gap_;
}

int PanelCellGrid::WidthOf(int columns) const {
  return columns * (cell_.width + gap_) - gap_;
}

PanelRect PanelCellGrid::Cell(std::size_t index) const {
  const auto columns = static_cast<std::size_t>(columns_);
  const int column = static_cast<int>(index % columns);
  const int row = static_cast<int>(index / columns);
  // The place is relative to the grid's top left; CellOf moves it into the document.
  return {column * (cell_.width + gap_), row * (cell_.height + gap_), cell_.width, cell_.height};
}

int PanelCellGrid::CellAt(int x, int y) const {
  // A default-made grid has no cell size and hits nothing, which also keeps the divisions below
  // off zero.
  if (x < 0 || y < 0 || cell_.width <= 0) return -1;
  const int column = x / (cell_.width + gap_);
  const int row = y / (cell_.height + gap_);
  if (column >= columns_) return -1;
  const std::size_t index = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                            static_cast<std::size_t>(column);
  // Column and row come from cell-plus-gap strides, so this Contains test rejects a point in the
  // gap to the right of or below a cell.
  if (index >= count_ || !Cell(index).Contains(x, y)) return -1;
  return static_cast<int>(index);
}

// --- inside a cell ----------------------------------------------------------------------------

PanelRect PanelLampRect(const PanelRect& cell, PanelScale scale) {
  const int size = scale(kLampSize);
  // The lamp is centred across its cell, a scaled pixel below the cell's top, with its number left
  // for the space below.
  return {cell.left + (cell.width - size) / 2, cell.top + scale(1), size, size};
}

PanelRect PanelGlyphRect(const PanelRect& cell, PanelScale scale) {
  return {cell.left, cell.top, scale(kGlyphWidth), scale(kGlyphHeight)};
}

PanelRect PanelSegmentRect(const PanelRect& cell, int segment, PanelScale scale) {
  // Each edge scaled on its own, so that neighbouring segments meet at every DPI.
  const DesignRect s = kSegments[std::clamp(segment, 0, 7)];
  return {cell.left + scale(s.left), cell.top + scale(s.top), scale(s.right) - scale(s.left),
          scale(s.bottom) - scale(s.top)};
}

PanelRect PanelSwitchFace(const PanelRect& cell) {
  // These insets are in window pixels, not design pixels, so they stay the same at every DPI.
  return cell.Inset(1);
}

PanelRect PanelFocusRing(const PanelRect& cell) {
  return cell.Inset(3);
}

// --- PanelCardStack ---------------------------------------------------------------------------

void PanelCardStack::LayOut(const std::vector<PanelCardLayout>& cards, int width,
                            PanelScale scale) {
  // Kept for the later queries, so that they scale exactly as this layout did.
  scale_ = scale;
  cards_.clear();
  switches_.clear();
  firstSwitch_.clear();
  const int gap = scale(kCardGap);
  const int pad = scale(kPad);
  // cardWidth, never below the minimum card width, sets the grids' inner width and the toggle's
  // place; frames, headers and titles take the area's width less the gaps.
  const int cardWidth = std::max(scale(kMinCardWidth), width - 2 * gap);
  const int inner = cardWidth - 2 * pad;
  const int frameWidth = width - 2 * gap;
  int top = gap;
  for (std::size_t b = 0; b < cards.size(); ++b) {
    const PanelCardLayout& layout = cards[b];
    Card card;
    const int left = gap + pad;
    card.header = {left, top + pad, frameWidth - 2 * pad - scale(kToggleWidth),
                   scale(kHeaderHeight)};
    card.toggle = {gap + cardWidth - pad - scale(kToggleWidth), top + pad, scale(kToggleWidth),
                   scale(kHeaderHeight - 4)};
    // The board's place in the run is recorded before its switches are added, so RunIndexOf can
    // add a switch's index to it.
    firstSwitch_.push_back(static_cast<int>(switches_.size()));
    int y = top + pad + scale(kHeaderHeight);
    for (const PanelCardSection& from : layout.sections) {
      const PanelCellGrid grid(from.kind, from.count, inner, scale);
      const Section section{from.kind,
                            from.title,
                            from.first,
                            {left, y, frameWidth - 2 * pad, scale(kTitleHeight)},
                            {left, y + scale(kTitleHeight), inner, grid.Height()},
                            grid};
      // An empty grid is 0 high, so only its title and the gap take room.
      y = section.gridRect.Bottom() + scale(kGridGap);
      // Switches join the run board by board and then by index: the order the keyboard's focus
      // walks.
      if (from.kind == PanelCardKind::Switches)
        for (std::size_t i = 0; i < from.count; ++i)
          switches_.push_back({static_cast<int>(b), static_cast<int>(i)});
      card.sections.push_back(section);
    }
    card.analog = layout.analog;
    if (card.analog) {
      card.analogTitle = {left, y, frameWidth - 2 * pad, scale(kTitleHeight)};
      const int row = y + scale(kTitleHeight);
      card.slider = {left, row, inner - scale(kValueWidth), scale(kAnalogRow - 4)};
      card.analogValue = {gap + frameWidth - pad - scale(kValueWidth), row, scale(kValueWidth),
                          scale(kAnalogRow - 4)};
      y = row + scale(kAnalogRow);
    }
    if (!layout.controls.empty()) {
      card.controlsTitle = {left, y, frameWidth - 2 * pad, scale(kTitleHeight)};
      y += scale(kTitleHeight);
    }
    for (const PanelControlInfo& control : layout.controls) {
      const PanelCellSize face = PanelControlFaceSize(control.kind, scale);
      // A row is as tall as its face or two text lines, whichever is taller. For example, at 96
      // DPI a selector's row is 84, an encoder's 56 and a toggle's 72.
      const int height = std::max(face.height, 2 * scale(kControlLineHeight));
      // A single text line centred in the row, for the value and the spin control.
      const int middle = y + (height - scale(kControlLineHeight)) / 2;
      Card::ControlRow row;
      row.name = {left, y + (height - 2 * scale(kControlLineHeight)) / 2, scale(kControlNameWidth),
                  2 * scale(kControlLineHeight)};
      // A face no wider than tall is centred in a column as wide as the row is high; a wider face
      // starts at the name's right edge.
      row.face = {row.name.Right() + (face.width > face.height ? 0 : (height - face.width) / 2),
                  y + (height - face.height) / 2, face.width, face.height};
      const int afterFace = row.name.Right() + std::max(face.width, height) + scale(kControlGap);
      row.value = {afterFace, middle, scale(kControlValueWidth), scale(kControlLineHeight)};
      // Only an encoder gets the spin control's rectangles; other rows keep them empty.
      if (control.kind == CORVALA_SIM_CONTROL_ENCODER) {
        const int line = scale(kControlLineHeight);
        row.spinLeft = {row.value.Right() + scale(kControlGap), middle, scale(kSpinButtonWidth),
                        line};
        row.rate = {row.spinLeft.Right() + scale(kControlGap), middle, scale(kSpinRateWidth), line};
        row.spinRight = {row.rate.Right() + scale(kControlGap), middle, scale(kSpinButtonWidth),
                         line};
      }
      card.controls.push_back(row);
      y += height + scale(kControlGap);
    }
    // y already carries the gap after the last section or control, and the padding closes the
    // frame.
    card.frame = {gap, top, frameWidth, y + pad - top};
    top = card.frame.Bottom() + gap;
    cards_.push_back(std::move(card));
  }
  height_ = top;
}

int PanelCardStack::MostScroll(int viewHeight) const {
  return std::max(0, height_ - viewHeight);
}

int PanelCardStack::ScrollTo(std::size_t board) const {
  // The view stops a gap above the frame so that gap shows; an unknown board scrolls to the top.
  return board < cards_.size() ? cards_[board].frame.top - scale_(kCardGap) : 0;
}

std::size_t PanelCardStack::FirstBelow(int top) const {
  const auto below = std::partition_point(
      cards_.begin(), cards_.end(), [top](const Card& card) { return card.frame.Bottom() < top; });
  return static_cast<std::size_t>(below - cards_.begin());
}

const PanelCardStack::Section* PanelCardStack::SectionOf(std::size_t board,
                                                         PanelCardKind kind) const {
  if (board >= cards_.size()) return nullptr;
  // The first section of that kind counts.
  for (const Section& section : cards_[board].sections)
    if (section.kind == kind) return &section;
  return nullptr;
}

PanelRect PanelCardStack::CellOf(std::size_t board, PanelCardKind kind, std::size_t index) const {
  const Section* section = SectionOf(board, kind);
  // An empty rectangle means no such channel; the callers test its width.
  if (section == nullptr || index >= section->grid.Count()) return {};
  return section->grid.Cell(index).Moved(section->gridRect.left, section->gridRect.top);
}

PanelRect PanelCardStack::ChannelRect(std::size_t board, PanelCardKind kind, std::size_t index,
                                      int segment) const {
  const PanelRect cell = CellOf(board, kind, index);
  if (cell.width == 0) return {};
  switch (kind) {
    case PanelCardKind::Leds:
    case PanelCardKind::Datalines:
      return PanelLampRect(cell, scale_);
    case PanelCardKind::Digits:
      return PanelSegmentRect(cell, segment, scale_);
    case PanelCardKind::Switches:
      return cell;
  }
  return {};
}

PanelRect PanelCardStack::GlyphOf(std::size_t board, std::size_t index) const {
  const PanelRect cell = CellOf(board, PanelCardKind::Digits, index);
  return cell.width == 0 ? PanelRect{} : PanelGlyphRect(cell, scale_);
}

// FirstBelow(y + 1) finds the first card whose bottom is past y. A point above that card's frame
// lies in the gap between cards and hits nothing. Only that one card is ever examined.
PanelSwitchRef PanelCardStack::SwitchAt(int x, int y) const {
  for (std::size_t b = FirstBelow(y + 1); b < cards_.size(); ++b) {
    const Card& card = cards_[b];
    if (y < card.frame.top) break;
    const Section* section = SectionOf(b, PanelCardKind::Switches);
    if (section == nullptr) return {};
    // The point is made relative to the grid's top left, as CellAt takes it.
    const int index = section->grid.CellAt(x - section->gridRect.left, y - section->gridRect.top);
    if (index < 0) return {};
    return {static_cast<int>(b), index};
  }
  return {};
}

int PanelCardStack::RunIndexOf(PanelSwitchRef ref) const {
  if (ref.board < 0 || static_cast<std::size_t>(ref.board) >= cards_.size()) return -1;
  const Section* section = SectionOf(static_cast<std::size_t>(ref.board), PanelCardKind::Switches);
  if (section == nullptr || ref.index < 0 ||
      static_cast<std::size_t>(ref.index) >= section->grid.Count())
    return -1;
  // The switch's place is its board's first place in the run plus its index on the card.
  return firstSwitch_[static_cast<std::size_t>(ref.board)] + ref.index;
}

int PanelCardStack::SwitchColumns(std::size_t board) const {
  const Section* section = SectionOf(board, PanelCardKind::Switches);
  return section != nullptr ? section->grid.Columns() : 1;
}

std::int32_t PanelCardStack::SwitchNumber(PanelSwitchRef ref) const {
  const Section* section = SectionOf(static_cast<std::size_t>(ref.board), PanelCardKind::Switches);
  // A negative board becomes a huge index, finds no section and gives 0, as does a board without
  // switches.
  return section != nullptr ? section->first + ref.index : 0;
}
