/*
 * Splits paths held as text at either separator, each function scanning back from the end on its
 * own, so the folder and the base name treat a trailing separator differently.
 */
#include "core/base/path.h"

#include "core/base/strings.h"

bool isPathSeparator(char c) { return c == '\\' || c == '/'; }

std::string pathBaseName(std::string_view path) {
  while (path.size() > 1 && isPathSeparator(path.back())) path.remove_suffix(1);
  for (size_t i = path.size(); i-- > 0;) {
    if (isPathSeparator(path[i])) return std::string(path.substr(i + 1));
  }
  return std::string(path);
}

std::string pathFolder(std::string_view path) {
  size_t sep = std::string_view::npos;
  for (size_t i = path.size(); i-- > 0;) {
    if (isPathSeparator(path[i])) {
      sep = i;
      break;
    }
  }
  if (sep == std::string_view::npos) return ".";
  size_t end = sep;
  while (end > 0 && isPathSeparator(path[end - 1])) --end;
  if (end == 0 || path[end - 1] == ':') return std::string(path.substr(0, end + 1));
  return std::string(path.substr(0, end));
}

std::string_view pathExtension(std::string_view path) {
  for (size_t i = path.size(); i-- > 0;) {
    if (path[i] == '.') return path.substr(i);
    if (isPathSeparator(path[i])) break;
  }
  return {};
}

std::string lowerExtension(std::string_view path) { return asciiLower(pathExtension(path)); }

NameParts splitExtension(std::string_view path) {
  std::string_view ext = pathExtension(path);
  return {std::string(path.substr(0, path.size() - ext.size())), std::string(ext)};
}
