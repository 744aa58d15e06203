/*
 * Takes the folder lock by polling a non-blocking flock on a read-only descriptor of the folder
 * every 2 ms until the deadline; that descriptor becomes the handle, and closing it in the
 * destructor releases the lock.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "core/base/folder_lock.h"

Result<FolderLock> FolderLock::acquire(std::string_view folder, std::chrono::milliseconds wait) {
  const std::string path(folder);
  // Close-on-exec: a child started while the lock is held must not keep it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail("sozlamalar papkasini qulflab bo‘lmadi: " + path + ": " + std::strerror(errno));
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return FolderLock(fd);
    const int code = errno;
    if (code != EWOULDBLOCK && code != EINTR) {
      ::close(fd);
      return fail("sozlamalar papkasini qulflab bo‘lmadi: " + path + ": " + std::strerror(code));
    }
    // Checked only after a try, so a wait of 0 ms still makes one attempt.
    if (std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      return fail(std::string(folderLockBusy));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

FolderLock::~FolderLock() {
  if (handle_ != none) ::close(int(handle_));
}
