/*
 * Checks StrToInt and IntToStr against tables of rows. StrToInt must turn decimal or hexadecimal
 * text into a 32-bit value. For any other text it must throw ConvertError, whose message quotes
 * the whole text. IntToStr must write plain decimal, and the last test feeds that output back
 * through StrToInt at the 32-bit edges to show the two agree.
 */
#include "IntText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "RowName.h"

namespace {

struct GoodCase {
  const char* name;
  std::string text;
  std::int32_t value;
};

class StrToIntAccepts : public ::testing::TestWithParam<GoodCase> {};

TEST_P(StrToIntAccepts, GivesTheValue) {
  // The text goes into the failure message so the row that failed can be told from the others.
  EXPECT_EQ(StrToInt(GetParam().text), GetParam().value) << "text '" << GetParam().text << "'";
}

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Decimal text is range-checked as a signed value, but hexadecimal takes up to eight digits as raw
// 32 bits: $FFFFFFFF gives -1 and $80000000 gives kMin. A leading minus negates that 32-bit value,
// so -$FFFFFFFF is -(-1) = 1 and -$80000000 wraps back to kMin. Spaces may come before the sign,
// and $, x, X, 0x and 0X each start hex.
INSTANTIATE_TEST_SUITE_P(
    Table, StrToIntAccepts,
    ::testing::Values(
        GoodCase{"Zero", "0", 0}, GoodCase{"Decimal", "12", 12},
        GoodCase{"LeadingZeros", "0777", 777},
        GoodCase{"ManyLeadingZeros", "00000000000002147483647", kMax},
        GoodCase{"LeadingSpaces", "   42", 42}, GoodCase{"Plus", "+7", 7},
        GoodCase{"Minus", "-7", -7}, GoodCase{"MinusZero", "-0", 0},
        GoodCase{"SpacesThenSign", "  -15", -15}, GoodCase{"Largest", "2147483647", kMax},
        GoodCase{"Smallest", "-2147483648", kMin}, GoodCase{"Dollar", "$1A2B", 0x1A2B},
        GoodCase{"DollarLower", "$ff", 255}, GoodCase{"SmallX", "x10", 16},
        GoodCase{"CapitalX", "X10", 16}, GoodCase{"ZeroSmallX", "0x10", 16},
        GoodCase{"ZeroCapitalX", "0X1f", 31}, GoodCase{"HexLeadingZeros", "$00000777", 0x777},
        GoodCase{"HexAllOnes", "$FFFFFFFF", -1}, GoodCase{"HexTopBit", "$80000000", kMin},
        GoodCase{"HexLargestPositive", "$7FFFFFFF", kMax}, GoodCase{"MinusHex", "-$10", -16},
        GoodCase{"MinusZeroX", "-0x1F", -31}, GoodCase{"PlusHex", "+$10", 16},
        GoodCase{"MinusHexAllOnes", "-$FFFFFFFF", 1},
        GoodCase{"MinusHexTopBitWraps", "-$80000000", kMin},
        GoodCase{"SpacesMinusHex", "  -x7", -7}),
    RowName());

struct BadCase {
  const char* name;
  std::string text;
};

class StrToIntRejects : public ::testing::TestWithParam<BadCase> {};

// Only ConvertError is caught here. A text that converts records a failure naming the value it
// gave, and any other exception escapes for gtest to report.
TEST_P(StrToIntRejects, ThrowsWithTheWholeText) {
  const std::string& text = GetParam().text;
  try {
    const std::int32_t value = StrToInt(text);
    ADD_FAILURE() << "text '" << text << "' gave " << value;
  } catch (const ConvertError& e) {
    EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid integer value");
  }
}

// Only leading spaces are allowed, so a tab or any trailing character is refused. The hex limit
// counts digits, not value: $012345678 is refused although its value would fit, while the
// eight-digit $00000777 is accepted. Exactly one prefix is allowed, with no sign after it.
INSTANTIATE_TEST_SUITE_P(
    Table, StrToIntRejects,
    ::testing::Values(
        BadCase{"Empty", ""}, BadCase{"OnlySpaces", "   "}, BadCase{"LeadingTab", "\t5"},
        BadCase{"TrailingSpace", "5 "}, BadCase{"TrailingLetter", "12a"}, BadCase{"SignOnly", "-"},
        BadCase{"PlusOnly", "+"}, BadCase{"SpaceAfterSign", "- 5"}, BadCase{"TwoSigns", "--5"},
        BadCase{"DecimalTooLarge", "2147483648"}, BadCase{"DecimalTooSmall", "-2147483649"},
        BadCase{"DecimalFarTooLarge", "99999999999999999999"},
        BadCase{"HexLetterInDecimal", "1A2B"}, BadCase{"DollarOnly", "$"},
        BadCase{"ZeroXOnly", "0x"}, BadCase{"XOnly", "x"}, BadCase{"BadHexDigit", "$12G4"},
        BadCase{"NineHexDigits", "$100000000"}, BadCase{"NineHexDigitsLeadingZero", "$012345678"},
        BadCase{"HexTrailingSpace", "$10 "}, BadCase{"SpaceAfterDollar", "$ 10"},
        BadCase{"DoublePrefix", "$0x10"}, BadCase{"SignAfterDollar", "$-1"},
        BadCase{"DoubleZeroX", "00x10"}, BadCase{"DecimalPoint", "1.5"},
        BadCase{"NonAscii", "\xB5\x31"}),
    RowName());

struct ShowCase {
  const char* name;
  std::int64_t value;
  const char* text;
};

class IntToStrShows : public ::testing::TestWithParam<ShowCase> {};

// IntToStr takes a 64-bit value, so 4294967295, past the 32-bit range, must still print in full.
TEST_P(IntToStrShows, PlainDecimal) {
  EXPECT_EQ(IntToStr(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, IntToStrShows,
                         ::testing::Values(ShowCase{"Zero", 0, "0"},
                                           ShowCase{"Positive", 777, "777"},
                                           ShowCase{"Negative", -42, "-42"},
                                           ShowCase{"Int32Min", kMin, "-2147483648"},
                                           ShowCase{"Unsigned32Max", 4294967295LL, "4294967295"}),
                         RowName());

TEST(StrToIntRoundTrip, IntToStrOfEveryBoundaryConvertsBack) {
  // Each boundary is printed and parsed back, so the decimal IntToStr writes, kMin's minus sign
  // included, must be text StrToInt accepts.
  for (std::int32_t v : {kMin, kMin + 1, -1, 0, 1, kMax - 1, kMax})
    EXPECT_EQ(StrToInt(IntToStr(v)), v);
}

}  // namespace
