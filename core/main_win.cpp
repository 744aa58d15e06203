// The program's entry: start-up, the main window, the message loop.
#include <windows.h>

#include "core/startup_win.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  if (runUpdateHelperAtStart()) ExitProcess(0);
  if (!startUp(instance)) ExitProcess(1);
  runMessageLoop();
  // At once: worker threads may still run, and no destructor may run under them.
  ExitProcess(0);
}
