// Page order of the pictures of a "pdfjpg" reply, the reading of only the pages needed within
// the ZIP limits, and the size-checked decoding of the pictures (JPEG, by libjpeg-turbo).
#include "pdf/preview_images.h"

#include <gtest/gtest.h>

#include "pdf/services/ilove_zip.h"
#include "tests/mock_ilove.h"
#include "tests/test_jpeg.h"
#include "tests/test_png.h"

TEST(PreviewImages, LastNumberInString) {
  const struct {
    const char* text;
    int64_t want;
  } cases[] = {
      {"page_0012.jpg", 12}, {"doc-3_page10.jpg", 10}, {"a7b.png", 7}, {"cover.jpg", -1}, {"", -1},
      {"x99999999999999999999999.jpg", -1},  // does not fit
      {"9223372036854775807", INT64_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(lastNumberInString(c.text), c.want) << c.text;
}

TEST(PreviewImages, NaturalPageLess) {
  EXPECT_TRUE(naturalPageLess("p2.jpg", "p10.jpg"));
  EXPECT_FALSE(naturalPageLess("p10.jpg", "p2.jpg"));
  // No number, or the same number: lower-cased names, byte by byte.
  EXPECT_TRUE(naturalPageLess("Alpha.jpg", "beta.jpg"));
  EXPECT_TRUE(naturalPageLess("a1.jpg", "B1.jpg"));
  EXPECT_TRUE(naturalPageLess("a.jpg", "b5.jpg"));
  EXPECT_FALSE(naturalPageLess("x.jpg", "X.JPG"));
}

TEST(PreviewImages, ZipEntriesComeInPageOrder) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (int n : {1, 10, 11, 12, 2, 3, 4, 5, 6, 7, 8, 9})
    entries.push_back({"doc_page-" + std::to_string(n) + ".jpg", "img" + std::to_string(n)});
  entries.push_back({"readme.txt", "not a picture"});
  entries.push_back({"Zcover.PNG", "cover"});
  auto r = previewImagesFromReply(makeTestZip(entries), "application/octet-stream", 20);
  ASSERT_TRUE(r) << r.error().message();
  ASSERT_EQ(r->size(), 13u);
  for (int n = 1; n <= 12; ++n) EXPECT_EQ((*r)[size_t(n - 1)].data, "img" + std::to_string(n));
  EXPECT_EQ(r->back().name, "Zcover.PNG");  // no number: by name, after "doc_..."

  // Entries without numbers: by lower-cased name; over the entry limit: skipped.
  auto named = previewImagesFromReply(makeTestZip({{"b.jpeg", "bb"}, {"A.jpg", "a"}, {"big.png", "0123456789"}}),
                                      "application/zip", 3, 5);
  ASSERT_TRUE(named);
  ASSERT_EQ(named->size(), 2u);
  EXPECT_EQ((*named)[0].name, "A.jpg");
  EXPECT_EQ((*named)[1].name, "b.jpeg");
}

TEST(PreviewImages, OtherRepliesAreOnePictureAndABrokenZipFails) {
  auto one = previewImagesFromReply("\xFF\xD8\xFFjpeg", "image/jpeg", 1);
  ASSERT_TRUE(one);
  ASSERT_EQ(one->size(), 1u);
  EXPECT_EQ((*one)[0].data, "\xFF\xD8\xFFjpeg");
  // An empty reply is one picture as well, which then does not decode (no "no pictures" error).
  auto empty = previewImagesFromReply("", "image/jpeg", 1);
  ASSERT_TRUE(empty);
  ASSERT_EQ(empty->size(), 1u);
  EXPECT_FALSE(decodePreviewPicture((*empty)[0].data));
  EXPECT_FALSE(previewImagesFromReply("  PK\x03\x04 cut", "image/jpeg", 1));
  EXPECT_FALSE(previewImagesFromReply("junk", "application/x-zip-compressed", 1));
}

namespace {

// The archive with the uncompressed size of every entry that `pick` chooses rewritten, in its
// local header and in the central directory, as a hostile sender would.
template <class Pick>
std::string withDeclaredSizes(std::string zip, uint32_t size, Pick pick) {
  auto get = [&](size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uint8_t(zip[at + size_t(i)]);
    return v;
  };
  auto put = [&](size_t at) {
    for (int i = 0; i < 4; ++i) zip[at + size_t(i)] = char((size >> (8 * i)) & 0xFF);
  };
  const size_t end = zip.rfind(std::string("PK\x05\x06", 4));
  size_t at = get(end + 16, 4);
  for (uint32_t k = 0, n = get(end + 10, 2); k < n; ++k) {
    const size_t nameLen = get(at + 28, 2);
    if (pick(zip.substr(at + 46, nameLen))) {
      put(at + 24);
      put(get(at + 42, 4) + 22);
    }
    at += 46 + nameLen + get(at + 30, 2) + get(at + 32, 2);
  }
  return zip;
}

}  // namespace

TEST(PreviewImages, OnlyThePagesNeededAreRead) {
  // 48 pages in reverse archive order; pages 1 to 3 are honest, every other entry claims 100
  // bytes but inflates to 128 KiB, past an entry limit of 64 KiB: reading one is an error.
  std::vector<std::pair<std::string, std::string>> entries;
  for (int n = 48; n >= 1; --n)
    entries.push_back({"page-" + std::to_string(n) + ".jpg", n <= 3 ? "img" + std::to_string(n) : std::string(1 << 17, '\0')});
  const std::string zip = withDeclaredSizes(makeTestZip(entries), 100, [](const std::string& name) {
    return lastNumberInString(name) > 3;
  });
  auto three = previewImagesFromReply(zip, "application/zip", 3, 1 << 16);
  ASSERT_TRUE(three) << three.error().message();
  ASSERT_EQ(three->size(), 3u);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ((*three)[size_t(n - 1)].data, "img" + std::to_string(n));
  // One page more reads page 4, whose lie shows.
  auto four = previewImagesFromReply(zip, "application/zip", 4, 1 << 16);
  ASSERT_FALSE(four);
  EXPECT_EQ(four.error().message(), "page-4.jpg 65536 bayt chegarasiga yetdi: natija to‘liq yuklab olinmadi");
  EXPECT_TRUE(four.error().is(ErrorKind::Cut));
}

TEST(PreviewImages, ThePagesNeededStayWithinTheReplysTotal) {
  // Small entries that claim 30,000,000 bytes each: 17 fit in the total, 18 do not, and the
  // claim alone refuses them before anything is inflated.
  std::vector<std::pair<std::string, std::string>> entries;
  for (int n = 1; n <= 40; ++n) entries.push_back({"p" + std::to_string(n) + ".jpg", "img" + std::to_string(n)});
  const std::string zip = withDeclaredSizes(makeTestZip(entries), 30'000'000, [](const std::string&) { return true; });
  ASSERT_LT(17u * 30'000'000, zipTotalLimit);
  auto fits = previewImagesFromReply(zip, "application/zip", 17);
  ASSERT_TRUE(fits) << fits.error().message();
  auto over = previewImagesFromReply(zip, "application/zip", 18);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message(),
            "ZIP ichidagi fayllar jami 536870912 bayt chegarasiga yetdi: natija to‘liq yuklab olinmadi");
}

