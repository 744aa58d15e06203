// Another process of the session that holds a name the program's copies share (tests only, never
// shipped): name_holder_standin <mutex name> <held event> <go event> <test's process id> creates
// and owns the mutex, sets the held event, and lets go when the go event is set, however long the
// test takes to get there, or when the test has ended. Both events are the test's, opened by name.
#include <windows.h>
#include <shellapi.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 5) return 2;
  // The name may be open in the test already (a copy's claim not held): it is this process's
  // when it is free now.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, argv[1]);
  if (!mutex) return 3;
  const DWORD owned = WaitForSingleObject(mutex, 0);
  if (owned != WAIT_OBJECT_0 && owned != WAIT_ABANDONED) return 3;
  HANDLE held = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
  HANDLE go = OpenEventW(SYNCHRONIZE, FALSE, argv[3]);
  HANDLE test = OpenProcess(SYNCHRONIZE, FALSE, DWORD(_wtoi(argv[4])));
  if (!held || !go || !test) return 4;
  SetEvent(held);
  HANDLE waits[2] = {go, test};
  const DWORD w = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
  ReleaseMutex(mutex);
  return w == WAIT_OBJECT_0 ? 0 : 5;
}
