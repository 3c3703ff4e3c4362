// What a key, the wheel, a click or the spin control asks of a control, and where its face puts
// a position: the window-free rules both panels' windows follow.
#include "PanelControls.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/RowName.h"

namespace {

const PanelControlInfo kEncoder{"HDG", CORVALA_SIM_CONTROL_ENCODER, {1, 2}, 4};
const PanelControlInfo kSelector{"MODE", CORVALA_SIM_CONTROL_SELECTOR, {5, 6, 7, 8, 9}, 0};
const PanelControlInfo kToggle{"GEAR", CORVALA_SIM_CONTROL_TOGGLE, {10, 11}, 0};

// The ask a key, a wheel notch or a click makes of an encoder: a turn of signed detents at the
// hand rate, with the position field unused and left at 0.
PanelControlAsk Turn(std::int32_t detents) {
  return {true, detents, kPanelHandTurnRate, 0};
}
// The ask made of a selector or toggle: no turn, only the position to move to.
PanelControlAsk MoveTo(std::int32_t position) {
  return {false, 0, 0, position};
}

// One key row; an empty asks means the key asks nothing of that control in that position.
struct KeyCase {
  std::string name;
  PanelControlInfo control;
  std::int32_t position;
  PanelControlKey key;
  std::optional<PanelControlAsk> asks;
  // Lets gtest print a failing row by its name.
  friend void PrintTo(const KeyCase& row, std::ostream* os) { *os << row.name; }
};

class ControlKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(ControlKeys, AskWhatTheKeyMeans) {
  EXPECT_EQ(PanelControlKeyAsk(GetParam().control, GetParam().position, GetParam().key),
            GetParam().asks);
}

// Encoder keys turn by the same detents wherever the encoder stands (7 or -3), and End means
// nothing to it; a selector steps within 0 to 4 and asks nothing past an end; a toggle counts 0 at
// the top, so Up from the middle goes to 0 and Down goes to 2.
INSTANTIATE_TEST_SUITE_P(
    Panel, ControlKeys,
    testing::Values(
        KeyCase{"EncoderRightIsClockwise", kEncoder, 7, PanelControlKey::Right, Turn(1)},
        KeyCase{"EncoderUpIsClockwise", kEncoder, 7, PanelControlKey::Up, Turn(1)},
        KeyCase{"EncoderLeftIsCounterClockwise", kEncoder, -3, PanelControlKey::Left, Turn(-1)},
        KeyCase{"EncoderPageDownTurnsTenBack", kEncoder, 0, PanelControlKey::PageDown,
                Turn(-kPanelPageDetents)},
        KeyCase{"EncoderHasNoEnd", kEncoder, 0, PanelControlKey::End, std::nullopt},
        KeyCase{"SelectorRightIsNext", kSelector, 1, PanelControlKey::Right, MoveTo(2)},
        KeyCase{"SelectorUpIsNext", kSelector, 1, PanelControlKey::Up, MoveTo(2)},
        KeyCase{"SelectorStopsAtItsLast", kSelector, 4, PanelControlKey::Right, std::nullopt},
        KeyCase{"SelectorStopsAtItsFirst", kSelector, 0, PanelControlKey::Down, std::nullopt},
        KeyCase{"SelectorEndIsItsLast", kSelector, 1, PanelControlKey::End, MoveTo(4)},
        KeyCase{"SelectorHomeIsItsFirst", kSelector, 3, PanelControlKey::Home, MoveTo(0)},
        KeyCase{"ToggleUpGoesToTheFirstOnTop", kToggle, 1, PanelControlKey::Up, MoveTo(0)},
        KeyCase{"ToggleDownGoesToTheSecond", kToggle, 1, PanelControlKey::Down, MoveTo(2)},
        KeyCase{"ToggleStaysAtTheBottom", kToggle, 2, PanelControlKey::Down, std::nullopt},
        KeyCase{"ToggleEndIsTheSecond", kToggle, 0, PanelControlKey::End, MoveTo(2)}),
    RowName());

// The wheel keeps the part of a notch it has not used, and Add returns only whole notches.
TEST(PanelControls, TheWheelTurnsByWholeNotchesKeepingTheRest) {
  PanelWheelNotches wheel;
  EXPECT_EQ(wheel.Add(60), 0);  // half a notch of a fine wheel
  EXPECT_EQ(wheel.Add(60), 1);
  // 60 + 60 made one notch with nothing left over, so -360 gives three notches back; then -100 is
  // kept, and the -20 after it completes -120 for one notch.
  EXPECT_EQ(wheel.Add(-360), -3);
  EXPECT_EQ(wheel.Add(-100), 0);
  EXPECT_EQ(wheel.Add(-20), -1);
  // An encoder turns one detent per notch, and zero notches ask nothing.
  EXPECT_EQ(PanelControlWheelAsk(kEncoder, 0, 2), Turn(2));
  EXPECT_EQ(PanelControlWheelAsk(kEncoder, 0, 0), std::nullopt);
  // Three notches forward from 1 would pass 4, so the move stops at the selector's last position.
  EXPECT_EQ(PanelControlWheelAsk(kSelector, 1, 3), MoveTo(4));  // kept inside its positions
  EXPECT_EQ(PanelControlWheelAsk(kToggle, 1, 1), MoveTo(0));    // away: the lever goes up
}

// A click on the current position, outside 0 to 4 for five positions, or at -1 (the miss that the
// position-at functions return) asks nothing; an encoder is never moved by a click.
TEST(PanelControls, AClickMovesToThePositionClickedOnly) {
  EXPECT_EQ(PanelControlClickAsk(kSelector, 0, 3), MoveTo(3));
  EXPECT_EQ(PanelControlClickAsk(kSelector, 3, 3), std::nullopt);
  EXPECT_EQ(PanelControlClickAsk(kSelector, 0, 5), std::nullopt);
  EXPECT_EQ(PanelControlClickAsk(kSelector, 0, -1), std::nullopt);
  EXPECT_EQ(PanelControlClickAsk(kToggle, 0, 2), MoveTo(2));
  EXPECT_EQ(PanelControlClickAsk(kEncoder, 0, 0), std::nullopt);
}

// A spin asks for rate detents in each direction at rate detents per second, so one second's
// worth; a zero rate is raised to 1 and 5000 is capped at kMaxDetentsPerSecond. Rate text is
// clamped to its bounds, and empty or non-numeric text gives the default.
TEST(PanelControls, TheSpinTurnsForASecondAtItsRateWithinItsBounds) {
  EXPECT_EQ(PanelSpinAsk(20, true), (PanelControlAsk{true, 20, 20, 0}));
  EXPECT_EQ(PanelSpinAsk(20, false), (PanelControlAsk{true, -20, 20, 0}));
  EXPECT_EQ(PanelSpinAsk(0, true), (PanelControlAsk{true, 1, 1, 0}));
  EXPECT_EQ(PanelSpinAsk(5000, true).detentsPerSecond, kMaxDetentsPerSecond);
  EXPECT_EQ(PanelSpinRateOf("250"), 250u);
  EXPECT_EQ(PanelSpinRateOf("99999"), kPanelSpinMaxRate);
  EXPECT_EQ(PanelSpinRateOf("0"), kPanelSpinMinRate);
  EXPECT_EQ(PanelSpinRateOf(""), kPanelSpinDefaultRate);
  EXPECT_EQ(PanelSpinRateOf("fast"), kPanelSpinDefaultRate);
}

// Every position's dot is where a click finds that position, on any dial size.
TEST(PanelControls, ADialsPositionsAreFoundWhereTheyAreDrawn) {
  // Each position's drawn dot must map back to that position, for 2 to 64 positions on an 84 and a
  // 168 dial.
  for (const int size : {84, 168}) {
    const PanelRect face{10, 20, size, size};
    for (const std::int32_t positions : {2, 5, 12, 64}) {
      for (std::int32_t p = 0; p < positions; ++p) {
        const PanelPoint dot = PanelDialPoint(face, p, positions);
        EXPECT_EQ(PanelDialPositionAt(face, positions, dot.x, dot.y), p)
            << size << " " << positions;
      }
    }
    // The dial's centre is no position, and neither is a point just left of its face.
    EXPECT_EQ(PanelDialPositionAt(face, 5, face.left + size / 2, face.top + size / 2), -1);
    EXPECT_EQ(PanelDialPositionAt(face, 5, face.left - 1, face.top), -1);
  }
  // The first position at the lower left, the last at the lower right.
  const PanelRect face{0, 0, 84, 84};
  // Screen y grows downward, so position 0 lies left of the 84 face's centre and below it.
  EXPECT_LT(PanelDialPoint(face, 0, 5).x, 42);
  EXPECT_GT(PanelDialPoint(face, 0, 5).y, 42);
  EXPECT_GT(PanelDialPoint(face, 4, 5).x, 42);
  EXPECT_EQ(PanelDialPoint(face, 2, 5).x, 42);  // the middle one on top
  EXPECT_LT(PanelDialPoint(face, 2, 5).y, 42);
}

// The 72-high face splits into three 24-pixel bands; the centre of each position's knob must map
// back to that position.
TEST(PanelControls, AToggleIsClickedInThirdsTopToBottom) {
  const PanelRect face{5, 5, 30, 72};
  for (std::int32_t p = 0; p < 3; ++p) {
    const PanelRect knob = PanelToggleKnob(face, p);
    EXPECT_EQ(PanelTogglePositionAt(face, knob.left + knob.width / 2, knob.top + knob.height / 2),
              p);
  }
  // y 4 is above the face's top at 5.
  EXPECT_EQ(PanelTogglePositionAt(face, 6, 4), -1);
  // The face's last pixel row is still the bottom third.
  EXPECT_EQ(PanelTogglePositionAt(face, 6, face.Bottom() - 1), 2);
}

// The knob's pointer goes round once in 24 detents, up at 0, right after a quarter turn.
TEST(PanelControls, AKnobsPointerShowsItsDetents) {
  // The 56 face centres the pointer at 28.
  const PanelRect face{0, 0, 56, 56};
  // 24 detents make one turn, so 0 and 24 match, and -6 matches 18.
  EXPECT_EQ(PanelKnobPointer(face, 0), PanelKnobPointer(face, 24));
  EXPECT_EQ(PanelKnobPointer(face, -6), PanelKnobPointer(face, 18));
  EXPECT_EQ(PanelKnobPointer(face, 0).x, 28);
  EXPECT_LT(PanelKnobPointer(face, 0).y, 28);
  EXPECT_GT(PanelKnobPointer(face, 6).x, 28);
  EXPECT_EQ(PanelKnobPointer(face, 6).y, 28);
}

// Encoder values use "detent" for -1 and "detents" for 12; a selector value names the position and
// its switch (position 2 of switches 5..9 is switch 7); toggle positions read first, middle and
// second.
TEST(PanelControls, NamesAndValuesSayWhatAndWhere) {
  EXPECT_EQ(PanelControlName(kEncoder), "Encoder HDG");
  EXPECT_EQ(PanelControlDetails(kEncoder), "switches 1, 2; 4 transitions per detent");
  EXPECT_EQ(PanelControlValue(kEncoder, -1), "-1 detent");
  EXPECT_EQ(PanelControlValue(kEncoder, 12), "12 detents");
  EXPECT_EQ(PanelControlName(kSelector), "Selector MODE");
  EXPECT_EQ(PanelControlValue(kSelector, 2), "position 2 (switch 7)");
  EXPECT_EQ(PanelControlValue(kToggle, 0), "first");
  EXPECT_EQ(PanelControlValue(kToggle, 1), "middle");
  EXPECT_EQ(PanelControlValue(kToggle, 2), "second");
}

}  // namespace
