// The window's live event log fed from another thread, from the simulated library and past
// its length.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QWheelEvent>
#include <string>
#include <thread>
#include <vector>

#include "EventLogQueue.h"
#include "WindowOnSim.h"

namespace {

std::string Line(int i) {
  return "line " + std::to_string(i);
}

// --- the window's log --------------------------------------------------------------------

class WindowLog : public WindowOnSim {
 protected:
  int LogLines() const {
    const QString text = form_->Control<QPlainTextEdit>("Memo1")->toPlainText();
    return text.isEmpty() ? 0 : form_->Control<QPlainTextEdit>("Memo1")->document()->blockCount();
  }
  QString LogLine(int i) const {
    return form_->Control<QPlainTextEdit>("Memo1")->document()->findBlockByNumber(i).text();
  }
};

TEST_F(WindowLog, SwitchEventsFromTheLibraryThreadAppearInOrder) {
  TForm1& form = Open();
  // 00C3D4: 32 switches numbered 1..32; a burst presses and releases each in turn.
  const CorvalaHandle handle = SimHandleOf(1);
  constexpr int kEvents = 3000;
  ASSERT_EQ(CorvalaSim_EmitBurst(handle, kEvents), 0);
  CorvalaSim_WaitIdle();
  ASSERT_TRUE(ProcessEventsUntil([&] { return LogLines() == kEvents; }, 20000))
      << LogLines() << " lines";
  bool allMatch = true;
  for (int k = 0; k < kEvents && allMatch; ++k) {
    const QString expected =
        QStringLiteral("00C3D4  SW:%1  Dir:%2").arg(1 + (k / 2) % 32).arg(k % 2 == 0 ? 1 : 0);
    allMatch = LogLine(k) == expected;
    EXPECT_EQ(LogLine(k), expected) << "line " << k;
  }
  // The analog line takes the same road: it follows every event already delivered.
  ASSERT_EQ(CorvalaSim_SetAnalog(0, 300), 0);
  QListWidget* list = form.Control<QListWidget>("ListBox1");
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                    list->visualItemRect(list->item(0)).center());
  QTest::mouseClick(form.Control<QPushButton>("Button4"), Qt::LeftButton);
  ASSERT_TRUE(ProcessEventsUntil([&] { return LogLines() == kEvents + 1; }));
  EXPECT_EQ(LogLine(kEvents), QStringLiteral("00A1B2  Analog Value:300 0"));
}

TEST_F(WindowLog, LinesFromAnotherThreadAreShownInOrderNoneLost) {
  TForm1& form = Open();
  constexpr int kLines = 20000;
  std::thread producer([&form] {
    for (int i = 0; i < kLines; ++i) form.AppendLogLine(Line(i));
  });
  const bool all = ProcessEventsUntil([&] { return LogLines() == kLines; }, 20000);
  producer.join();
  ASSERT_TRUE(all || ProcessEventsUntil([&] { return LogLines() == kLines; }));
  for (int i = 0; i < kLines; i += 997) EXPECT_EQ(LogLine(i).toStdString(), Line(i));
  EXPECT_EQ(LogLine(kLines - 1).toStdString(), Line(kLines - 1));
}

TEST_F(WindowLog, KeepsExactlyTheLastHundredThousandLinesInOrder) {
  TForm1& form = Open();
  // Shown first, then pushed out by a backlog larger than the log.
  for (int i = 0; i < 30000; ++i) form.AppendLogLine(Line(i));
  form.DrainLogNow();
  ASSERT_EQ(LogLines(), 30000);
  for (int i = 30000; i < 100000; ++i) form.AppendLogLine(Line(i));
  form.DrainLogNow();
  ASSERT_EQ(LogLines(), 100000);
  EXPECT_EQ(LogLine(0).toStdString(), Line(0));
  // Partly trimmed by the log itself...
  for (int i = 100000; i < 160000; ++i) form.AppendLogLine(Line(i));
  form.DrainLogNow();
  ASSERT_EQ(LogLines(), 100000);
  EXPECT_EQ(LogLine(0).toStdString(), Line(60000));
  // ...and wholly replaced by a backlog the queue had to cut.
  for (int i = 160000; i < 310000; ++i) form.AppendLogLine(Line(i));
  EXPECT_EQ(form.LogQueue()->Pending(), 100000u);
  form.DrainLogNow();
  ASSERT_EQ(LogLines(), 100000);
  bool ordered = true;
  for (int i = 0; i < 100000 && ordered; ++i)
    ordered = LogLine(i).toStdString() == Line(210000 + i);
  EXPECT_TRUE(ordered);
}

TEST_F(WindowLog, ALongBacklogIsShownOverSeveralTurnsOfTheEventLoop) {
  TForm1Options options;
  options.logCoalesceMs = 0;  // drain on the wake itself
  options.logSliceLines = 100;
  options.logDrainBudgetMs = 0;  // one slice a turn
  TForm1& form = Open(std::move(options));
  for (int i = 0; i < 1000; ++i) form.AppendLogLine(Line(i));
  QCoreApplication::sendPostedEvents(&form);  // the one wake-up, and the drain it re-posts
  EXPECT_GE(LogLines(), 100);
  EXPECT_LT(LogLines(), 1000);
  ASSERT_TRUE(ProcessEventsUntil([&] { return LogLines() == 1000; }));
  EXPECT_EQ(LogLine(999).toStdString(), Line(999));
}

// --- the operator's place while lines arrive ---------------------------------------------

class WindowLogPlace : public WindowLog {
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
