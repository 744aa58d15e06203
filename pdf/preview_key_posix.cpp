#include <chrono>
#include <filesystem>
#include <system_error>

#include "core/base/fs.h"
#include "pdf/preview_key.h"

namespace fs = std::filesystem;

// The file clock here keeps the nanoseconds of the file system's time stamp.
std::optional<FileStamp> fileStamp(std::string_view path) {
  std::error_code ec;
  const fs::path p = toPath(path);
  const uintmax_t size = fs::file_size(p, ec);
  if (ec) return std::nullopt;
  const auto written = fs::last_write_time(p, ec);
  if (ec) return std::nullopt;
  const auto sys = std::chrono::file_clock::to_sys(written);
  return FileStamp{static_cast<int64_t>(size),
                   std::chrono::duration_cast<std::chrono::nanoseconds>(sys.time_since_epoch()).count()};
}
