// Page sizes from the raw bytes (tables and real PDFs), block rectangles on the screen and the
// two passes of the hit test.
#include "editor/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "core/base/fs.h"
#include "tests/test_env.h"

namespace {

TEST(PageDimensions, FromBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    int page;
    PageSize want;
  };
  const std::string three = "/MediaBox [0 0 300 400] x /MediaBox [0 0 500 600] y /MediaBox[0 0 612 792]";
  // Corners 2·10^308 apart: a side that is no finite number.
  const std::string far = "1" + std::string(308, '0');
  const Case cases[] = {
      {"no box", "%PDF-1.4 /Type /Page", 1, {595, 842}},
      {"too narrow", "/MediaBox [0 0 5 800]", 1, {595, 842}},
      {"letter", "/MediaBox [0 0 612 792]", 1, {612, 792}},
      {"corners swapped", "/MediaBox [612 792 0 0]", 1, {612, 792}},
      {"offset origin", "/MediaBox [-10 20 602 812]", 1, {612, 792}},
      {"plus sign", "/MediaBox [+0 0 +612 792]", 1, {612, 792}},
      {"two dots count as 0", "/MediaBox [1.2.3 0 612 792]", 1, {612, 792}},
      {"lone sign counts as 0", "/MediaBox [- 0 612 792]", 1, {612, 792}},
      {"decimals", "/MediaBox[0 0 595.276 841.89]", 1, {595.276, 841.89}},
      {"line breaks inside", "/MediaBox\r\n[\n0\t0\r612\n792\n]", 1, {612, 792}},
      {"second page", three, 2, {500, 600}},
      {"page beyond the boxes", three, 7, {300, 400}},
      {"page 0", three, 0, {300, 400}},
      {"three numbers only", "/MediaBox [0 0 612]", 1, {595, 842}},
      {"a small box of the page asked for", "/MediaBox [0 0 612 792] /MediaBox [0 0 8 8]", 2, {595, 842}},
      {"an infinite width", "/MediaBox [-" + far + " 0 " + far + " 792]", 1, {595, 842}},
      {"an infinite height", "/MediaBox [0 -" + far + " 612 " + far + "]", 1, {595, 842}},
      {"too many digits count as 0", "/MediaBox [0 0 612 " + far + far + "]", 1, {595, 842}},
  };
  for (const Case& c : cases) EXPECT_EQ(estimatePDFPageDimensionsOf(c.bytes, c.page), c.want) << c.name;

  // Binary bytes around and between the boxes (NUL, bytes that are no UTF-8) do not stop the scan.
  std::string binary("\x00\xff\xfe/MediaBox [0 0 100 200]\x00\x80\x81", 28);
  binary += std::string("stream\x00\xc3\x28\xff", 10) + "/MediaBox [0 0 612 792]";
  EXPECT_EQ(estimatePDFPageDimensionsOf(binary, 2), (PageSize{612, 792}));
  EXPECT_EQ(estimatePDFPageDimensionsOf(binary, 1), (PageSize{100, 200}));
}

TEST(PageDimensions, RealFiles) {
  const std::string mixed = sourcePath("tests/fixtures/pdf/letter-a4-2.pdf");
  EXPECT_EQ(estimatePDFPageDimensions(mixed, 1), (PageSize{612, 792}));
  EXPECT_EQ(estimatePDFPageDimensions(mixed, 2), (PageSize{595.276, 841.89}));
  EXPECT_EQ(estimatePDFPageDimensions(mixed, 3), (PageSize{612, 792}));
  const PageSize a4 = estimatePDFPageDimensions(sourcePath("tests/fixtures/pdf/libreoffice-3.pdf"), 3);
  EXPECT_NEAR(a4.width, 595.304, 0.001);
  EXPECT_NEAR(a4.height, 841.890, 0.001);
  // Boxes inside compressed object streams are not seen: the stand-in size.
  EXPECT_EQ(estimatePDFPageDimensions(sourcePath("tests/fixtures/pdf/letter-a4-2-objstm.pdf"), 1), (PageSize{595, 842}));
  EXPECT_EQ(estimatePDFPageDimensions("/no/such/file.pdf", 1), (PageSize{595, 842}));
}

TEST(PageDimensions, ANewVersionOfTheFileIsReadAgain) {
  TempDir dir;
  const std::string path = dir.file("a.pdf");
  ASSERT_TRUE(writeFile(path, "/MediaBox [0 0 612 792]"));
  EXPECT_EQ(estimatePDFPageDimensions(path, 1), (PageSize{612, 792}));
  EXPECT_EQ(estimatePDFPageDimensions(path, 1), (PageSize{612, 792}));
  ASSERT_TRUE(writeFile(path, "/MediaBox [0 0 420 595.5]"));  // another size
  EXPECT_EQ(estimatePDFPageDimensions(path, 1), (PageSize{420, 595.5}));
  // Same size, later time.
  ASSERT_TRUE(writeFile(path, "/MediaBox [0 0 300 595.5]"));
  std::filesystem::last_write_time(toPath(path),
                                   std::filesystem::last_write_time(toPath(path)) + std::chrono::seconds(5));
  EXPECT_EQ(estimatePDFPageDimensions(path, 1), (PageSize{300, 595.5}));
  std::filesystem::remove(toPath(path));
  EXPECT_EQ(estimatePDFPageDimensions(path, 1), (PageSize{595, 842}));
}

