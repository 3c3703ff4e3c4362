// The operator's place in the Qt window's event log while lines arrive: the selection, the
// caret and the view, by keys, clicks and the wheel (the log's lines themselves are the
// window suite's, tests/app/window).
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QWheelEvent>
#include <string>
#include <vector>

#include "LogMemo.h"
#include "WindowOnSim.h"

namespace {

std::string Line(int i) {
  return "line " + std::to_string(i);
}

std::string Narrow(std::wstring_view text) {
  return QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

// --- the operator's place while lines arrive ---------------------------------------------

class WindowLogPlace : public WindowOnSim {
 protected:
  LogMemo* Memo() const { return form_->findChild<LogMemo*>(QStringLiteral("Memo1")); }
  // Lines "line from" to "line to" through the form's event log, shown at once.
  void LogLines(int from, int to) {
    for (int i = from; i <= to; ++i) form_->AppendLogLine(Line(i));
    form_->DrainLogNow();
  }
  QScrollBar* Bar() const { return Memo()->verticalScrollBar(); }
  std::string FirstLineShown() const {
    const MemoText& text = Memo()->Text();
    return Narrow(text.Line(Memo()->PositionAt(QPoint(2, 2)).line));
  }
  // The wheel turned by notches over the log (away from the operator: up).
  void Wheel(int notches) {
    QWidget* viewport = Memo()->viewport();
    const QPointF at = viewport->rect().center();
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, notches * 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
  }
  // A position as the text of its line and its column there.
  std::pair<std::string, int> CaretPlaceOf(MemoText::Position position) const {
    return {Narrow(Memo()->Text().Line(position.line)), static_cast<int>(position.column)};
  }
  // The caret as the line it is on and its column there.
  std::pair<std::string, int> CaretPlace() const {
    const MemoText& text = Memo()->Text();
    return {Narrow(text.Line(text.Caret().line)), static_cast<int>(text.Caret().column)};
  }
  // The window with lines "line 0" to "line count-1", the log focused with the caret at its
  // end (Ctrl+End).
  LogMemo* OpenAtTheEndOf(int count) {
    Open();
    LogLines(0, count - 1);
    LogMemo* memo = Memo();
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    return memo;
  }
  bool CaretAtTheEnd() const { return Memo()->Text().Caret() == Memo()->Text().End(); }
};

TEST_F(WindowLogPlace, ASelectionMadeWithShiftAndTheArrowsStaysWhileLinesArrive) {
  LogMemo* memo = OpenAtTheEndOf(200);
  QTest::keyClick(memo, Qt::Key_Up, Qt::ShiftModifier);
  QTest::keyClick(memo, Qt::Key_Up, Qt::ShiftModifier);
  ASSERT_TRUE(memo->Text().HasSelection());
  const auto anchor = CaretPlaceOf(memo->Text().Anchor());
  const auto caret = CaretPlaceOf(memo->Text().Caret());
  ASSERT_EQ(Bar()->value(), Bar()->maximum());  // the end in view
  ASSERT_GT(Bar()->value(), 0);
  const int view = Bar()->value();
  const std::string shown = FirstLineShown();
  LogLines(200, 219);
  EXPECT_EQ(CaretPlaceOf(memo->Text().Anchor()), anchor);
  EXPECT_EQ(CaretPlaceOf(memo->Text().Caret()), caret);
  EXPECT_EQ(Bar()->value(), view);
  EXPECT_EQ(FirstLineShown(), shown);
  // Nothing selected and the end in view again: the log follows its end.
  QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
  LogLines(220, 229);
  EXPECT_TRUE(CaretAtTheEnd());
  EXPECT_EQ(Bar()->value(), Bar()->maximum());
  EXPECT_NE(FirstLineShown(), shown);
}

TEST_F(WindowLogPlace, PagedUpTheViewAndTheCaretStayWhileLinesArrive) {
  LogMemo* memo = OpenAtTheEndOf(200);
  QTest::keyClick(memo, Qt::Key_PageUp);
  ASSERT_LT(Bar()->value(), Bar()->maximum());
  ASSERT_FALSE(memo->Text().HasSelection());
  const int view = Bar()->value();
  const auto caret = CaretPlace();
  LogLines(200, 219);
  EXPECT_EQ(Bar()->value(), view);
  EXPECT_EQ(CaretPlace(), caret);
}

TEST_F(WindowLogPlace, AtTheEndWithNothingSelectedTheCaretFollowsFromWhereverItWas) {
  LogMemo* memo = OpenAtTheEndOf(200);
  // A click on a line in view: the caret there, nothing selected, the end still in view.
  QTest::mouseClick(memo->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
  ASSERT_FALSE(CaretAtTheEnd());
  ASSERT_EQ(Bar()->value(), Bar()->maximum());
  LogLines(200, 219);
  EXPECT_TRUE(CaretAtTheEnd());
  EXPECT_EQ(Bar()->value(), Bar()->maximum());
}

TEST_F(WindowLogPlace, ScrolledUpWithTheWheelTheViewStaysOnItsTextAsTheOldestLinesGo) {
  LogMemo* memo = OpenAtTheEndOf(100000);  // the log is full
  Wheel(2);
  ASSERT_LT(Bar()->value(), Bar()->maximum());
  const std::string shown = FirstLineShown();
  const auto caret = CaretPlace();
  LogLines(100000, 100999);  // the oldest thousand go
  ASSERT_EQ(memo->Text().LineCount(), 100000u);
  EXPECT_EQ(FirstLineShown(), shown);
  EXPECT_EQ(CaretPlace(), caret);
  // A selection of lines that go is clipped with them.
  memo->setFocus();
  QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(memo, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(memo, Qt::Key_Down, Qt::ShiftModifier);
  ASSERT_EQ(memo->Text().SelectedText(), L"line 1000\r\nline 1001\r\n");
  LogLines(101000, 101000);  // "line 1000" goes
  EXPECT_EQ(memo->Text().SelectedText(), L"line 1001\r\n");
  EXPECT_EQ(FirstLineShown(), "line 1001");
}

}  // namespace
