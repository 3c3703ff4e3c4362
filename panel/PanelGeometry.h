// Where the parts of a card are drawn, without a window: a section's cells wrapped to a width
// and hit by a point, a lamp and a digit's segments inside their cell, and, for a window that
// paints every card into one scrolled area, the cards one under another with their switches in
// focus order. Both panels' windows lay out, paint and hit-test with these, so their cards are
// drawn alike. Sizes are 96-DPI design pixels scaled to the window's DPI; the Qt window, whose
// toolkit scales for itself, keeps 96.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "PanelCard.h"

// A rectangle in pixels; right and bottom are one past it.
struct PanelRect {
  int left = 0, top = 0, width = 0, height = 0;

  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
  bool Contains(int x, int y) const { return x >= left && x < Right() && y >= top && y < Bottom(); }
  bool Meets(const PanelRect& other) const {
    return left < other.Right() && other.left < Right() && top < other.Bottom() &&
           other.top < Bottom() && width > 0 && height > 0 && other.width > 0 && other.height > 0;
  }
  PanelRect Moved(int dx, int dy) const { return {left + dx, top + dy, width, height}; }
  PanelRect Inset(int by) const { return {left + by, top + by, width - 2 * by, height - 2 * by}; }
  friend bool operator==(const PanelRect&, const PanelRect&) = default;
};

// Design pixels to the window's pixels at a DPI, rounded to the nearest (as Windows' MulDiv).
class PanelScale {
 public:
  constexpr PanelScale() = default;
  explicit constexpr PanelScale(int dpi) : dpi_(dpi) {}
  int operator()(int designPixels) const;
  int Dpi() const { return dpi_; }

 private:
  int dpi_ = 96;
};

struct PanelCellSize {
  int width = 0, height = 0;
  friend bool operator==(const PanelCellSize&, const PanelCellSize&) = default;
};
// One cell of a section: a lamp with its number below, a digit's glyph with its number below,
// a switch button.
PanelCellSize PanelCellSizeOf(PanelCardKind kind, PanelScale scale = {});

// A section's cells wrapped into as many columns as a width holds (one at least), numbered left
// to right, then down; places from the grid's top left.
class PanelCellGrid {
 public:
  PanelCellGrid() = default;
  PanelCellGrid(PanelCardKind kind, std::size_t count, int width, PanelScale scale = {});

  int Columns() const { return columns_; }
  std::size_t Count() const { return count_; }
  int Rows() const;
  // The rows' height, without a gap below the last; 0 without cells.
  int Height() const;
  // The width of a row of columns cells.
  int WidthOf(int columns) const;
  PanelRect Cell(std::size_t index) const;
  // The cell under a point, or -1: the gaps between cells are no cell's.
  int CellAt(int x, int y) const;

 private:
  PanelCellSize cell_{};
  int gap_ = 0;
  std::size_t count_ = 0;
  int columns_ = 1;
};

// The lamp inside its cell.
PanelRect PanelLampRect(const PanelRect& cell, PanelScale scale = {});
// A digit's glyph inside its cell: the dark face its segments light on, every one of them
// (the point too) inside it by a pixel at least, at every DPI.
PanelRect PanelGlyphRect(const PanelRect& cell, PanelScale scale = {});
// Segment s of a digit inside its cell: 0..6 = a..g, 7 = the decimal point.
PanelRect PanelSegmentRect(const PanelRect& cell, int segment, PanelScale scale = {});
// A switch button's face inside its cell, and the focus ring inside that.
PanelRect PanelSwitchFace(const PanelRect& cell);
PanelRect PanelFocusRing(const PanelRect& cell);

// A switch of the rack: its board's card and its index in the card's switches.
struct PanelSwitchRef {
  int board = -1;
  int index = -1;
  friend bool operator==(const PanelSwitchRef&, const PanelSwitchRef&) = default;
};

// Every card one under another in one scrolled area (the Win32 window's): a gap around each
// card and padding inside; in a card its header (identifier, details, condition, with the
// "unplugged" toggle to the right), then each section's title and grid, then the analog row
// (title, slider, value), then the controls' title and a row per control. Places are in the area's
// document, whose top is the area scrolled to its top; a view subtracts its scroll position.
class PanelCardStack {
 public:
  struct Section {
    PanelCardKind kind;
    std::string title;
    std::int32_t first = 0;
    PanelRect titleRect;
    PanelRect gridRect;  // where the grid's cells start
    PanelCellGrid grid;
  };
  struct Card {
    PanelRect frame;
    PanelRect header;  // the texts' line, left of the toggle
    PanelRect toggle;
    std::vector<Section> sections;
    bool analog = false;
    PanelRect analogTitle, slider, analogValue;
    // A control's row: its name and details, its face, where it stands and, for an encoder,
    // the spin control (left button, rate box, right button; empty for other kinds).
    struct ControlRow {
      PanelRect name, face, value, spinLeft, rate, spinRight;
    };
    PanelRect controlsTitle;  // empty without controls
    std::vector<ControlRow> controls;
  };

  // Lays the cards out for an area width pixels wide.
  void LayOut(const std::vector<PanelCardLayout>& cards, int width, PanelScale scale);

  std::size_t Count() const { return cards_.size(); }
  const Card& CardAt(std::size_t board) const { return cards_[board]; }
  // The document's height, the gap below the last card included.
  int Height() const { return height_; }
  // How far a view height pixels tall scrolls.
  int MostScroll(int viewHeight) const;
  // The scroll position that shows a board's card at the top of the view, its gap above it.
  int ScrollTo(std::size_t board) const;
  // The first board whose card reaches below top, for painting from there.
  std::size_t FirstBelow(int top) const;

  const Section* SectionOf(std::size_t board, PanelCardKind kind) const;
  // A channel's cell; empty when the board has no such channel.
  PanelRect CellOf(std::size_t board, PanelCardKind kind, std::size_t index) const;
  // Where a channel is drawn: the lamp (LEDs, data lines), the segment of a digit, the button.
  PanelRect ChannelRect(std::size_t board, PanelCardKind kind, std::size_t index,
                        int segment = 0) const;
  // A digit's glyph; empty when the board has no such digit.
  PanelRect GlyphOf(std::size_t board, std::size_t index) const;
  // The switch under a point, or board -1.
  PanelSwitchRef SwitchAt(int x, int y) const;

  // Every card's switches in order: the run the keyboard's focus walks.
  const std::vector<PanelSwitchRef>& Switches() const { return switches_; }
  // A switch's place in that run, or -1.
  int RunIndexOf(PanelSwitchRef ref) const;
  // The columns of a board's switch grid (1 when it has none).
  int SwitchColumns(std::size_t board) const;
  // The number of a switch, First + index.
  std::int32_t SwitchNumber(PanelSwitchRef ref) const;

 private:
  std::vector<Card> cards_;
  std::vector<PanelSwitchRef> switches_;
  std::vector<int> firstSwitch_;  // each board's first switch in the run
  int height_ = 0;
  PanelScale scale_;
};
