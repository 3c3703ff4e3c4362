// What the Qt window's layout holds beyond the designer's table, which the window suite
// (tests/app/window) checks: the form's own font and the LED timer, and the boxes' frames as
// drawn at the scale the program runs at (QT_SCALE_FACTOR; CTest runs it at 1.5 and 2 too).
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QTest>
#include <cmath>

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

// Every side of the board list, the log and the details shows its frame line, as drawn: at a
// fractional scale the viewport and the scroll bar once covered the right and bottom ones.
TEST_F(QtWindowLayout, TheBoxesShowAFrameLineOnEverySide) {
  Open();
  form_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  const QPixmap shot = form_->grab();
  const QImage image = shot.toImage();
  const double scale = shot.devicePixelRatio();
  const int window = qGray(form_->palette().color(QPalette::Window).rgb());
  // A line darker than the form and the box's base, somewhere in the device pixels that a
  // design pixel's column (or row) from first to last covers, at a place along the side.
  auto lineAcross = [&](int first, int last, int along, bool column) {
    for (int d = static_cast<int>(std::floor(first * scale));
         d < static_cast<int>(std::ceil((last + 1) * scale)); ++d) {
      const int a = static_cast<int>(along * scale);
      if (qGray(column ? image.pixel(d, a) : image.pixel(a, d)) <= window - 0x20) return true;
    }
    return false;
  };
  for (const char* name : {"ListBox1", "Memo1", "memo2"}) {
    const QRect box = form_->findChild<QWidget*>(QString::fromLatin1(name))->geometry();
    for (int eighth = 1; eighth < 8; ++eighth) {
      const int down = box.top() + box.height() * eighth / 8;
      const int across = box.left() + box.width() * eighth / 8;
      EXPECT_TRUE(lineAcross(box.left(), box.left(), down, true)) << name << " left " << eighth;
      EXPECT_TRUE(lineAcross(box.right(), box.right(), down, true)) << name << " right " << eighth;
      EXPECT_TRUE(lineAcross(box.top(), box.top(), across, false)) << name << " top " << eighth;
      EXPECT_TRUE(lineAcross(box.bottom(), box.bottom(), across, false))
          << name << " bottom " << eighth;
    }
  }
}

}  // namespace
