// The detail view: what selecting a board shows and how errors leave it.
#include <cstdio>

#include "FormCoreOnFake.h"
#include "UnitConst.h"

namespace {

// The type text of a catalogue code, as a board writes it.
std::string HexText(std::int32_t code) {
  char text[16];
  // "%X" writes the code in uppercase hexadecimal with no prefix or leading zeros, e.g. 255 gives
  // "FF"; the cast to unsigned makes a negative code print as its bit pattern rather than with a
  // minus sign.
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(code));
  return text;
}

// Builds the sixteen group lines in the order the view shows them: a header, then count, first and
// last, for switches, LEDs, data lines and 7-segment displays in turn.
std::vector<std::string> GroupLines(BOARDCAPS c) {
  auto n = [](int v) { return std::to_string(v); };
  return {"SW: ",
          "   -Count: " + n(c.nSwitchCount),
          "   -First: " + n(c.nSwitchFirst),
          "   -Last: " + n(c.nSwitchLast),
          "LED: ",
          "   -Count: " + n(c.nLEDCount),
          "   -First: " + n(c.nLEDFirst),
          "   -Last: " + n(c.nLEDLast),
          "DataLine: ",
          "   -Count: " + n(c.nDatalineCount),
          "   -First: " + n(c.nDatalineFirst),
          "   -Last: " + n(c.nDatalineLast),
          "7Seg: ",
          "   -Count: " + n(c.n7SegmentCount),
          "   -First: " + n(c.n7SegmentFirst),
          "   -Last: " + n(c.n7SegmentLast)};
}

class FormCoreDetails : public FormCoreOnFake {
 protected:
  // The detail view's current lines, as the recording view splits them.
  std::vector<std::string> Shown() const { return view_.DetailLines(); }
};

TEST_F(FormCoreDetails, CataloguedTypeShowsItsNameDateAndTheFourGroups) {
  // Row 7 of the catalogue; its code written in hexadecimal is the type text a board of that row
  // reports.
  const BoardTypeRow& row = BoardTypeTable[7];
  const std::string type = HexText(row.Code);
  BOARDCAPS caps = MakeCaps(64, 128, 16, 8, type.c_str(), "20240312");
  // A first and last that do not follow from the count, and a negative first, show that each
  // number is printed as the board gives it.
  caps.nSwitchFirst = 5;
  caps.nSwitchLast = 132;
  caps.n7SegmentFirst = -2;
  fake_.boards = {{"00A1B2", 7, caps}};
  Open().ListBox1Click(0);
  std::vector<std::string> expected = {"type: " + type + "  Name:" + row.Name, "Date: 20240312"};
  const std::vector<std::string> groups = GroupLines(caps);
  expected.insert(expected.end(), groups.begin(), groups.end());
  EXPECT_EQ(Shown(), expected);
  // Two header lines plus the sixteen group lines make 18.
  EXPECT_EQ(Shown().size(), 18u);
  EXPECT_TRUE(view_.reports.empty());
  // Cleared first, then shown whole in one go.
  ASSERT_EQ(view_.details.size(), 2u);
  // The first of the two writes is the clear; the second is the whole text.
  EXPECT_EQ(view_.details[0], "");
}

// One board type text that is no catalogue row, and the first detail line it must produce.
struct UnknownTypeRow {
  const char* name;
  const char* type;
  const char* typeLine;
};

class FormCoreUnknownType : public FormCoreDetails,
                            public ::testing::WithParamInterface<UnknownTypeRow> {};

// The type text is taken as decimal when no row matches: "5555" shows 5555 and "0777" shows 777,
// the leading zero dropped, where a name would stand.
TEST_P(FormCoreUnknownType, FallsBackToTheDecimalValue) {
  fake_.boards = {{"01E5F6", 3, MakeCaps(0, 0, 8, 0, GetParam().type, "20220817")}};
  Open().ListBox1Click(0);
  const std::vector<std::string> shown = Shown();
  ASSERT_EQ(shown.size(), 18u);
  EXPECT_EQ(shown[0], GetParam().typeLine);
  EXPECT_EQ(shown[1], "Date: 20220817");
}

