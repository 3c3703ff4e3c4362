/*
 * Keeps one QApplication, built on the first call from static arguments that outlive it and never
 * deleted, and pumps events until a condition holds or a deadline passes.
 */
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
