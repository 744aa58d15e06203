/*
 * Checks the compositing numbers, the ".bmp" naming, the icon table's shape and sizes, and that
 * decodeImage rejects empty, junk and truncated input while returning a PNG's pixels and alpha
 * unchanged.
 */
#include "core/shared/assets.h"

#include <gtest/gtest.h>

#include <set>

#include "core/base/embedded.h"
#include "core/base/image_decode.h"
#include "tests/test_png.h"


TEST(Assets, CompositingOverTheBackground) {
  // One row of four pixels with opacities 0, 255, 128 and 51 covers both extremes and two
  // truncating cases.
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
  // 31 entries with "Dokvela.ico" used three times leave 29 distinct names.
  EXPECT_EQ(distinct.size(), 29u);
  EXPECT_EQ(files.front().name, "Dokvela.ico");
  EXPECT_EQ(files.front().size, 64);
  // The second slot is the same file at 32, the small application icon.
  EXPECT_EQ(files[1].size, 32);
  EXPECT_EQ(files.back().name, "Dokvela.ico");
}

TEST(ImageDecode, RefusesWhatIsNoPicture) {
  EXPECT_FALSE(decodeImage({}));
  const unsigned char junk[] = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  // A failure carries an error whose message must not be empty.
  auto r = decodeImage(junk);
  ASSERT_FALSE(r);
  EXPECT_FALSE(r.error().message().empty());
}


TEST(ImageDecode, DecodesAPNGWithItsAlpha) {
  const std::vector<uint8_t> px{255, 0, 0, 255, 0, 0, 255, 0, 10, 20, 30, 128};
  const std::string png = makeTestPNG(3, 1, px);
  // The PNG is built as a std::string, so its bytes are reinterpreted as unsigned for the span.
  auto r = decodeImage(std::span(reinterpret_cast<const unsigned char*>(png.data()), png.size()));
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->width, 3);
  EXPECT_EQ(r->height, 1);
  EXPECT_EQ(r->rgba, px);
  // A cut file is refused, not half decoded.
  auto cut = decodeImage(std::span(reinterpret_cast<const unsigned char*>(png.data()), png.size() / 2));
  EXPECT_FALSE(cut);
}