pdfEditorTextBlock block(double x, double y, double w, double h) {
  pdfEditorTextBlock b;
  b.X = x;
  b.Y = y;
  b.W = w;
  b.H = h;
  return b;
}

TEST(BlockScreenRect, RoundsHalfAwayAndKeepsTwoPixels) {
  const Rect page{100, 50, 900, 1260};
  EXPECT_EQ(textBlockScreenRect(page, block(0.1, 0.5, 0.25, 0.02)), (Rect{190, 680, 225, 25}));
  // 900 × 0.0005 = 0.45 rounds to 0, raised to 2; 0.5 rounds up.
  EXPECT_EQ(textBlockScreenRect(page, block(0, 0, 0.0005, 0.0005)), (Rect{100, 50, 2, 2}));
  EXPECT_EQ(textBlockScreenRect({0, 0, 8, 8}, block(0.0625, 0.1875, 0.3125, 0.4375)), (Rect{1, 2, 3, 4}));
  editorPageRect = page;
  EXPECT_EQ(editorTextBlockScreenRect(block(0.1, 0.5, 0.25, 0.02)), (Rect{190, 680, 225, 25}));
  editorPageRect = {};
  // Fractions that are no fractions (a block that did not come through the page analysis) stay
  // within 32-bit arithmetic: far off the page, never found, and nothing overflows.
  const pdfEditorTextBlock huge = block(1e300, -1e300, 1e300, 1e300);
  EXPECT_EQ(textBlockScreenRect(page, huge), (Rect{100 + (1 << 29), 50 - (1 << 29), 1 << 29, 1 << 29}));
  EXPECT_EQ(textBlockScreenRect(page, block(std::nan(""), 0, std::nan(""), 0)), (Rect{100, 50, 2, 2}));
  EXPECT_EQ(textBlockAtPoint(page, page, {block(1e300, 1e300, 1e300, 1e300)}, 500, 500), -1);
}

TEST(BlockAt, BothPasses) {
  // A page 900 × 1260 at the origin: margins 10 and 7, reach 18.
  const Rect page{0, 0, 900, 1260};
  const Rect canvas{0, 0, 1000, 1400};
  // 0: a line 90..810 × 126..151; 1: a word inside it 180..270 × 126..151; 2: far below.
  const std::vector<pdfEditorTextBlock> blocks{block(0.1, 0.1, 0.8, 0.02), block(0.2, 0.1, 0.1, 0.02),
                                               block(0.1, 0.8, 0.2, 0.02)};
  struct Case {
    const char* name;
    int32_t x, y;
    int want;
  };
  const Case cases[] = {
      {"the word (smaller area)", 200, 130, 1},
      {"the line outside the word", 500, 130, 0},
      {"left margin of the line: 10 pixels", 80, 130, 0},
      {"top margin: 7 pixels", 500, 119, 0},
      {"bottom margin ends before 151 + 7", 500, 158, 0},  // second pass: 7 below
      {"just outside the margin, within reach", 72, 130, 0},
      {"reach is 18 pixels", 500, 169, 0},
      {"beyond the reach", 500, 170, -1},
      {"the nearest block below", 200, 995, 2},
      {"outside the canvas", 1200, 130, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(textBlockAtPoint(page, canvas, blocks, c.x, c.y), c.want) << c.name;

  // A block under the toolbar, outside the viewport, cannot be hit.
  EXPECT_EQ(textBlockAtPoint({0, -200, 900, 1260}, {0, 0, 1000, 800}, {block(0.1, 0.05, 0.5, 0.05)}, 200, -100), -1);
  // Equal areas and equal distances: the earlier block.
  const std::vector<pdfEditorTextBlock> same{block(0.1, 0.1, 0.1, 0.02), block(0.1, 0.1, 0.1, 0.02)};
  EXPECT_EQ(textBlockAtPoint(page, canvas, same, 100, 130), 0);
  EXPECT_EQ(textBlockAtPoint(page, canvas, same, 100, 165), 0);
  // A page without a size, no blocks.
  EXPECT_EQ(textBlockAtPoint({}, canvas, blocks, 200, 130), -1);
  EXPECT_EQ(textBlockAtPoint({0, 0, 900, 0}, canvas, blocks, 200, 130), -1);
  EXPECT_EQ(textBlockAtPoint(page, canvas, {}, 200, 130), -1);
  // A small page: margins 8 and 5, reach 18.
  const Rect small{0, 0, 300, 400};
  const std::vector<pdfEditorTextBlock> one{block(0.5, 0.5, 0.1, 0.05)};  // 150..180 × 200..220
  EXPECT_EQ(textBlockAtPoint(small, canvas, one, 142, 210), 0);
  EXPECT_EQ(textBlockAtPoint(small, canvas, one, 162, 238), 0);   // 18 below
  EXPECT_EQ(textBlockAtPoint(small, canvas, one, 194, 233), -1);  // 14² + 13² > 18²
}

}  // namespace
