// The window's controls: kind, name, place, text and tab order, as the designer laid them out.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <string>
#include <vector>

#include "BoardRegistry.h"
#include "FakeDevice.h"
#include "QtTestApp.h"
#include "UiTimer.h"
#include "Unit1.h"
#include "app/DesignerControls.h"

namespace {

using designer::ControlRow;
using designer::kControls;
using designer::kFocusableCount;
using designer::Kind;

// One window, shown, for all rows: nothing is loaded (the fake has no boards).
class WindowLayout : public ::testing::TestWithParam<ControlRow> {
 protected:
  static void SetUpTestSuite() {
    QtTestApp();
    fake_ = new FakeDevice;
    TForm1Options options;
    options.table = &FakeDevice::Table();
    options.errorBox = [](const std::string&) {};
    form_ = new TForm1(options);
    form_->FormCreate();
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_));
  }
  static void TearDownTestSuite() {
    delete form_;
    form_ = nullptr;
    ReleaseRegistry();
    delete fake_;
    fake_ = nullptr;
  }

  // The widgets in the order Tab visits them, starting from the first.
  static std::vector<QWidget*> TabChain() {
    std::vector<QWidget*> chain;
    QWidget* first = form_->Control<QListWidget>("ListBox1");
    QWidget* w = first;
    do {
      if (w->focusPolicy() & Qt::TabFocus) chain.push_back(w);
      w = w->nextInFocusChain();
    } while (w != first && chain.size() < 64);
    return chain;
  }

  static FakeDevice* fake_;
  static TForm1* form_;
};
FakeDevice* WindowLayout::fake_ = nullptr;
TForm1* WindowLayout::form_ = nullptr;

QString TextOf(QWidget* w, Kind kind) {
  switch (kind) {
    case Kind::List: {
      auto* list = qobject_cast<QListWidget*>(w);
      return list != nullptr && list->count() == 0 ? QString() : QStringLiteral("<items>");
    }
    case Kind::Memo:
      return qobject_cast<QPlainTextEdit*>(w)->toPlainText();
    case Kind::Edit:
      return qobject_cast<QLineEdit*>(w)->text();
    case Kind::Button:
      return qobject_cast<QPushButton*>(w)->text();
    case Kind::Label:
      return qobject_cast<QLabel*>(w)->text();
  }
  return {};
}

bool IsKind(QWidget* w, Kind kind) {
  switch (kind) {
    case Kind::List:
      return qobject_cast<QListWidget*>(w) != nullptr;
    case Kind::Memo:
      return qobject_cast<QPlainTextEdit*>(w) != nullptr;
    case Kind::Edit:
      return qobject_cast<QLineEdit*>(w) != nullptr;
    case Kind::Button:
      return qobject_cast<QPushButton*>(w) != nullptr;
    case Kind::Label:
      return qobject_cast<QLabel*>(w) != nullptr;
  }
  return false;
}

TEST_P(WindowLayout, ControlHasItsKindPlaceTextAndTabPosition) {
  const ControlRow& row = GetParam();
  auto* w = form_->findChild<QWidget*>(QString::fromLatin1(row.name));
  ASSERT_NE(w, nullptr) << row.name;
  EXPECT_TRUE(IsKind(w, row.kind));
  EXPECT_EQ(w->parentWidget(), form_);
  EXPECT_EQ(w->x(), row.left);
  EXPECT_EQ(w->y(), row.top);
  EXPECT_EQ(w->height(), row.height);
  if (row.width > 0) {
    EXPECT_EQ(w->width(), row.width);
  } else {
    EXPECT_GE(w->width(), w->fontMetrics().horizontalAdvance(QString::fromLatin1(row.text)));
  }
  EXPECT_EQ(TextOf(w, row.kind), QString::fromLatin1(row.text));
  EXPECT_TRUE(w->isVisible());

  const std::vector<QWidget*> chain = TabChain();
  const auto at = std::find(chain.begin(), chain.end(), w);
  if (row.tabIndex < 0) {
    EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(at, chain.end());
  } else {
    ASSERT_NE(at, chain.end());
    EXPECT_EQ(at - chain.begin(), row.tabIndex);
  }
}

INSTANTIATE_TEST_SUITE_P(Designer, WindowLayout, ::testing::ValuesIn(kControls),
                         [](const ::testing::TestParamInfo<ControlRow>& p) {
                           return std::string(p.param.name);
                         });

TEST_F(WindowLayout, TabKeyWalksTheControlsInTableOrderAndWrapsAround) {
  EXPECT_EQ(TabChain().size(), static_cast<std::size_t>(kFocusableCount));
  form_->activateWindow();
  form_->Control<QListWidget>("ListBox1")->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(
      ProcessEventsUntil([] { return form_->Control<QListWidget>("ListBox1")->hasFocus(); }));
  std::vector<std::string> visited;
  for (int i = 0; i < kFocusableCount; ++i) {
    QWidget* focus = QApplication::focusWidget();
    visited.push_back(focus != nullptr ? focus->objectName().toStdString() : "(none)");
    QTest::keyClick(focus != nullptr ? focus : form_, Qt::Key_Tab);
  }
  std::vector<std::string> expected;
  for (const ControlRow& row : kControls)
    if (row.tabIndex >= 0) expected.push_back(row.name);
  EXPECT_EQ(visited, expected);
  EXPECT_EQ(QApplication::focusWidget(), form_->Control<QListWidget>("ListBox1"));
}

TEST_F(WindowLayout, WindowCaptionSizeColoursFontsAndTimer) {
  EXPECT_EQ(form_->windowTitle(), QStringLiteral("Nemvik Corvala Test"));
  EXPECT_EQ(form_->size(), QSize(741, 600));
  EXPECT_EQ(form_->minimumSize(), form_->maximumSize());
  EXPECT_EQ(form_->palette().color(QPalette::Window), form_->palette().color(QPalette::Button));
  EXPECT_EQ(form_->font().family(), QStringLiteral("MS Sans Serif"));
  EXPECT_EQ(form_->font().pixelSize(), 11);
  EXPECT_EQ(form_->Control<QLineEdit>("Edit1")->font().pixelSize(), 11);
  EXPECT_EQ(form_->Control<QListWidget>("ListBox1")->font().pixelSize(), 13);
  EXPECT_EQ(form_->Control<QPlainTextEdit>("memo2")->verticalScrollBarPolicy(),
            Qt::ScrollBarAlwaysOn);
  EXPECT_TRUE(form_->Control<QPlainTextEdit>("memo2")->verticalScrollBar()->isVisible());
  EXPECT_FALSE(form_->Control<QPlainTextEdit>("Memo1")->isReadOnly());
  EXPECT_FALSE(form_->Control<QPlainTextEdit>("memo2")->isReadOnly());
  EXPECT_EQ(form_->Control<QPlainTextEdit>("Memo1")->maximumBlockCount(), 100000);
  ASSERT_NE(form_->Timer3, nullptr);
  EXPECT_FALSE(form_->Timer3->Enabled());
}

}  // namespace
