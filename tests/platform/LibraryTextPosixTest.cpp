// The device library's 8-bit text as the Linux windows and the report show it: UTF-8 where the
// bytes are UTF-8, every other byte the Windows-1252 character it stands for.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "LibraryText.h"
#include "LibraryTextRows.h"
#include "RowName.h"

namespace {

class LibraryTextShown : public ::testing::TestWithParam<LibraryTextRow> {};

TEST_P(LibraryTextShown, AsUtf8) {
  // Each row's bytes, the shared rows first and then this file's own, must convert to exactly the
  // expected UTF-8.
  EXPECT_EQ(LibraryTextUtf8(GetParam().bytes), GetParam().shown);
}

// Every byte of 0x80..0x9F, in order.
std::string HighControlRange() {
  std::string bytes;
  for (int b = 0x80; b <= 0x9F; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// Bytes that form a valid UTF-8 sequence pass through whole. Every other byte, including each byte
// of a cut, overlong, surrogate or out-of-range sequence, shows as its own Windows-1252 character,
// so \xC0\xAF becomes two characters rather than one slash.
INSTANTIATE_TEST_SUITE_P(
    Rows, LibraryTextShown,
    ::testing::ValuesIn(LibraryTextRows(
        {{"ControlsAndDelete", "\x01\t\x7F", "\x01\t\x7F"},
         {"NoBreakSpaceAndYDiaeresis", "\xA0\xFF", "\u00A0\u00FF"},
         {"AllOf0x80To0x9FWithTheFiveUndefinedMarked", HighControlRange(),
          "\u20AC\uFFFD\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152"
          "\uFFFD\u017D\uFFFD\uFFFD\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122"
          "\u0161\u203A\u0153\uFFFD\u017E\u0178"},
         {"Utf8PassesThrough",
          "P\xC3\xA9"
          "dale",
          "P\u00E9"
          "dale"},
         {"AFourByteSequence", "\xF0\x9F\x98\x80", "\U0001F600"},
         {"ThreeBytesAtTheTopOfThePlane", "\xEF\xBF\xBF", "\uFFFF"},
         {"ASequenceCutByTheEnd", "\xC3", "\u00C3"},
         {"ASequenceCutByAnotherLead",
          "\xE2\x82"
          "A",
          "\u00E2\u201A"
          "A"},
         {"ALoneContinuationByte", "\xA9", "\u00A9"},
         {"AnOverlongSlash", "\xC0\xAF", "\u00C0\u00AF"},
         {"AnOverlongThreeByteForm", "\xE0\x80\xAF", "\u00E0\u20AC\u00AF"},
         {"AnEncodedSurrogate", "\xED\xA0\x80", "\u00ED\u00A0\u20AC"},
         {"BeyondU10FFFF", "\xF4\x90\x80\x80", "\u00F4\uFFFD\u20AC\u20AC"},
         {"ALeadThatNeverStartsOne", "\xF5\x80", "\u00F5\u20AC"},
         {"ByteThenUtf8", "\xE9\xC3\xA9", "\u00E9\u00E9"}})),
    RowName());

TEST(LibraryTextShown, EveryByteShowsAsOneCharacter) {
  // A byte on its own between two letters: never dropped, never merged with its neighbours.
  for (int b = 1; b <= 0xFF; ++b) {
    const std::string bytes = std::string("a") + static_cast<char>(b) + "z";
    const std::string shown = LibraryTextUtf8(bytes);
    // Asserted first so that the substr below, which drops the first and last byte, always has a
    // range to take.
    ASSERT_GE(shown.size(), 3u) << "byte " << b;
    EXPECT_EQ(shown.front(), 'a') << "byte " << b;
    EXPECT_EQ(shown.back(), 'z') << "byte " << b;
    const std::string middle = shown.substr(1, shown.size() - 2);
    const std::size_t leads =
        static_cast<std::size_t>(std::count_if(middle.begin(), middle.end(), [](char c) {
          // Bytes of the form 10xxxxxx continue a UTF-8 character, so counting the others counts
          // characters. A count of 1 means the byte became one character, however many bytes its
          // encoding takes.
          return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }));
    EXPECT_EQ(leads, 1u) << "byte " << b;
  }
}

}  // namespace
