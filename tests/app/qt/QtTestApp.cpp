#include "QtTestApp.h"

#include <QDeadlineTimer>

QApplication& QtTestApp() {
  static int argc = 1;
  static char name[] = "window_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Under ThreadSanitizer: Qt's own libraries are not instrumented, so TSan cannot see the
// locks inside them. Allocations that Qt makes on one thread and frees on its own worker
// threads (image conversion, font loading) would then look unordered; ignore the memory
// calls made from inside Qt. Our code's accesses are still checked.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
  return "called_from_lib:libQt6Gui.so.6\n"
         "called_from_lib:libQt6Core.so.6\n"
         "called_from_lib:libQt6Widgets.so.6\n";
}
