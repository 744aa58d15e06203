// The frame painted into a memory bitmap under Wine: its layers land where the layout says,
// in every look. Prints the time of one full paint at 1920 × 1080.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>

#include "core/shared/assets_win.h"
#include "core/startup_win.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "paint/frame.h"
#include "paint/frame_win.h"
#include "paint/video.h"
#include "paint/kit/kit_win.h"
#include "paint/layout.h"
#include "paint/pdfpage.h"
#include "paint/sidebar.h"
#include "paint/kit/theme.h"
#include "pdf/inputs.h"
#include "tests/screen_capture_win.h"

namespace {
struct FrameCanvas {
  HDC dc{};
  HBITMAP bmp{};
  HGDIOBJ old{};
  FrameCanvas(int w, int h) {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bmp = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bmp);
  }
  ~FrameCanvas() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  void paint() {
    drawBackground(dc);
    drawMain(dc);
  }
};
}  // namespace

TEST(Frame, LayersInEveryLook) {
  if (!fontSidebar) {
    loadEmbeddedAssets();
    createFonts();
  }
  clientWidth = 1920;
  clientHeight = 1080;
  currentPage = Page::Video;
  for (const char* look : {"Blue", "Light", "Dark"}) {
    themeChoice = look;
    darkTheme = std::string(look) == "Dark";
    FrameCanvas c(1920, 1080);
    c.paint();
    const FrameGeometry g = frameGeometry(1920, 1080);
    EXPECT_EQ(GetPixel(c.dc, 5, 0), themeSurface(backgroundTopLine)) << look;
    EXPECT_EQ(GetPixel(c.dc, 5, 1), themeSurface(backgroundTop)) << look;
    // Inside the page: the first course card's white fill, left of its poster.
    const Rect course = videoCourseRects[0];
    EXPECT_EQ(GetPixel(c.dc, course.X + 4, course.Y + course.H / 2), themeSurface(colorWhite)) << look;
    // The sidebar's top band, left of the items.
    EXPECT_EQ(GetPixel(c.dc, g.margin + 3, g.margin + 5),
              themeSurface(gradientBands(g.margin, g.cardH, sidebarTop, sidebarBottom).front().color))
        << look;
    // The selected item is white; the shadow shows below the card.
    EXPECT_EQ(GetPixel(c.dc, navVideoRect.X + navVideoRect.W - 6, navVideoRect.Y + 28), themeSurface(colorWhite));
    EXPECT_EQ(GetPixel(c.dc, 960, g.margin + g.cardH + 4), themeSurface(cardShadow)) << look;
  }
  themeChoice = "Blue";
  darkTheme = false;
}

// Down the window's right margin the background changes by at most one step of each channel
// from row to row, in every look: the dark look once split it into two flat shades a third of
// the way down.
TEST(Frame, BackgroundRunsEvenlyDownTheMargin) {
  if (!fontSidebar) {
    loadEmbeddedAssets();
    createFonts();
  }
  clientWidth = 1040;
  clientHeight = 690;
  currentPage = Page::Home;
  for (const char* look : {"Blue", "Light", "Dark"}) {
    themeChoice = look;
    darkTheme = std::string(look) == "Dark";
    FrameCanvas c(1040, 690);
    c.paint();
    const int x = 1040 - 2;
    EXPECT_EQ(GetPixel(c.dc, x, 1), themeSurface(backgroundTop)) << look;
    EXPECT_EQ(GetPixel(c.dc, x, 689), themeSurface(backgroundBottom)) << look;
    for (int y = 2; y < 690; ++y) {
      const COLORREF a = GetPixel(c.dc, x, y - 1), b = GetPixel(c.dc, x, y);
      const int step = std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                                 std::abs(GetBValue(a) - GetBValue(b))});
      ASSERT_LE(step, 1) << look << " at y " << y;
    }
  }
  themeChoice = "Blue";
  darkTheme = false;
}

TEST(Frame, FullPaintAt1920x1080) {
  if (!fontSidebar) {
    loadEmbeddedAssets();
    createFonts();
  }
  clientWidth = 1920;
  clientHeight = 1080;
  currentPage = Page::Home;
  FrameCanvas c(1920, 1080);
  c.paint();  // warm-up: fonts and glyph caches
  const int n = 50;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) c.paint();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / n;
  std::printf("one full paint of the home page at 1920x1080: %.2f ms\n", ms);
  RecordProperty("paint_ms_x100", std::to_string(int(ms * 100)));
  // What was painted is the whole frame: the last column and row are covered too.
  EXPECT_NE(GetPixel(c.dc, 1919, 1079), CLR_INVALID);
  EXPECT_EQ(GetPixel(c.dc, 1919, 1079), themeSurface(gradientBands(0, 1080, backgroundTop, backgroundBottom).back().color));
}

