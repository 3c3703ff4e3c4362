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
    // FormClose has unbound the boards and closed the library: no callback reads the lists.
    ReleaseRegistry();
    Form1 = nullptr;
  }
  return exitCode;
}
