#include "core/base/embedded.h"

std::span<const unsigned char> embeddedFile(std::string_view name) {
  static const std::vector<EmbeddedFile> all = embeddedFiles();
  for (const auto& f : all)
    if (f.Name == name) return f.Bytes;
  return {};
}
