// The console: one window over the device library.
#include <QApplication>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "ConsoleMain.h"
#include "Unit1.h"

int main(int argc, char* argv[]) {
  // Only the arguments after the program's name reach RunConsole.
  return RunConsole(std::vector<std::string>(argv + 1, argv + argc), QtConsoleDialect(), std::cout,
                    std::cerr, [&](TForm1Options options) {
                      // Made only when the window is to run; it keeps main's argc by reference,
                      // which outlives it.
                      QApplication app(argc, argv);
                      // Made after the application, as a widget needs one, and destroyed before
                      // it.
                      TForm1 form(std::move(options));
                      return RunForm(
                          form, Form1, [&form] { form.show(); },
                          [] { return QApplication::exec(); });
                    });
}
