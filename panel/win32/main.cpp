// corvala-panel on Windows: the panel window, or one command for scripts answered on the
// console it was started from (a program of the GUI subsystem has none of its own).
#include <windows.h>

#include <commctrl.h>

#include "PanelCommands.h"
#include "PanelWindow.h"
#include "StandardStreams.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
  StandardStreams streams;
  return RunPanelProgram(
      ProgramArguments(), streams.Out(), streams.Err(), [show](const std::string& endpoint) {
        // The manifest asks for version 6 of the common controls; the
        // slider's class is registered once the library is initialised.
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
        PanelWindow frame(endpoint);
        frame.QuitOnDestroy();
        frame.Show(show);
        return RunPanelLoop(frame);
      });
}
