// The operator's place in the Qt window's event log while lines arrive: the selection, the
// caret and the view, by keys, clicks and the wheel (the log's lines themselves are the
// window suite's, tests/app/window).
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QWheelEvent>
#include <string>
#include <vector>

#include "WindowOnSim.h"

namespace {

std::string Line(int i) {
  return "line " + std::to_string(i);
}

// --- the operator's place while lines arrive ---------------------------------------------

class WindowLogPlace : public WindowOnSim {
 protected:
  QPlainTextEdit* Memo() const {
    return form_->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
  }
  // Lines "line from" to "line to" through the form's event log, shown at once.
  void LogLines(int from, int to) {
    for (int i = from; i <= to; ++i) form_->AppendLogLine(Line(i));
    form_->DrainLogNow();
  }
  QScrollBar* Bar() const { return Memo()->verticalScrollBar(); }
  std::string FirstLineShown() const {
    return Memo()->cursorForPosition(QPoint(2, 2)).block().text().toStdString();
  }
  // The wheel turned by notches over the log (away from the operator: up).
  void Wheel(int notches) {
    QWidget* viewport = Memo()->viewport();
    const QPointF at = viewport->rect().center();
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, notches * 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
  }
  // The caret as the line it is on and its column there.
  std::pair<std::string, int> CaretPlace() const {
    const QTextCursor cursor = Memo()->textCursor();
    return {cursor.block().text().toStdString(), cursor.positionInBlock()};
  }
  // The window with lines "line 0" to "line count-1", the log focused with the caret at its
  // end (Ctrl+End).
  QPlainTextEdit* OpenAtTheEndOf(int count) {
    Open();
    LogLines(0, count - 1);
    QPlainTextEdit* memo = Memo();
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    return memo;
  }
  bool CaretAtTheEnd() const {
    return Memo()->textCursor().position() == Memo()->document()->characterCount() - 1;
  }
};

TEST_F(WindowLogPlace, ASelectionMadeWithShiftAndTheArrowsStaysWhileLinesArrive) {
  QPlainTextEdit* memo = OpenAtTheEndOf(200);
  QTest::keyClick(memo, Qt::Key_Up, Qt::ShiftModifier);
  QTest::keyClick(memo, Qt::Key_Up, Qt::ShiftModifier);
  ASSERT_TRUE(memo->textCursor().hasSelection());
  const int anchor = memo->textCursor().anchor();
  const int caret = memo->textCursor().position();
  ASSERT_EQ(Bar()->value(), Bar()->maximum());  // the end in view
  ASSERT_GT(Bar()->value(), 0);
  const int view = Bar()->value();
  const std::string shown = FirstLineShown();
  LogLines(200, 219);
  EXPECT_EQ(memo->textCursor().anchor(), anchor);
  EXPECT_EQ(memo->textCursor().position(), caret);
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
  QPlainTextEdit* memo = OpenAtTheEndOf(200);
  QTest::keyClick(memo, Qt::Key_PageUp);
  ASSERT_LT(Bar()->value(), Bar()->maximum());
  ASSERT_FALSE(memo->textCursor().hasSelection());
  const int view = Bar()->value();
  const auto caret = CaretPlace();
  LogLines(200, 219);
  EXPECT_EQ(Bar()->value(), view);
  EXPECT_EQ(CaretPlace(), caret);
}

TEST_F(WindowLogPlace, AtTheEndWithNothingSelectedTheCaretFollowsFromWhereverItWas) {
  QPlainTextEdit* memo = OpenAtTheEndOf(200);
  // A click on a line in view: the caret there, nothing selected, the end still in view.
  QTest::mouseClick(memo->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
  ASSERT_FALSE(CaretAtTheEnd());
  ASSERT_EQ(Bar()->value(), Bar()->maximum());
  LogLines(200, 219);
  EXPECT_TRUE(CaretAtTheEnd());
  EXPECT_EQ(Bar()->value(), Bar()->maximum());
}

TEST_F(WindowLogPlace, ScrolledUpWithTheWheelTheViewStaysOnItsTextAsTheOldestLinesGo) {
  QPlainTextEdit* memo = OpenAtTheEndOf(100000);  // the log is full
  Wheel(2);
  ASSERT_LT(Bar()->value(), Bar()->maximum());
  const std::string shown = FirstLineShown();
  const auto caret = CaretPlace();
  LogLines(100000, 100999);  // the oldest thousand go
  ASSERT_EQ(memo->document()->blockCount(), 100000);
  EXPECT_EQ(FirstLineShown(), shown);
  EXPECT_EQ(CaretPlace(), caret);
  // A selection of lines that go is clipped with them.
  memo->setFocus();
  QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(memo, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(memo, Qt::Key_Down, Qt::ShiftModifier);
  ASSERT_EQ(memo->textCursor().selectedText(), QStringLiteral("line 1000\u2029line 1001\u2029"));
  LogLines(101000, 101000);  // "line 1000" goes
  EXPECT_EQ(memo->textCursor().selectedText(), QStringLiteral("line 1001\u2029"));
  EXPECT_EQ(FirstLineShown(), "line 1001");
}

}  // namespace