INSTANTIATE_TEST_SUITE_P(Details, FormCoreUnknownType,
                         ::testing::Values(UnknownTypeRow{"Decimal", "5555", "type: 5555 5555"},
                                           UnknownTypeRow{"LeadingZero", "0777", "type: 0777 777"}),
                         [](const auto& p) { return std::string(p.param.name); });

// One type text that cannot be shown, and the report it must raise.
struct BadTypeRow {
  const char* name;
  const char* type;
  const char* message;
};

class FormCoreBadType : public FormCoreDetails, public ::testing::WithParamInterface<BadTypeRow> {};

// The good board is selected first so the view holds its 18 lines before the bad one is tried.
TEST_P(FormCoreBadType, LeavesTheViewEmptyAndReportsTheText) {
  fake_.boards = {{"GOOD", 1, MakeCaps(1, 1, 1, 0, "5555")},
                  {"BAD", 2, MakeCaps(1, 1, 1, 0, GetParam().type)}};
  TForm1Core& core = Open();
  core.ListBox1Click(0);
  ASSERT_EQ(Shown().size(), 18u);
  core.ListBox1Click(1);
  // The last write is a clear, so the good board's lines do not stay on show.
  EXPECT_EQ(view_.details.back(), "");
  ASSERT_EQ(view_.reports.size(), 1u);
  EXPECT_EQ(view_.reports[0], GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Details, FormCoreBadType,
                         ::testing::Values(
                             // "$" + T is not hexadecimal: the first conversion fails.
                             BadTypeRow{"NotHex", "1G", "'$1G' is not a valid integer value"},
                             BadTypeRow{"Empty", "", "'$' is not a valid integer value"},
                             // Hexadecimal, in no row, and not decimal: the fallback fails.
                             BadTypeRow{"HexOfNoRow", "FFFF",
                                        "'FFFF' is not a valid integer value"}),
                         [](const auto& p) { return std::string(p.param.name); });

// Catalogue names need not be unique: each board must still be named from its own row, found by
// its code.
TEST_F(FormCoreDetails, TwoRowsSharingANameBothNameTheirBoards) {
  const BoardTypeRow* first = nullptr;
  const BoardTypeRow* second = nullptr;
  // The outer loop stops once a pair is found, since the inner break leaves only the inner loop.
  for (std::size_t i = 0; i < BoardTypeTable.size() && second == nullptr; ++i)
    for (std::size_t j = i + 1; j < BoardTypeTable.size(); ++j)
      if (std::string(BoardTypeTable[i].Name) == BoardTypeTable[j].Name &&
          BoardTypeTable[i].Code != BoardTypeTable[j].Code) {
        first = &BoardTypeTable[i];
        second = &BoardTypeTable[j];
        break;
      }
  ASSERT_NE(second, nullptr) << "the catalogue has two rows of one name";
  const std::string a = HexText(first->Code);
  const std::string b = HexText(second->Code);
  fake_.boards = {{"A", 1, MakeCaps(1, 1, 1, 0, a.c_str())},
                  {"B", 2, MakeCaps(1, 1, 1, 0, b.c_str())}};
  TForm1Core& core = Open();
  core.ListBox1Click(0);
  // Each board's first line carries its own code, even though both rows share one name.
  EXPECT_EQ(Shown().at(0), "type: " + a + "  Name:" + first->Name);
  core.ListBox1Click(1);
  EXPECT_EQ(Shown().at(0), "type: " + b + "  Name:" + second->Name);
}

TEST_F(FormCoreDetails, NoLineLeavesTheViewAloneAndALineOfNoBoardOnlyClearsIt) {
  fake_.boards = {{"A", 1, MakeCaps(1, 2, 3, 0, "5555")}};
  TForm1Core& core = Open();
  core.ListBox1Click(0);
  // -1 means no line is selected: no write reaches the detail view.
  core.ListBox1Click(-1);
  EXPECT_EQ(view_.details.size(), 2u);
  core.ListBox1Click(1);
  EXPECT_EQ(view_.details.size(), 3u);
  EXPECT_EQ(view_.details.back(), "");
  EXPECT_TRUE(view_.reports.empty());
}

}  // namespace
