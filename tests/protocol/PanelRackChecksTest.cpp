// Requests and updates checked against the rack they address.
#include "PanelRackChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProtocolSamples.h"
#include "support/RowName.h"

namespace {

using protocol_samples::Caps;
using protocol_samples::SampleRack;

// The sample rack has boards 0 and 1, so board index 2 lies past the rack. Board 1 has four
// switches and no other channels, so a copy of board 0's state does not match its shape.
TEST(PanelProtocol, UpdateThatDoesNotFitItsRackChangesNothing) {
  PanelRack rack = SampleRack();
  const PanelRack before = rack;
  PanelUpdate wrongIndex;
  // Board index 2 is past the two boards that SampleRack builds.
  wrongIndex.boards.emplace_back(2, rack.states[0]);
  EXPECT_FALSE(ApplyPanelUpdate(rack, wrongIndex));
  PanelUpdate wrongShape;
  // This first entry fits on its own. The check on states below shows it was not applied either,
  // so one entry that does not fit refuses the whole update.
  wrongShape.boards.emplace_back(0, rack.states[0]);
  wrongShape.boards.emplace_back(1, rack.states[0]);  // board 0's channels on board 1
  EXPECT_FALSE(ApplyPanelUpdate(rack, wrongShape));
  // Comparing against the copy taken before both calls shows that neither refused update touched
  // any board's state.
  EXPECT_EQ(rack.states, before.states);
}

// --- requests that decode but address what is not there --------------------------------

struct RackCheck {
  // Printed by PrintTo, so a failing row is reported by this name instead of by its bytes.
  std::string name;
  PanelRequest request;
  // Whether PanelRequestFitsRack must accept the request against the sample rack's boards.
  bool fits;
  friend void PrintTo(const RackCheck& row, std::ostream* os) { *os << row.name; }
};

class RequestsAgainstRack : public testing::TestWithParam<RackCheck> {};

TEST_P(RequestsAgainstRack, AreCheckedAgainstTheBoards) {
  // Each row is checked against a fresh SampleRack, so the rows never depend on one another.
  EXPECT_EQ(PanelRequestFitsRack(GetParam().request, SampleRack().boards), GetParam().fits);
}

// Each row probes a bound from both sides. Board 0 takes switches 0..8, so 9 and -1 fail. Only
// board 0 has the analog feature, taking 0..CORVALA_SIM_ANALOG_MAX. Board 0's controls are an
// encoder (0), a three-position selector (1) and a toggle (2). Both the selector and the toggle
// accept positions 0..2, and control 3 is past them. Board 1 has no controls, and a hello never
// fits.
INSTANTIATE_TEST_SUITE_P(
    PanelProtocol, RequestsAgainstRack,
    testing::Values(
        RackCheck{"PressFirstSwitch", PanelPressSwitch{1, 0, 0, 1}, true},
        RackCheck{"ReleaseLastSwitch", PanelPressSwitch{1, 0, 8, 0}, true},
        RackCheck{"SwitchBelowFirst", PanelPressSwitch{1, 0, -1, 1}, false},
        RackCheck{"SwitchPastLast", PanelPressSwitch{1, 0, 9, 1}, false},
        RackCheck{"DirectionTwo", PanelPressSwitch{1, 0, 1, 2}, false},
        RackCheck{"DirectionMinusOne", PanelPressSwitch{1, 0, 1, -1}, false},
        RackCheck{"BoardPastRack", PanelPressSwitch{1, 2, 0, 1}, false},
        RackCheck{"BoardHuge", PanelSetUnplugged{1, 0xFFFFFFFFu, true}, false},
        RackCheck{"AnalogOnAnalogBoard", PanelSetAnalog{1, 0, 512}, true},
        RackCheck{"AnalogAtMax", PanelSetAnalog{1, 0, CORVALA_SIM_ANALOG_MAX}, true},
        RackCheck{"AnalogAboveMax", PanelSetAnalog{1, 0, CORVALA_SIM_ANALOG_MAX + 1}, false},
        RackCheck{"AnalogNegative", PanelSetAnalog{1, 0, -1}, false},
        RackCheck{"AnalogOnBoardWithout", PanelSetAnalog{1, 1, 512}, false},
        RackCheck{"UnplugSecondBoard", PanelSetUnplugged{1, 1, true}, true},
        RackCheck{"HelloAgain", PanelHello{}, false},
        RackCheck{"TurnEncoder", PanelTurnEncoder{1, 0, 0, -3, 50}, true},
        RackCheck{"TurnEncoderMostEitherWay",
                  PanelTurnEncoder{1, 0, 0, CORVALA_SIM_MAX_TURN_DETENTS, kMaxDetentsPerSecond},
                  true},
        RackCheck{"TurnPastMostDetents",
                  PanelTurnEncoder{1, 0, 0, -CORVALA_SIM_MAX_TURN_DETENTS - 1, 1}, false},
        RackCheck{"TurnAtRateZero", PanelTurnEncoder{1, 0, 0, 1, 0}, false},
        RackCheck{"TurnFasterThanMost", PanelTurnEncoder{1, 0, 0, 1, kMaxDetentsPerSecond + 1},
                  false},
        RackCheck{"TurnASelector", PanelTurnEncoder{1, 0, 1, 1, 50}, false},
        RackCheck{"TurnControlPastBoards", PanelTurnEncoder{1, 0, 3, 1, 50}, false},
        RackCheck{"TurnOnBoardWithoutControls", PanelTurnEncoder{1, 1, 0, 1, 50}, false},
        RackCheck{"SelectLastPosition", PanelSetPosition{1, 0, 1, 2}, true},
        RackCheck{"SelectPastLastPosition", PanelSetPosition{1, 0, 1, 3}, false},
        RackCheck{"SelectNegativePosition", PanelSetPosition{1, 0, 1, -1}, false},
        RackCheck{"ToggleToSecond", PanelSetPosition{1, 0, 2, 2}, true},
        RackCheck{"ToggleToFourth", PanelSetPosition{1, 0, 2, 3}, false},
        RackCheck{"PositionOfAnEncoder", PanelSetPosition{1, 0, 0, 0}, false}),
    RowName());

TEST(PanelProtocol, SwitchOfBoardWithZeroCountIsRefusedWhateverItsRange) {
  // A board whose channel counts are all zero, with no controls.
  std::vector<PanelBoardInfo> boards = {{"01", 1, Caps(0, 0, 0, 0), {}}};
  boards[0].caps.nSwitchFirst = 0;
  boards[0].caps.nSwitchLast = 10;  // a range, but Count 0 says there are no switches
  // Switch 3 lies inside the 0..10 range but is still refused, because the count decides.
  EXPECT_FALSE(PanelRequestFitsRack(PanelPressSwitch{1, 0, 3, 1}, boards));
}

// A control by name first, then by its index: a control named "1" is found by name.
TEST(PanelProtocol, ControlsAreFoundByNameThenIndex) {
  // The board is copied, so the rename below changes only this copy and not the sample.
  PanelBoardInfo board = SampleRack().boards[0];
  EXPECT_EQ(FindControl(board, "MOD"), 1u);
  // No control is named "2", so the text is taken as index 2, the toggle.
  EXPECT_EQ(FindControl(board, "2"), 2u);
  // The text "3" names no control, and index 3 is past the board's three controls.
  EXPECT_EQ(FindControl(board, "3"), std::nullopt);
  // A negative number is never an index.
  EXPECT_EQ(FindControl(board, "-1"), std::nullopt);
  // Names match only with the same case.
  EXPECT_EQ(FindControl(board, "mod"), std::nullopt);
  board.controls[2].name = "1";
  // The renamed toggle wins over index 1, the selector, because names are searched first.
  EXPECT_EQ(FindControl(board, "1"), 2u);
}

}  // namespace
