// corvala-panel: the virtual board panel, or one command for scripts (see PanelCommands.h).
#include <QApplication>
#include <iostream>
#include <string>
#include <vector>

#include "PanelCommands.h"
#include "PanelWindow.h"

int main(int argc, char** argv) {
  return RunPanelProgram(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                         [&argc, argv](const std::string& endpoint) {
                           QApplication app(argc, argv);
                           PanelWindow window(endpoint);
                           window.show();
                           return app.exec();
                         });
}
