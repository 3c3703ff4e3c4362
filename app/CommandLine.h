// corvala-console's command line: --help and --version answer and exit; anything else it does
// not know is an error; no arguments (or only the window toolkit's own options) open the
// window. The same on every platform, but for what its window and its library search add.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// What the arguments ask for.
enum class ConsoleAction { Window, Help, Version, Error };

struct ConsoleCommand {
  ConsoleAction action = ConsoleAction::Window;
  std::string error;  // set for Error: what was wrong
};

// What differs between the consoles' command lines.
struct ConsoleDialect {
  // The window toolkit's own options, which it takes out of the arguments itself.
  std::vector<std::string> toolkitOptionsWithValue;
  std::vector<std::string> toolkitFlags;
  // The usage's words on where the device library comes from.
  std::string librarySearch;
  // Where the rack files' documentation and the example racks are.
  std::string rackPlace;
  // The usage's last lines, on the toolkit's options; empty for none.
  std::string toolkitUsage;
};

// The Qt window's (Linux): Qt's options, the system's loader then the private directory.
const ConsoleDialect& QtConsoleDialect();
// The Win32 window's: no toolkit options, the program's own folder then the system folders.
const ConsoleDialect& Win32ConsoleDialect();

// Parses the arguments (without the program name). The toolkit's own options (Qt's
// -platform NAME, -style NAME, -reverse, ...) are left to the window.
ConsoleCommand ParseConsoleArguments(const std::vector<std::string>& args,
                                     const ConsoleDialect& dialect = QtConsoleDialect());

// The usage text --help prints.
std::string ConsoleUsage(const ConsoleDialect& dialect = QtConsoleDialect());

// "corvala-console <version>": the console's name and version.
std::string ConsoleVersion();
// ConsoleVersion and a newline, as --version prints it.
std::string ConsoleVersionText();

// Answers --help and --version on out (exit status 0) and reports a bad argument with the
// usage on err (exit status 2). nullopt: the arguments ask for the window.
std::optional<int> RunConsoleCommandLine(const std::vector<std::string>& args, std::ostream& out,
                                         std::ostream& err,
                                         const ConsoleDialect& dialect = QtConsoleDialect());
