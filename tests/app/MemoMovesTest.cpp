// The memo's rules that need a window's measures, given measures of our own: the column at a
// point, moves up and down that keep their column, and the scroll that shows the caret.
#include <gtest/gtest.h>

#include <vector>

#include "MemoMoves.h"
#include "MemoText.h"
#include "RowName.h"

namespace {

using Position = MemoText::Position;

// --- the column at a point --------------------------------------------------------------------

struct ColumnRow {
  const char* name;
  std::vector<double> edges;  // where each character ends
  // The point's x, on the same scale as the edges; it may lie left of zero or past the last edge.
  double x;
  // The boundary expected, from 0 (before the first character) to edges.size() (after the last).
  std::size_t column;
};

class ColumnNearestTo : public testing::TestWithParam<ColumnRow> {};

TEST_P(ColumnNearestTo, TheBoundaryNearestToThePoint) {
  const ColumnRow& row = GetParam();
  // ColumnNearest gets the character count, the point and a function giving the right edge of
  // character i, with the line's left edge at 0. So kAbc has boundaries 0, 10, 20 and 30, and x =
  // 14 is 4 from 10 and 6 from 20, giving column 1.
  EXPECT_EQ(ColumnNearest(row.edges.size(), row.x, [&row](std::size_t i) { return row.edges[i]; }),
            row.column);
}

const std::vector<double> kAbc{10, 20, 30};  // three characters ten wide
// Boundaries 0, 3 and 15: x = 8 is 5 from 3 and 7 from 15, so column 1; x = 9.5 is 6.5 from 3 and
// 5.5 from 15, so column 2.
const std::vector<double> kIw{3, 15};        // a narrow and a wide one

// At exactly halfway (x = 5 between 0 and 10) the later boundary wins. With a zero-width first
// character the boundaries 0, 0 and 10 put x = 3 equally near the first two, and column 1, the
// later of them, is expected. An empty line has only boundary 0.
INSTANTIATE_TEST_SUITE_P(Rows, ColumnNearestTo,
                         testing::Values(ColumnRow{"LeftOfTheLine", kAbc, -5, 0},
                                         ColumnRow{"AtTheStart", kAbc, 0, 0},
                                         ColumnRow{"JustBeforeHalfTheFirst", kAbc, 4.9, 0},
                                         ColumnRow{"HalfwayGoesToTheLater", kAbc, 5, 1},
                                         ColumnRow{"InTheSecondsLeftHalf", kAbc, 14, 1},
                                         ColumnRow{"InTheSecondsRightHalf", kAbc, 16, 2},
                                         ColumnRow{"InTheLastsRightHalf", kAbc, 29, 3},
                                         ColumnRow{"BeyondTheEnd", kAbc, 300, 3},
                                         ColumnRow{"AnEmptyLine", {}, 50, 0},
                                         ColumnRow{"PastANarrowOneIntoAWideOne", kIw, 8, 1},
                                         ColumnRow{"TheWideOnesRightHalf", kIw, 9.5, 2},
                                         ColumnRow{"AZeroWidthFirstCharacter", {0, 10}, 3, 1}),
                         RowName());

struct RowLine {
  const char* name;
  std::size_t top;
  long long row;
  // The text's line count; the result stays within 0 to lines - 1.
  std::size_t lines;
  std::size_t line;
};

class LineAtRowOf : public testing::TestWithParam<RowLine> {};

TEST_P(LineAtRowOf, StaysWithinTheText) {
  const RowLine& row = GetParam();
  // The answer is top + row clamped to the text: 5 + 3 = 8, 5 + 10 = 15 becomes 9, and 5 - 10
  // becomes 0.
  EXPECT_EQ(LineAtRow(row.top, row.row, row.lines), row.line);
  // A move up or down is the same walk from the caret's line, a page the same from the top.
  EXPECT_EQ(MemoVertical::LineAfter(row.top, row.row, row.lines), row.line);
  EXPECT_EQ(TopAfterPage(row.top, row.row, row.lines), row.line);
}

INSTANTIATE_TEST_SUITE_P(Rows, LineAtRowOf,
                         testing::Values(RowLine{"InTheMiddle", 5, 3, 10, 8},
                                         RowLine{"PastTheLastLine", 5, 10, 10, 9},
                                         RowLine{"AboveTheFirstLine", 5, -10, 10, 0},
                                         RowLine{"OneAboveTheTop", 3, -1, 10, 2},
                                         RowLine{"AboveAOneLineText", 0, -1, 1, 0},
                                         RowLine{"BelowTheLastLine", 9, 1, 10, 9},
                                         RowLine{"Nowhere", 4, 0, 10, 4}),
                         RowName());

// --- moves up and down ------------------------------------------------------------------------

// A fixed-pitch window: every character ten pixels wide.
class MemoVerticalMoves : public testing::Test {
 protected:
  // Four lines of 17, 2, 0 and 17 characters, so column 12 exists only on the first and last
  // lines.
  MemoVerticalMoves() { text_.SetText(L"a long first line\r\nab\r\n\r\nanother long line"); }

