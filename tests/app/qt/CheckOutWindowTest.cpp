// The Qt check-out window's own case, on the simulated default rack: what Qt's accessibility
// interface says of its controls. The cases both check-out windows share are the window
// suite's (tests/app/window/CheckOutWindowTest.cpp).
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>

#include "CheckOutWindow.h"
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
    CheckOutWindow* window = form_->CheckOutAt(0);
    if (window != nullptr) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    return window;
  }

  QListWidget* list_ = nullptr;
  CorvalaHandle handle_ = 0;
};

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
