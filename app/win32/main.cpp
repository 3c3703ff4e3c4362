// The console on Windows: one window over the device library.
#include <windows.h>

#include <commctrl.h>

#include "BoardRegistry.h"
#include "Unit1.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
  // The manifest asks for version 6 of the common controls; their classes are registered once
  // the library is initialised.
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  int exitCode = 0;
  {
    TForm1 form;
    Form1 = &form;
    form.QuitOnDestroy();
    // Loading errors are shown before the window is.
    form.FormCreate();
    form.Show(show);
    exitCode = RunMessageLoop(form);
    // Closing the window has run FormClose already; a loop ended any other way has not.
    // Either way the boards are unbound and the library closed before the lists go, so no
    // callback can read them.
    form.FormClose();
    ReleaseRegistry();
    Form1 = nullptr;
  }
  return exitCode;
}
