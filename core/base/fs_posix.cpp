#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/base/fs.h"

std::string userConfigDir() {
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') return x;
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.config";
  return "";
}

std::string userTempDir() {
  if (const char* t = std::getenv("TMPDIR"); t && *t) return t;
  return "/tmp";
}

Status replaceFile(std::string_view from, std::string_view to, bool writeThrough) {
  std::string f(from), t(to);
  if (std::rename(f.c_str(), t.c_str()) != 0) return fail("faylni almashtirib bo‘lmadi: " + t + ": " + std::strerror(errno));
  if (writeThrough) {
    auto dir = pathString(toPath(t).parent_path());
    if (dir.empty()) dir = ".";
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
  return {};
}

Status removeTree(std::string_view path) {
  // The library removes a symbolic link itself and never descends through one.
  std::error_code ec;
  std::filesystem::remove_all(toPath(path), ec);
  if (ec) return fail("papkani o‘chirib bo‘lmadi: " + std::string(path) + ": " + ec.message());
  return {};
}

namespace {

// Writes bytes into tmp (opened with the extra flags), flushes them and moves tmp over path.
// Every failure removes tmp when this call made it and leaves path as it was.
// nameTaken tells that tmp existed already (only with O_EXCL).
Status writeAndMove(const std::string& tmp, int flags, unsigned mode, std::string_view path, std::string_view bytes,
                    bool* nameTaken = nullptr) {
  // The system's words for the first failure, after the program's own.
  auto failed = [&](int code) {
    return fail("faylni yozib bo‘lmadi: " + tmp + (code ? ": " + std::string(std::strerror(code)) : std::string()));
  };
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | flags, static_cast<mode_t>(mode));
  if (fd < 0) {
    const int code = errno;
    if (nameTaken) *nameTaken = code == EEXIST;
    return failed(code);
  }
  int code = 0;
  bool ok = ::fchmod(fd, static_cast<mode_t>(mode)) == 0;  // a stale .tmp keeps its old bits otherwise
  if (!ok) code = errno;
  for (size_t done = 0; ok && done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
    else if (n < 0) code = errno;
  }
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    code = errno;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    code = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return failed(code);
  }
  if (auto r = replaceFile(tmp, path, true); !r) {
    ::unlink(tmp.c_str());
    return r;
  }
  return {};
}

}  // namespace

std::string ownTempName(std::string_view path) {
  return std::string(path) + "." + std::to_string(::getpid()) + ".tmp";
}

Status writeFileAtomic(std::string_view path, std::string_view bytes, unsigned mode) {
  return writeAndMove(ownTempName(path), O_TRUNC, mode, path, bytes);
}

Status replaceFileAtomic(std::string_view path, std::string_view bytes, unsigned mode) {
  for (int attempt = 0;; ++attempt) {
    bool taken = false;
    auto r = writeAndMove(tempNameBeside(path), O_EXCL, mode, path, bytes, &taken);
    // Only a name that is taken is tried again; O_EXCL never touches the file that has it.
    if (r || !taken || attempt == 20) return r;
  }
}

// The file clock here keeps the nanoseconds of the file system's time stamp.
std::optional<FileStamp> fileStamp(std::string_view path) {
  std::error_code ec;
  const std::filesystem::path p = toPath(path);
  const uintmax_t size = std::filesystem::file_size(p, ec);
  if (ec) return std::nullopt;
  const auto written = std::filesystem::last_write_time(p, ec);
  if (ec) return std::nullopt;
  const auto sys = std::chrono::file_clock::to_sys(written);
  return FileStamp{static_cast<int64_t>(size),
                   std::chrono::duration_cast<std::chrono::nanoseconds>(sys.time_since_epoch()).count()};
}
