// Where a window goes to be on a screen: kept when it is inside one, moved in by as little as it
// takes onto the screen that holds most of it, cut to a screen it is larger than, and put on
// the primary screen when it is on none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenPlace.h"
#include "support/RowName.h"

namespace {

// A 1600x900 primary screen with a 1280x1024 one to its right.
const std::vector<ScreenRect> kTwoScreens = {{0, 0, 1600, 900}, {1600, 0, 1280, 1024}};
const std::vector<ScreenRect> kOneScreen = {{0, 0, 1600, 900}};

struct PlaceCase {
  std::string name;
  std::vector<ScreenRect> screens;
  ScreenRect frame;
  ScreenRect expected;
};

class ScreenPlaces : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(ScreenPlaces, PutTheFrameWhollyOnOneScreen) {
  const PlaceCase& c = GetParam();
  EXPECT_EQ(PlaceOnScreen(c.frame, c.screens), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Platform, ScreenPlaces,
    ::testing::Values(
        PlaceCase{"InsideIsKept", kOneScreen, {100, 50, 700, 760}, {100, 50, 700, 760}},
        PlaceCase{"TouchingTheEdgesIsKept", kOneScreen, {900, 0, 700, 900}, {900, 0, 700, 900}},
        // -geometry 700x760+1100+0 on one 1600-pixel screen: moved left, as little as it takes.
        PlaceCase{"PastTheRightEdgeMovesIn", kOneScreen, {1100, 0, 700, 760}, {900, 0, 700, 760}},
        PlaceCase{"AboveAndLeftMovesIn", kOneScreen, {-300, -40, 700, 760}, {0, 0, 700, 760}},
        PlaceCase{"PastTheBottomMovesUp", kOneScreen, {10, 500, 700, 760}, {10, 140, 700, 760}},
        PlaceCase{"LargerThanTheScreenIsCut", kOneScreen, {50, 20, 2000, 1200}, {0, 0, 1600, 900}},
        PlaceCase{"OnNoScreenGoesToThePrimary",
                  kTwoScreens,
                  {5000, 3000, 700, 760},
                  {1600 - 700, 900 - 760, 700, 760}},
        // Mostly on the right-hand screen: onto that one, not the primary.
        PlaceCase{"StraddlingGoesToTheScreenWithMostOfIt",
                  kTwoScreens,
                  {1500, 100, 700, 760},
                  {1600, 100, 700, 760}},
        PlaceCase{"MostlyOnThePrimaryStaysThere",
                  kTwoScreens,
                  {1200, 100, 700, 760},
                  {900, 100, 700, 760}},
        PlaceCase{
            "OnASecondScreenIsKept", kTwoScreens, {1700, 200, 700, 760}, {1700, 200, 700, 760}},
        PlaceCase{"WithoutScreensIsKept", {}, {5000, 3000, 700, 760}, {5000, 3000, 700, 760}}),
    RowName());

}  // namespace
