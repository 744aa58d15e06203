#include "core/shared/integration_queue_win.h"

#include <windows.h>

std::function<void()> sessionIntegrationLock() {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Local\\Dokvela-registry-switches");
  if (!mutex) return {};
  const DWORD w = WaitForSingleObject(mutex, INFINITE);
  if (w != WAIT_OBJECT_0 && w != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return {};
  }
  return [mutex] {
    ReleaseMutex(mutex);
    CloseHandle(mutex);
  };
}
