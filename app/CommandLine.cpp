/*
 * Parses the console's arguments against a dialect's toolkit options, builds the usage text from
 * the dialect's words, and turns the result into an exit status or the go-ahead for the window.
 * RunConsoleCommandLine runs ParseConsoleArguments first, then prints ConsoleUsage or
 * ConsoleVersionText as the action asks. Each dialect is a function-local static built on first
 * call and returned by reference, so every caller shares one instance.
 */
#include "CommandLine.h"

#include <algorithm>
#include <iterator>
#include <ostream>

#include "CorvalaVersion.h"

namespace {

// Linear search over anything std::begin and std::end accept, so it serves the dialect's vectors
// alike.
bool Contains(const auto& names, const std::string& name) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

}  // namespace

const ConsoleDialect& QtConsoleDialect() {
  // Aggregate order follows ConsoleDialect's fields: the first list is the options that take a
  // value, the second the bare flags.
  static const ConsoleDialect dialect{
      {"-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
       "-qwindowicon", "-qwindowtitle", "-style", "-stylesheet", "-session", "-display",
       "-geometry"},
      {"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync"},
      "libCorvalaAPI.so when the system's loader finds one (LD_LIBRARY_PATH, then the\n"
      "system's library directories), otherwise the simulated one installed with the\n"
      "console.",
      "/usr/share/doc/corvala-console/rack-files.md; example racks in its examples/.\n",
      "Qt's own options (-platform NAME, -style NAME, -reverse, ...) go to the window.\n"};
  return dialect;
}

const ConsoleDialect& Win32ConsoleDialect() {
  static const ConsoleDialect dialect{
      {},
      {},
      "CorvalaAPI.dll from the console's own folder (the simulated one comes with the\n"
      "console: replace it by the maker's), otherwise from the system folders.",
      "rack-files.md in the console's folder; example racks in its examples folder.\n",
      ""};
  return dialect;
}

ConsoleCommand ParseConsoleArguments(const std::vector<std::string>& args,
                                     const ConsoleDialect& dialect) {
  const std::vector<std::string>& flags = dialect.toolkitFlags;
  const std::vector<std::string>& withValue = dialect.toolkitOptionsWithValue;
  ConsoleCommand command;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      // The first of --help or --version decides; a later one does not change it, so "--version
      // --help" prints the version. A later bad argument still returns Error.
      if (command.action == ConsoleAction::Window) command.action = ConsoleAction::Help;
    } else if (a == "--version") {
      if (command.action == ConsoleAction::Window) command.action = ConsoleAction::Version;
    } else if (Contains(flags, a)) {
      continue;
    } else if (Contains(withValue, a)) {
      // A value option as the last argument fails: {"-style"} gives "-style needs an argument".
      if (i + 1 == args.size()) return {ConsoleAction::Error, a + " needs an argument"};
      // The next argument is skipped unchecked, so "-style --help" takes "--help" as the style's
      // name.
      ++i;
    } else if (const auto eq = a.find('='); a.size() > 1 && a[0] == '-' && a[1] != '-' &&
                                            eq != std::string::npos &&
                                            Contains(withValue, a.substr(0, eq))) {
      // Accepted only with a single leading dash and a known value option before the '=';
      // "--style=x" falls through to the unknown-option error.
      continue;  // -style=NAME
    } else if (a.rfind("-", 0) == 0 && a != "-") {
      // A lone "-" is not an option: it and every word without a leading dash are reported as
      // unexpected arguments.
      return {ConsoleAction::Error, "unknown option " + a};
    } else {
      return {ConsoleAction::Error, "unexpected argument '" + a + "'"};
    }
  }
  // No arguments, or only toolkit options, leave the default Window action.
  return command;
}

std::string ConsoleUsage(const ConsoleDialect& dialect) {
  // librarySearch carries no final newline, hence the "\n" after it, while rackPlace and
  // toolkitUsage end with their own.
  std::string usage =
      "usage: corvala-console [--help | --version]\n"
      "Without options, opens the console window over the device library: the maker's\n" +
      dialect.librarySearch +
      "\nThe library file loaded is named on standard error.\n"
      "\n"
      "To check out a board, select it in the board list and press Ctrl+K (or\n"
      "double-click it, or choose \"Check out board...\" in its context menu): the\n"
      "check-out window follows every switch, walks the LEDs, digits and data lines\n"
      "one at a time, watches the analog input and writes a report to copy or save.\n"
      "\n"
      "On the simulated library, corvala-panel shows the boards as the console drives\n"
      "them and presses their switches, sets their analog inputs and pulls their\n"
      "cables; start it beside the console. CORVALA_SIM_RACK=FILE gives the simulated\n"
      "library a rack file in place of its default boards, e.g. a faulty panel to\n"
      "check out. Rack files are described in\n" +
      dialect.rackPlace +
      "\n"
      "Options:\n"
      "  -h, --help     print this text and exit\n"
      "  --version      print the version and exit\n" +
      dialect.toolkitUsage;
  return usage;
}

std::string ConsoleVersion() {
  return std::string("corvala-console ") + CORVALA_VERSION;
}

std::string ConsoleVersionText() {
  return ConsoleVersion() + "\n";
}

std::optional<int> RunConsoleCommandLine(const std::vector<std::string>& args, std::ostream& out,
                                         std::ostream& err, const ConsoleDialect& dialect) {
  const ConsoleCommand command = ParseConsoleArguments(args, dialect);
  switch (command.action) {
    case ConsoleAction::Window:
      return std::nullopt;
    case ConsoleAction::Help:
      out << ConsoleUsage(dialect);
      return 0;
    case ConsoleAction::Version:
      out << ConsoleVersionText();
      return 0;
    case ConsoleAction::Error:
      // The reason comes first, then the whole usage, both on err.
      err << "corvala-console: " << command.error << "\n" << ConsoleUsage(dialect);
      return 2;
  }
  return 2;
}
