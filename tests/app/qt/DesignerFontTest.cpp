// The stand-in for the designer's font: chosen by whether the form's captions fit in it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStyle>
#include <vector>

#include "DesignerFont.h"
#include "FormLayout.h"
#include "QtTestApp.h"

namespace {

// DejaVu Sans is wider than the form font: "Set Brightness" does not fit its button in it.
// Liberation Sans Narrow fits every caption. scripts/setup installs both.
const QString kWide = QStringLiteral("DejaVu Sans");
const QString kNarrow = QStringLiteral("Liberation Sans Narrow");

class DesignerFontChoice : public ::testing::Test {
 protected:
  void SetUp() override { QtTestApp(); }
  const QStyle& Style() const { return *QApplication::style(); }
};

TEST_F(DesignerFontChoice, SkipsFamiliesMissingOrTooWideForTheForm) {
  ASSERT_FALSE(CaptionsFit(kWide, Form1Controls(), Style()));
  ASSERT_TRUE(CaptionsFit(kNarrow, Form1Controls(), Style()));
  EXPECT_EQ(ChooseStandIn({QStringLiteral("No Such Family 7f3"), kWide, kNarrow}, Form1Controls(),
                          Style()),
            kNarrow);
  EXPECT_EQ(ChooseStandIn({kWide, QStringLiteral("No Such Family 7f3")}, Form1Controls(), Style()),
            QString());
}

// A label whose text reaches a control on its line does not fit; the same control a line
// lower leaves it room, and so does one to its left.
TEST_F(DesignerFontChoice, LabelMustEndBeforeTheNextControlOnItsLine) {
  using enum ControlKind;
  const auto table = [](int editLeft, int editTop) {
    return std::vector<ControlDesign>{
        {"Label", Label, 40, 10, 0, 13, "A label of some length", 0, ScrollBars::None,
         ControlRole::Plain, nullptr},
        {"Edit", Edit, editLeft, editTop, 50, 21, "", 0, ScrollBars::None, ControlRole::Plain,
         "field"},
    };
  };
  EXPECT_FALSE(CaptionsFit(kNarrow, table(60, 5), Style()));
  EXPECT_TRUE(CaptionsFit(kNarrow, table(60, 30), Style()));
  EXPECT_TRUE(CaptionsFit(kNarrow, table(0, 5), Style()));
  EXPECT_TRUE(CaptionsFit(kNarrow, table(400, 5), Style()));
}

TEST_F(DesignerFontChoice, ButtonCaptionMustLeaveTheStylesMargins) {
  using enum ControlKind;
  const int sides = Style().pixelMetric(QStyle::PM_ButtonMargin) +
                    2 * Style().pixelMetric(QStyle::PM_DefaultFrameWidth);
  QFont font(kNarrow);
  font.setPixelSize(kForm1Design.fontHeight);
  const int caption = QFontMetrics(font).horizontalAdvance(QStringLiteral("Set Brightness"));
  const auto button = [](int width) {
    return std::vector<ControlDesign>{{"Button", Button, 0, 0, width, 25, "Set Brightness", 0,
                                       ScrollBars::None, ControlRole::Plain, nullptr}};
  };
  EXPECT_TRUE(CaptionsFit(kNarrow, button(caption + sides), Style()));
  EXPECT_FALSE(CaptionsFit(kNarrow, button(caption + sides - 1), Style()));
}

// The form's family stays the table's; where it is missing, the stand-in draws.
TEST_F(DesignerFontChoice, FormFontNamesTheTablesFamilyAndDrawsInTheStandIn) {
  const QFont font = DesignerFont(kForm1Design.fontHeight);
  EXPECT_EQ(font.family(), QString::fromLatin1(kForm1Design.fontFamily));
  EXPECT_EQ(font.pixelSize(), kForm1Design.fontHeight);
  const QString chosen = ChooseStandIn(FormFontStandIns(), Form1Controls(), Style());
  ASSERT_FALSE(chosen.isEmpty()) << "no stand-in font installed fits the form";
  EXPECT_EQ(QFontInfo(font).family(), chosen);
}

}  // namespace
