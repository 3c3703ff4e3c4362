// Where the cards' parts are drawn, without a window: the cells wrapped to a width and hit by a
// point (never in a gap), a lamp and a digit's segments inside their cell at two DPIs, and the
// cards of one scrolled area with their switches in focus order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PanelGeometry.h"
#include "support/RowName.h"

namespace {

// One wrap row: count cells of kind in width pixels at dpi, with the columns, rows and total
// height expected.
struct WrapCase {
  std::string name;
  PanelCardKind kind;
  std::size_t count;
  int width;
  int dpi;
  int columns, rows, height;
};

class PanelCellGrids : public ::testing::TestWithParam<WrapCase> {};

TEST_P(PanelCellGrids, WrapToTheWidthAndKeepEveryCellInIt) {
  const WrapCase& c = GetParam();
  const PanelCellGrid grid(c.kind, c.count, c.width, PanelScale(c.dpi));
  EXPECT_EQ(grid.Columns(), c.columns);
  EXPECT_EQ(grid.Rows(), c.rows);
  EXPECT_EQ(grid.Height(), c.height);
  for (std::size_t i = 0; i < c.count; ++i) {
    const PanelRect cell = grid.Cell(i);
    // A single column may be wider than a too-narrow width, so the right-edge check holds only
    // with two or more.
    if (c.columns > 1) {
      EXPECT_LE(cell.Right(), c.width) << i;
    }
    EXPECT_LE(cell.Bottom(), c.height) << i;
    // Each cell is hit where it is drawn.
    EXPECT_EQ(grid.CellAt(cell.left + cell.width / 2, cell.top + cell.height / 2),
              static_cast<int>(i));
  }
}

// Switches are 34 x 24 with a gap of 4, so columns step by 38 and rows by 28. Four fit exactly in
// 148, and 147 leaves 3 columns and 2 rows. At 96 DPI, digits are 26 wide with a gap of 4, so 10
// of them fit in 300 (296), even with no cells to show. At 192 DPI, 5 digits take 292, and a sixth
// would need 352.
INSTANTIATE_TEST_SUITE_P(
    Panel, PanelCellGrids,
    ::testing::Values(
        // 26-pixel lamps with 4 between them: 20 to a row of 600.
        WrapCase{"LampsFillTheRow", PanelCardKind::Leds, 64, 600, 96, 20, 4, 4 * 34 - 4},
        // No gap is needed after the last column.
        WrapCase{"AnExactFitHasNoGapAfterTheLast", PanelCardKind::Switches, 4, 4 * 34 + 3 * 4, 96,
                 4, 1, 24},
        WrapCase{"APixelShortDropsAColumn", PanelCardKind::Switches, 4, 4 * 34 + 3 * 4 - 1, 96, 3,
                 2, 2 * 28 - 4},
        WrapCase{"NarrowerThanACellStillOneColumn", PanelCardKind::Switches, 3, 10, 96, 1, 3,
                 3 * 28 - 4},
        WrapCase{"NoCellsNoHeight", PanelCardKind::Digits, 0, 300, 96, 10, 0, 0},
        // At 192 DPI a digit is 52 x 104 with 8 between: 5 to a row of 300.
        WrapCase{"DigitsAtTwiceTheDpi", PanelCardKind::Digits, 8, 300, 192, 5, 2, 2 * 112 - 8}),
    RowName());

struct HitCase {
  std::string name;
  int x, y;
  int cell;
};

class PanelCellHits : public ::testing::TestWithParam<HitCase> {};

// Ten switches four to a row: cells 34 x 24, 4 between them.
TEST_P(PanelCellHits, FindTheCellUnderAPointAndNoneInAGap) {
  // The default scale leaves sizes as given: 148 wide holds 4 columns, so 10 switches take 3 rows.
  const PanelCellGrid grid(PanelCardKind::Switches, 10, 4 * 34 + 3 * 4);
  EXPECT_EQ(grid.CellAt(GetParam().x, GetParam().y), GetParam().cell);
}

// Column = x / 38 and row = y / 28 when the point is in a cell and not its gap: (40, 30) is column
// 1, row 1, index 5; (39, 57) is index 9; (77, 57) would be index 10, past the last cell; (35, 5)
// and (5, 25) fall in gaps.
INSTANTIATE_TEST_SUITE_P(
    Panel, PanelCellHits,
    ::testing::Values(HitCase{"TopLeftCorner", 0, 0, 0}, HitCase{"SecondRow", 40, 30, 5},
                      HitCase{"LastPixelOfACell", 33, 23, 0}, HitCase{"GapRightOfACell", 35, 5, -1},
                      HitCase{"GapBelowARow", 5, 25, -1}, HitCase{"LastCell", 39, 57, 9},
                      HitCase{"PastTheLastCell", 77, 57, -1},
                      HitCase{"RightOfTheLastColumn", 160, 5, -1},
                      HitCase{"LeftOfTheGrid", -1, 3, -1}, HitCase{"AboveTheGrid", 3, -1, -1}),
    RowName());

struct PartCase {
  std::string name;
  int dpi;
  int segment;  // -1: the lamp of a lamp cell
  PanelRect expected;
};

class PanelCellParts : public ::testing::TestWithParam<PartCase> {};

// A cell whose top left is at (100, 50).
TEST_P(PanelCellParts, SitInTheirCell) {
  const PartCase& c = GetParam();
  const PanelScale scale(c.dpi);
  // A negative segment picks a lamp cell, any other a digit cell, sized for the scale at (100,
  // 50).
  const PanelCardKind kind = c.segment < 0 ? PanelCardKind::Leds : PanelCardKind::Digits;
  const PanelCellSize size = PanelCellSizeOf(kind, scale);
  const PanelRect cell{100, 50, size.width, size.height};
  EXPECT_EQ(c.segment < 0 ? PanelLampRect(cell, scale) : PanelSegmentRect(cell, c.segment, scale),
            c.expected);
}

// At 96 DPI the 16 lamp sits (26 - 16) / 2 = 5 in from the left and 1 down; at 192 DPI the scaled
// values give 10 and 2. At 144 DPI, a's offsets 6 and 3 scale to 9 and 4.5 → 5, and its right edge
// at 16 becomes 24, a width of 15. b's top 7 → 10.5 → 11 and bottom 19 → 28.5 → 29, a height of
// 18.
INSTANTIATE_TEST_SUITE_P(
    Panel, PanelCellParts,
    ::testing::Values(PartCase{"LampCentredBelowTheTop", 96, -1, {105, 51, 16, 16}},
                      PartCase{"LampAtTwiceTheDpi", 192, -1, {110, 52, 32, 32}},
                      PartCase{"SegmentA", 96, 0, {106, 53, 10, 4}},
                      PartCase{"SegmentB", 96, 1, {116, 57, 4, 12}},
                      PartCase{"SegmentC", 96, 2, {116, 73, 4, 12}},
                      PartCase{"SegmentD", 96, 3, {106, 85, 10, 4}},
                      PartCase{"SegmentE", 96, 4, {102, 73, 4, 12}},
                      PartCase{"SegmentF", 96, 5, {102, 57, 4, 12}},
                      PartCase{"SegmentG", 96, 6, {106, 69, 10, 4}},
                      PartCase{"DecimalPoint", 96, 7, {121, 85, 4, 4}},
                      // Each edge rounded on its own: a's right edge is b's left one.
                      PartCase{"SegmentAAtOneAndAHalf", 144, 0, {109, 55, 15, 6}},
                      PartCase{"SegmentBAtOneAndAHalf", 144, 1, {124, 61, 6, 18}}),
    RowName());

class PanelDigitGlyphs : public ::testing::TestWithParam<int> {};

// Nothing lit leaves the glyph's face, at any DPI: not the foot of d, not the point.
TEST_P(PanelDigitGlyphs, HoldEverySegmentInsideTheGlyphAndTheGlyphInsideTheCell) {
  // The parameter is the DPI.
  const PanelScale scale(GetParam());
  const PanelCellSize size = PanelCellSizeOf(PanelCardKind::Digits, scale);
  const PanelRect cell{100, 50, size.width, size.height};
  const PanelRect glyph = PanelGlyphRect(cell, scale);
  EXPECT_EQ(glyph.left, cell.left);
  EXPECT_EQ(glyph.top, cell.top);
  EXPECT_LE(glyph.Right(), cell.Right());
  EXPECT_LT(glyph.Bottom(), cell.Bottom());  // the number below has room
  // Segments 0 to 6 and the point at 7 must each be non-empty and lie strictly inside the glyph.
  for (int s = 0; s < 8; ++s) {
    const PanelRect segment = PanelSegmentRect(cell, s, scale);
    EXPECT_GT(segment.width, 0) << s;
    EXPECT_GT(segment.height, 0) << s;
    EXPECT_GT(segment.left, glyph.left) << s;
    EXPECT_GT(segment.top, glyph.top) << s;
    EXPECT_LT(segment.Right(), glyph.Right()) << s;
    EXPECT_LT(segment.Bottom(), glyph.Bottom()) << s;
  }
  // The point stands clear of c and level with d.
  const PanelRect point = PanelSegmentRect(cell, 7, scale);
  // The point sits right of segment c's right edge, and its bottom matches d's.
  EXPECT_GT(point.left, PanelSegmentRect(cell, 2, scale).Right());
  EXPECT_EQ(point.Bottom(), PanelSegmentRect(cell, 3, scale).Bottom());
}

// Rows are named by DPI, such as Dpi144.
INSTANTIATE_TEST_SUITE_P(Panel, PanelDigitGlyphs, ::testing::Values(96, 120, 144, 168, 192, 288),
                         [](const ::testing::TestParamInfo<int>& row) {
                           return "Dpi" + std::to_string(row.param);
                         });

// A scale maps v to v x dpi / 96, rounding halves away from zero: 3 at 144 DPI is 4.5, giving 5,
// and -3 gives -5.
TEST(PanelScales, RoundHalvesAwayFromZeroAsWindowsDoes) {
  EXPECT_EQ(PanelScale()(26), 26);
  EXPECT_EQ(PanelScale(144)(3), 5);  // 4.5
  EXPECT_EQ(PanelScale(120)(5), 6);  // 6.25
  EXPECT_EQ(PanelScale(144)(-3), -5);
  EXPECT_EQ(PanelScale(192)(0), 0);
}

// Two cards in an area 400 wide: board 0 with 16 LEDs, 8 switches and an analog input, board 1
// with 4 switches alone.
class PanelCardStacks : public ::testing::Test {
 protected:
  // Each section is a kind, a title, its first channel number and a channel count. The first card
  // also shows an analog input.
  void SetUp() override {
    PanelCardLayout full;
    full.sections = {{PanelCardKind::Leds, "LEDs 1..16", 1, 16},
                     {PanelCardKind::Switches, "Switches 10..17", 10, 8}};
    full.analog = true;
    PanelCardLayout small;
    small.sections = {{PanelCardKind::Switches, "Switches 1..4", 1, 4}};
    stack_.LayOut({full, small}, 400, PanelScale());
  }
  PanelCardStack stack_;
};

// Cards sit 8 in from the area and their parts 8 further in: 400 - 16 = 384 wide, and the header
// plus the toggle fill 368. Sixteen lamps in 368 take 12 a row (12 x 30 - 4 = 356), so 2 rows 64
// high. The slider plus its value also fill 368. Card 1 starts 8 below card 0's bottom at 232, and
// the stack ends 8 below card 1, at 336.
TEST_F(PanelCardStacks, PutTheCardsOneUnderAnotherWithTheirPartsInOrder) {
  ASSERT_EQ(stack_.Count(), 2u);
  const PanelCardStack::Card& full = stack_.CardAt(0);
  EXPECT_EQ(full.frame, (PanelRect{8, 8, 384, 224}));
  EXPECT_EQ(full.header, (PanelRect{16, 16, 258, 24}));
  EXPECT_EQ(full.toggle, (PanelRect{274, 16, 110, 20}));
  ASSERT_EQ(full.sections.size(), 2u);
  EXPECT_EQ(full.sections[0].titleRect, (PanelRect{16, 40, 368, 18}));
  EXPECT_EQ(full.sections[0].gridRect, (PanelRect{16, 58, 368, 64}));  // 12 lamps a row
  EXPECT_EQ(full.sections[1].gridRect.top, 146);
  EXPECT_EQ(full.analogTitle, (PanelRect{16, 176, 368, 18}));
  EXPECT_EQ(full.slider, (PanelRect{16, 194, 320, 26}));
  EXPECT_EQ(full.analogValue, (PanelRect{336, 194, 48, 26}));
  EXPECT_EQ(stack_.CardAt(1).frame, (PanelRect{8, 240, 384, 88}));
  EXPECT_FALSE(stack_.CardAt(1).analog);
  EXPECT_EQ(stack_.Height(), 336);

  // LED 12 starts the second lamp row: 58 + 34 = 92, plus the lamp's 1 gives 93, and 16 + 5 = 21.
  // A missing kind, a channel past the count, or a card past the last gives an empty rect.
  EXPECT_EQ(stack_.ChannelRect(0, PanelCardKind::Switches, 0), (PanelRect{16, 146, 34, 24}));
  EXPECT_EQ(stack_.ChannelRect(0, PanelCardKind::Leds, 12), (PanelRect{21, 93, 16, 16}));
  EXPECT_EQ(stack_.ChannelRect(1, PanelCardKind::Leds, 0), PanelRect{});  // no LEDs
  EXPECT_EQ(stack_.ChannelRect(0, PanelCardKind::Switches, 8), PanelRect{});
  EXPECT_EQ(stack_.ChannelRect(2, PanelCardKind::Switches, 0), PanelRect{});
}

// Card 1's frame top 240 less the 8 margin is 232. MostScroll is the height less the view (336 -
// 100) and never below 0. FirstBelow stays 0 through 232, where card 0's frame ends, and returns
// the card count when every card is above.
TEST_F(PanelCardStacks, ScrollACardToTheTopAsFarAsTheAreaGoes) {
  EXPECT_EQ(stack_.ScrollTo(0), 0);
  EXPECT_EQ(stack_.ScrollTo(1), 232);
  EXPECT_EQ(stack_.MostScroll(100), 236);
  EXPECT_EQ(stack_.MostScroll(1000), 0);
  EXPECT_EQ(stack_.FirstBelow(0), 0u);
  EXPECT_EQ(stack_.FirstBelow(232), 0u);
  EXPECT_EQ(stack_.FirstBelow(233), 1u);
  EXPECT_EQ(stack_.FirstBelow(400), 2u);
}

// Card 0's 8 switches come before card 1's 4, so {1, 3} is 8 + 3 = 11. Switch numbers add the
// section's first number: 10 + 7 = 17. Nine switch columns fit in 368 (9 x 38 - 4 = 338).
TEST_F(PanelCardStacks, RunEveryCardsSwitchesInOrder) {
  const std::vector<PanelSwitchRef>& run = stack_.Switches();
  ASSERT_EQ(run.size(), 12u);
  EXPECT_EQ(run[7], (PanelSwitchRef{0, 7}));
  EXPECT_EQ(run[8], (PanelSwitchRef{1, 0}));
  EXPECT_EQ(stack_.RunIndexOf({1, 3}), 11);
  EXPECT_EQ(stack_.RunIndexOf({1, 4}), -1);
  EXPECT_EQ(stack_.RunIndexOf({}), -1);
  EXPECT_EQ(stack_.SwitchNumber({0, 7}), 17);
  EXPECT_EQ(stack_.SwitchColumns(0), 9);
}

// An empty hit means no switch.
struct StackHit {
  std::string name;
  int x, y;
  PanelSwitchRef hit;
};

// Adds row parameters to the stack fixture, so each hit row runs against the same two cards.
class PanelCardStackHits : public PanelCardStacks,
                           public ::testing::WithParamInterface<StackHit> {};

TEST_P(PanelCardStackHits, FindTheSwitchUnderAPoint) {
  EXPECT_EQ(stack_.SwitchAt(GetParam().x, GetParam().y), GetParam().hit);
}

// (20, 150) is inside switch 0 at {16, 146, 34, 24}. x 132 is in card 1's fourth column. y 236
// lies between the cards (232 to 240), 340 is past the stack's 336, and 2 is in the top margin.
INSTANTIATE_TEST_SUITE_P(
    Panel, PanelCardStackHits,
    ::testing::Values(StackHit{"FirstSwitch", 20, 150, {0, 0}},
                      StackHit{"SecondCardsLast", 16 + 3 * 38 + 2, 300, {1, 3}},
                      StackHit{"OnALamp", 25, 60, {}}, StackHit{"GapBetweenTheCards", 20, 236, {}},
                      StackHit{"BelowTheLastCard", 20, 340, {}},
                      StackHit{"AboveTheFirstCard", 20, 2, {}}),
    RowName());

}  // namespace
