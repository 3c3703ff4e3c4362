// corvala-panel.exe run as its own process, its standard streams given as pipes as a terminal
// or a script gives them: the same command line as on Linux, answered on those streams, against
// the console this test process runs on the simulated library.
#include <gtest/gtest.h>

#include "EndpointFixture.h"
#include "ProgramRun.h"
#include "RowName.h"
#include "WideText.h"
#include "support/HelpText.h"

namespace {

using win32_test::ProgramRun;

class PanelProgram : public ProgramRun {
 public:
  PanelProgram() : ProgramRun(CORVALA_PANEL_PROGRAM) {}
};

using Row = win32_test::ProgramRow;

class WindowsPanelProgram : public ::testing::TestWithParam<Row> {};

TEST_P(WindowsPanelProgram, AnswersOnTheStreamsItWasGivenAndExits) {
  win32_test::ExpectAnswered(CORVALA_PANEL_PROGRAM, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Panel, WindowsPanelProgram,
    ::testing::Values(
        Row{"Version", {L"--version"}, 0, "corvala-panel " CORVALA_EXPECTED_VERSION "\n", ""},
        Row{"Help",
            {L"--help"},
            0,
            "usage: corvala-panel [--endpoint PATH | --console PID] [COMMAND]\n",
            ""},
        Row{"UnknownOption",
            {L"--frobnicate"},
            2,
            "",
            "corvala-panel: unknown option --frobnicate\nusage: corvala-panel "},
        Row{"MissingArgument", {L"--press", L"0"}, 2, "", "corvala-panel: --press needs "}),
    RowName{});

TEST(WindowsPanelProgramHelp, NamesEveryOptionWithinSeventyNineColumns) {
  PanelProgram panel;
  ASSERT_TRUE(panel.Start({L"--help"})) << GetLastError();
  ASSERT_TRUE(panel.Wait([](const std::string&) { return false; }).has_value()) << panel.Err();
  EXPECT_EQ(HelpTextFaults(panel.Out(), PanelHelpNames()), std::vector<std::string>{})
      << panel.Out();
}

// The program's resources, read from its file: the manifest that makes it per-monitor DPI-aware
// and asks for the common controls 6 (the trackbar and the themed check boxes), and its icon.
TEST(WindowsPanelResources, AskForPerMonitorDpiAndTheCommonControlsSix) {
  const std::wstring path = win32_test::BesideThisProgram(CORVALA_PANEL_PROGRAM);
  HMODULE image = LoadLibraryExW(path.c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(image, nullptr) << GetLastError();
  HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  ASSERT_NE(found, nullptr);
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(image, found)));
  const std::string manifest(bytes, SizeofResource(image, found));
  EXPECT_NE(manifest.find("PerMonitorV2"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("true/pm"), std::string::npos);
  EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
            std::string::npos);
  EXPECT_NE(FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)), nullptr);  // icon
  FreeLibrary(image);
}

// Against a running console: this process, on the simulated library.
class WindowsPanelCommands : public EndpointTest {
 protected:
  struct Outcome {
    std::optional<DWORD> status;
    std::string out, err;
  };
  Outcome Run(std::vector<std::wstring> args) {
    args.insert(args.begin(), {L"--endpoint", WideFromUtf8(OwnEndpoint())});
    PanelProgram panel;
    EXPECT_TRUE(panel.Start(args)) << GetLastError();
    Outcome outcome;
    outcome.status = panel.Wait([](const std::string&) { return false; });
    outcome.out = panel.Out();
    outcome.err = panel.Err();
    return outcome;
  }
};

TEST_F(WindowsPanelCommands, ListTheRackAndPressASwitchOfTheRunningConsole) {
  OpenLikeTheConsole();
  ASSERT_EQ(Corvala_LED_Set_std(HandleOf(0), 3, true), API_RESULT_OK);
  const Outcome listed = Run({L"--list"});
  EXPECT_EQ(listed.status, DWORD{0}) << listed.err;
  EXPECT_EQ(
      listed.out.rfind("console " + std::to_string(CurrentPanelProcess()) + ", 4 boards\n", 0), 0u)
      << listed.out;
  EXPECT_NE(listed.out.find("board 0 00A1B2 type "), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("  leds 0..63 lit 3\n"), std::string::npos) << listed.out;

  const int before = events.load();
  const Outcome pressed = Run({L"--press", L"00A1B2", L"17"});
  EXPECT_EQ(pressed.status, DWORD{0}) << pressed.err;
  EXPECT_TRUE(Eventually([&] { return events.load() == before + 1; }));
  EXPECT_EQ(lastSwitch.load(), 17);
  EXPECT_EQ(lastDirection.load(), 1);
}

TEST_F(WindowsPanelCommands, FailWithTheReasonWhenNoConsoleServes) {
  const Outcome failed = Run({L"--list"});
  EXPECT_EQ(failed.status, DWORD{1});
  EXPECT_EQ(failed.out, "");
  EXPECT_EQ(failed.err.rfind("corvala-panel: ", 0), 0u) << failed.err;
}

}  // namespace
