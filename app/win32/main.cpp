// The console on Windows: one window over the device library.
#include <windows.h>

#include <commctrl.h>

#include <utility>

#include "ConsoleMain.h"
#include "StandardStreams.h"
#include "Unit1.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
  StandardStreams streams;
  return RunConsole(ProgramArguments(), Win32ConsoleDialect(), streams.Out(), streams.Err(),
                    [show](TForm1Options options) {
                      // The manifest asks for version 6 of the common controls; their classes
                      // are registered once the library is initialised.
                      INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
                      InitCommonControlsEx(&controls);
                      TForm1 form(std::move(options));
                      form.QuitOnDestroy();
                      return RunForm(
                          form, Form1, [&form, show] { form.Show(show); },
                          [&form] { return RunMessageLoop(form); });
                    });
}
