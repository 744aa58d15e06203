#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/base/utf_win.h"
#include "pdf/preview_key.h"

// The file time itself, in 100 ns units since 1601: the C library's stat (and so MinGW's
// std::filesystem::last_write_time) keeps whole seconds only, and a PDF rewritten within the
// same second at the same size would keep its old key. Opened for its attributes only, so a
// file that another program holds open is still examined, and a link is followed.
std::optional<FileStamp> fileStamp(std::string_view path) {
  HANDLE h = CreateFileW(wideText(path).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  if (!ok || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  const uint64_t size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  const uint64_t raw = (uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
  const int64_t ticks = int64_t(std::min<uint64_t>(raw, std::numeric_limits<int64_t>::max()));
  constexpr int64_t maxTicks = std::numeric_limits<int64_t>::max() / 100;
  constexpr int64_t unixEpochTicks = 116'444'736'000'000'000;  // 1970-01-01 in 100 ns units since 1601
  // Nanoseconds reach from 1678 to 2262 only: a time outside is held at the edge.
  const int64_t sinceUnix = std::clamp(ticks - unixEpochTicks, -maxTicks, maxTicks);
  return FileStamp{int64_t(size), sinceUnix * 100};
}
