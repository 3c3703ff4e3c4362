// corvala-console's command line: what each set of arguments asks for.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CheckOutControls.h"
#include "CommandLine.h"
#include "RowName.h"
#include "support/HelpText.h"

namespace {

// One parse case: the arguments, the action they should yield and the error text, which stays
// empty whenever the arguments are accepted.
struct Row {
  const char* name;
  std::vector<std::string> args;
  ConsoleAction action;
  std::string error;
};

class ConsoleArguments : public ::testing::TestWithParam<Row> {};

TEST_P(ConsoleArguments, AskForWhatTheySay) {
  // Parsing alone is checked here; nothing is printed, and output is covered by the tests further
  // down.
  const ConsoleCommand command = ParseConsoleArguments(GetParam().args);
  EXPECT_EQ(command.action, GetParam().action);
  EXPECT_EQ(command.error, GetParam().error);
}

// The rows pin the rules: Qt options are accepted, and -platform takes the next argument as its
// value. The first of --help or --version decides, but a later unknown option still turns the
// result into Error. Bare words and a lone dash are rejected.
INSTANTIATE_TEST_SUITE_P(
    Console, ConsoleArguments,
    ::testing::Values(
        Row{"NoneOpenTheWindow", {}, ConsoleAction::Window, ""},
        Row{"QtOptionWithItsValue", {"-platform", "offscreen"}, ConsoleAction::Window, ""},
        Row{"QtOptionWithEquals", {"-style=Fusion"}, ConsoleAction::Window, ""},
        Row{"QtFlag", {"-reverse"}, ConsoleAction::Window, ""},
        Row{"Help", {"--help"}, ConsoleAction::Help, ""},
        Row{"ShortHelp", {"-h"}, ConsoleAction::Help, ""},
        Row{"Version", {"--version"}, ConsoleAction::Version, ""},
        Row{"FirstAnswerWins", {"--version", "--help"}, ConsoleAction::Version, ""},
        Row{"VersionBesideQtOption", {"-platform", "xcb", "--version"}, ConsoleAction::Version, ""},
        Row{"UnknownLongOption",
            {"--frobnicate"},
            ConsoleAction::Error,
            "unknown option --frobnicate"},
        Row{"UnknownShortOption", {"-x"}, ConsoleAction::Error, "unknown option -x"},
        Row{"UnknownAfterHelp",
            {"--help", "--frob"},
            ConsoleAction::Error,
            "unknown option --frob"},
        Row{"QtOptionNamesTakeNoEquals",
            {"-reverse=1"},
            ConsoleAction::Error,
            "unknown option -reverse=1"},
        Row{"QtOptionWithoutValue",
            {"-platform"},
            ConsoleAction::Error,
            "-platform needs an argument"},
        Row{"PlainArgument",
            {"rack.json"},
            ConsoleAction::Error,
            "unexpected argument 'rack.json'"},
        Row{"Dash", {"-"}, ConsoleAction::Error, "unexpected argument '-'"}),
    RowName{});

struct Answer {
  // Empty when the command line gives no answer of its own and the window is left to start;
  // otherwise it holds the exit status, 0 for help or version and 2 for a bad argument.
  std::optional<int> status;
  std::string out;
  std::string err;
};

// Runs the whole command line against string streams, so its status and both outputs can be
// compared without a process.
Answer Answered(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  Answer answer;
  answer.status = RunConsoleCommandLine(args, out, err);
  answer.out = out.str();
  answer.err = err.str();
  return answer;
}

TEST(ConsoleCommandLine, HelpAndVersionAnswerOnStandardOutput) {
  const Answer help = Answered({"--help"});
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 only matches at the start, so this checks that the help begins with the
  // usage line.
  EXPECT_EQ(help.out.rfind("usage: corvala-console [--help | --version]\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("  --version "), std::string::npos) << help.out;
  EXPECT_EQ(help.err, "");
  const Answer version = Answered({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "corvala-console " CORVALA_EXPECTED_VERSION "\n");
  EXPECT_EQ(version.err, "");
}

// Both consoles' usages, the Windows one too, checked where they are made.
struct DialectRow {
  const char* name;
  // Held by reference, so the row does not copy the dialect it names.
  const ConsoleDialect& dialect;
  std::string rackPlace;
};

class ConsoleUsageText : public ::testing::TestWithParam<DialectRow> {};

TEST_P(ConsoleUsageText, NamesWhatANewcomerNeedsWithinSeventyNineColumns) {
  const std::string usage = ConsoleUsage(GetParam().dialect);
  std::vector<std::string> names = ConsoleHelpNames();
  names.push_back(kCheckOutMenuKey);  // the key the window really binds
  names.push_back(GetParam().rackPlace);
  // Each expected name and the column limit are checked by HelpTextFaults. An empty list of faults
  // passes, and the usage is printed when the test fails.
  EXPECT_EQ(HelpTextFaults(usage, names), std::vector<std::string>{}) << usage;
}

INSTANTIATE_TEST_SUITE_P(
    Console, ConsoleUsageText,
    ::testing::Values(
        DialectRow{"Qt", QtConsoleDialect(), "/usr/share/doc/corvala-console/rack-files.md"},
        DialectRow{"Win32", Win32ConsoleDialect(), "rack-files.md in the console's folder"}),
    RowName{});

TEST(ConsoleCommandLine, ABadArgumentIsAnErrorWithTheUsage) {
  const Answer bad = Answered({"--frobnicate"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  // The error goes to standard error, prefixed with the program name, followed by the usage built
  // with ConsoleUsage's default dialect; standard output stays empty.
  EXPECT_EQ(bad.err, "corvala-console: unknown option --frobnicate\n" + ConsoleUsage());
}

TEST(ConsoleCommandLine, NoArgumentsLeaveTheWindowToStart) {
  const Answer window = Answered({});
  // Empty arguments produce no status and no output at all, so the caller goes on to open the
  // window.
  EXPECT_FALSE(window.status.has_value());
  EXPECT_EQ(window.out, "");
  EXPECT_EQ(window.err, "");
}

}  // namespace
