// corvala-panel's command-line mode, run as its own process against this process's library.
#include "EndpointFixture.h"
#include "support/ChildProcess.h"
#include "support/HelpText.h"
#include "support/RowName.h"

namespace {

using namespace std::chrono_literals;

struct Outcome {
  int status;
  std::string output;  // standard output and standard error
};

class PanelCommandLine : public EndpointTest {
 protected:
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
  EXPECT_EQ(HelpTextFaults(help.output, PanelHelpNames()), std::vector<std::string>{})
      << help.output;
}

// What the usage shows is what the command line takes: the window options are accepted.
TEST_F(PanelCommandLine, TakesTheWindowOptionsItsHelpShows) {
  OpenLikeTheConsole();
  const Outcome listed = Run({"-geometry", "700x760+760+0", "--list", "-style", "Fusion"});
  EXPECT_EQ(listed.status, 0) << listed.output;
  EXPECT_EQ(listed.output.rfind("console " + std::to_string(getpid()) + ", ", 0), 0u)
      << listed.output;
}

TEST_F(PanelCommandLine, ListsTheRackWithItsState) {
  OpenLikeTheConsole();
  Corvala_LED_Set_std(HandleOf(0), 3, true);
  Corvala_LED_Set_std(HandleOf(0), 40, true);
  Corvala_7Segment_Display_std(HandleOf(0), "-1.2", 0);
  const Outcome listed = Run({"--list"});
  EXPECT_EQ(listed.status, 0) << listed.output;
  EXPECT_EQ(listed.output.rfind("console " + std::to_string(getpid()) + ", 4 boards\n", 0), 0u)
      << listed.output;
  EXPECT_NE(listed.output.find("board 0 00A1B2 type "), std::string::npos);
  EXPECT_NE(listed.output.find("  leds 0..63 lit 3 40\n"), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find("  digits 0..15 \"-1.2             \""), std::string::npos)
      << listed.output;
  EXPECT_NE(
      listed.output.find(" bound plugged\n  enabled switch-events leds digits analog brightness\n"),
      std::string::npos)
      << listed.output;
}

TEST_F(PanelCommandLine, ListsWhatTheConsoleEnabledOnEachBoard) {
  ASSERT_EQ(Corvala_OpenControllers_std(), API_RESULT_OK);
  CorvalaSimBoard board{};
  ASSERT_EQ(CorvalaSim_GetBoard(1, &board), 0);
  CorvalaHandle handle = 0;
  ASSERT_EQ(Corvala_Bind_std(board.identifier, &handle), API_RESULT_OK);
  ASSERT_EQ(Corvala_LED_Enable_std(handle, 1), API_RESULT_OK);
  ASSERT_EQ(Corvala_Brightness_Enable_std(handle, 1), API_RESULT_OK);
  const Outcome listed = Run({"--list"});
  EXPECT_EQ(listed.status, 0) << listed.output;
  EXPECT_NE(listed.output.find(" unbound plugged\n  enabled none\n"), std::string::npos)
      << listed.output;
  EXPECT_NE(listed.output.find("board 1 " + std::string(board.identifier)), std::string::npos);
  EXPECT_NE(listed.output.find(" bound plugged\n  enabled leds brightness\n"), std::string::npos)
      << listed.output;
}

TEST_F(PanelCommandLine, CountsALoneBoardInTheSingular) {
  OpenOneBoardRack();
  const Outcome listed = Run({"--list"});
  EXPECT_EQ(listed.status, 0) << listed.output;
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
  const Outcome own = Run({"--console", pid, "--endpoints"});
  EXPECT_EQ(own.status, 0) << own.output;
  EXPECT_EQ(own.output, OwnEndpoint() + "\n");
  const std::string other = std::to_string(getpid() + 4);
  const Outcome gone = Run({"--console", other, "--endpoints"});
  EXPECT_EQ(gone.status, 1);
  EXPECT_EQ(gone.output, "corvala-panel: console " + other + " is not running\n");
}

TEST_F(PanelCommandLine, VersionNeedsNoConsole) {
  const Outcome version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, "corvala-panel " CORVALA_EXPECTED_VERSION "\n");
}

TEST_F(PanelCommandLine, PressAndReleaseReachTheConsolesCallback) {
  OpenLikeTheConsole();
  const int before = events.load();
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
  EXPECT_EQ(Corvala_Analog_GetValue_std(HandleOf(0), 0, &value), CORVALA_SIM_ERR_UNPLUGGED);
  const Outcome refused = Run({"--press", "00A1B2", "1"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.output, "corvala-panel: the console refused: the board is unplugged (9)\n");
  EXPECT_EQ(Run({"--plug", "00A1B2"}).status, 0);
  EXPECT_EQ(Corvala_Analog_GetValue_std(HandleOf(0), 0, &value), API_RESULT_OK);
}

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
  EXPECT_EQ(outcome.output.substr(0, outcome.output.find('\n') + 1), GetParam().output);
  CorvalaSim_WaitIdle();
  EXPECT_EQ(events.load(), before);
}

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

TEST_F(PanelCommandLine, WithoutAConsoleSaysSo) {
  const Outcome outcome = Run({"--list"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.output,
            "corvala-panel: no console is running (no endpoint in " + runtimeDir_ + ")\n");
  EXPECT_EQ(Run({"--endpoints"}).output, "");
}

}  // namespace
