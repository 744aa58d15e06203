/*
 * Builds pictures for display and files: a nearest-neighbour shrink, a 24-bit BMP encoder that
 * flattens alpha onto black and writes rows bottom-up, and the centred fit of a bitmap into a box.
 * No state is shared between these functions.
 */
#include "core/base/picture.h"

#include <filesystem>

#include "core/base/fs.h"

Picture scaleImageNearest(const Picture& p, int width) {
  if (p.width <= 0 || p.height <= 0 || width >= p.width || width <= 0) return p;
  // Cut toward zero: 1000x1414 shrunk to 360 gives 1414*360/1000 = 509.04, so 509.
  int height = int(double(p.height) * width / p.width);
  if (height < 1) height = 1;
  Picture out{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
  for (int y = 0; y < height; ++y) {
    // The source row and column are floored from y*h/height and x*w/width, multiplied in 64 bits.
    int sy = int(int64_t(y) * p.height / height);
    for (int x = 0; x < width; ++x) {
      int sx = int(int64_t(x) * p.width / width);
      const uint8_t* s = &p.rgba[(size_t(sy) * p.width + sx) * 4];
      uint8_t* d = &out.rgba[(size_t(y) * width + x) * 4];
      d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = s[3];
    }
  }
  return out;
}

namespace {
void put16(std::string& s, size_t at, uint16_t v) {
  s[at] = char(v & 0xFF);
  s[at + 1] = char(v >> 8);
}
void put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (8 * i)) & 0xFF);
}
// The top 8 bits of the 16-bit colour component premultiplied by the 16-bit opacity.
uint8_t overBlack(uint8_t c, uint8_t a) {
  // Multiplying by 0x101 widens 8 bits to 16; white at opacity 128 gives 65535*32896/65535 =
  // 32896, shifted down to 128.
  uint32_t c16 = uint32_t(c) * 0x101, a16 = uint32_t(a) * 0x101;
  return uint8_t((c16 * a16 / 0xFFFF) >> 8);
}
}  // namespace

std::string bmp24Bytes(const Picture& p) {
  if (p.width <= 0 || p.height <= 0) return "";
  // Three bytes a pixel rounded up to a multiple of 4: width 3 gives 9, padded to 12; padding
  // stays zero from the fill.
  uint32_t row = (uint32_t(p.width) * 3 + 3) & ~3u;
  uint32_t data = row * uint32_t(p.height);
  std::string f(54 + size_t(data), '\0');
  f[0] = 'B', f[1] = 'M';
  put32(f, 2, 54 + data);
  put32(f, 10, 54);
  put32(f, 14, 40);
  put32(f, 18, uint32_t(p.width));
  put32(f, 22, uint32_t(p.height));
  put16(f, 26, 1);
  put16(f, 28, 24);
  put32(f, 34, data);
  for (int y = 0; y < p.height; ++y) {
    // A positive height marks a bottom-up BMP, so picture row 0 lands last in the file.
    size_t out = 54 + size_t(p.height - 1 - y) * row;
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* s = &p.rgba[(size_t(y) * p.width + x) * 4];
      f[out++] = char(overBlack(s[2], s[3]));
      f[out++] = char(overBlack(s[1], s[3]));
      f[out++] = char(overBlack(s[0], s[3]));
    }
  }
  return f;
}

Status writeBMP24(std::string_view path, const Picture& p) {
  // Checked before writing, so an empty picture creates no file.
  if (p.width <= 0 || p.height <= 0) return fail("bo‘sh rasm");
  if (auto st = writeFile(path, bmp24Bytes(p)); !st) return st;
  std::error_code ec;
  std::filesystem::permissions(toPath(path), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::replace, ec);
  return {};
}

std::optional<Rect> bitmapFitRect(int bw, int bh, int x, int y, int w, int h) {
  if (w <= 0 || h <= 0 || bw <= 0 || bh <= 0) return std::nullopt;
  double ratio = double(bw) / double(bh);
  int dw, dh;
  if (ratio > double(w) / double(h)) {
    dw = w;
    dh = int(double(w) / ratio);
  } else {
    dh = h;
    dw = int(double(h) * ratio);
  }
  return Rect{x + (w - dw) / 2, y + (h - dh) / 2, dw, dh};
}