// Every page at the sizes people use (the least window in Windows 10's frame, CI's screenshots,
// the two common screens) in every look, written to screenshots/ for a person to look at; the PDF
// page with each of its seven tools: the images tool's empty list, the Office, compress and
// convert tools' lists of a few files, the others as they open. Where the process panel is
// painted, its three steps are painted inside it at each size: their border where the layout
// puts them. One test a look: each paints fifty-two screens.
class FrameEveryPage : public testing::TestWithParam<const char*> {};

TEST_P(FrameEveryPage, AtTheSizesPeopleUse) {
  if (!fontSidebar) {
    loadEmbeddedAssets();
    createFonts();
  }
  const struct {
    int w, h;
  } sizes[] = {{1034, 661}, {1040, 690}, {1366, 768}, {1920, 1080}};
  const struct {
    PDFTool tool;
    const char* name;  // after "page-pdf"
  } pdfStates[] = {{PDFTool::Images, ""},           {PDFTool::Office, "-office"}, {PDFTool::Merge, "-merge"},
                   {PDFTool::Compress, "-compress"}, {PDFTool::Convert, "-convert"}, {PDFTool::Edit, "-edit"},
                   {PDFTool::OCR, "-ocr"}};
  // No job has run: every step in its idle border (earlier tests leave a job's steps behind).
  pdfBusy = false;
  pdfStep = pdfProgress = 0;
  imageFiles.clear();
  officeFiles = {"C:\\Hujjatlar\\Yillik hisobot.docx", "C:\\Hujjatlar\\Byudjet.xlsx",
                 "C:\\Hujjatlar\\Taqdimot.pptx", "C:\\Hujjatlar\\Buyruq.docx"};
  compressFiles = convertFiles = {"C:\\Hujjatlar\\Shartnoma.pdf", "C:\\Hujjatlar\\Katalog.pdf",
                                  "C:\\Hujjatlar\\Hisobot.pdf", "C:\\Hujjatlar\\Ariza.pdf"};
  const char* look = GetParam();
  themeChoice = look;
  darkTheme = std::string(look) == "Dark";
  for (const auto& z : sizes) {
    clientWidth = z.w;
    clientHeight = z.h;
    const std::string at = "-" + std::to_string(z.w) + "x" + std::to_string(z.h) + "-" + look;
    for (const Page page : {Page::Home, Page::PDF, Page::Text, Page::Settings, Page::Video, Page::Help, Page::About}) {
      currentPage = page;
      for (const auto& state : pdfStates) {
        if (page != Page::PDF && state.tool != PDFTool::Images) break;
        pdfTool = state.tool;
        FrameCanvas c(z.w, z.h);
        c.paint();
        const std::string name = std::string("page-") + std::string(codeOf(page)) + state.name + at;
        EXPECT_TRUE(writeScreenshot(name, capturePicture(c.dc, 0, 0, z.w, z.h))) << name;
        if (page != Page::PDF || state.tool == PDFTool::OCR) continue;  // the OCR tool has no process panel
        const FrameGeometry g = frameGeometry(z.w, z.h);
        const PDFPageLayout l = pdfPageLayout(g.page.X, g.page.Y, g.page.W, g.page.H, g.compact, veryCompactUI(z.w, z.h));
        const Rect& p = l.panel;
        const PDFProcessLayout pl = pdfProcessLayout(p.X, p.Y, p.W, p.H, g.compact);
        const PDFTimelineLayout t = pdfTimelineLayout(pl.timeline.X, pl.timeline.Y, pl.timeline.W, pl.timeline.H, 0);
        for (const Rect& r : t.steps)
          EXPECT_EQ(GetPixel(c.dc, r.X, r.Y + r.H / 2), themeSurface(rgb(221, 230, 243))) << name << " step at " << r.Y;
      }
    }
  }
  officeFiles.clear();
  compressFiles.clear();
  convertFiles.clear();
  pdfTool = PDFTool::Images;
  themeChoice = "Blue";
  darkTheme = false;
  currentPage = Page::Home;
}
INSTANTIATE_TEST_SUITE_P(Looks, FrameEveryPage, testing::Values("Blue", "Light", "Dark"),
                         [](const testing::TestParamInfo<const char*>& i) { return std::string(i.param); });
