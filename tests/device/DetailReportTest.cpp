// The detail report of one board and the board-type catalogue it names types from.
#include "DetailReport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "IntText.h"
#include "UnitConst.h"
#include "support/FakeDevice.h"
#include "support/RowName.h"

namespace {

using ::testing::ElementsAre;

// A card whose record has the given type field bytes (exactly as many as given, at most 5).
TlistCards CardWithType(const std::string& typeBytes) {
  TlistCards card;
  card.CardID = "00A1B2";
  // The empty fifth argument is the type text, which the two lines below overwrite anyway.
  card.caps = MakeCaps(64, 128, 16, 8, "", "20240312");
  // Zeroing the whole field first makes every byte past the given ones NUL, so "777" ends after
  // three bytes. The min caps longer input at the field's size, so five bytes fill the field with
  // no NUL, as the FiveDigitsNoNul case needs.
  std::memset(card.caps.szBoardType, 0, sizeof card.caps.szBoardType);
  std::memcpy(card.caps.szBoardType, typeBytes.data(),
              std::min(typeBytes.size(), sizeof card.caps.szBoardType));
  return card;
}

// Scans BoardTypeTable in order and returns the first row's name for the code, or nullptr when no
// row has it. This lets expectations follow the catalogue without copying its text.
const char* CatalogueName(std::int32_t code) {
  for (const BoardTypeRow& row : BoardTypeTable)
    if (row.Code == code) return row.Name;
  return nullptr;
}

// Each section prints Count, First and Last from the caps as stored. DataLine shows First -2
// beside Last 7, so Last is not worked out from First and Count. The type line pairs the field's
// text with the catalogue name of its hexadecimal reading, two spaces apart.
TEST(DetailReport, ACataloguedBoardGivesTheEighteenLines) {
  TlistCards card;
  card.CardID = "00A1B2";
  card.caps = MakeCaps(64, 128, 16, 8, "1A2B", "20240312");
  card.caps.nLEDFirst = 1;
  card.caps.nLEDLast = 64;
  card.caps.nDatalineFirst = -2;

  EXPECT_THAT(BuildDetailReport(card),
              ElementsAre(std::string("type: 1A2B  Name:") + CatalogueName(0x1A2B),
                          "Date: 20240312", "SW: ", "   -Count: 128", "   -First: 0",
                          "   -Last: 127", "LED: ", "   -Count: 64", "   -First: 1", "   -Last: 64",
                          "DataLine: ", "   -Count: 8", "   -First: -2", "   -Last: 7",
                          "7Seg: ", "   -Count: 16", "   -First: 0", "   -Last: 15"));
}

TEST(DetailReport, FullWidthFieldsAreReadWholeAndNothingPastThem) {
  TlistCards card;
  // Every byte set first, the alignment gap after the date included, so a read past either
  // field would show up in the text.
  std::memset(&card.caps, 'Z', sizeof card.caps);
  std::memcpy(card.caps.szBoardType, "01A2B", 5);
  // The nine date bytes and five type bytes fill both fields with no NUL. The report must stop at
  // each field's end and print no trailing Zs.
  std::memcpy(card.caps.szManufactureDate, "202403121", 9);

  const std::vector<std::string> lines = BuildDetailReport(card);

  ASSERT_EQ(lines.size(), 18u);
  // The leading zero leaves the hexadecimal reading unchanged, so "01A2B" still names code 0x1A2B.
  EXPECT_EQ(lines[0], std::string("type: 01A2B  Name:") + CatalogueName(0x1A2B));
  EXPECT_EQ(lines[1], "Date: 202403121");
}

struct TypeCase {
  const char* name;
  std::string typeBytes;
  std::string typeLine;
};

class DetailReportTypeLine : public ::testing::TestWithParam<TypeCase> {};

// Catalogued text, upper or lower case, gets "  Name:" and the name. Other text is followed, after
// one space, by its decimal reading, so "0777" (0x777 is uncatalogued) prints 777 without its
// leading zero.
TEST_P(DetailReportTypeLine, NamesTheTypeOrFallsBackToDecimal) {
  const std::vector<std::string> lines = BuildDetailReport(CardWithType(GetParam().typeBytes));
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[0], GetParam().typeLine);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DetailReportTypeLine,
    ::testing::Values(
        TypeCase{"Catalogued", "1A2B", "type: 1A2B  Name:CB-64/128 combined board"},
        TypeCase{"CataloguedLowerCase", "1a2b", "type: 1a2b  Name:CB-64/128 combined board"},
        TypeCase{"SwitchOnlyBoard", "2C01", "type: 2C01  Name:SM-32 switch matrix"},
        TypeCase{"SameNameOtherCode", "2C02", "type: 2C02  Name:SM-32 switch matrix"},
        TypeCase{"PanelController", "3B10", "type: 3B10  Name:PX-32/16 panel controller"},
        TypeCase{"UnknownDecimal", "5555", "type: 5555 5555"},
        TypeCase{"UnknownLeadingZero", "0777", "type: 0777 777"},
        TypeCase{"FiveDigitsNoNul", "12345", "type: 12345 12345"},
        TypeCase{"ThreeDigits", "777", "type: 777 777"}),
    RowName());

