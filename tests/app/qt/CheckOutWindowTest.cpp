// The board check-out window in Qt, on the simulated default rack, used as an operator uses
// it: opened from the board list by its menu, a double-click and its key; switch events seen
// on the map beside the event log; a walk over the LEDs by keys; the report saved; closed
// with the walked outputs off.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <string>

#include "CheckOutWindow.h"
#include "LogMemo.h"
#include "SwitchMapWidget.h"
#include "WindowOnSim.h"

namespace {

class CheckOutWindowTest : public WindowOnSim {
 protected:
  void SetUp() override {
    WindowOnSim::SetUp();
    Open();
    list_ = form_->Control<QListWidget>("ListBox1");
    ASSERT_NE(list_, nullptr);
    ASSERT_GT(list_->count(), 0);
    handle_ = Registry().BoardHandles.at(0);
  }
  void TearDown() override {
    form_.reset();  // closes the check-outs before the library
    WindowOnSim::TearDown();
  }
  // The first board's line double-clicked, as the operator opens its check-out.
  CheckOutWindow* DoubleClickFirstBoard() {
    const QRect line = list_->visualItemRect(list_->item(0));
    // As the mouse does it: a click, then the second press arrives as the double-click.
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, Qt::NoModifier, line.center());
    QTest::mouseDClick(list_->viewport(), Qt::LeftButton, Qt::NoModifier, line.center());
    CheckOutWindow* window = form_->CheckOutOf(handle_);
    if (window != nullptr) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    return window;
  }
  bool LedOn(std::int32_t led) const {
    int on = -1;
    CorvalaSim_GetLed(0, led, &on);
    return on == 1;
  }

  QListWidget* list_ = nullptr;
  CorvalaHandle handle_ = 0;
};

TEST_F(CheckOutWindowTest, DoubleClickOpensOneWindowPerBoardAndTheKeyRaisesIt) {
  CheckOutWindow* window = DoubleClickFirstBoard();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle().toStdString(), "Check-out: " + Registry().BoardIds.at(0));
  EXPECT_EQ(window->Core().Switches().Switches().Size(), 128u);
  // Again, by the key on the selected board: the same window.
  form_->activateWindow();
  QTest::keyClick(list_, Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(form_->CheckOutOf(handle_), window);
  // Another board gets its own.
  CheckOutWindow* second = form_->OpenCheckOut(1);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, window);
}

TEST_F(CheckOutWindowTest, TheBoardListsMenuNamesTheItemAndItsKey) {
  list_->setCurrentRow(0);
  QMenu* seen = nullptr;
  QString item;
  // The menu is modal: read it once it is up, then choose its item with the keyboard.
  QTimer::singleShot(0, [&] {
    seen = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (seen == nullptr) return;
    item = seen->actions().at(0)->text();
    QTest::keyClick(seen, Qt::Key_Down);
    QTest::keyClick(seen, Qt::Key_Return);
  });
  QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(4, 4),
                            list_->viewport()->mapToGlobal(QPoint(4, 4)));
  QApplication::sendEvent(list_->viewport(), &menuKey);
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(item.section(QLatin1Char('\t'), 0, 0).toStdString(), "Check out board\u2026");
  EXPECT_EQ(item.section(QLatin1Char('\t'), 1).toStdString(), "Ctrl+K");
  EXPECT_NE(form_->CheckOutOf(handle_), nullptr);
}

