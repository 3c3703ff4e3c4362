// corvala-panel's command-line mode, run as its own process against this process's library.
#include "EndpointFixture.h"
#include "support/ChildProcess.h"
#include "support/HelpText.h"
#include "support/RowName.h"

namespace {

using namespace std::chrono_literals;

// status is the exit status from HostProcess::Wait, which is -1 when the program did not exit
// normally.
struct Outcome {
  int status;
  std::string output;  // standard output and standard error
};

class PanelCommandLine : public EndpointTest {
 protected:
  // Standard error is merged so refusals can be compared as output. ReadAll runs before Wait so
  // the pipe is drained. Otherwise a child that fills the pipe would block while the test waits
  // for it to exit.
  Outcome Run(const std::vector<std::string>& args) {
    HostProcess panel;
    EXPECT_TRUE(panel.Start(ProgramDirectory() + "/corvala-panel", args, {}, true));
    Outcome outcome;
    outcome.output = panel.ReadAll();
    outcome.status = panel.Wait();
    return outcome;
  }
};

TEST_F(PanelCommandLine, HelpNamesEveryOptionWithinSeventyNineColumns) {
  const Outcome help = Run({"--help"});
  EXPECT_EQ(help.status, 0) << help.output;
  // HelpTextFaults returns one entry per problem it finds in the help against PanelHelpNames(), so
  // an empty list means the help passes.
  EXPECT_EQ(HelpTextFaults(help.output, PanelHelpNames()), std::vector<std::string>{})
      << help.output;
}

// What the usage shows is what the command line takes: the window options are accepted.
TEST_F(PanelCommandLine, TakesTheWindowOptionsItsHelpShows) {
  OpenLikeTheConsole();
  // The window options are mixed in around --list, and the list must still run.
  const Outcome listed = Run({"-geometry", "700x760+760+0", "--list", "-style", "Fusion"});
  EXPECT_EQ(listed.status, 0) << listed.output;
  // rfind with position 0 equals 0 only when the output starts with that text.
  EXPECT_EQ(listed.output.rfind("console " + std::to_string(getpid()) + ", ", 0), 0u)
      << listed.output;
}

TEST_F(PanelCommandLine, ListsTheRackWithItsState) {
  OpenLikeTheConsole();
  // LEDs 3 and 40 and the digits "-1.2" are set, so the list has state to show.
  Corvala_LED_Set_std(HandleOf(0), 3, true);
  Corvala_LED_Set_std(HandleOf(0), 40, true);
  Corvala_7Segment_Display_std(HandleOf(0), "-1.2", 0);
  const Outcome listed = Run({"--list"});
  EXPECT_EQ(listed.status, 0) << listed.output;
  EXPECT_EQ(listed.output.rfind("console " + std::to_string(getpid()) + ", 4 boards\n", 0), 0u)
      << listed.output;
  EXPECT_NE(listed.output.find("board 0 00A1B2 type "), std::string::npos);
  EXPECT_NE(listed.output.find("  leds 0..63 lit 3 40\n"), std::string::npos) << listed.output;
  // The digits appear as the text sent, padded with blanks and quoted, for the board's digit range
  // 0..15.
  EXPECT_NE(listed.output.find("  digits 0..15 \"-1.2             \""), std::string::npos)
      << listed.output;
  // Board 0 as OpenLikeTheConsole leaves it: bound and plugged, with these features enabled in
  // this order.
  EXPECT_NE(
      listed.output.find(" bound plugged\n  enabled switch-events leds digits analog brightness\n"),
      std::string::npos)
      << listed.output;
}

TEST_F(PanelCommandLine, ListsWhatTheConsoleEnabledOnEachBoard) {
  // The controllers are opened without OpenLikeTheConsole, so only board 1 is bound and only LEDs
  // and brightness are enabled.
  ASSERT_EQ(Corvala_OpenControllers_std(), API_RESULT_OK);
  CorvalaSimBoard board{};
  ASSERT_EQ(CorvalaSim_GetBoard(1, &board), 0);
  CorvalaHandle handle = 0;
  ASSERT_EQ(Corvala_Bind_std(board.identifier, &handle), API_RESULT_OK);
  ASSERT_EQ(Corvala_LED_Enable_std(handle, 1), API_RESULT_OK);
  ASSERT_EQ(Corvala_Brightness_Enable_std(handle, 1), API_RESULT_OK);
  const Outcome listed = Run({"--list"});
  EXPECT_EQ(listed.status, 0) << listed.output;
  // Boards that were never bound are listed as unbound with nothing enabled.
  EXPECT_NE(listed.output.find(" unbound plugged\n  enabled none\n"), std::string::npos)
      << listed.output;
  EXPECT_NE(listed.output.find("board 1 " + std::string(board.identifier)), std::string::npos);
  // The bound board lists exactly what was enabled, LEDs before brightness.
  EXPECT_NE(listed.output.find(" bound plugged\n  enabled leds brightness\n"), std::string::npos)
      << listed.output;
}

TEST_F(PanelCommandLine, CountsALoneBoardInTheSingular) {
  OpenOneBoardRack();
  const Outcome listed = Run({"--list"});
  EXPECT_EQ(listed.status, 0) << listed.output;
  // A rack of one board is counted as "1 board", not "1 boards".
  EXPECT_EQ(listed.output.rfind("console " + std::to_string(getpid()) + ", 1 board\n", 0), 0u)
      << listed.output;
}

// The path the status line leaves out, on request: every running console's, or one's by pid.
TEST_F(PanelCommandLine, EndpointsPrintsTheRunningConsolesPaths) {
  OpenLikeTheConsole();
  const std::string pid = std::to_string(getpid());
  const Outcome all = Run({"--endpoints"});
  EXPECT_EQ(all.status, 0) << all.output;
  EXPECT_NE(all.output.find(OwnEndpoint() + "\n"), std::string::npos) << all.output;
  // With --console and this process's pid, only this console's path is printed.
  const Outcome own = Run({"--console", pid, "--endpoints"});
  EXPECT_EQ(own.status, 0) << own.output;
  EXPECT_EQ(own.output, OwnEndpoint() + "\n");
  // A pid with no console behind it makes --endpoints fail with status 1 and name that pid.
  const std::string other = std::to_string(getpid() + 4);
  const Outcome gone = Run({"--console", other, "--endpoints"});
  EXPECT_EQ(gone.status, 1);
  EXPECT_EQ(gone.output, "corvala-panel: console " + other + " is not running\n");
}

TEST_F(PanelCommandLine, VersionNeedsNoConsole) {
  const Outcome version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  // The version comes from the build's macro and needs no open console.
  EXPECT_EQ(version.output, "corvala-panel " CORVALA_EXPECTED_VERSION "\n");
}

TEST_F(PanelCommandLine, PressAndReleaseReachTheConsolesCallback) {
  OpenLikeTheConsole();
  const int before = events.load();
  // The board is named by identifier, and the callback runs asynchronously, hence Eventually.
  // 00C3D4 is expected to reach the handle of board 1.
  EXPECT_EQ(Run({"--press", "00C3D4", "32"}).status, 0);
  ASSERT_TRUE(Eventually([&] { return events.load() == before + 1; }));
  EXPECT_EQ(lastHandle.load(), HandleOf(1));
  EXPECT_EQ(lastSwitch.load(), 32);
  EXPECT_EQ(lastDirection.load(), CORVALA_SWITCH_PRESSED);
  // By index, and at the endpoint of a console named by its process.
  EXPECT_EQ(Run({"--console", std::to_string(getpid()), "--release", "1", "32"}).status, 0);
  ASSERT_TRUE(Eventually([&] { return events.load() == before + 2; }));
  EXPECT_EQ(lastDirection.load(), CORVALA_SWITCH_RELEASED);
}

TEST_F(PanelCommandLine, AnalogAndUnplugChangeTheBoard) {
  OpenLikeTheConsole();
  EXPECT_EQ(Run({"--analog", "00A1B2", "1000"}).status, 0);
  std::int32_t value = -1;
  EXPECT_EQ(Corvala_Analog_GetValue_std(HandleOf(0), 0, &value), API_RESULT_OK);
  EXPECT_EQ(value, 1000);
  EXPECT_EQ(Run({"--unplug", "00A1B2"}).status, 0);
  // An unplugged board makes the library's analog read fail with CORVALA_SIM_ERR_UNPLUGGED.
  EXPECT_EQ(Corvala_Analog_GetValue_std(HandleOf(0), 0, &value), CORVALA_SIM_ERR_UNPLUGGED);
  const Outcome refused = Run({"--press", "00A1B2", "1"});
  EXPECT_EQ(refused.status, 1);
  // A refusal from the console is reported with status 1, the reason and its code.
  EXPECT_EQ(refused.output, "corvala-panel: the console refused: the board is unplugged (9)\n");
  // Plugging the board back makes the read succeed again.
  EXPECT_EQ(Run({"--plug", "00A1B2"}).status, 0);
  EXPECT_EQ(Corvala_Analog_GetValue_std(HandleOf(0), 0, &value), API_RESULT_OK);
}

// status is the expected exit status. output is the expected first line of output only.
struct Refusal {
  std::string name;
  std::vector<std::string> args;
  int status;
  std::string output;
};

class PanelCommandRefusals : public PanelCommandLine,
                             public ::testing::WithParamInterface<Refusal> {};

TEST_P(PanelCommandRefusals, SayWhyWithANonZeroStatus) {
  OpenLikeTheConsole();
  const int before = events.load();
  const Outcome outcome = Run(GetParam().args);
  EXPECT_EQ(outcome.status, GetParam().status);
  // Only the first line is compared, up to and including its '\n'.
  EXPECT_EQ(outcome.output.substr(0, outcome.output.find('\n') + 1), GetParam().output);
  // WaitIdle lets any event the panel might have caused arrive before the test checks that none
  // did.
  CorvalaSim_WaitIdle();
  EXPECT_EQ(events.load(), before);
}

// Mistakes in the command line itself, such as a bad number, a missing argument, an unknown option
// or two commands at once, exit with 2. Refusals that depend on the rack or the endpoint exit with
// 1.
INSTANTIATE_TEST_SUITE_P(
    Panel, PanelCommandRefusals,
    ::testing::Values(
        Refusal{"UnknownBoard",
                {"--press", "FFFFFF", "1"},
                1,
                "corvala-panel: no board 'FFFFFF' in the rack\n"},
        Refusal{
            "IndexPastRack", {"--press", "4", "1"}, 1, "corvala-panel: no board '4' in the rack\n"},
        Refusal{"SwitchPastLast",
                {"--press", "00C3D4", "33"},
                1,
                "corvala-panel: board 00C3D4 has no switch 33 (switches 1..32)\n"},
        Refusal{"BoardWithoutSwitches",
                {"--press", "01E5F6", "1"},
                1,
                "corvala-panel: board 01E5F6 has no switch 1\n"},
        Refusal{"AnalogOutOfRange",
                {"--analog", "00A1B2", "1024"},
                1,
                "corvala-panel: analog value 1024 is outside 0..1023\n"},
        Refusal{"AnalogOnBoardWithout",
                {"--analog", "00C3D4", "5"},
                1,
                "corvala-panel: board 00C3D4 has no analog input\n"},
        Refusal{"SwitchNotANumber",
                {"--press", "00C3D4", "x1"},
                2,
                "corvala-panel: --press: 'x1' is not a number\n"},
        Refusal{"MissingArgument",
                {"--release", "00C3D4"},
                2,
                "corvala-panel: --release needs 2 arguments\n"},
        Refusal{
            "UnknownOption", {"--frobnicate"}, 2, "corvala-panel: unknown option --frobnicate\n"},
        Refusal{"ConsoleNotAPid",
                {"--console", "abc", "--list"},
                2,
                "corvala-panel: --console: 'abc' is not a process id\n"},
        Refusal{"TwoCommands",
                {"--list", "--plug", "0"},
                2,
                "corvala-panel: give one command at a time\n"},
        Refusal{"EndpointThatIsNot",
                {"--endpoint", "/nonexistent/x.sock", "--list"},
                1,
                "corvala-panel: cannot attach: /nonexistent/x.sock: No such file or directory\n"}),
    RowName());

// --- the controls -------------------------------------------------------------------------

using Event = RecordedEvents::Event;
// Short names keep the expected event lists readable.
constexpr std::int32_t kPressed = CORVALA_SWITCH_PRESSED;
constexpr std::int32_t kReleased = CORVALA_SWITCH_RELEASED;

// Reads the control's position on board 0 straight from the simulator, not through the panel.
std::int32_t PositionOf(std::size_t control) {
  CorvalaSimControl c{};
  EXPECT_EQ(CorvalaSim_GetControl(0, control, &c), 0);
  return c.position;
}

TEST_F(PanelCommandLine, ListsEachBoardsControlsWhereTheyStand) {
  OpenControlsRack();
  // Control 2 is moved to position 4 first. The selector's switches are 5 to 9, so position 4 is
  // its fifth switch, 9.
  ASSERT_EQ(CorvalaSim_SetPosition(0, 2, 4), 0);
  const Outcome listed = Run({"--list"});
  EXPECT_EQ(listed.status, 0) << listed.output;
  EXPECT_NE(listed.output.find("  control 0 encoder HDG switches 1, 2; 4 transitions per "
                               "detent; at 0 detents\n"
                               "  control 1 encoder ALT switches 3, 4; 2 transitions per "
                               "detent; at 0 detents\n"
                               "  control 2 selector MODE switches 5, 6, 7, 8, 9; at position 4 "
                               "(switch 9)\n"
                               "  control 3 toggle GEAR switches 10, 11; at middle\n"),
            std::string::npos)
      << listed.output;
}

TEST_F(PanelCommandLine, TurnAndSelectReachTheConsolesCallbackInOrder) {
  OpenControlsRack();
  // By name, counter-clockwise, at a rate given.
  EXPECT_EQ(Run({"--turn", "00A1B2", "HDG", "-2", "--rate", "1000"}).status, 0);
  // HDG takes 4 transitions per detent, so -2 detents give 8 events. Counter-clockwise, switch 2
  // leads switch 1 in every press and release pair.
  EXPECT_EQ(RecordedEvents::Take(), (std::vector<Event>{{2, kPressed},
                                                        {1, kPressed},
                                                        {2, kReleased},
                                                        {1, kReleased},
                                                        {2, kPressed},
                                                        {1, kPressed},
                                                        {2, kReleased},
                                                        {1, kReleased}}));
  EXPECT_EQ(PositionOf(0), -2);
  // By index, at the default rate.
  EXPECT_EQ(Run({"--turn", "0", "1", "1"}).status, 0);
  // ALT takes 2 transitions per detent, so one detent gives 2 events.
  EXPECT_EQ(RecordedEvents::Take().size(), 2u);
  EXPECT_EQ(PositionOf(1), 1);
  EXPECT_EQ(Run({"--select", "00A1B2", "MODE", "2"}).status, 0);
  // MODE goes from position 0 to 2: switch 5 is released and switch 7 is pressed.
  EXPECT_EQ(RecordedEvents::Take(), (std::vector<Event>{{5, kReleased}, {7, kPressed}}));
  EXPECT_EQ(Run({"--select", "00A1B2", "3", "0"}).status, 0);
  // GEAR, by index 3, starts at the middle (1). Position 0 presses only switch 10.
  EXPECT_EQ(RecordedEvents::Take(), (std::vector<Event>{{10, kPressed}}));
  EXPECT_EQ(PositionOf(3), 0);
}

class PanelControlRefusals : public PanelCommandLine,
                             public ::testing::WithParamInterface<Refusal> {};

TEST_P(PanelControlRefusals, SayWhyAndMoveNothing) {
  OpenControlsRack();
  const Outcome outcome = Run(GetParam().args);
  EXPECT_EQ(outcome.status, GetParam().status);
  EXPECT_EQ(outcome.output.substr(0, outcome.output.find('\n') + 1), GetParam().output);
  EXPECT_EQ(RecordedEvents::Take(), std::vector<Event>{});
  // Every control must stay where OpenControlsRack put it: 0 for the encoders and the selector, 1
  // (middle) for the toggle.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(PositionOf(i), i == 3 ? 1 : 0);
}

// As with the earlier refusals, lookups and ranges on the board exit with 1. Malformed arguments
// exit with 2, and so do the detent and rate limits and --rate without --turn.
INSTANTIATE_TEST_SUITE_P(
    Panel, PanelControlRefusals,
    ::testing::Values(
        Refusal{"UnknownControl",
                {"--turn", "00A1B2", "VS", "1"},
                1,
                "corvala-panel: board 00A1B2 has no control 'VS' (its controls: 0 HDG "
                "(encoder), 1 ALT (encoder), 2 MODE (selector), 3 GEAR (toggle))\n"},
        Refusal{"ControlIndexPastLast",
                {"--select", "00A1B2", "4", "1"},
                1,
                "corvala-panel: board 00A1B2 has no control '4' (its controls: 0 HDG "
                "(encoder), 1 ALT (encoder), 2 MODE (selector), 3 GEAR (toggle))\n"},
        Refusal{"BoardWithoutControls",
                {"--turn", "00C3D4", "0", "1"},
                1,
                "corvala-panel: board 00C3D4 has no control '0' (it has no controls)\n"},
        Refusal{"TurnASelector",
                {"--turn", "00A1B2", "MODE", "1"},
                1,
                "corvala-panel: control MODE of board 00A1B2 is a selector, not an encoder: "
                "move it with --select\n"},
        Refusal{"SelectAnEncoder",
                {"--select", "00A1B2", "HDG", "1"},
                1,
                "corvala-panel: control HDG of board 00A1B2 is an encoder, which has no "
                "positions: turn it with --turn\n"},
        Refusal{"SelectorPositionPastLast",
                {"--select", "00A1B2", "MODE", "5"},
                1,
                "corvala-panel: position 5 is outside the selector MODE's 0..4\n"},
        Refusal{"TogglePositionNegative",
                {"--select", "00A1B2", "GEAR", "-1"},
                1,
                "corvala-panel: position -1 is outside the toggle GEAR's 0..2\n"},
        Refusal{"TurnPastMostDetents",
                {"--turn", "00A1B2", "HDG", "100001"},
                2,
                "corvala-panel: --turn: 100001 detents is more than 100000 either way\n"},
        Refusal{"RateZero",
                {"--turn", "00A1B2", "HDG", "1", "--rate", "0"},
                2,
                "corvala-panel: --rate: '0' is not a rate of 1..1000 detents per second\n"},
        Refusal{"RateWithoutTurn",
                {"--select", "00A1B2", "MODE", "1", "--rate", "5"},
                2,
                "corvala-panel: --rate goes with --turn\n"},
        Refusal{"DetentsNotANumber",
                {"--turn", "00A1B2", "HDG", "two"},
                2,
                "corvala-panel: --turn: 'two' is not a number\n"},
        Refusal{"SelectMissingPosition",
                {"--select", "00A1B2", "MODE"},
                2,
                "corvala-panel: --select needs 3 arguments\n"}),
    RowName());

TEST_F(PanelCommandLine, WithoutAConsoleSaysSo) {
  const Outcome outcome = Run({"--list"});
  EXPECT_EQ(outcome.status, 1);
  // With no console running, the message names the directory searched, the fixture's runtimeDir_.
  EXPECT_EQ(outcome.output,
            "corvala-panel: no console is running (no endpoint in " + runtimeDir_ + ")\n");
  // --endpoints with no console prints nothing; its status is not checked here.
  EXPECT_EQ(Run({"--endpoints"}).output, "");
}

}  // namespace
