// corvala-console.exe run as its own process, its standard streams given as pipes as a
// terminal or a script gives them: the same command line as on Linux, answered before any
// window, and the one line that names the device library once the window is open.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRun.h"
#include "RowName.h"
#include "support/HelpText.h"

namespace {

using win32_test::ProgramRun;
using win32_test::ThisProgramsDirectory;

// The console program.
class Console : public ProgramRun {
 public:
  Console() : ProgramRun(CORVALA_CONSOLE_PROGRAM) {}
};

using Row = win32_test::ProgramRow;

class WindowsConsoleProgram : public ::testing::TestWithParam<Row> {};

TEST_P(WindowsConsoleProgram, AnswersOnTheStreamsItWasGivenAndExits) {
  win32_test::ExpectAnswered(CORVALA_CONSOLE_PROGRAM, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Console, WindowsConsoleProgram,
    ::testing::Values(
        Row{"Help", {L"--help"}, 0, "usage: corvala-console [--help | --version]\n", ""},
        Row{"Version", {L"--version"}, 0, "corvala-console " CORVALA_EXPECTED_VERSION "\n", ""},
        Row{"UnknownOption",
            {L"--frobnicate"},
            2,
            "",
            "corvala-console: unknown option --frobnicate\nusage: corvala-console "},
        // Qt's options are the Qt window's: here they are unknown.
        Row{"NoToolkitOptions",
            {L"-style", L"fusion"},
            2,
            "",
            "corvala-console: unknown option -style\n"},
        Row{"PlainArgumentBeyondAscii",
            {L"\"r\u00e4ck.json\""},
            2,
            "",
            "corvala-console: unexpected argument 'r\xC3\xA4"
            "ck.json'\n"}),
    RowName{});

TEST(WindowsConsoleProgramHelp, SaysWhereTheLibraryIsLookedFor) {
  Console console;
  ASSERT_TRUE(console.Start({L"--help"}));
  ASSERT_TRUE(console.Wait([](const std::string&) { return false; }).has_value());
  EXPECT_NE(console.Out().find("CorvalaAPI.dll from the console's own folder"), std::string::npos)
      << console.Out();
  EXPECT_EQ(console.Out().find("Qt"), std::string::npos) << console.Out();
  std::vector<std::string> names = ConsoleHelpNames();
  names.push_back("rack-files.md in the console's folder");
  EXPECT_EQ(HelpTextFaults(console.Out(), names), std::vector<std::string>{}) << console.Out();
}

// With no arguments the window opens; its one line names the library the search found, whole.
TEST(WindowsConsoleLibrary, IsNamedOnStandardErrorOnceTheWindowIsOpen) {
  Console console;
  ASSERT_TRUE(console.Start({}));
  const std::optional<DWORD> ended =
      console.Wait([](const std::string& err) { return err.find('\n') != std::string::npos; });
  ASSERT_FALSE(ended.has_value()) << "the console ended with " << *ended << ": " << console.Err();
  EXPECT_EQ(console.Err(),
            "corvala-console: device library " + ThisProgramsDirectory() + "\\CorvalaAPI.dll\n");
  EXPECT_EQ(console.Out(), "");
}

}  // namespace
