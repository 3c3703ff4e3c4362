// The device library's 8-bit text as the Win32 windows and the report show it: the ANSI code
// page's characters. The rows are those of Windows-1252, the code page of the western
// systems; on a system with another one they are skipped.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "LibraryText.h"
#include "RowName.h"
#include "WideText.h"

namespace {

struct TextRow {
  const char* name;
  std::string bytes;
  std::wstring shown;
};

class LibraryTextShown : public ::testing::TestWithParam<TextRow> {
 protected:
  void SetUp() override {
    if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 1252";
  }
};

TEST_P(LibraryTextShown, AsTheWindowsAndTheReportShowIt) {
  const TextRow& row = GetParam();
  EXPECT_EQ(FromAnsi(row.bytes), row.shown);
  EXPECT_EQ(LibraryTextUtf8(row.bytes), Utf8FromWide(row.shown));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LibraryTextShown,
    ::testing::Values(TextRow{"Empty", "", L""}, TextRow{"Ascii", "00A1B2", L"00A1B2"},
                      TextRow{"ALoneEAcute", "\xE9", L"\u00E9"},
                      TextRow{"ALoneUUmlaut", "\xFC", L"\u00FC"},
                      TextRow{"ANameWithBoth", "B\xE9ton-\xFC", L"B\u00E9ton-\u00FC"},
                      TextRow{"TheEuroSign", "\x80", L"\u20AC"},
                      TextRow{"QuotesAndDashes", "\x93\x94\x96\x97", L"\u201C\u201D\u2013\u2014"},
                      TextRow{"TheTopOfTheRange", "\x9F\xA0\xFF", L"\u0178\u00A0\u00FF"},
                      TextRow{"Utf8BytesAreTwoCharacters", "P\xC3\xA9", L"P\u00C3\u00A9"}),
    RowName());

}  // namespace
