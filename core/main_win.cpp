// The program's entry: start-up, the main window, the message loop.
#include <windows.h>

#include "core/base/process_win.h"
#include "core/startup_win.h"

namespace {
// At once: worker threads may still run, and no destructor may run under them. A child that
// one of them is starting is first in its job, which ends it with the process.
[[noreturn]] void exitNow(UINT code) {
  holdProcessStartsForExit();
  ExitProcess(code);
}
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  if (runUpdateHelperAtStart()) exitNow(0);
  if (!startUp(instance)) exitNow(1);
  runMessageLoop();
  exitNow(0);
}