  // Moves the caret by lines as a window does, and says how often the caret was measured.
  Position Move(long long lines) {
    // MemoVertical::Move is given the text, the lines to move, a function measuring the caret's x
    // and a function turning a line and an x back into a column; its result is then applied as the
    // caret.
    const Position to = vertical_.Move(
        text_, lines,
        [this] {
          // The tests read this count to see that a run of moves measures only on its first move.
          ++measured_;
          return static_cast<int>(text_.Caret().column) * 10;
        },
        [this](std::size_t line, int x) {
          // Character i ends at (i + 1) * 10, so x 120 on "ab" (boundaries 0, 10, 20) gives column
          // 2, on the empty third line column 0, and on the last line column 12 again.
          return ColumnNearest(text_.Line(line).size(), x,
                               [](std::size_t i) { return static_cast<double>(i + 1) * 10; });
        });
    // The caret must move here, because the next Move measures from the text's caret.
    text_.MoveCaret(to, false);
    return to;
  }

  MemoText text_;
  // Holds the x measured at the start of a run between calls, until Forget.
  MemoVertical vertical_;
  int measured_ = 0;
};

TEST_F(MemoVerticalMoves, KeepTheColumnThroughShortLinesAndMeasureOnlyAtTheStart) {
  text_.MoveCaret(Position{0, 12}, false);
  EXPECT_EQ(Move(1), (Position{1, 2}));
  EXPECT_EQ(Move(1), (Position{2, 0}));
  // The kept x of 120, not the column 0 of the empty line, brings the caret back to column 12.
  EXPECT_EQ(Move(1), (Position{3, 12}));
  EXPECT_EQ(measured_, 1);
  EXPECT_EQ(Move(-3), (Position{0, 12}));
  EXPECT_EQ(measured_, 1);
}

TEST_F(MemoVerticalMoves, StopAtEitherEndOfTheText) {
  text_.MoveCaret(Position{1, 1}, false);
  EXPECT_EQ(Move(-5), (Position{0, 1}));
  EXPECT_EQ(Move(100), (Position{3, 1}));
  EXPECT_EQ(Move(1), (Position{3, 1}));
}

TEST_F(MemoVerticalMoves, AfterAnyOtherMoveStartFromWhereTheCaretIs) {
  text_.MoveCaret(Position{0, 12}, false);
  EXPECT_EQ(Move(1), (Position{1, 2}));
  vertical_.Forget();
  EXPECT_EQ(Move(2), (Position{3, 2}));
  EXPECT_EQ(measured_, 2);
}

// --- the caret in view ------------------------------------------------------------------------

struct ScrollRow {
  const char* name;
  MemoScroll from;
  std::size_t caretLine;
  int caretX;
  // Whole rows in view; the rows expect 0 to count as 1.
  std::size_t rows;
  int width;
  MemoScroll to;
};

class ScrollShowing : public testing::TestWithParam<ScrollRow> {};

TEST_P(ScrollShowing, TheCaretMovingTheViewAsLittleAsATextBoxDoes) {
  const ScrollRow& row = GetParam();
  const MemoScroll to =
      ScrollShowingCaret(row.from, row.caretLine, row.caretX, row.rows, row.width);
  EXPECT_EQ(to.top, row.to.top);
  // At width 300 a caret at x 300 from left 0 gives left 100 and x 1000 gives 800; one left of the
  // view at 150 gives 50, while 50 would give -50 and stops at 0. The rows fit left = x - width +
  // width / 3 to the right, so a width counted as 1 gives 5 - 1 + 0 = 4.
  EXPECT_EQ(to.left, row.to.left);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ScrollShowing,
    testing::Values(ScrollRow{"AlreadyInView", {10, 0}, 12, 100, 5, 300, {10, 0}},
                    ScrollRow{"OnTheFirstRow", {10, 0}, 10, 0, 5, 300, {10, 0}},
                    ScrollRow{"OnTheLastWholeRow", {10, 0}, 14, 0, 5, 300, {10, 0}},
                    ScrollRow{"AboveTheView", {10, 0}, 3, 0, 5, 300, {3, 0}},
                    ScrollRow{"OneBelowTheView", {10, 0}, 15, 0, 5, 300, {11, 0}},
                    ScrollRow{"FarBelowTheView", {10, 0}, 90, 0, 5, 300, {86, 0}},
                    ScrollRow{"AtTheRightEdgeLessOne", {0, 0}, 0, 299, 5, 300, {0, 0}},
                    ScrollRow{"AtTheRightEdge", {0, 0}, 0, 300, 5, 300, {0, 100}},
                    ScrollRow{"FarRight", {0, 0}, 0, 1000, 5, 300, {0, 800}},
                    ScrollRow{"AtTheLeftEdge", {0, 200}, 0, 200, 5, 300, {0, 200}},
                    ScrollRow{"LeftOfTheView", {0, 200}, 0, 150, 5, 300, {0, 50}},
                    ScrollRow{"NearTheStartGoesToTheStart", {0, 200}, 0, 50, 5, 300, {0, 0}},
                    ScrollRow{"BelowAndRight", {10, 0}, 20, 400, 5, 300, {16, 200}},
                    ScrollRow{"ANarrowerViewCountsAsOnePixel", {0, 0}, 0, 5, 1, -8, {0, 4}},
                    ScrollRow{"NoRowsCountAsOne", {10, 0}, 11, 0, 0, 300, {11, 0}}),
    RowName());

}  // namespace
