// What a board's card shows, without a window: the header, the sections a board has (and none
// for a kind it lacks, even with a range), their numbering, the analog input, the state's word.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PanelCard.h"
#include "UnitBoardcaps.h"
#include "support/RowName.h"

namespace {

// One layout case. name is used by RowName to name the test. describe fills in the board's
// capabilities. titles, firsts and counts are parallel, one entry per expected section, in card
// order. analog says whether the card shows the analog input.
struct CardCase {
  std::string name;
  std::function<void(BOARDCAPS&)> describe;
  std::vector<std::string> titles;
  std::vector<std::int32_t> firsts;
  std::vector<std::size_t> counts;
  bool analog;
};

class PanelCardLayouts : public ::testing::TestWithParam<CardCase> {};

// The header fields are set before describe runs, so each case changes only channels and features,
// and the header checks hold for every case.
TEST_P(PanelCardLayouts, GiveTheSectionsTheBoardHasInOrder) {
  PanelBoardInfo info;
  info.identifier = "00A1B2";
  info.handle = 77;
  SetFixedFieldText(info.caps.szBoardType, "0x21");
  SetFixedFieldText(info.caps.szManufactureDate, "2024-05");
  GetParam().describe(info.caps);
  const PanelCardLayout card = LayOutPanelCard(info);
  EXPECT_EQ(card.identifier, "00A1B2");
  EXPECT_EQ(card.type, "0x21");
  EXPECT_EQ(card.date, "2024-05");
  EXPECT_EQ(card.handle, 77u);
  std::vector<std::string> titles;
  std::vector<std::int32_t> firsts;
  std::vector<std::size_t> counts;
  // The sections are split into three vectors so that a mismatch prints the whole expected and
  // actual lists, not just the first difference.
  for (const PanelCardSection& s : card.sections) {
    titles.push_back(s.title);
    firsts.push_back(s.first);
    counts.push_back(s.count);
  }
  EXPECT_EQ(titles, GetParam().titles);
  EXPECT_EQ(firsts, GetParam().firsts);
  EXPECT_EQ(counts, GetParam().counts);
  EXPECT_EQ(card.analog, GetParam().analog);
}

// Each SetChannels call gives a count, a first and a last channel. For example, 64 LEDs from 0 to
// 63 become the title "LEDs 0..63" with first 0 and count 64.
void Every(BOARDCAPS& caps) {
  SetChannels(caps, ChannelKind::Led, 64, 0, 63);
  SetChannels(caps, ChannelKind::SevenSegment, 8, 1, 8);
  SetChannels(caps, ChannelKind::Dataline, 16, 100, 115);
  SetChannels(caps, ChannelKind::Switch, 32, 1, 32);
  caps.dwFeatures |= CORVALA_FEATURE_ANALOG;
}

INSTANTIATE_TEST_SUITE_P(
    Panel, PanelCardLayouts,
    ::testing::Values(CardCase{"EveryKind",
                               Every,
                               {"LEDs 0..63", "Digits 1..8", "Data lines 100..115",
                                "Switches 1..32 (held down = pressed)"},
                               {0, 1, 100, 1},
                               {64, 8, 16, 32},
                               true},
                      CardCase{"NoneAtAll", [](BOARDCAPS&) {}, {}, {}, {}, false},
                      CardCase{"ARangeWithACountOfZeroIsNone",
                               [](BOARDCAPS& caps) {
                                 // The range is set without a count, so the LED count stays zero
                                 // and the card has no LED section even though 0..31 is given.
                                 caps.nLEDFirst = 0;
                                 caps.nLEDLast = 31;
                                 SetChannels(caps, ChannelKind::Switch, 4, 1, 4);
                               },
                               {"Switches 1..4 (held down = pressed)"},
                               {1},
                               {4},
                               false},
                      CardCase{"AnalogAlone",
                               [](BOARDCAPS& caps) { caps.dwFeatures |= CORVALA_FEATURE_ANALOG; },
                               {},
                               {},
                               {},
                               true}),
    RowName());

// unplugged and bound are the inputs. condition and text are what ConditionOf and ConditionText
// must give for them.
struct ConditionCase {
  std::string name;
  bool unplugged;
  bool bound;
  PanelBoardCondition condition;
  std::string text;
};

class PanelBoardConditions : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(PanelBoardConditions, AreWordedForTheCard) {
  PanelBoardState state;
  state.unplugged = GetParam().unplugged;
  state.bound = GetParam().bound;
  // Unplugged wins over bound, as the two "cable pulled" rows check.
  EXPECT_EQ(ConditionOf(state), GetParam().condition);
  EXPECT_EQ(ConditionText(ConditionOf(state)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Panel, PanelBoardConditions,
    ::testing::Values(ConditionCase{"Bound", false, true, PanelBoardCondition::Bound, "bound"},
                      ConditionCase{"NotBound", false, false, PanelBoardCondition::NotBound,
                                    "not bound"},
                      // A pulled cable is what shows, bound or not.
                      ConditionCase{"UnpluggedAndBound", true, true, PanelBoardCondition::Unplugged,
                                    "cable pulled"},
                      ConditionCase{"UnpluggedUnbound", true, false, PanelBoardCondition::Unplugged,
                                    "cable pulled"}),
    RowName());

TEST(PanelCardTexts, NameTheBoardInItsHeaderAndInTheBoardList) {
  PanelBoardInfo info;
  info.identifier = "00A1B2";
  // The largest 32-bit handle must print in full, unsigned, without a sign or truncation.
  info.handle = 4294967295u;
  SetFixedFieldText(info.caps.szBoardType, "0x21");
  SetFixedFieldText(info.caps.szManufactureDate, "2024-05");
  // The details put two spaces between fields.
  EXPECT_EQ(PanelCardDetails(LayOutPanelCard(info)), "type 0x21  date 2024-05  handle 4294967295");
  EXPECT_EQ(PanelBoardListEntry(info), "00A1B2  (type 0x21)");
}

TEST(PanelCardColours, DarkLampsAreAFifthOfLitOnesAndSegmentsDimWithoutGoingOut) {
  // Each channel is divided by five: 255/5 = 51, 70/5 = 14, 40/5 = 8.
  EXPECT_EQ(PanelDarkColor({255, 70, 40}), (PanelColor{51, 14, 8}));
  EXPECT_NE(PanelLampColor(PanelCardKind::Leds), PanelLampColor(PanelCardKind::Datalines));
  EXPECT_EQ(PanelSegmentColor(15), (PanelColor{255, 64, 26}));
  // Out-of-range levels are the nearest level's colour.
  EXPECT_EQ(PanelSegmentColor(99), PanelSegmentColor(15));
  EXPECT_EQ(PanelSegmentColor(-3), PanelSegmentColor(0));
  const PanelColor lowest = PanelSegmentColor(0);
  // Even the dimmest lit level keeps some red, so the segment never looks out. Level 8 lies
  // strictly between level 0 and full red.
  EXPECT_GT(lowest.red, 0);
  EXPECT_LT(lowest.red, PanelSegmentColor(8).red);
  EXPECT_LT(PanelSegmentColor(8).red, 255);
}

TEST(PanelCardColours, ContrastIsTheLuminanceRatio) {
  EXPECT_DOUBLE_EQ(PanelContrast({0, 0, 0}, {255, 255, 255}), 21.0);
  // Swapping the colours gives the same ratio, and equal colours give 1.
  EXPECT_DOUBLE_EQ(PanelContrast({255, 255, 255}, {0, 0, 0}), 21.0);
  EXPECT_DOUBLE_EQ(PanelContrast(kPanelSegmentOff, kPanelSegmentOff), 1.0);
  // Green weighs most, blue least.
  EXPECT_GT(PanelContrast({0, 0, 0}, {0, 128, 0}), PanelContrast({0, 0, 0}, {128, 0, 0}));
  EXPECT_GT(PanelContrast({0, 0, 0}, {128, 0, 0}), PanelContrast({0, 0, 0}, {0, 0, 128}));
}

// Every level dims the one above it, and none comes near the unlit colour.
TEST(PanelCardColours, LitSegmentsStandOutFromUnlitOnesAtEveryBrightness) {
  // Every level from 0 to 15 must reach kPanelSegmentContrast against both the unlit segment and
  // the glyph face. From level 1 up, contrast must also rise strictly with each level.
  for (std::int32_t level = 0; level <= 15; ++level) {
    const PanelColor lit = PanelSegmentColor(level);
    EXPECT_GE(PanelContrast(lit, kPanelSegmentOff), kPanelSegmentContrast) << level;
    EXPECT_GE(PanelContrast(lit, kPanelGlyphFace), kPanelSegmentContrast) << level;
    if (level > 0) {
      EXPECT_GT(PanelContrast(lit, kPanelSegmentOff),
                PanelContrast(PanelSegmentColor(level - 1), kPanelSegmentOff))
          << level;
    }
  }
  // Unlit segments still show on the face, so a blank digit reads as a digit.
  EXPECT_NE(kPanelSegmentOff, kPanelGlyphFace);
}

// Only a count of 1 takes the singular; 0 is plural.
TEST(PanelCardTexts, CountBoardsInTheRightNumber) {
  EXPECT_EQ(BoardCountText(0), "0 boards");
  EXPECT_EQ(BoardCountText(1), "1 board");
  EXPECT_EQ(BoardCountText(4), "4 boards");
}

// A character and the segment bit mask it must light.
struct Glyph {
  char character;
  std::uint8_t segments;
};

class SegmentGlyphs : public ::testing::TestWithParam<Glyph> {};

TEST_P(SegmentGlyphs, LightTheRightSegments) {
  EXPECT_EQ(SegmentsFor(GetParam().character), GetParam().segments) << GetParam().character;
}

// A character with no glyph, such as '#' or '\0', lights nothing, the same as a space.
INSTANTIATE_TEST_SUITE_P(Panel, SegmentGlyphs,
                         ::testing::Values(Glyph{'0', 0x3F}, Glyph{'1', 0x06}, Glyph{'2', 0x5B},
                                           Glyph{'3', 0x4F}, Glyph{'4', 0x66}, Glyph{'5', 0x6D},
                                           Glyph{'6', 0x7D}, Glyph{'7', 0x07}, Glyph{'8', 0x7F},
                                           Glyph{'9', 0x6F}, Glyph{'A', 0x77}, Glyph{'b', 0x7C},
                                           Glyph{'C', 0x39}, Glyph{'d', 0x5E}, Glyph{'E', 0x79},
                                           Glyph{'F', 0x71}, Glyph{'-', 0x40}, Glyph{' ', 0x00},
                                           Glyph{'\0', 0x00}, Glyph{'#', 0x00}));

}  // namespace
