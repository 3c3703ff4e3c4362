// The console: one window over the device library.
#include <QApplication>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "CommandLine.h"
#include "Unit1.h"

int main(int argc, char* argv[]) {
  // --help, --version and bad arguments are answered without a window.
  if (const auto status = RunConsoleCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                                                std::cout, std::cerr))
    return *status;
  QApplication app(argc, argv);
  int exitCode = 0;
  {
    TForm1Options options;
    // The one line that says which device library the console runs on.
    // Written whole in one write, so a reader of the stream never sees half of it.
    options.libraryLoaded = [](const std::string& file) {
      std::cerr << ("corvala-console: device library " + file + "\n") << std::flush;
    };
    TForm1 form(std::move(options));
    Form1 = &form;
    // Loading errors are shown before the window is.
    form.FormCreate();
    form.show();
    exitCode = QApplication::exec();
    // Closing the window has run FormClose already; a loop ended any other way has not.
    // Either way the boards are unbound and the library closed, then the lists go; a
    // library still calling back from a thread of its own changes nothing after that.
    form.Shutdown();
    Form1 = nullptr;
  }
  return exitCode;
}