TEST_F(CheckOutWindowTest, SwitchEventsReachTheMapAndTheLogAlike) {
  CheckOutWindow* window = DoubleClickFirstBoard();
  ASSERT_NE(window, nullptr);
  // Events that come back to back are chatter within any window but none: the window typed 0.
  QLineEdit* chatter = window->Field(CheckOutField::ChatterWindowMs);
  QTest::mouseClick(chatter, Qt::LeftButton);
  QTest::keyClick(chatter, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(chatter, QStringLiteral("0"));
  QTest::keyClick(chatter, Qt::Key_Return);
  ASSERT_EQ(window->Core().ChatterWindowMs(), 0);
  CorvalaSim_EmitSwitch(handle_, 5, 1);
  CorvalaSim_EmitSwitch(handle_, 5, 0);
  CorvalaSim_EmitSwitch(handle_, 7, 1);
  ASSERT_TRUE(ProcessEventsUntil([&] { return window->Core().Switches().Summary().events == 3; }));
  ASSERT_TRUE(ProcessEventsUntil([&] {
    return window->SummaryLabel()->text().contains(QStringLiteral("1 checked, 1 one direction"));
  }));
  EXPECT_TRUE(window->SummaryLabel()->text().startsWith(QStringLiteral("Switches 0-127: ")));
  form_->DrainLogNow();
  const QString log = form_->Control<LogMemo>("Memo1")->toPlainText();
  EXPECT_EQ(log.count(QStringLiteral("  SW:5  Dir:")), 2) << log.toStdString();
  // The map's focus cell, moved by keys, is what a screen reader is told.
  window->Map()->setFocus();
  for (int i = 0; i < 5; ++i) QTest::keyClick(window->Map(), Qt::Key_Right);
  EXPECT_EQ(window->Map()->FocusSwitch(), 5);
  EXPECT_EQ(window->Map()->accessibleDescription().toStdString(),
            "Switch 5: checked, now 0, 2 changes");
}

TEST_F(CheckOutWindowTest, ALedWalkByKeysLightsOneAtATimeAndClosingLeavesThemOff) {
  CheckOutWindow* window = DoubleClickFirstBoard();
  ASSERT_NE(window, nullptr);
  window->activateWindow();
  window->Button(CheckOutCommand::ResetSwitches)->setFocus();
  QTest::keyClick(window, Qt::Key_L);  // walk LEDs
  ASSERT_TRUE(window->Core().Walk().Running());
  EXPECT_TRUE(LedOn(0));
  EXPECT_FALSE(LedOn(1));
  QTest::keyClick(window, Qt::Key_S);  // seen
  QTest::keyClick(window, Qt::Key_N);  // next
  EXPECT_FALSE(LedOn(0));
  EXPECT_TRUE(LedOn(1));
  QTest::keyClick(window, Qt::Key_O);  // not seen
  EXPECT_EQ(window->WalkLabel()->text().toStdString(),
            "LEDs: LED 1, step 2 of 64, not seen; 1 seen, 1 not seen");
  // A letter typed into a field stays in the field.
  QLineEdit* levels = window->Field(CheckOutField::BrightnessLevels);
  levels->setFocus();
  QTest::keyClick(levels, Qt::Key_N);
  EXPECT_TRUE(levels->text().endsWith(QLatin1Char('n')));
  EXPECT_TRUE(LedOn(1));
  window->close();
  EXPECT_FALSE(LedOn(1));
  EXPECT_TRUE(ProcessEventsUntil([&] { return form_->CheckOutOf(handle_) == nullptr; }));
}

TEST_F(CheckOutWindowTest, SaveReportWritesThePageAndTheTableAndShowsAFailure) {
  CheckOutWindow* window = DoubleClickFirstBoard();
  ASSERT_NE(window, nullptr);
  QTemporaryDir folder;
  const QString page = folder.filePath(QStringLiteral("board.html"));
  window->SetSavePathChooser([&page] { return page; });
  QTest::mouseClick(window->Button(CheckOutCommand::SaveReport), Qt::LeftButton);
  QFile html(page);
  ASSERT_TRUE(html.open(QIODevice::ReadOnly));
  EXPECT_TRUE(html.readAll().contains(Registry().BoardIds.at(0).c_str()));
  EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("board.csv"))));
  EXPECT_TRUE(window->StatusLabel()->text().startsWith(QStringLiteral("Report saved to ")));

  // Into a folder that is not there: a box with the reason, and nothing written.
  const QString nowhere = folder.filePath(QStringLiteral("missing/board.html"));
  window->SetSavePathChooser([&nowhere] { return nowhere; });
  QString boxText;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    boxText = box->text();
    box->accept();
  });
  QTest::mouseClick(window->Button(CheckOutCommand::SaveReport), Qt::LeftButton);
  EXPECT_TRUE(boxText.startsWith(QStringLiteral("The report was not saved: ")))
      << boxText.toStdString();
  EXPECT_FALSE(QDir(folder.filePath(QStringLiteral("missing"))).exists());
}

TEST_F(CheckOutWindowTest, EveryControlHasAnAccessibleName) {
  CheckOutWindow* window = DoubleClickFirstBoard();
  ASSERT_NE(window, nullptr);
  int named = 0;
  for (QWidget* child : window->findChildren<QWidget*>()) {
    const bool control = qobject_cast<QPushButton*>(child) != nullptr ||
                         qobject_cast<QLineEdit*>(child) != nullptr ||
                         qobject_cast<SwitchMapWidget*>(child) != nullptr;
    if (!control) continue;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(child);
    ASSERT_NE(face, nullptr);
    EXPECT_FALSE(face->text(QAccessible::Name).isEmpty()) << child->metaObject()->className();
    ++named;
  }
  EXPECT_GE(named, static_cast<int>(CheckOutButtons().size() + CheckOutFields().size()) + 1);
}

}  // namespace
