// The switch buttons' input rules, without a window: what a run of mouse and key inputs sends,
// where it leaves the keyboard, and that one switch at a time is held, by one hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorvalaAPI.h"
#include "PanelSwitchRules.h"
#include "support/RowName.h"

namespace {

// Each value drives one call on PanelSwitchRules in the loop below. SpaceDown and SpaceRepeat both
// call SpaceDown and differ only in the repeat flag. Move calls MoveFocus, which sends nothing.
enum class Do { MouseDown, MouseUp, SpaceDown, SpaceRepeat, SpaceUp, FocusLost, Release, Move };

struct Input {
  Do what;
  int value = 0;  // MouseDown: the switch (-1 for none); Move: the step
};

// The direction each expected send carries: kDown when a switch is taken, kUp when it is let go.
constexpr std::int32_t kDown = CORVALA_SWITCH_PRESSED;
constexpr std::int32_t kUp = CORVALA_SWITCH_RELEASED;

// One run from a fresh Reset(count, focus). The run's inputs are fed in order, and each one that
// returns a send is appended. The collected sends must equal `sent` exactly, order included. After
// the last input, Focused() must be `focusAfter` and Held() must be `heldAfter`, with -1 meaning
// none.
struct RuleCase {
  std::string name;
  int count;
  int focus;  // where Reset puts the keyboard
  std::vector<Input> inputs;
  // Each expected send is switch index, direction, and true when a key made it or false when the
  // mouse did. For example, {2, kDown, false} is a mouse press on switch 2.
  std::vector<PanelSwitchSend> sent;
  int focusAfter;
  int heldAfter;
};

class PanelSwitchInputs : public ::testing::TestWithParam<RuleCase> {};

// Only inputs that return a value add to the collected sends. An input that is ignored while
// another hand holds a switch therefore leaves no trace.
TEST_P(PanelSwitchInputs, SendWhatTheyHold) {
  const RuleCase& c = GetParam();
  PanelSwitchRules rules;
  rules.Reset(c.count, c.focus);
  std::vector<PanelSwitchSend> sent;
  for (const Input& input : c.inputs) {
    std::optional<PanelSwitchSend> one;
    switch (input.what) {
      case Do::MouseDown:
        one = rules.MouseDown(input.value);
        break;
      case Do::MouseUp:
        one = rules.MouseUp();
        break;
      case Do::SpaceDown:
        // false marks a first press; true, as SpaceRepeat passes, marks the key's auto-repeat. The
        // cases expect a repeat to send nothing.
        one = rules.SpaceDown(false);
        break;
      case Do::SpaceRepeat:
        one = rules.SpaceDown(true);
        break;
      case Do::SpaceUp:
        one = rules.SpaceUp(false);
        break;
      case Do::FocusLost:
        one = rules.FocusLost();
        break;
      case Do::Release:
        one = rules.Release();
        break;
      case Do::Move:
        rules.MoveFocus(input.value);
        break;
    }
    // An empty optional means the input changed no switch, though it may have moved the focus.
    if (one) sent.push_back(*one);
  }
  EXPECT_EQ(sent, c.sent);
  EXPECT_EQ(rules.Focused(), c.focusAfter);
  EXPECT_EQ(rules.Held(), c.heldAfter);
}

// Worked runs, in order. In OneSwitchAtATime, MouseDown 2 holds switch 2 and puts the keyboard
// there; MouseDown 3 and Space are then ignored, and MouseUp releases 2, leaving focus 2 and
// nothing held. In ArrowsStayInsideTheRun, 5 switches with focus 3 and a step of +10 clamp to 4; a
// step of -10 stops at 0; from none (-1), any arrow lands on 0. With 0 switches, focus reads -1
// even though Reset asked for 0.
INSTANTIATE_TEST_SUITE_P(
    Panel, PanelSwitchInputs,
    ::testing::Values(
        RuleCase{"MouseDownPressesAndMouseUpReleasesTheSame",
                 8,
                 -1,
                 {{Do::MouseDown, 2}, {Do::MouseUp}},
                 {{2, kDown, false}, {2, kUp, false}},
                 2,
                 -1},
        RuleCase{"MouseDownOnNoSwitchSendsNothing",
                 8,
                 0,
                 {{Do::MouseDown, -1}, {Do::MouseUp}, {Do::MouseDown, 8}},
                 {},
                 0,
                 -1},
        RuleCase{"OneSwitchAtATime",
                 8,
                 0,
                 {{Do::MouseDown, 2}, {Do::MouseDown, 3}, {Do::SpaceDown}, {Do::MouseUp}},
                 {{2, kDown, false}, {2, kUp, false}},
                 2,
                 -1},
        RuleCase{"SpaceHoldsTheFocusedOneAndItsRepeatsSendNothing",
                 8,
                 0,
                 {{Do::Move, 1},
                  {Do::Move, 1},
                  {Do::SpaceDown},
                  {Do::SpaceRepeat},
                  {Do::SpaceRepeat},
                  {Do::SpaceUp}},
                 {{2, kDown, true}, {2, kUp, true}},
                 2,
                 -1},
        RuleCase{"SpaceWithTheKeyboardOnNoneSendsNothing", 8, -1, {{Do::SpaceDown}}, {}, -1, -1},
        RuleCase{"TheMouseButtonLeavesAKeyHoldAlone",
                 8,
                 0,
                 {{Do::SpaceDown}, {Do::MouseUp}, {Do::SpaceUp}},
                 {{0, kDown, true}, {0, kUp, true}},
                 0,
                 -1},
        RuleCase{"SpaceAndTheFocusLeaveAMouseHoldAlone",
                 8,
                 0,
                 {{Do::MouseDown, 4}, {Do::SpaceUp}, {Do::FocusLost}, {Do::MouseUp}},
                 {{4, kDown, false}, {4, kUp, false}},
                 4,
                 -1},
        RuleCase{"TheFocusLeavingReleasesAKeyHold",
                 8,
                 3,
                 {{Do::SpaceDown}, {Do::FocusLost}, {Do::SpaceUp}},
                 {{3, kDown, true}, {3, kUp, true}},
                 3,
                 -1},
        RuleCase{"ReleaseLetsGoOfAnyHold",
                 8,
                 0,
                 {{Do::MouseDown, 1}, {Do::Release}, {Do::Release}},
                 {{1, kDown, false}, {1, kUp, false}},
                 1,
                 -1},
        RuleCase{"AHoldStaysUntilReleased", 8, 0, {{Do::SpaceDown}}, {{0, kDown, true}}, 0, 0},
        RuleCase{"ArrowsStayInsideTheRun", 5, 3, {{Do::Move, 10}}, {}, 4, -1},
        RuleCase{"ArrowsStopAtTheFirst", 5, 3, {{Do::Move, -10}}, {}, 0, -1},
        RuleCase{"FromNoneAnArrowGoesToTheFirst", 5, -1, {{Do::Move, -1}}, {}, 0, -1},
        RuleCase{"WithoutSwitchesNothingAtAll",
                 0,
                 0,
                 {{Do::Move, 1}, {Do::SpaceDown}, {Do::MouseDown, 0}},
                 {},
                 -1,
                 -1}),
    RowName());

// Reset(6, 9) must drop the held switch 3 without a send, so Release then returns nothing. The
// focus 9 is clamped to the last of six, 5. The expectations then check Down for switch 2 both
// ways. Space holds the focused 5, which Down(5, false) then reports, by key.
TEST(PanelSwitchRules, NewSwitchesDropTheHoldWithoutSendingAndKeepTheFocusInside) {
  PanelSwitchRules rules;
  rules.Reset(4, 0);
  ASSERT_TRUE(rules.MouseDown(3));
  rules.Reset(6, 9);
  EXPECT_EQ(rules.Held(), -1);
  EXPECT_FALSE(rules.Release());
  EXPECT_EQ(rules.Focused(), 5);
  EXPECT_FALSE(rules.Down(2, false));
  EXPECT_TRUE(rules.Down(2, true));  // closed in the board's state
  ASSERT_TRUE(rules.SpaceDown(false));
  EXPECT_TRUE(rules.Down(5, false));
  EXPECT_TRUE(rules.HeldByKey());
  rules.Reset(0, 0);
  EXPECT_EQ(rules.Focused(), -1);
}

// FocusOn succeeds only when it moves the focus to a valid index. The second call on 2 fails
// because the focus is already there. 3 is past the last of three switches, and -1 is no switch;
// both are refused and leave the focus at 2.
TEST(PanelSwitchRules, FocusOnMovesOnlyToASwitchOfTheRun) {
  PanelSwitchRules rules;
  rules.Reset(3);
  EXPECT_TRUE(rules.FocusOn(2));
  EXPECT_FALSE(rules.FocusOn(2));
  EXPECT_FALSE(rules.FocusOn(3));
  EXPECT_FALSE(rules.FocusOn(-1));
  EXPECT_EQ(rules.Focused(), 2);
}

// Left and right step by one. Up and down step by the row width passed in, here 9, so Up from
// switch 12 would land on 3.
TEST(PanelSwitchRules, ArrowsStepByOneOrByARow) {
  EXPECT_EQ(PanelSwitchRules::StepOf(PanelArrow::Left, 9), -1);
  EXPECT_EQ(PanelSwitchRules::StepOf(PanelArrow::Right, 9), 1);
  EXPECT_EQ(PanelSwitchRules::StepOf(PanelArrow::Up, 9), -9);
  EXPECT_EQ(PanelSwitchRules::StepOf(PanelArrow::Down, 9), 9);
}

}  // namespace
