// The console's one flow from its command line to its window, for every entry point: the
// command line answers and the program ends, or the window opens over the device library and
// the library loaded is named on standard error.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "FormCore.h"

// Makes the platform's window over options, runs it to its end and returns the exit code
// (see RunForm).
using ConsoleWindowRun = std::function<int(TForm1Options options)>;

// args without the program name. The library line goes to err in one write.
int RunConsole(const std::vector<std::string>& args, const ConsoleDialect& dialect,
               std::ostream& out, std::ostream& err, const ConsoleWindowRun& runWindow);

// The window's life, the same for every window: loaded (loading errors are shown before the
// window is), shown, its event loop run, then shut down. Closing the window has run FormClose
// already; a loop ended any other way has not. Either way the boards are unbound and the
// library closed, then the lists go; a library still calling back from a thread of its own
// changes nothing after that. global is the program's window pointer (Form1) meanwhile.
template <class Window, class Show, class Loop>
int RunForm(Window& form, Window*& global, Show show, Loop loop) {
  global = &form;
  form.FormCreate();
  show();
  const int exitCode = loop();
  form.Shutdown();
  global = nullptr;
  return exitCode;
}
