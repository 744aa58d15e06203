#include <windows.h>

#include <string>

#include "core/base/folder_lock.h"
#include "core/base/system_error_win.h"
#include "core/base/utf_win.h"

namespace {
// "Local\Dokvela.settings.<hash>": the name may hold no backslash, and the same folder written
// in another letter case is the same folder.
std::wstring mutexNameOf(std::string_view folder) {
  std::wstring path = wideText(folder);
  while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  if (!path.empty()) CharLowerBuffW(path.data(), DWORD(path.size()));
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (wchar_t c : path) {
    h ^= uint16_t(c);
    h *= 1099511628211ull;
  }
  wchar_t hex[17];
  for (int i = 15; i >= 0; --i, h >>= 4) hex[i] = L"0123456789abcdef"[h & 15];
  hex[16] = 0;
  return L"Local\\Dokvela.settings." + std::wstring(hex);
}
}  // namespace

Result<FolderLock> FolderLock::acquire(std::string_view folder, std::chrono::milliseconds wait) {
  // Not inheritable: a child started while the lock is held must not keep it.
  HANDLE m = CreateMutexW(nullptr, FALSE, mutexNameOf(folder).c_str());
  if (!m) return fail("sozlamalar papkasini qulflab bo‘lmadi: " + systemErrorText(GetLastError()));
  const DWORD r = WaitForSingleObject(m, DWORD(wait.count()));
  // Abandoned: a copy ended while it held the lock; what it left is whole (written by a move).
  if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) return FolderLock(intptr_t(m));
  const DWORD code = GetLastError();
  CloseHandle(m);
  if (r == WAIT_TIMEOUT) return fail(std::string(folderLockBusy));
  return fail("sozlamalar papkasini qulflab bo‘lmadi: " + systemErrorText(code));
}

FolderLock::~FolderLock() {
  if (handle_ == none) return;
  HANDLE m = reinterpret_cast<HANDLE>(handle_);
  ReleaseMutex(m);
  CloseHandle(m);
}
