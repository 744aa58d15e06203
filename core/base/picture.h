#pragma once
// Picture helpers shared by start-up, the thumbnails and the painters: the nearest-neighbour
// downscaler, the 24-bit BMP writer, and the geometry of drawing a bitmap into a box. The
// Win32 loader and painter are in bitmap_win.h.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"
#include "core/base/geometry.h"

// A picture of 8-bit RGBA pixels (not premultiplied), rows top to bottom.
struct Picture {
  int width{0};
  int height{0};
  std::vector<uint8_t> rgba;  // width * height * 4 bytes
};

// Shrinks to `width` pixels wide, keeping the proportion (height cut toward zero, at least 1).
// Never enlarges: the picture itself comes back when width is not below its width, or when the
// picture is empty.
Picture scaleImageNearest(const Picture& p, int width);

// The bytes of a 24-bit bottom-up BMP file of the picture; a pixel that is not opaque is laid
// over black. Empty for an empty picture.
std::string bmp24Bytes(const Picture& p);
// Writes that file at once (mode 0600, replacing any file); "bo‘sh rasm" for an empty picture.
Status writeBMP24(std::string_view path, const Picture& p);

// Where `drawBitmapFit` puts a bitmap of bw x bh into the box: the largest size with the
// bitmap's proportion, centred. Nothing when the box or the bitmap has no area.
std::optional<Rect> bitmapFitRect(int bw, int bh, int x, int y, int w, int h);
