// corvala-console run as its own process: the answers that need no window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RowName.h"
#include "support/ChildProcess.h"
#include "support/HelpText.h"

namespace {

struct Row {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string outStart;  // what standard output begins with
  std::string errStart;  // what standard error begins with
};

class ConsoleProgram : public ::testing::TestWithParam<Row> {};

TEST_P(ConsoleProgram, AnswersAndExitsWithoutAWindow) {
  // Without a display a window could not open at all: the answer must come first.
  const ProgramRun run =
      RunProgram(CORVALA_CONSOLE_PROGRAM, GetParam().args, {"QT_QPA_PLATFORM=none", "DISPLAY="});
  ASSERT_TRUE(run.status.has_value()) << run.err;
  EXPECT_EQ(*run.status, GetParam().status) << run.err;
  EXPECT_EQ(run.out.substr(0, GetParam().outStart.size()), GetParam().outStart) << run.out;
  EXPECT_EQ(run.err.substr(0, GetParam().errStart.size()), GetParam().errStart) << run.err;
  if (GetParam().outStart.empty()) {
    EXPECT_EQ(run.out, "");
  }
  if (GetParam().errStart.empty()) {
    EXPECT_EQ(run.err, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Console, ConsoleProgram,
    ::testing::Values(
        Row{"Help", {"--help"}, 0, "usage: corvala-console [--help | --version]\n", ""},
        Row{"Version", {"--version"}, 0, "corvala-console " CORVALA_EXPECTED_VERSION "\n", ""},
        Row{"UnknownOption",
            {"--frobnicate"},
            2,
            "",
            "corvala-console: unknown option --frobnicate\nusage: corvala-console "},
        Row{"PlainArgument",
            {"rack.json"},
            2,
            "",
            "corvala-console: unexpected argument 'rack.json'\n"}),
    RowName{});

// What a newcomer needs from --help, each line fitting a terminal.
TEST(ConsoleProgramHelp, NamesTheCheckOutThePanelAndRackFilesWithinSeventyNineColumns) {
  const ProgramRun run =
      RunProgram(CORVALA_CONSOLE_PROGRAM, {"--help"}, {"QT_QPA_PLATFORM=none", "DISPLAY="});
  ASSERT_TRUE(run.status.has_value()) << run.err;
  std::vector<std::string> names = ConsoleHelpNames();
  names.push_back("/usr/share/doc/corvala-console/rack-files.md");
  names.push_back("-platform NAME");
  EXPECT_EQ(HelpTextFaults(run.out, names), std::vector<std::string>{}) << run.out;
}

// With no arguments the window starts; its one line on standard error names the device
// library: ours from the private directory, or one on the loader's path.
struct LibraryRow {
  const char* name;
  std::string libraryPath;  // LD_LIBRARY_PATH
  std::string loaded;       // the file named
};

class ConsoleLibrary : public ::testing::TestWithParam<LibraryRow> {};

TEST_P(ConsoleLibrary, IsNamedOnStandardError) {
  ScratchDirectory runtime;
  ChildProcess console;
  ASSERT_TRUE(console.Start(CORVALA_CONSOLE_PROGRAM, {},
                            {"QT_QPA_PLATFORM=offscreen",
                             "CORVALA_SIM_RACK=", "XDG_RUNTIME_DIR=" + runtime.Path().string(),
                             "LD_LIBRARY_PATH=" + GetParam().libraryPath}));
  // The whole line: a reader may get the start of a line before its end.
  ASSERT_TRUE(console.WaitForErr(
      [](const std::string& err) { return err.find('\n') != std::string::npos; }));
  EXPECT_EQ(console.Err(), "corvala-console: device library " + GetParam().loaded + "\n");
  console.Stop();
}

INSTANTIATE_TEST_SUITE_P(
    Console, ConsoleLibrary,
    ::testing::Values(LibraryRow{"OursFromThePrivateDirectory", "", CORVALA_SIM_FILE},
                      LibraryRow{"OneOnTheLoaderPathFirst", CORVALA_STAND_IN_DIR,
                                 CORVALA_STAND_IN_DIR "/libCorvalaAPI.so"}),
    RowName{});

}  // namespace
