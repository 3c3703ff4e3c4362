// corvala-panel: the virtual board panel, or one command for scripts (see PanelCommands.h).
#include <QApplication>
#include <iostream>
#include <string>
#include <vector>

#include "PanelCommands.h"
#include "PanelWindow.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto options = ParsePanelOptions(args, error);
  if (!options) {
    std::cerr << "corvala-panel: " << error << "\n" << PanelUsage();
    return 2;
  }
  if (IsPanelCommand(*options)) return RunPanelCommand(*options, std::cout, std::cerr);
  // A fixed endpoint, or none: the window then follows the newest console.
  std::string endpoint = options->endpoint;
  if (!options->console.empty()) endpoint = ChoosePanelEndpoint(*options, error).value_or("");
  QApplication app(argc, argv);
  PanelWindow window(endpoint);
  window.show();
  return app.exec();
}
