/*
 * Builds a cache key from a path: the path alone when fileStamp fails, else path, size and
 * modification nanoseconds joined by "|".
 */
#include "pdf/preview_key.h"

#include "core/base/fs.h"

std::string pdfPreviewFileKey(std::string_view path) {
  const auto stamp = fileStamp(path);
  if (!stamp) return std::string(path);
  return std::string(path) + "|" + std::to_string(stamp->size) + "|" + std::to_string(stamp->modifiedUnixNanos);
}