namespace {

// The JPEG with the size in its frame header (SOF0) rewritten.
std::string withFrameSize(std::string jpeg, uint16_t w, uint16_t h) {
  const size_t sof = jpeg.find("\xFF\xC0");
  jpeg[sof + 5] = char(h >> 8);
  jpeg[sof + 6] = char(h & 0xFF);
  jpeg[sof + 7] = char(w >> 8);
  jpeg[sof + 8] = char(w & 0xFF);
  return jpeg;
}

}  // namespace

TEST(PreviewImages, AJPEGDecodesToItsPixels) {
  std::vector<uint8_t> px;
  for (int k = 0; k < 16 * 8; ++k) px.insert(px.end(), {200, 40, 10, 255});
  auto ok = decodePreviewPicture(makeTestJPEG(16, 8, px));
  ASSERT_TRUE(ok) << ok.error().message();
  EXPECT_EQ(ok->width, 16);
  EXPECT_EQ(ok->height, 8);
  ASSERT_EQ(ok->rgba.size(), 16u * 8 * 4);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(ok->rgba[size_t(c)], px[size_t(c)], 3) << c;
  EXPECT_EQ(ok->rgba[3], 255);
}

TEST(PreviewImages, WhatIsNoSoundJPEGIsRefused) {
  const std::string jpeg = makeTestJPEG(16, 8, std::vector<uint8_t>(16 * 8 * 4, 128));
  ASSERT_TRUE(decodePreviewPicture(jpeg));
  // A table of 258 codes where a JPEG may hold 256: stb_image wrote past its table on this.
  std::string dht("\xFF\xC4\x01\x15\x00", 5);  // 2 + 1 + 16 + 258 bytes, DC table 0
  dht += std::string(14, '\0') + char(3) + char(255) + std::string(258, '\x01');
  const std::string crafted = jpeg.substr(0, 2) + dht + jpeg.substr(2);
  const struct {
    const char* name;
    std::string bytes;
    const char* message;  // a part of the error
  } cases[] = {
      // 20,001 px on a side, or 8,001 x 8,001 (over 64 megapixels): refused without allocating.
      {"wide", withFrameSize(jpeg, 20'001, 10), "rasm juda katta: 20001x10"},
      {"tall", withFrameSize(jpeg, 10, 20'001), "rasm juda katta: 10x20001"},
      {"many pixels", withFrameSize(jpeg, 8'001, 8'001), "rasm juda katta: 8001x8001"},
      {"too many Huffman codes", crafted, "rasmni o‘qib bo‘lmadi: "},
      {"cut in half", jpeg.substr(0, jpeg.size() / 2), "rasmni o‘qib bo‘lmadi: "},
      // Outside pictures are JPEGs: a PNG is not decoded.
      {"PNG", makeTestPNG(2, 1, {1, 2, 3, 255, 4, 5, 6, 255}), "rasmni o‘qib bo‘lmadi: "},
      {"no picture", "not a picture", "rasmni o‘qib bo‘lmadi: "},
      {"empty", "", "rasm bo‘sh"},
  };
  for (const auto& c : cases) {
    auto r = decodePreviewPicture(c.bytes);
    ASSERT_FALSE(r) << c.name;
    EXPECT_TRUE(r.error().message().starts_with(c.message)) << c.name << ": " << r.error().message();
  }
}
