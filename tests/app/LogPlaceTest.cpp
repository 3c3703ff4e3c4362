// The operator's place in the event log as lines arrive: when the log follows its end, and
// where a kept selection, caret and view go as the oldest lines are dropped.
#include <gtest/gtest.h>

#include <string>

#include "LogPlace.h"

namespace {

// --- following the end ----------------------------------------------------------------------

struct FollowRow {
  // top is the first line in view, rows how many lines the view shows, lines how many the log
  // holds.
  const char* name;
  bool hasSelection;
  std::size_t top;
  std::size_t rows;
  std::size_t lines;
  bool follows;
};

class LogFollows : public testing::TestWithParam<FollowRow> {};

TEST_P(LogFollows, OnlyWithNothingSelectedAndTheLastLineInView) {
  const FollowRow& row = GetParam();
  // The rows follow this rule: the log follows only without a selection and when top plus rows
  // reaches lines. 88+12=100 follows, 87+12=99 does not, 95 past the end follows, and a 5-line log
  // in a 12-row view follows.
  EXPECT_EQ(LogFollowsEnd(row.hasSelection, row.top, row.rows, row.lines), row.follows);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LogFollows,
    testing::Values(FollowRow{"AtTheEnd", false, 88, 12, 100, true},
                    FollowRow{"ScrolledUpOneLine", false, 87, 12, 100, false},
                    FollowRow{"ScrolledToTheTop", false, 0, 12, 100, false},
                    FollowRow{"ASelectionAtTheEnd", true, 88, 12, 100, false},
                    FollowRow{"ASelectionScrolledUp", true, 10, 12, 100, false},
                    FollowRow{"AShortLogInAViewItFits", false, 0, 12, 5, true},
                    FollowRow{"ScrolledPastTheEnd", false, 95, 12, 100, true},
                    FollowRow{"AnEmptyLog", false, 0, 1, 1, true}),
    [](const testing::TestParamInfo<FollowRow>& p) { return std::string(p.param.name); });

// --- the kept place as old lines go -----------------------------------------------------------

struct TrimRow {
  const char* name;
  // A LogPlace holds an anchor and a caret as line and column, plus the top line in view. dropped
  // is how many of the oldest lines went.
  LogPlace before;
  std::size_t dropped;
  LogPlace after;
};

class LogTrim : public testing::TestWithParam<TrimRow> {};

TEST_P(LogTrim, MovesWithItsTextAndNeverOntoOtherText) {
  const TrimRow& row = GetParam();
  const LogPlace after = LogPlaceAfterTrim(row.before, row.dropped);
  EXPECT_EQ(after.anchor, row.after.anchor);
  EXPECT_EQ(after.caret, row.after.caret);
  EXPECT_EQ(after.top, row.after.top);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LogTrim,
    testing::Values(
        TrimRow{"NothingDropped", {{3, 1}, {5, 2}, 4}, 0, {{3, 1}, {5, 2}, 4}},
        TrimRow{"BelowTheDroppedLinesAllMoveUp", {{5, 0}, {7, 3}, 6}, 3, {{2, 0}, {4, 3}, 3}},
        TrimRow{"OnTheFirstLineLeftTheColumnStays", {{3, 2}, {3, 5}, 3}, 3, {{0, 2}, {0, 5}, 0}},
        TrimRow{"ASelectionStartingInDroppedTextIsClipped",
                {{2, 4}, {6, 1}, 1},
                3,
                {{0, 0}, {3, 1}, 0}},
        TrimRow{
            "ABackwardSelectionIsClippedAtItsCaret", {{6, 1}, {2, 4}, 1}, 3, {{3, 1}, {0, 0}, 0}},
        TrimRow{"ASelectionWhollyDroppedIsEmpty", {{1, 0}, {2, 5}, 2}, 3, {{0, 0}, {0, 0}, 0}},
        TrimRow{"ADroppedFirstLineShownBecomesTheFirstLine",
                {{9, 0}, {9, 0}, 2},
                5,
                {{4, 0}, {4, 0}, 0}}),
    [](const testing::TestParamInfo<TrimRow>& p) { return std::string(p.param.name); });

}  // namespace