struct ErrorCase {
  const char* name;
  std::string typeBytes;
  std::string message;
};

class DetailReportConversionError : public ::testing::TestWithParam<ErrorCase> {};

// Passes only when ConvertError is thrown. A normal return is recorded as a failure with the line
// count, and any other exception ends the test as an error. Text that fails the hexadecimal
// reading is quoted with a leading "$". "ABCD" and "7FFFF" do read as hexadecimal but find no row,
// then fail the decimal fallback and are quoted bare.
TEST_P(DetailReportConversionError, ThrowsWithTheTextThatFailed) {
  try {
    const std::vector<std::string> lines = BuildDetailReport(CardWithType(GetParam().typeBytes));
    ADD_FAILURE() << "gave " << lines.size() << " lines";
  } catch (const ConvertError& e) {
    EXPECT_EQ(std::string(e.what()), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DetailReportConversionError,
    ::testing::Values(
        ErrorCase{"EmptyType", "", "'$' is not a valid integer value"},
        ErrorCase{"NotHex", "12G4", "'$12G4' is not a valid integer value"},
        ErrorCase{"LeadingBlank", " 1A2", "'$ 1A2' is not a valid integer value"},
        ErrorCase{"Signed", "-1", "'$-1' is not a valid integer value"},
        ErrorCase{"UnknownHexFallback", "ABCD", "'ABCD' is not a valid integer value"},
        ErrorCase{"UnknownFiveDigitHexFallback", "7FFFF", "'7FFFF' is not a valid integer value"}),
    RowName());

// The absent codes cover both readings of the rack's uncatalogued types, so the decimal fallback
// in the type-line cases cannot be a catalogue hit.
TEST(BoardTypeCatalogue, HoldsTheRackTypesAndNotTheUnknownOnes) {
  for (std::int32_t code : {0x1A2B, 0x2C01, 0x3B10})
    EXPECT_NE(CatalogueName(code), nullptr) << std::hex << code;
  // The simulated rack's uncatalogued types, read as hexadecimal, and their decimal readings.
  for (std::int32_t code : {0x5555, 0x0777, 5555, 777})
    EXPECT_EQ(CatalogueName(code), nullptr) << code;
}

// The null check stops the test before a null name becomes a map key. Grouping codes by name makes
// a shared name, as with 2C01 and 2C02, show as a set of two or more.
TEST(BoardTypeCatalogue, EveryRowIsNamedAndSomeNamesServeTwoCodes) {
  std::map<std::string, std::set<std::int32_t>> codesByName;
  for (const BoardTypeRow& row : BoardTypeTable) {
    ASSERT_NE(row.Name, nullptr);
    EXPECT_STRNE(row.Name, "");
    codesByName[row.Name].insert(row.Code);
  }
  EXPECT_TRUE(std::any_of(codesByName.begin(), codesByName.end(),
                          [](const auto& entry) { return entry.second.size() > 1; }));
}

}  // namespace
