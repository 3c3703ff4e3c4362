// The console on Windows: one window over the device library.
#include <windows.h>

#include <commctrl.h>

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
    // Either way the boards are unbound and the library closed, then the lists go; a
    // library still calling back from a thread of its own changes nothing after that.
    form.Shutdown();
    Form1 = nullptr;
  }
  return exitCode;
}
