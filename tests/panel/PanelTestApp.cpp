#include "PanelTestApp.h"

QApplication& PanelTestApp() {
  static int argc = 1;
  static char name[] = "panel_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Under ThreadSanitizer: Qt's libraries are not instrumented, so the locks inside them are
// invisible; memory Qt allocates on one of its threads and frees on another would look
// unordered. Ignore the accesses made from inside Qt; ours are still checked.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
  return "called_from_lib:libQt6Gui.so.6\n"
         "called_from_lib:libQt6Core.so.6\n"
         "called_from_lib:libQt6Widgets.so.6\n"
         // GLib (Qt's event dispatcher underneath) is not instrumented either: its allocator's
         // own locking is invisible, so memory it hands between Qt's threads looks raced.
         "race:libglib-2.0.so.0\n";
}
