/*
 * The POSIX side of the environment seam: getenv, with ':' as the separator.
 */
#include <cstdlib>
#include <string>

#include "editor/browser.h"

std::string environmentValue(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  return v ? v : "";
}

char pathListSeparator() { return ':'; }
