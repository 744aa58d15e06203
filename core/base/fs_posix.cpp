#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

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
  if (std::rename(f.c_str(), t.c_str()) != 0) return fail("faylni almashtirib bo‘lmadi: " + t);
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

Status writeFileAtomic(std::string_view path, std::string_view bytes) {
  std::string tmp = std::string(path) + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return fail("faylni yozib bo‘lmadi: " + tmp);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      ::close(fd);
      ::unlink(tmp.c_str());
      return fail("faylni yozib bo‘lmadi: " + tmp);
    }
    done += static_cast<size_t>(n);
  }
  bool ok = ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    ::unlink(tmp.c_str());
    return fail("faylni yozib bo‘lmadi: " + tmp);
  }
  if (auto r = replaceFile(tmp, path, true); !r) {
    ::unlink(tmp.c_str());
    return r;
  }
  return {};
}
