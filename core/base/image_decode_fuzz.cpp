// The decoder of pictures from outside over any bytes: it refuses them with a message, or gives
// a picture within its limits, of exactly width x height opaque pixels.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/base/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int maxSide = 4096;
  constexpr int64_t maxPixels = 1 << 22;
  auto p = decodeJPEG(std::span(data, size), maxSide, maxPixels);
  if (!p) {
    if (p.error().message().empty()) std::abort();
    return 0;
  }
  if (p->width <= 0 || p->height <= 0 || p->width > maxSide || p->height > maxSide ||
      int64_t(p->width) * p->height > maxPixels)
    std::abort();
  if (p->rgba.size() != size_t(p->width) * size_t(p->height) * 4) std::abort();
  for (size_t i = 3; i < p->rgba.size(); i += 4)
    if (p->rgba[i] != 255) std::abort();
  return 0;
}
