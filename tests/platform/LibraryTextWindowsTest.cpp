// The device library's 8-bit text as the Win32 windows and the report show it: the ANSI code
// page's characters. The rows are those of Windows-1252, the code page of the western
// systems; on a system with another one they are skipped.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "LibraryText.h"
#include "LibraryTextRows.h"
#include "RowName.h"
#include "WideText.h"

namespace {

class LibraryTextShown : public ::testing::TestWithParam<LibraryTextRow> {
 protected:
  void SetUp() override {
    if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 1252";
  }
};

TEST_P(LibraryTextShown, AsTheWindowsAndTheReportShowIt) {
  const LibraryTextRow& row = GetParam();
  EXPECT_EQ(FromAnsi(row.bytes), WideFromUtf8(row.shown));
  EXPECT_EQ(LibraryTextUtf8(row.bytes), row.shown);
}

INSTANTIATE_TEST_SUITE_P(Rows, LibraryTextShown,
                         ::testing::ValuesIn(LibraryTextRows(
                             {{"QuotesAndDashes", "\x93\x94\x96\x97", "\u201C\u201D\u2013\u2014"},
                              {"TheTopOfTheRange", "\x9F\xA0\xFF", "\u0178\u00A0\u00FF"},
                              {"Utf8BytesAreTwoCharacters", "P\xC3\xA9", "P\u00C3\u00A9"}})),
                         RowName());

}  // namespace
