// corvala-console's command line: --help and --version answer and exit; anything else it does
// not know is an error; no arguments (or only Qt's own options) open the window.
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

// Parses the arguments (without the program name). Qt's own options (-platform NAME,
// -style NAME, -reverse, ...) are left to the window.
ConsoleCommand ParseConsoleArguments(const std::vector<std::string>& args);

// The usage text --help prints.
std::string ConsoleUsage();

// "corvala-console <version>" and a newline, as --version prints it.
std::string ConsoleVersionText();

// Answers --help and --version on out (exit status 0) and reports a bad argument with the
// usage on err (exit status 2). nullopt: the arguments ask for the window.
std::optional<int> RunConsoleCommandLine(const std::vector<std::string>& args, std::ostream& out,
                                         std::ostream& err);
