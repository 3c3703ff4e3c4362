/*
 * Makes one never-deleted QApplication on first call, from static argv.
 */
#include "PanelTestApp.h"

QApplication& PanelTestApp() {
  static int argc = 1;
  static char name[] = "panel_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}
