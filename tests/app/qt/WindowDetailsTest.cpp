// The detail view: what selecting a board shows, how errors leave it, and that one
// selection rebuilds it exactly once, by mouse and by keyboard.
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <cstdio>

#include "UnitConst.h"
#include "WindowOnFake.h"

namespace {

// The type text of a catalogue code, as a board writes it.
std::string HexText(std::int32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(code));
  return text;
}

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

class WindowDetails : public WindowOnFake {
 protected:
  std::vector<std::string> Shown() const { return Lines(form_->memo2->toPlainText()); }
};

TEST_F(WindowDetails, CataloguedTypeShowsItsNameDateAndTheFourGroups) {
  const BoardTypeRow& row = BoardTypeTable[7];
  const std::string type = HexText(row.Code);
  BOARDCAPS caps = MakeCaps(64, 128, 16, 8, type.c_str(), "20240312");
  caps.nSwitchFirst = 5;
  caps.nSwitchLast = 132;
  caps.n7SegmentFirst = -2;
  fake_.boards = {{"00A1B2", 7, caps}};
  Open();
  ClickRow(0);
  std::vector<std::string> expected = {"type: " + type + "  Name:" + row.Name, "Date: 20240312"};
  const std::vector<std::string> groups = GroupLines(caps);
  expected.insert(expected.end(), groups.begin(), groups.end());
  EXPECT_EQ(Shown(), expected);
  EXPECT_EQ(Shown().size(), 18u);
  EXPECT_TRUE(reports_.empty());
}

struct UnknownTypeRow {
  const char* name;
  const char* type;
  const char* typeLine;
};

class WindowUnknownType : public WindowDetails,
                          public ::testing::WithParamInterface<UnknownTypeRow> {};

TEST_P(WindowUnknownType, FallsBackToTheDecimalValue) {
  fake_.boards = {{"01E5F6", 3, MakeCaps(0, 0, 8, 0, GetParam().type, "20220817")}};
  Open();
  ClickRow(0);
  const std::vector<std::string> shown = Shown();
  ASSERT_EQ(shown.size(), 18u);
  EXPECT_EQ(shown[0], GetParam().typeLine);
  EXPECT_EQ(shown[1], "Date: 20220817");
}

INSTANTIATE_TEST_SUITE_P(Details, WindowUnknownType,
                         ::testing::Values(UnknownTypeRow{"Decimal", "5555", "type: 5555 5555"},
                                           UnknownTypeRow{"LeadingZero", "0777", "type: 0777 777"}),
                         [](const auto& p) { return std::string(p.param.name); });

struct BadTypeRow {
  const char* name;
  const char* type;
  const char* message;
};

class WindowBadType : public WindowDetails, public ::testing::WithParamInterface<BadTypeRow> {};

