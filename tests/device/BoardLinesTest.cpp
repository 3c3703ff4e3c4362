// The board list's line and the event log's switch line, character for character, at the
// edges of what the library can hand over: empty and non-ASCII identifiers, negative
// numbers, the ends of the 32-bit range.
#include "BoardLines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "support/RowName.h"
#include "support/SupportCaps.h"

namespace {

// The two ends of the 32-bit range; the expected lines spell them out in signed decimal.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// name becomes the test name through RowName; id and the two numbers are passed in as given, and
// expected is the whole line.
struct SwitchLineRow {
  const char* name;
  std::string id;
  std::int32_t switchNumber;
  std::int32_t direction;
  std::string expected;
};

class SwitchEventLineTest : public ::testing::TestWithParam<SwitchLineRow> {};

TEST_P(SwitchEventLineTest, IsIdThenSwitchThenDirection) {
  const SwitchLineRow& row = GetParam();
  // The rows pin the layout: the identifier, two spaces, SW: and the switch number, two spaces,
  // then Dir: and the direction.
  EXPECT_EQ(SwitchEventLine(row.id, row.switchNumber, row.direction), row.expected);
}

// EmptyId shows the line then begins with the two spaces, and IdBytesAsGiven shows non-ASCII bytes
// are copied unchanged rather than checked or converted.
INSTANTIATE_TEST_SUITE_P(
    Lines, SwitchEventLineTest,
    ::testing::Values(
        SwitchLineRow{"Pressed", "00A1B2", 17, 1, "00A1B2  SW:17  Dir:1"},
        SwitchLineRow{"Released", "00A1B2", 0, 0, "00A1B2  SW:0  Dir:0"},
        SwitchLineRow{"NegativeNumbers", "0F0F0F", -3, -1, "0F0F0F  SW:-3  Dir:-1"},
        SwitchLineRow{"RangeEnds", "00C3D4", kMin, kMax, "00C3D4  SW:-2147483648  Dir:2147483647"},
        SwitchLineRow{"EmptyId", "", 5, 1, "  SW:5  Dir:1"},
        SwitchLineRow{"IdBytesAsGiven", "\xC3\x84X9", 2, 0, "\xC3\x84X9  SW:2  Dir:0"}),
    RowName{});

struct BoardLineRow {
  const char* name;
  std::string id;
  std::int32_t leds;
  std::int32_t switches;
  std::int32_t digits;
  std::string expected;
};

class BoardLineTest : public ::testing::TestWithParam<BoardLineRow> {};

// BOARDCAPS is built with CapsBuilder so each row sets only the three counts it checks.
TEST_P(BoardLineTest, IsIdThenLedSwitchAndDigitCounts) {
  const BoardLineRow& row = GetParam();
  // Only the counts are read; data lines are not part of the line.
  const BOARDCAPS caps = CapsBuilder()
                             .With(ChannelKind::Led, row.leds, 0, 0)
                             .With(ChannelKind::Switch, row.switches, 0, 0)
                             .With(ChannelKind::SevenSegment, row.digits, 0, 0)
                             .With(ChannelKind::Dataline, 8);
  EXPECT_EQ(BoardLine(row.id, caps), row.expected);
}

// RangeEnds shows the counts are printed as signed values, so a -1 digit count appears as -1 and
// not as a large unsigned number.
INSTANTIATE_TEST_SUITE_P(
    Lines, BoardLineTest,
    ::testing::Values(
        BoardLineRow{"Counts", "00A1B2", 64, 128, 16, "00A1B2 64 LEDs/128 switches/16 7Seg"},
        BoardLineRow{"NoChannels", "01E5F6", 0, 0, 0, "01E5F6 0 LEDs/0 switches/0 7Seg"},
        BoardLineRow{"RangeEnds", "00C3D4", kMax, kMin, -1,
                     "00C3D4 2147483647 LEDs/-2147483648 switches/-1 7Seg"},
        BoardLineRow{"EmptyId", "", 1, 2, 3, " 1 LEDs/2 switches/3 7Seg"}),
    RowName{});

}  // namespace
