/*
 * Takes the session-wide named mutex for the integration lock: once owned it returns a function
 * that lets it go, a timeout returns the busy error, and any other failure returns an empty
 * function, so the change runs without the lock.
 */
#include "core/shared/integration_queue_win.h"

#include <windows.h>

#include <string>

#include "core/shared/integration_queue.h"

Result<std::function<void()>> sessionIntegrationLock(std::chrono::milliseconds wait) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Local\\Dokvela-registry-switches");
  if (!mutex) return std::function<void()>{};
  const DWORD w = WaitForSingleObject(mutex, DWORD(wait.count()));
  // An abandoned mutex is still owned by this thread, so that case takes the lock too.
  if (w != WAIT_OBJECT_0 && w != WAIT_ABANDONED) {
    CloseHandle(mutex);
    if (w == WAIT_TIMEOUT) return fail(std::string(integrationLockBusy), ErrorKind::TimedOut);
    return std::function<void()>{};
  }
  return [mutex] {
    ReleaseMutex(mutex);
    CloseHandle(mutex);
  };
}