TEST_P(WindowBadType, LeavesTheViewEmptyAndReportsTheText) {
  fake_.boards = {{"GOOD", 1, MakeCaps(1, 1, 1, 0, "5555")},
                  {"BAD", 2, MakeCaps(1, 1, 1, 0, GetParam().type)}};
  Open();
  ClickRow(0);
  ASSERT_EQ(Shown().size(), 18u);
  ClickRow(1);
  EXPECT_TRUE(form_->memo2->toPlainText().isEmpty());
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].toStdString(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Details, WindowBadType,
                         ::testing::Values(
                             // "$" + T is not hexadecimal: the first conversion fails.
                             BadTypeRow{"NotHex", "1G", "'$1G' is not a valid integer value"},
                             BadTypeRow{"Empty", "", "'$' is not a valid integer value"},
                             // Hexadecimal, in no row, and not decimal: the fallback fails.
                             BadTypeRow{"HexOfNoRow", "FFFF",
                                        "'FFFF' is not a valid integer value"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(WindowDetails, TwoRowsSharingANameBothNameTheirBoards) {
  const BoardTypeRow* first = nullptr;
  const BoardTypeRow* second = nullptr;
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
  Open();
  ClickRow(0);
  EXPECT_EQ(Shown().at(0), "type: " + a + "  Name:" + first->Name);
  ClickRow(1);
  EXPECT_EQ(Shown().at(0), "type: " + b + "  Name:" + second->Name);
}

TEST_F(WindowDetails, EachClickAndEachKeyboardMoveRebuildsOnce) {
  fake_.boards = {{"A", 1, MakeCaps(1, 2, 3, 0, "5555")},
                  {"B", 2, MakeCaps(4, 5, 6, 0, "0777")},
                  {"C", 3, MakeCaps(7, 8, 9, 0, "5555")}};
  Open();
  QSignalSpy rebuilt(form_.get(), &TForm1::DetailsRebuilt);
  auto rows = [&] {
    std::vector<int> out;
    for (const QList<QVariant>& args : rebuilt) out.push_back(args.at(0).toInt());
    return out;
  };

  ClickRow(1);  // a new line: the press selects it, the release is its click
  EXPECT_EQ(rows(), std::vector<int>{1});
  ClickRow(1);  // the same line again: rebuilt from scratch
  EXPECT_EQ(rows(), (std::vector<int>{1, 1}));
  EXPECT_EQ(Shown().size(), 18u);
  EXPECT_EQ(Shown().at(0), "type: 0777 777");

  form_->ListBox1->setFocus();
  QTest::keyClick(form_->ListBox1, Qt::Key_Down);
  EXPECT_EQ(rows(), (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(Shown().size(), 18u);
  EXPECT_EQ(Shown().at(2), "SW: ");
  EXPECT_EQ(Shown().at(3), "   -Count: 8");
  QTest::keyClick(form_->ListBox1, Qt::Key_Down);  // already on the last line: no change
  EXPECT_EQ(rows(), (std::vector<int>{1, 1, 2}));
  QTest::keyClick(form_->ListBox1, Qt::Key_Up);
  ClickRow(0);
  EXPECT_EQ(rows(), (std::vector<int>{1, 1, 2, 1, 0}));
  EXPECT_EQ(Shown().at(3), "   -Count: 2");
  EXPECT_TRUE(reports_.empty());
}

TEST_F(WindowDetails, TheFirstArrowKeyWithNothingSelectedSelectsTheFirstLine) {
  fake_.boards = {{"A", 1, MakeCaps(1, 2, 3, 0, "5555")}, {"B", 2, MakeCaps(4, 5, 6, 0, "0777")}};
  Open();
  QSignalSpy rebuilt(form_.get(), &TForm1::DetailsRebuilt);
  form_->ListBox1->setFocus();
  QTest::keyClick(form_->ListBox1, Qt::Key_Down);
  ASSERT_EQ(rebuilt.count(), 1);
  EXPECT_EQ(rebuilt.at(0).at(0).toInt(), 0);
  EXPECT_EQ(Shown().at(0), "type: 5555 5555");
  QTest::keyClick(form_->ListBox1, Qt::Key_Down);
  ASSERT_EQ(rebuilt.count(), 2);
  EXPECT_EQ(rebuilt.at(1).at(0).toInt(), 1);
}

TEST_F(WindowDetails, ACtrlClickCannotClearTheSelection) {
  fake_.boards = {{"A", 1, MakeCaps(1, 2, 3, 0, "5555")}, {"B", 2, MakeCaps(4, 5, 6, 0, "0777")}};
  Open();
  ClickRow(1);
  QSignalSpy rebuilt(form_.get(), &TForm1::DetailsRebuilt);
  QListWidget* list = form_->ListBox1;
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    list->visualItemRect(list->item(1)).center());
  EXPECT_EQ(form_->SelectedIndex(), 1);
  EXPECT_EQ(rebuilt.count(), 1);
  EXPECT_EQ(Shown().at(0), "type: 0777 777");
}

}  // namespace
