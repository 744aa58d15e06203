#pragma once
// A lock that every process of this user shares, named after a folder: two copies of the program
// take turns with the files in it (the settings folder). On Windows a named mutex in the
// session's namespace, named from the folder's path; on POSIX an flock on the folder itself.
// The lock is released when the object goes, and by the system when the process ends; it is
// never handed to a child process. Held only for a read and a write, never while a box is open.
//
// The same thread must not take it twice: on Windows that succeeds at once, on POSIX it waits
// for itself until the time-out.
#include <chrono>
#include <cstdint>
#include <string_view>

#include "core/base/error.h"

class FolderLock {
 public:
  // Waits up to `wait` for the lock of folder (which exists); an error when another process
  // held it all that time, or when the system refused.
  static Result<FolderLock> acquire(std::string_view folder, std::chrono::milliseconds wait);
  FolderLock(FolderLock&& other) noexcept : handle_(other.handle_) { other.handle_ = none; }
  FolderLock& operator=(FolderLock&&) = delete;
  FolderLock(const FolderLock&) = delete;
  ~FolderLock();

 private:
  static constexpr intptr_t none = -1;
  explicit FolderLock(intptr_t handle) : handle_(handle) {}
  intptr_t handle_{none};  // the mutex's handle, or the folder's descriptor
};

// The error of a lock that another process held for the whole wait.
inline constexpr std::string_view folderLockBusy = "sozlamalar papkasi band: boshqa Dokvela oynasi uni bo‘shatmadi";
