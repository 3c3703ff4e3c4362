#include "DesignerFont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStyle>
#include <algorithm>

namespace {

QFont FamilyAt(const QString& family, int pixelSize) {
  QFont font(family);
  font.setPixelSize(pixelSize);
  return font;
}

int FontHeightOf(const ControlDesign& design) {
  return design.fontHeight > 0 ? design.fontHeight : kForm1Design.fontHeight;
}

// Where a label's text must end: the left edge of the nearest control to its right whose
// rows overlap the label's, else the form's right edge.
int LabelLimit(const ControlDesign& label, std::span<const ControlDesign> designs) {
  int limit = kForm1Design.clientWidth;
  for (const ControlDesign& other : designs) {
    if (&other == &label || other.left <= label.left) continue;
    const bool sameLine =
        other.top < label.top + label.height && label.top < other.top + other.height;
    if (sameLine) limit = std::min(limit, other.left);
  }
  return limit;
}

}  // namespace

QStringList FormFontStandIns() {
  // The first two have the form font's proportions; the narrow ones keep its look where the
  // style leaves a button too little room for those.
  return {QStringLiteral("Liberation Sans"), QStringLiteral("FreeSans"),
          QStringLiteral("Liberation Sans Narrow"), QStringLiteral("DejaVu Sans Condensed")};
}

bool CaptionsFit(const QString& family, std::span<const ControlDesign> designs,
                 const QStyle& style) {
  const int buttonSides = style.pixelMetric(QStyle::PM_ButtonMargin) +
                          2 * style.pixelMetric(QStyle::PM_DefaultFrameWidth);
  for (const ControlDesign& design : designs) {
    if (design.kind != ControlKind::Button && design.kind != ControlKind::Label) continue;
    const QFontMetrics metrics(FamilyAt(family, FontHeightOf(design)));
    const int textWidth = metrics.horizontalAdvance(QString::fromLatin1(design.text));
    const bool fits = design.kind == ControlKind::Button
                          ? textWidth <= design.width - buttonSides
                          : design.left + textWidth <= LabelLimit(design, designs);
    if (!fits) return false;
  }
  return true;
}

QString ChooseStandIn(const QStringList& candidates, std::span<const ControlDesign> designs,
                      const QStyle& style) {
  for (const QString& family : candidates)
    if (QFontDatabase::hasFamily(family) && CaptionsFit(family, designs, style)) return family;
  return {};
}

QFont DesignerFont(int pixelSize) {
  static const QString standIn =
      ChooseStandIn(FormFontStandIns(), Form1Controls(), *QApplication::style());
  QStringList families{QString::fromLatin1(kForm1Design.fontFamily)};
  if (!standIn.isEmpty()) families.append(standIn);
  QFont font;
  font.setFamilies(families);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelSize);
  return font;
}
