#include "core/base/image_decode.h"

#include <climits>
#include <cstring>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

Result<Picture> decodeImage(std::span<const unsigned char> bytes) {
  if (bytes.empty()) return fail("rasm bo‘sh");
  if (bytes.size() > size_t(INT_MAX)) return fail("rasm juda katta");
  int w = 0, h = 0, channels = 0;
  unsigned char* px = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
  if (!px) return fail(std::string("rasmni o‘qib bo‘lmadi: ") + stbi_failure_reason());
  Picture p;
  p.width = w;
  p.height = h;
  p.rgba.assign(px, px + size_t(w) * size_t(h) * 4);
  stbi_image_free(px);
  return p;
}

Result<Picture> decodeImageBounded(std::span<const unsigned char> bytes, int maxSide, int64_t maxPixels) {
  if (bytes.empty()) return fail("rasm bo‘sh");
  if (bytes.size() > size_t(INT_MAX)) return fail("rasm juda katta");
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels))
    return fail(std::string("rasmni o‘qib bo‘lmadi: ") + stbi_failure_reason());
  if (w <= 0 || h <= 0 || w > maxSide || h > maxSide || int64_t(w) * int64_t(h) > maxPixels)
    return fail("rasm juda katta: " + std::to_string(w) + "x" + std::to_string(h));
  return decodeImage(bytes);
}
