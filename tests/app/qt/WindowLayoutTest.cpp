// What the Qt window's layout holds beyond the designer's table, which the window suite
// (tests/app/window) checks: the form's own font and the log's length as the widget's own
// limit.
#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "UiTimer.h"
#include "WindowOnFake.h"

namespace {

using QtWindowLayout = WindowOnFake;

// Nothing is loaded: the fake has no boards.
TEST_F(QtWindowLayout, TheFormsFontTheLogsLengthAndTheTimer) {
  Open();
  EXPECT_EQ(form_->font().family(), QStringLiteral("MS Sans Serif"));
  EXPECT_EQ(form_->font().pixelSize(), 11);
  EXPECT_EQ(form_->Control<QPlainTextEdit>("Memo1")->maximumBlockCount(), 100000);
  ASSERT_NE(form_->Timer3, nullptr);
  EXPECT_FALSE(form_->Timer3->Enabled());
}

}  // namespace
