// The detail view: one selection rebuilds it exactly once, by mouse and by keyboard.
#include <QPlainTextEdit>
#include <QSignalSpy>

#include "WindowOnFake.h"

namespace {

// Shown reads the detail memo ("memo2") and splits it into lines with WindowOnFake's Lines, so an
// empty memo gives no lines.
class WindowDetails : public WindowOnFake {
 protected:
  std::vector<std::string> Shown() const {
    return Lines(form_->Control<QPlainTextEdit>("memo2")->toPlainText());
  }
};

TEST_F(WindowDetails, EachClickAndEachKeyboardMoveRebuildsOnce) {
  fake_.boards = {{"A", 1, MakeCaps(1, 2, 3, 0, "5555")},
                  {"B", 2, MakeCaps(4, 5, 6, 0, "0777")},
                  {"C", 3, MakeCaps(7, 8, 9, 0, "5555")}};
  Open();
  // The spy starts after Open, so loading the list is not counted; the first argument of each
  // emission is the rebuilt row.
  QSignalSpy rebuilt(form_.get(), &TForm1::DetailsRebuilt);
  // The rows are collected in the order they were emitted, so one comparison checks both how many
  // rebuilds happened and which rows they were for.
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

  form_->Control<QListWidget>("ListBox1")->setFocus();
  // Down from row 1 reaches row 2, the last of the three boards.
  QTest::keyClick(form_->Control<QListWidget>("ListBox1"), Qt::Key_Down);
  EXPECT_EQ(rows(), (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(Shown().size(), 18u);
  EXPECT_EQ(Shown().at(2), "SW: ");
  // The SW count is the second MakeCaps argument: row 2 was made with (7, 8, 9), so it shows 8.
  EXPECT_EQ(Shown().at(3), "   -Count: 8");
  QTest::keyClick(form_->Control<QListWidget>("ListBox1"),
                  Qt::Key_Down);  // already on the last line: no change
  EXPECT_EQ(rows(), (std::vector<int>{1, 1, 2}));
  QTest::keyClick(form_->Control<QListWidget>("ListBox1"), Qt::Key_Up);
  ClickRow(0);
  // Up from row 2 emits 1, then the click on row 0 emits 0.
  EXPECT_EQ(rows(), (std::vector<int>{1, 1, 2, 1, 0}));
  // Row 0 was made with (1, 2, 3), so its count is 2.
  EXPECT_EQ(Shown().at(3), "   -Count: 2");
  // No modal report was recorded during any of these moves.
  EXPECT_TRUE(reports_.empty());
}

TEST_F(WindowDetails, TheFirstArrowKeyWithNothingSelectedSelectsTheFirstLine) {
  fake_.boards = {{"A", 1, MakeCaps(1, 2, 3, 0, "5555")}, {"B", 2, MakeCaps(4, 5, 6, 0, "0777")}};
  Open();
  QSignalSpy rebuilt(form_.get(), &TForm1::DetailsRebuilt);
  form_->Control<QListWidget>("ListBox1")->setFocus();
  QTest::keyClick(form_->Control<QListWidget>("ListBox1"), Qt::Key_Down);
  ASSERT_EQ(rebuilt.count(), 1);
  EXPECT_EQ(rebuilt.at(0).at(0).toInt(), 0);
  EXPECT_EQ(Shown().at(0), "type: 5555 5555");
  QTest::keyClick(form_->Control<QListWidget>("ListBox1"), Qt::Key_Down);
  ASSERT_EQ(rebuilt.count(), 2);
  EXPECT_EQ(rebuilt.at(1).at(0).toInt(), 1);
}

TEST_F(WindowDetails, ACtrlClickCannotClearTheSelection) {
  fake_.boards = {{"A", 1, MakeCaps(1, 2, 3, 0, "5555")}, {"B", 2, MakeCaps(4, 5, 6, 0, "0777")}};
  Open();
  ClickRow(1);
  QSignalSpy rebuilt(form_.get(), &TForm1::DetailsRebuilt);
  QListWidget* list = form_->Control<QListWidget>("ListBox1");
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    list->visualItemRect(list->item(1)).center());
  EXPECT_EQ(form_->SelectedIndex(), 1);
  // The spy began after the first click, so this single emission comes from the Ctrl+click on the
  // line that was already selected.
  EXPECT_EQ(rebuilt.count(), 1);
  EXPECT_EQ(Shown().at(0), "type: 0777 777");
}

}  // namespace
