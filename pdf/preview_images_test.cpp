// Page order of the pictures of a "pdfjpg" reply, and their size-checked decoding.
#include "pdf/preview_images.h"

#include <gtest/gtest.h>

#include "tests/mock_ilove.h"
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
  auto r = previewImagesFromReply(makeTestZip(entries), "application/octet-stream");
  ASSERT_TRUE(r) << r.error().message();
  ASSERT_EQ(r->size(), 13u);
  for (int n = 1; n <= 12; ++n) EXPECT_EQ((*r)[size_t(n - 1)].data, "img" + std::to_string(n));
  EXPECT_EQ(r->back().name, "Zcover.PNG");  // no number: by name, after "doc_..."

  // Entries without numbers: by lower-cased name; over the entry limit: skipped.
  auto named = previewImagesFromReply(makeTestZip({{"b.jpeg", "bb"}, {"A.jpg", "a"}, {"big.png", "0123456789"}}),
                                      "application/zip", 5);
  ASSERT_TRUE(named);
  ASSERT_EQ(named->size(), 2u);
  EXPECT_EQ((*named)[0].name, "A.jpg");
  EXPECT_EQ((*named)[1].name, "b.jpeg");
}

TEST(PreviewImages, OtherRepliesAreOnePictureAndABrokenZipFails) {
  auto one = previewImagesFromReply("\xFF\xD8\xFFjpeg", "image/jpeg");
  ASSERT_TRUE(one);
  ASSERT_EQ(one->size(), 1u);
  EXPECT_EQ((*one)[0].data, "\xFF\xD8\xFFjpeg");
  // An empty reply is one picture as well, which then does not decode (no "no pictures" error).
  auto empty = previewImagesFromReply("", "image/jpeg");
  ASSERT_TRUE(empty);
  ASSERT_EQ(empty->size(), 1u);
  EXPECT_FALSE(decodePreviewPicture((*empty)[0].data));
  EXPECT_FALSE(previewImagesFromReply("  PK\x03\x04 cut", "image/jpeg"));
  EXPECT_FALSE(previewImagesFromReply("junk", "application/x-zip-compressed"));
}

namespace {
// A PNG that declares w x h pixels but carries none.
std::string pngHeaderOnly(uint32_t w, uint32_t h) {
  std::string png = makeTestPNG(1, 1, {0, 0, 0, 255});
  for (int k = 0; k < 4; ++k) {
    png[16 + size_t(k)] = char((w >> (8 * (3 - k))) & 0xFF);
    png[20 + size_t(k)] = char((h >> (8 * (3 - k))) & 0xFF);
  }
  return png;
}
}  // namespace

TEST(PreviewImages, DeclaredSizeIsCheckedBeforeDecoding) {
  auto ok = decodePreviewPicture(makeTestPNG(2, 1, {1, 2, 3, 255, 4, 5, 6, 255}));
  ASSERT_TRUE(ok) << ok.error().message();
  EXPECT_EQ(ok->width, 2);
  // 20,001 px on a side, or 8,001 x 8,001 (over 64 megapixels): refused without allocating.
  for (auto [w, h] : {std::pair{20'001u, 10u}, std::pair{10u, 20'001u}, std::pair{8'001u, 8'001u}}) {
    auto big = decodePreviewPicture(pngHeaderOnly(w, h));
    ASSERT_FALSE(big) << w << "x" << h;
    EXPECT_NE(big.error().message().find("juda katta"), std::string::npos) << big.error().message();
  }
  EXPECT_FALSE(decodePreviewPicture("not a picture"));
}
