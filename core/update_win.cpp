/*
 * Opens the process with wait rights only, so a failed open, an exit and a timeout each give their
 * own result.
 */
#include "core/update_win.h"

#include <windows.h>

ProcessWait waitForProcessExit(uint32_t pid, std::chrono::milliseconds limit) {
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!h) return ProcessWait::NotOpened;
  const DWORD r = WaitForSingleObject(h, static_cast<DWORD>(limit.count()));
  CloseHandle(h);
  return r == WAIT_OBJECT_0 ? ProcessWait::Ended : ProcessWait::StillRunning;
}
