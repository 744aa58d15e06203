#pragma once
// The key of one version of a file, for the caches of page pictures and page analyses:
// "%s|%d|%d" with the path, the size in bytes and the modification time in nanoseconds since
// the Unix epoch; the bare path when the file cannot be examined. A file changed on disk (new
// size or time) gets a new key. Examines the file on every call.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

std::string pdfPreviewFileKey(std::string_view path);

struct FileStamp {
  int64_t size{0};
  int64_t modifiedUnixNanos{0};
};
// The file's size and modification time; none when it cannot be examined or is a folder.
std::optional<FileStamp> fileStamp(std::string_view path);
