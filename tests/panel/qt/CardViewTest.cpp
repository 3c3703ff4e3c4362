// The Qt panel's cards by themselves: drawn offscreen from a known state, what their slider and
// toggle send (and a state shown sends nothing), the parts a board lacks, hundreds of lamps
// wrapped. What the mouse and the keys do to the switches is the panel window suite's
// (tests/panel/window).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include "PanelTestApp.h"

#include <cstring>
#include <memory>

#include "CardParts.h"
#include "CardView.h"
#include "ControlParts.h"

namespace {

// Every widget test needs the one shared QApplication to exist before any widget is built.
QApplication& App() {
  return PanelTestApp();
}

// Capabilities with every kind of part. By default there are 16 LEDs numbered 1..leds, eight
// switches 10..17, four digits 0..3, two data lines and the analog feature. memcpy copies only the
// characters of each text field, not a terminating zero.
PanelBoardInfo FullBoard(int leds = 16) {
  PanelBoardInfo info;
  info.identifier = "00A1B2";
  info.handle = 7;
  BOARDCAPS& c = info.caps;
  c.nLEDCount = leds;
  c.nLEDFirst = 1;
  c.nLEDLast = leds;
  c.nSwitchCount = 8;
  c.nSwitchFirst = 10;
  c.nSwitchLast = 17;
  c.n7SegmentCount = 4;
  c.n7SegmentFirst = 0;
  c.n7SegmentLast = 3;
  c.nDatalineCount = 2;
  c.nDatalineFirst = 0;
  c.nDatalineLast = 1;
  std::memcpy(c.szBoardType, "3A1", 3);
  std::memcpy(c.szManufactureDate, "20190412", 8);
  c.dwFeatures = CORVALA_FEATURE_ANALOG;
  return info;
}

// The image is filled white before rendering because a new QImage's pixels are uninitialised; any
// spot the widget leaves unpainted then reads as white rather than garbage.
QImage Render(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  widget.render(&image);
  return image;
}

class CardViewTest : public ::testing::Test {
 protected:
  // Runs before each test so that constructing CardView never happens without an application
  // object.
  void SetUp() override { App(); }
};

// LEDs are numbered from 1 here, so index 2 is LED 3 and index 0 is LED 1, left dark. The centre
// pixel of each lamp's rectangle must equal exactly the grid's lit or dark colour.
TEST_F(CardViewTest, LitAndDarkLampsAreDrawnInTheirColours) {
  CardView card(0, FullBoard(), nullptr);
  PanelBoardState state = PanelBlankState(card.Info().caps);
  state.leds[2] = 1;       // LED 3
  state.datalines[1] = 1;  // data line 1
  card.ShowState(state);
  // heightForWidth returns a non-positive value when the card has no width-dependent height; 500
  // is used in that case.
  card.resize(600, card.heightForWidth(600) > 0 ? card.heightForWidth(600) : 500);
  card.show();
  // Lets the show and layout events run so the lamp rectangles have their final geometry before
  // rendering.
  QApplication::processEvents();

  LampGrid* leds = card.Leds();
  ASSERT_NE(leds, nullptr);
  const QImage image = Render(*leds);
  const QColor lit = image.pixelColor(leds->LampRect(2).center());
  const QColor dark = image.pixelColor(leds->LampRect(0).center());
  EXPECT_EQ(lit, leds->LitColor());
  EXPECT_EQ(dark, leds->DarkColor());
  EXPECT_NE(lit, dark);

  const QImage lines = Render(*card.Datalines());
  EXPECT_EQ(lines.pixelColor(card.Datalines()->LampRect(1).center()), card.Datalines()->LitColor());
  EXPECT_EQ(lines.pixelColor(card.Datalines()->LampRect(0).center()),
            card.Datalines()->DarkColor());
}

// Segment indices 0..6 are a..g, and 7 is the decimal point, as the comments below use them.
// SegmentColor is read again after each ShowState because brightness changes it.
TEST_F(CardViewTest, DigitsShowTheirSegmentsDimmedByBrightness) {
  CardView card(0, FullBoard(), nullptr);
  PanelBoardState state = PanelBlankState(card.Info().caps);
  state.digits[0] = {'1', false};
  state.digits[1] = {'-', true};
  state.brightness = 15;
  card.ShowState(state);
  card.resize(600, 500);
  card.show();
  QApplication::processEvents();

  SegmentDisplay* digits = card.Digits();
  ASSERT_NE(digits, nullptr);
  QImage image = Render(*digits);
  // Captures `image` by reference, so after the re-render it reads the new pixels.
  auto at = [&](int digit, int segment) {
    return QColor(image.pixel(digits->SegmentRect(digit, segment).center()));
  };
  const QColor bright = digits->SegmentColor();
  EXPECT_EQ(at(0, 1), bright);  // '1': b and c lit
  EXPECT_EQ(at(0, 2), bright);
  EXPECT_NE(at(0, 0), bright);  // a dark
  EXPECT_NE(at(0, 6), bright);  // g dark
  EXPECT_EQ(at(1, 6), bright);  // '-': g only, with its decimal point
  EXPECT_EQ(at(1, 7), bright);
  EXPECT_NE(at(1, 0), bright);
  EXPECT_NE(at(2, 6), bright);  // blank

  state.brightness = 0;
  card.ShowState(state);
  image = Render(*digits);
  const QColor dim = digits->SegmentColor();
  EXPECT_EQ(at(0, 1), dim);
  EXPECT_LT(dim.lightness(), bright.lightness());
  EXPECT_GT(dim.lightness(), 0);  // dimmed, still readable
}

// ShowState must set the slider to 300 and check the toggle without emitting either signal. Only
// the later user-side changes emit, once each. Argument [1] of each signal is the new value: 512
// for the slider, and false once the click unchecks the toggle.
TEST_F(CardViewTest, SliderAndUnplugToggleSendButStateUpdatesDoNot) {
  CardView card(1, FullBoard(), nullptr);
  QSignalSpy analog(&card, &CardView::analogChanged);
  QSignalSpy unplug(&card, &CardView::unpluggedChanged);
  PanelBoardState state = PanelBlankState(card.Info().caps);
  state.analog = 300;
  state.unplugged = true;
  card.ShowState(state);
  EXPECT_EQ(card.Analog()->value(), 300);
  EXPECT_TRUE(card.Unplugged()->isChecked());
  EXPECT_EQ(analog.count(), 0);
  EXPECT_EQ(unplug.count(), 0);

  card.Analog()->setValue(512);
  ASSERT_EQ(analog.count(), 1);
  EXPECT_EQ(analog[0][1].value<std::int32_t>(), 512);
  card.Unplugged()->click();
  ASSERT_EQ(unplug.count(), 1);
  EXPECT_FALSE(unplug[0][1].toBool());
}

// Only the caps fields set here are given; nLEDCount 0 wins over the nonempty 0..31 range. The
// card must then build no lamp, digit, data-line or analog widget, and must build a switch pad of
// exactly four cells.
TEST_F(CardViewTest, BoardWithoutAKindHasNoWidgetForIt) {
  PanelBoardInfo info;
  info.identifier = "00C3D4";
  info.caps.nSwitchCount = 4;
  info.caps.nSwitchFirst = 1;
  info.caps.nSwitchLast = 4;
  info.caps.nLEDCount = 0;  // a range, but Count 0: no LEDs
  info.caps.nLEDFirst = 0;
  info.caps.nLEDLast = 31;
  CardView card(0, info, nullptr);
  EXPECT_EQ(card.Leds(), nullptr);
  EXPECT_EQ(card.Digits(), nullptr);
  EXPECT_EQ(card.Datalines(), nullptr);
  EXPECT_EQ(card.Analog(), nullptr);
  ASSERT_NE(card.Switches(), nullptr);
  EXPECT_EQ(card.Switches()->CellCount(), 4);
}

// Six hundred LEDs in a 600x300 scroll area. The area owns the card after setWidget, so the raw
// new is not leaked. The grid must wrap within the viewport's width, grow taller at narrower
// widths, and make the card taller than the viewport. CellAt on the last cell's centre must map
// back to 599.
TEST_F(CardViewTest, HundredsOfLampsWrapToTheWidthAndScroll) {
  QScrollArea scroll;
  scroll.setWidgetResizable(true);
  auto* card = new CardView(0, FullBoard(600), nullptr);
  scroll.setWidget(card);
  scroll.resize(600, 300);
  scroll.show();
  QApplication::processEvents();
  LampGrid* leds = card->Leds();
  EXPECT_LE(leds->width(), scroll.viewport()->width());
  const QRect last = leds->CellRect(599);
  EXPECT_LE(last.right(), leds->width());  // wrapped, not cut off to the right
  EXPECT_GT(leds->heightForWidth(200), leds->heightForWidth(500));
  EXPECT_GE(leds->height(), last.bottom());                // every row gets its room
  EXPECT_GT(card->height(), scroll.viewport()->height());  // so the card scrolls
  EXPECT_EQ(leds->CellAt(last.center()), 599);
}

// A card's controls are named for screen readers, say where they stand, and show a new state
// without asking for anything.
TEST_F(CardViewTest, ControlsAreNamedAndShowTheirStateWithoutSending) {
  // Three controls: an encoder on switches 10 and 11, a selector on 12..14 and a toggle on 15 and
  // 16. Their rows are expected in the same order.
  PanelBoardInfo info = FullBoard();
  info.controls = {{"HDG", CORVALA_SIM_CONTROL_ENCODER, {10, 11}, 4},
                   {"MODE", CORVALA_SIM_CONTROL_SELECTOR, {12, 13, 14}, 0},
                   {"GEAR", CORVALA_SIM_CONTROL_TOGGLE, {15, 16}, 0}};
  CardView card(0, info, nullptr);
  QSignalSpy asked(&card, &CardView::controlAsked);
  ASSERT_EQ(card.Controls().size(), 3u);
  const CardView::ControlRow& knob = card.Controls()[0];
  EXPECT_EQ(knob.face->accessibleName(), QStringLiteral("Encoder HDG"));
  EXPECT_EQ(knob.rate->accessibleName(),
            QStringLiteral("Encoder HDG: Spin rate, detents per second"));
  EXPECT_EQ(knob.spinRight->accessibleName(), QStringLiteral("Encoder HDG: Spin right"));
  EXPECT_EQ(knob.rate->minimum(), 1);
  EXPECT_EQ(knob.rate->maximum(), 1000);
  EXPECT_EQ(card.Controls()[1].face->accessibleName(), QStringLiteral("Selector MODE"));
  EXPECT_EQ(card.Controls()[1].rate, nullptr);  // only an encoder spins
  EXPECT_EQ(card.Controls()[2].face->accessibleName(), QStringLiteral("Toggle GEAR"));

  PanelBoardState state = PanelBlankState(info);
  // One value for each control, in definition order. Position 2 of the selector is its third
  // switch, 14, which is why the label names switch 14.
  state.controls = {-4, 2, 1};
  card.ShowState(state);
  EXPECT_EQ(knob.value->text(), QStringLiteral("-4 detents"));
  EXPECT_EQ(knob.face->accessibleDescription(), QStringLiteral("-4 detents"));
  EXPECT_EQ(card.Controls()[1].value->text(), QStringLiteral("position 2 (switch 14)"));
  EXPECT_EQ(card.Controls()[2].face->Position(), 1);
  EXPECT_EQ(asked.count(), 0);
  // The spin asks for a second's turn at the rate in the box.
  knob.rate->setValue(40);
  // With the rate at 40 a second, a left spin asks for -40 detents: leftward is negative.
  knob.spinLeft->click();
  ASSERT_EQ(asked.count(), 1);
  // Argument [2] of controlAsked carries the request.
  EXPECT_EQ(asked[0][2].value<PanelControlAsk>(), (PanelControlAsk{true, -40, 40, 0}));
}

// A card with controls stays as narrow as its lamps and switches wrap to: in the panel's
// window, no control is cut off at the right.
TEST_F(CardViewTest, ControlsFitTheWidthTheLampsWrapTo) {
  // Horizontal scrolling is turned off, so any part laid out past the viewport's width could not
  // be reached at all. Each part's right edge, mapped into card coordinates, is checked against
  // that width.
  PanelBoardInfo info = FullBoard(64);
  info.controls = {{"HDG", CORVALA_SIM_CONTROL_ENCODER, {10, 11}, 4},
                   {"MODE", CORVALA_SIM_CONTROL_SELECTOR, {12, 13, 14, 15, 16}, 0}};
  QScrollArea scroll;
  scroll.setWidgetResizable(true);
  scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* card = new CardView(0, info, nullptr);
  scroll.setWidget(card);
  scroll.resize(620, 400);
  scroll.show();
  QApplication::processEvents();
  EXPECT_LE(card->width(), scroll.viewport()->width());
  for (const CardView::ControlRow& row : card->Controls()) {
    // The casts give the initializer list one element type. Only face, value and spinRight are
    // checked.
    for (const QWidget* part :
         {static_cast<const QWidget*>(row.face), static_cast<const QWidget*>(row.value),
          static_cast<const QWidget*>(row.spinRight)}) {
      // Rows lack some parts, for example a selector has no rate; those pointers are null and
      // skipped.
      if (part == nullptr) continue;
      const QRect shown(part->mapTo(card, QPoint(0, 0)), part->size());
      EXPECT_LE(shown.right(), scroll.viewport()->width()) << part->accessibleName().toStdString();
    }
  }
}

}  // namespace
