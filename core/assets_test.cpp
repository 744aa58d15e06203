#include "core/assets.h"

#include <gtest/gtest.h>

#include <set>

#include "core/base/embedded.h"
#include "core/base/image_decode.h"

#include <zlib.h>

TEST(Assets, CompositingOverTheBackground) {
  Picture p{4, 1, {10, 20, 30, 0,  200, 100, 50, 255,  200, 100, 50, 128,  0, 0, 0, 51}};
  compositeOverBackground(p, rgb(35, 158, 217));
  const std::vector<uint8_t> want{
      35, 158, 217, 255,  // transparent: the background exactly
      200, 100, 50, 255,  // opaque: its own colour
      117, 128, 133, 255, // about half: 117.8, 128.9, 133.2 truncated
      28, 126, 173, 255,  // 20 % black over the background
  };
  EXPECT_EQ(p.rgba, want);
}

TEST(Assets, BmpNames) {
  EXPECT_EQ(bmpFileName("video_profile.jpg"), "video_profile.bmp");
  EXPECT_EQ(bmpFileName("telegram_logo.png"), "telegram_logo.bmp");
  EXPECT_EQ(bmpFileName("noext"), "noext.bmp");
  EXPECT_EQ(bmpFileName("a.b.png"), "a.b.bmp");
}

TEST(Assets, IconTable) {
  const auto& files = embeddedIconFiles();
  std::set<std::string_view> distinct;
  for (const auto& f : files) {
    distinct.insert(f.name);
    EXPECT_TRUE(f.size == 32 || f.size == 48 || f.size == 56 || f.size == 64) << f.name;
  }
  EXPECT_EQ(distinct.size(), 29u);
  EXPECT_EQ(files.front().name, "Dokvela.ico");
  EXPECT_EQ(files.front().size, 64);
  EXPECT_EQ(files[1].size, 32);
  EXPECT_EQ(files.back().name, "Dokvela.ico");
}

TEST(ImageDecode, RefusesWhatIsNoPicture) {
  EXPECT_FALSE(decodeImage({}));
  const unsigned char junk[] = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  auto r = decodeImage(junk);
  ASSERT_FALSE(r);
  EXPECT_FALSE(r.error().message().empty());
}

namespace {
// A minimal RGBA PNG of the given pixels (stored zlib stream).
std::string makePNG(int w, int h, const std::vector<uint8_t>& rgba) {
  auto be32 = [](std::string& s, uint32_t v) {
    for (int k = 3; k >= 0; --k) s.push_back(char((v >> (8 * k)) & 0xFF));
  };
  auto chunk = [&](std::string& out, const char* type, const std::string& data) {
    be32(out, uint32_t(data.size()));
    std::string td = std::string(type, 4) + data;
    out += td;
    be32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(td.data()), uInt(td.size()))));
  };
  std::string raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    raw.append(reinterpret_cast<const char*>(rgba.data()) + size_t(y) * size_t(w) * 4, size_t(w) * 4);
  }
  uLongf zlen = compressBound(uLong(raw.size()));
  std::string z(zlen, '\0');
  compress(reinterpret_cast<Bytef*>(z.data()), &zlen, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()));
  z.resize(zlen);
  std::string ihdr;
  be32(ihdr, uint32_t(w));
  be32(ihdr, uint32_t(h));
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  std::string png("\x89PNG\r\n\x1a\n", 8);
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", "");
  return png;
}
}  // namespace

TEST(ImageDecode, DecodesAPNGWithItsAlpha) {
  const std::vector<uint8_t> px{255, 0, 0, 255, 0, 0, 255, 0, 10, 20, 30, 128};
  const std::string png = makePNG(3, 1, px);
  auto r = decodeImage(std::span(reinterpret_cast<const unsigned char*>(png.data()), png.size()));
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->width, 3);
  EXPECT_EQ(r->height, 1);
  EXPECT_EQ(r->rgba, px);
  // A cut file is refused, not half decoded.
  auto cut = decodeImage(std::span(reinterpret_cast<const unsigned char*>(png.data()), png.size() / 2));
  EXPECT_FALSE(cut);
}
