/*
 * Decodes picture bytes into 8-bit RGBA Picture values, or returns a failure with a message.
 * decodeImage asks stb_image for four channels whatever the file holds, copies its buffer, then
 * frees it. decodeJPEG reads only the header through a turbojpeg handle, checks the declared size
 * against the caller's limits, and only then allocates and decodes.
 */
#include "core/base/image_decode.h"

#include <turbojpeg.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

Result<Picture> decodeImage(std::span<const unsigned char> bytes) {
  if (bytes.empty()) return fail("rasm bo‘sh");
  // Both decoders take the length as an int or unsigned long, so a larger span is refused here.
  if (bytes.size() > size_t(INT_MAX)) return fail("rasm juda katta");
  int w = 0, h = 0, channels = 0;
  // Asking for 4 channels gives RGBA even when the file reports 3.
  unsigned char* px = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
  if (!px) return fail(std::string("rasmni o‘qib bo‘lmadi: ") + stbi_failure_reason());
  Picture p;
  p.width = w;
  p.height = h;
  // A 100x50 picture copies 100*50*4 = 20000 bytes.
  p.rgba.assign(px, px + size_t(w) * size_t(h) * 4);
  stbi_image_free(px);
  return p;
}

Result<Picture> decodeJPEG(std::span<const unsigned char> bytes, int maxSide, int64_t maxPixels) {
  if (bytes.empty()) return fail("rasm bo‘sh");
  if (bytes.size() > size_t(INT_MAX)) return fail("rasm juda katta");
  // tjDestroy runs on every return path.
  const std::unique_ptr<void, int (*)(tjhandle)> tj(tjInitDecompress(), tjDestroy);
  if (!tj) return fail(std::string("rasmni o‘qib bo‘lmadi: ") + tjGetErrorStr2(nullptr));
  const auto reason = [&] { return std::string("rasmni o‘qib bo‘lmadi: ") + tjGetErrorStr2(tj.get()); };
  const unsigned long size = static_cast<unsigned long>(bytes.size());
  int w = 0, h = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(tj.get(), bytes.data(), size, &w, &h, &subsampling, &colorspace) != 0) return fail(reason());
  // The product is taken in int64_t, so 65536x65536 cannot overflow int.
  if (w <= 0 || h <= 0 || w > maxSide || h > maxSide || int64_t(w) * int64_t(h) > maxPixels)
    return fail("rasm juda katta: " + std::to_string(w) + "x" + std::to_string(h));
  Picture p;
  p.width = w;
  p.height = h;
  p.rgba.resize(size_t(w) * size_t(h) * 4);
  // A warning (corrupt or missing data) stops the decoding too; a progressive file may not
  // spend its time in endless scans.
  if (tjDecompress2(tj.get(), bytes.data(), size, p.rgba.data(), w, w * 4, h, TJPF_RGBA,
                    TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0)
    return fail(reason());
  return p;
}
