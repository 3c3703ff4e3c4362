// Every caption and label of the window fits its control in the font the window draws it
// with, whichever installed font stands in for the designer's.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <string>

#include "WindowOnFake.h"
#include "app/DesignerControls.h"

namespace {

using designer::ControlRow;
using designer::Kind;

std::vector<ControlRow> Captioned() {
  std::vector<ControlRow> rows;
  for (const ControlRow& row : designer::kControls)
    if (row.kind == Kind::Button || row.kind == Kind::Label) rows.push_back(row);
  return rows;
}

std::string FontName(const QWidget* w) {
  const QFontInfo info(w->font());
  return info.family().toStdString() + " " + std::to_string(info.pixelSize()) + " px";
}

// The width a push button leaves its text: the frame on both sides and the margin the style
// keeps between text and frame.
int ButtonTextWidth(const QPushButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  const QStyle* style = button->style();
  return button->width() - style->pixelMetric(QStyle::PM_ButtonMargin, &option, button) -
         2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
}

class WindowCaptions : public WindowOnFake, public ::testing::WithParamInterface<ControlRow> {};

TEST_P(WindowCaptions, CaptionFitsItsControl) {
  const ControlRow& row = GetParam();
  TForm1& form = Open();
  QWidget* control = form.Control(row.name);
  ASSERT_NE(control, nullptr) << row.name;
  const int textWidth = control->fontMetrics().horizontalAdvance(QString::fromLatin1(row.text));
  if (row.kind == Kind::Button) {
    EXPECT_LE(textWidth, ButtonTextWidth(qobject_cast<QPushButton*>(control)))
        << '"' << row.text << "\" in " << FontName(control);
    return;
  }
  // A label is as wide as its text, and its text ends before the next control on its line
  // and inside the window.
  EXPECT_LE(textWidth, control->width()) << FontName(control);
  const int end = control->x() + textWidth;
  EXPECT_LE(end, form.width()) << FontName(control);
  for (const ControlRow& other : designer::kControls) {
    const QWidget* next = form.Control(other.name);
    if (next == control || next->x() <= control->x()) continue;
    const bool sameLine =
        next->y() < control->y() + control->height() && control->y() < next->y() + next->height();
    if (!sameLine) continue;
    EXPECT_LE(end, next->x()) << '"' << row.text << "\" runs into " << other.name << " in "
                              << FontName(control);
  }
}

INSTANTIATE_TEST_SUITE_P(Designer, WindowCaptions, ::testing::ValuesIn(Captioned()),
                         [](const ::testing::TestParamInfo<ControlRow>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
