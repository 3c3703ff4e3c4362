// The console: one window over the device library.
#include <QApplication>

#include "BoardRegistry.h"
#include "Unit1.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  int exitCode = 0;
  {
    TForm1 form;
    Form1 = &form;
    // Loading errors are shown before the window is.
    form.FormCreate();
    form.show();
    exitCode = QApplication::exec();
    // Closing the window has run FormClose already; an event loop ended any other way has
    // not. Either way the boards are unbound and the library closed before the lists go,
    // so no callback can read them.
    form.FormClose();
    ReleaseRegistry();
    Form1 = nullptr;
  }
  return exitCode;
}
