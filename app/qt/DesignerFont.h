// The designer's font in the Qt window. Where the form's own family is not installed, a
// stand-in is chosen by its metrics: the first candidate in which every caption and label of
// the form fits its control under the running style.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <span>

#include "FormLayout.h"

class QStyle;

// The free families that may stand in for the form's, closest in look first.
QStringList FormFontStandIns();

// True when, in family, every button caption of designs fits the width its button leaves its
// text under style (the frame on both sides and the style's button margin), and every label
// ends before the next control on its line and inside the form.
bool CaptionsFit(const QString& family, std::span<const ControlDesign> designs,
                 const QStyle& style);

// The first installed family of candidates in which the captions of designs fit; empty for
// none.
QString ChooseStandIn(const QStringList& candidates, std::span<const ControlDesign> designs,
                      const QStyle& style);

// The form's family at pixelSize, falling back to the stand-in chosen for the form's controls
// under the application's style (chosen once), then to any sans-serif.
QFont DesignerFont(int pixelSize);
