// Another process of the session that holds a name the program's copies share (tests only, never
// shipped): name_holder_standin <mutex name> <held event> <go event> creates and owns the mutex,
// sets the event named second, and lets go when the event named last is set (60 s at most).
// Both events are the starting test's, opened by name.
#include <windows.h>
#include <shellapi.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 4) return 2;
  // The name may be open in the test already (a copy's claim not held): it is this process's
  // when it is free now.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, argv[1]);
  if (!mutex) return 3;
  const DWORD owned = WaitForSingleObject(mutex, 0);
  if (owned != WAIT_OBJECT_0 && owned != WAIT_ABANDONED) return 3;
  HANDLE held = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
  HANDLE go = OpenEventW(SYNCHRONIZE, FALSE, argv[3]);
  if (!held || !go) return 4;
  SetEvent(held);
  const DWORD w = WaitForSingleObject(go, 60000);
  ReleaseMutex(mutex);
  return w == WAIT_OBJECT_0 ? 0 : 5;
}
