// Takes docs/panel-screenshot.png: the console and the panel side by side on a real X display
// (run it under Xvfb), LEDs and digits set from the console, a switch pressed in the panel.
//   corvala_panel_screenshot OUTPUT.png
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QWheelEvent>
#include <cstdlib>
#include <iostream>

#include "CardParts.h"
#include "CardView.h"
#include "ControlParts.h"
#include "PanelTransport.h"
#include "PanelWindow.h"
#include "Unit1.h"

namespace {

// Polls `done` every 10 ms through QTest::qWait, which keeps the event loop running between
// checks. It gives up with false once more than timeoutMs (5000 by default) has passed.
bool Until(const std::function<bool()>& done, int timeoutMs = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QTest::qWait(10);
  }
  return true;
}

// Replaces the field's whole text. Select-all and Delete empty it first, so after "0" typing "3"
// leaves "3", not "03".
void Type(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: corvala_panel_screenshot OUTPUT.png\n";
    return 2;
  }
  QApplication app(argc, argv);
  TForm1Options options;
  options.errorBox = [](const std::string& text) { std::cerr << text << "\n"; };
  TForm1 form(std::move(options));
  form.FormCreate();
  form.move(0, 0);
  form.show();

  PanelWindow panel(PanelEndpointOf(CurrentPanelProcess()));
  panel.resize(700, 760);
  panel.move(form.frameGeometry().right() + 12, 0);
  panel.show();
  // Cards()[0] is read below, so the panel must be attached and have made at least one card;
  // otherwise the program exits with 1.
  if (!Until([&] { return panel.Attached() && !panel.Cards().empty(); })) {
    std::cerr << "the panel did not attach\n";
    return 1;
  }

  // Clicks the centre of the console list's first row, so a row is selected before the console's
  // buttons are clicked.
  QListWidget* list = form.Control<QListWidget>("ListBox1");
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(0)).center());
  // Each number is typed into Edit3 and followed by its own Button2 click, one click per listed
  // LED.
  for (const char* led : {"0", "3", "5", "12", "13", "14", "40", "63"}) {
    Type(form.Control<QLineEdit>("Edit3"), QString::fromLatin1(led));
    QTest::mouseClick(form.Control<QPushButton>("Button2"), Qt::LeftButton);
  }
  Type(form.Control<QLineEdit>("Edit1"), QStringLiteral("12.34-AbCd"));
  Type(form.Control<QLineEdit>("Edit2"), QStringLiteral("0"));
  QTest::mouseClick(form.Control<QPushButton>("Button1"), Qt::LeftButton);
  Type(form.Control<QLineEdit>("Edit4"), QStringLiteral("12"));
  QTest::mouseClick(form.Control<QPushButton>("Button5"), Qt::LeftButton);

  SwitchPad* pad = panel.Cards()[0]->Switches();
  const QPoint switch17 = pad->CellRect(17).center();
  // Press and release are 150 ms apart so the panel sees a held switch. The 600 ms after the
  // release gives both windows time to repaint before the grab.
  QTest::mousePress(pad, Qt::LeftButton, {}, switch17);
  QTest::qWait(150);
  QTest::mouseRelease(pad, Qt::LeftButton, {}, switch17);
  QTest::qWait(600);

  // A rack with controls (CORVALA_SIM_RACK=tests/panel/data/controls-rack.json): the first
  // card's knob turned by the wheel, its selector and toggle clicked, and the view scrolled to
  // show them.
  const std::vector<CardView::ControlRow>& controls = panel.Cards()[0]->Controls();
  for (const CardView::ControlRow& row : controls) {
    ControlFace* face = row.face;
    switch (face->Control().kind) {
      case CORVALA_SIM_CONTROL_ENCODER: {
        const QPointF at = QtRect(face->Face()).center();
        // An angle delta of 120 is one wheel notch, so 120 * 5 turns the knob five notches.
        QWheelEvent wheel(at, face->mapToGlobal(at), QPoint(), QPoint(0, 120 * 5), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(face, &wheel);
        break;
      }
      case CORVALA_SIM_CONTROL_SELECTOR:
        QTest::mouseClick(face, Qt::LeftButton, {}, face->PositionPoint(3));
        break;
      case CORVALA_SIM_CONTROL_TOGGLE:
        QTest::mouseClick(face, Qt::LeftButton, {}, face->PositionPoint(0));
        break;
      default:
        break;
    }
    // Waits 300 ms after each control so its change is shown before the next one.
    QTest::qWait(300);
  }
  // Only a rack with controls scrolls. ensureWidgetVisible brings the last control into view with
  // a 20 px vertical margin.
  if (!controls.empty()) {
    panel.findChild<QScrollArea*>()->ensureWidgetVisible(controls.back().face, 0, 20);
    QTest::qWait(600);
  }

  // Window id 0 grabs from the whole screen. Cutting it to the union of both frames takes the
  // console and the panel, 12 px apart, in one image.
  const QRect both = form.frameGeometry().united(panel.frameGeometry());
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, both.x(), both.y(),
                                                                    both.width(), both.height());
  if (!shot.save(QString::fromLocal8Bit(argv[1]))) {
    std::cerr << "cannot write " << argv[1] << "\n";
    return 1;
  }
  form.FormClose();
  return 0;
}
