#include "ConsoleMain.h"

#include <ostream>
#include <utility>

int RunConsole(const std::vector<std::string>& args, const ConsoleDialect& dialect,
               std::ostream& out, std::ostream& err, const ConsoleWindowRun& runWindow) {
  if (const auto status = RunConsoleCommandLine(args, out, err, dialect)) return *status;
  TForm1Options options;
  // Written whole in one write, so a reader of the stream never sees half of it.
  options.libraryLoaded = [&err](const std::string& file) {
    err << ("corvala-console: device library " + file + "\n") << std::flush;
  };
  return runWindow(std::move(options));
}
