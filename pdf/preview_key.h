#pragma once
// The key of one version of a file, for the caches of page pictures and page analyses:
// "%s|%d|%d" with the path, the size in bytes and the modification time in nanoseconds since
// the Unix epoch; the bare path when the file cannot be examined. A file changed on disk (new
// size or time) gets a new key. Examines the file on every call.
#include <string>
#include <string_view>

std::string pdfPreviewFileKey(std::string_view path);
