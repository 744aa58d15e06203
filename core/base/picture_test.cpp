/*
 * Checks the BMP bytes against hand-built headers and pixels, writing over an existing file, the
 * shrink's rounding and sampled columns, and the fit rectangle for wide, tall, square and empty
 * cases.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/fs.h"
#include "core/base/picture.h"
#include "tests/test_env.h"

namespace {
Picture solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  Picture p{w, h, {}};
  for (int i = 0; i < w * h; ++i) p.rgba.insert(p.rgba.end(), {r, g, b, a});
  return p;
}
}  // namespace

TEST(Bitmap, OneByOneFileBytes) {
  std::string f = bmp24Bytes(solid(1, 1, 0x11, 0x22, 0x33));
  // One pixel: a 3-byte row padded to 4, so 4 data bytes and a 58-byte file, that size stored at
  // offset 2.
  const unsigned char want[58] = {
      'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
      40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // resolutions, colours
      0x33, 0x22, 0x11, 0,                             // blue, green, red, padding
  };
  ASSERT_EQ(f.size(), 58u);
  EXPECT_EQ(f, std::string(reinterpret_cast<const char*>(want), 58));
}

TEST(Bitmap, RowsBottomUpPaddedAndOverBlack) {
  Picture p{2, 2, {}};
  // top row: red, half-transparent white; bottom row: green, transparent blue
  p.rgba = {255, 0, 0, 255, 255, 255, 255, 128, 0, 255, 0, 255, 0, 0, 255, 0};
  std::string f = bmp24Bytes(p);
  ASSERT_EQ(f.size(), 54u + 8 * 2);
  // 70 is 54 plus two 8-byte rows; offset 34 holds those 16 data bytes.
  EXPECT_EQ(uint8_t(f[2]), 70);
  EXPECT_EQ(uint8_t(f[34]), 16);
  std::string bottom = f.substr(54, 8), top = f.substr(62, 8);
  EXPECT_EQ(bottom, std::string("\x00\xff\x00\x00\x00\x00\x00\x00", 8));
  EXPECT_EQ(top, std::string("\x00\x00\xff\x80\x80\x80\x00\x00", 8));
  EXPECT_EQ(bmp24Bytes(solid(3, 1, 1, 2, 3)).size(), 54u + 12);  // 9 bytes padded to 12
  EXPECT_EQ(bmp24Bytes(solid(4, 1, 1, 2, 3)).size(), 54u + 12);
}

TEST(Bitmap, WriteReplacesAndRefusesEmpty) {
  TempDir dir;
  std::string path = dir.file("a.bmp");
  // A longer file already there must end up 58 bytes, so the write replaces it whole.
  ASSERT_TRUE(writeFile(path, std::string(500, 'x')));
  ASSERT_TRUE(writeBMP24(path, solid(1, 1, 1, 2, 3)));
  auto bytes = readFile(path);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), 58u);
  auto st = writeBMP24(dir.file("b.bmp"), Picture{});
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().message(), "bo‘sh rasm");
  EXPECT_FALSE(std::filesystem::exists(toPath(dir.file("b.bmp"))));
}

TEST(Bitmap, ScaleNearest) {
  Picture narrow = solid(300, 10, 1, 2, 3);
  EXPECT_EQ(scaleImageNearest(narrow, 360).width, 300);
  EXPECT_EQ(scaleImageNearest(narrow, 300).width, 300);
  Picture big = solid(1000, 1414, 9, 9, 9);
  Picture s = scaleImageNearest(big, 360);
  EXPECT_EQ(s.width, 360);
  EXPECT_EQ(s.height, 509);
  EXPECT_EQ(s.rgba.size(), 360u * 509 * 4);
  // 1000x1 shrunk to width 10 computes height 0, raised to 1.
  EXPECT_EQ(scaleImageNearest(solid(1000, 1, 0, 0, 0), 10).height, 1);  // at least 1

  Picture q{4, 2, {}};  // columns 0..3 carry their index in red
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) q.rgba.insert(q.rgba.end(), {uint8_t(x), uint8_t(y), 0, 255});
  // 4x2 to width 2 gives height 1; column x samples source column x*4/2, so red reads 0 then 2.
  Picture h = scaleImageNearest(q, 2);
  ASSERT_EQ(h.width, 2);
  ASSERT_EQ(h.height, 1);
  EXPECT_EQ(h.rgba[0], 0);
  EXPECT_EQ(h.rgba[4], 2);
  EXPECT_EQ(scaleImageNearest(Picture{}, 10).width, 0);
}

TEST(Bitmap, FitRect) {
  struct Case {
    int bw, bh, x, y, w, h;
    std::optional<Rect> want;
  } cases[] = {
      {100, 50, 0, 0, 100, 100, Rect{0, 25, 100, 50}},
      {50, 100, 10, 10, 100, 100, Rect{35, 10, 50, 100}},
      {100, 100, 0, 0, 100, 50, Rect{25, 0, 50, 50}},
      {340, 481, 0, 0, 120, 160, Rect{3, 0, 113, 160}},
      {3, 1, 0, 0, 10, 10, Rect{0, 3, 10, 3}},
      {100, 50, 0, 0, 0, 100, std::nullopt},
      {100, 50, 0, 0, 100, -1, std::nullopt},
      {0, 50, 0, 0, 100, 100, std::nullopt},
  };
  // 340x481 is narrower than 120x160, so height fills: 160*340/481 cut to 113, x = (120-113)/2 =
  // 3; 3x1 in 10x10 gets height int(10/3) = 3, placed at y 3.
  for (const auto& c : cases) EXPECT_EQ(bitmapFitRect(c.bw, c.bh, c.x, c.y, c.w, c.h), c.want) << c.bw << "x" << c.bh;
}
