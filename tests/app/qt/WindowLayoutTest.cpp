// What the Qt window's layout holds beyond the designer's table, which the window suite
// (tests/app/window) checks: the form's own font and the LED timer.
#include <gtest/gtest.h>

#include "UiTimer.h"
#include "WindowOnFake.h"

namespace {

using QtWindowLayout = WindowOnFake;

// Nothing is loaded: the fake has no boards.
TEST_F(QtWindowLayout, TheFormsFontAndTheTimer) {
  Open();
  EXPECT_EQ(form_->font().family(), QStringLiteral("MS Sans Serif"));
  EXPECT_EQ(form_->font().pixelSize(), 11);
  ASSERT_NE(form_->Timer3, nullptr);
  EXPECT_FALSE(form_->Timer3->Enabled());
}

}  // namespace
