#include "paint/layout.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>

#include "paint/home.h"
#include "paint/ocr.h"
#include "paint/pdfpage.h"
#include "paint/pdftools.h"
#include "paint/sidebar.h"
#include "tests/pdf_tool_words.h"

TEST(Layout, Breakpoints) {
  struct Case {
    int w, h;
    bool compact, tight;
  } cases[] = {
      {1279, 900, true, false}, {1280, 820, false, false}, {1280, 819, true, false},
      {1049, 900, true, true},  {1050, 700, true, false},  {1400, 699, true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compactUI(c.w, c.h), c.compact) << c.w << "x" << c.h;
    EXPECT_EQ(veryCompactUI(c.w, c.h), c.tight) << c.w << "x" << c.h;
  }
}

TEST(Layout, FrameGeometry) {
  struct Case {
    int w, h;
    int margin, padding, cardW, cardH, shadowDY;
    Rect page;
  } cases[] = {
      // The normal layout's sidebar is 250 wide, so that its subtitles fit their lines.
      {1920, 1080, 18, 18, 1884, 1044, 8, {286, 36, 1598, 1008}},
      {1279, 900, 10, 12, 1259, 880, 4, {252, 22, 1005, 856}},
      {790, 600, 10, 12, 770, 580, 4, {252, 22, 516, 556}},
      {770, 600, 4, 12, 762, 592, 4, {246, 16, 508, 568}},  // card under 760 wide: margin 4
      {1300, 575, 4, 12, 1292, 567, 4, {246, 16, 1038, 543}},
  };
  for (const auto& c : cases) {
    FrameGeometry g = frameGeometry(c.w, c.h);
    EXPECT_EQ(g.margin, c.margin) << c.w << "x" << c.h;
    EXPECT_EQ(g.padding, c.padding) << c.w << "x" << c.h;
    EXPECT_EQ(g.cardW, c.cardW) << c.w << "x" << c.h;
    EXPECT_EQ(g.cardH, c.cardH) << c.w << "x" << c.h;
    EXPECT_EQ(g.shadowDX, 5);
    EXPECT_EQ(g.shadowDY, c.shadowDY) << c.w << "x" << c.h;
    EXPECT_EQ(g.page, c.page) << c.w << "x" << c.h;
    EXPECT_EQ(g.sidebarW, g.compact ? 230 : 250) << c.w << "x" << c.h;
  }
}

TEST(Layout, SidebarItemsFollowTheTableOfOffsets) {
  const int normal[] = {18, 81, 144, 207, 270, 333, 396};
  const int compact[] = {12, 63, 114, 165, 216, 267, 318};
  for (int i = 0; i < sidebarItemCount; ++i) {
    EXPECT_EQ(sidebarItemRect(i, 18, 18, 230, false), (Rect{28, 18 + normal[i], 210, 56}));
    EXPECT_EQ(sidebarItemRect(i, 10, 10, 230, true), (Rect{20, 10 + compact[i], 210, 46}));
  }
  // The normal layout's text column holds the widest subtitle, "Foydalanish bo‘yicha darslar"
  // (152 pixels as measured in the small font), beside the 42-pixel badge.
  EXPECT_GE(sidebarItemRect(4, 18, 18, sidebarNormalWidth, false).W - 42 - 32, 152);
  layoutSidebarItems(18, 18, 230, false);
  EXPECT_EQ(navHomeRect.Y, 36);
  EXPECT_EQ(navPDFRect.Y, 99);
  EXPECT_EQ(navTextRect.Y, 162);
  EXPECT_EQ(navAboutRect.Y, 414);
}

TEST(Sidebar, ItemLooksAndAuthorCard) {
  auto sel = sidebarItemLook(true, true, 56, false);
  EXPECT_EQ(sel.fill, colorWhite);
  EXPECT_EQ(sel.titleColor, rgb(20, 67, 153));
  EXPECT_TRUE(sel.subtitle);
  EXPECT_EQ(sel.badge, 42);
  auto hot = sidebarItemLook(false, true, 46, true);
  EXPECT_EQ(hot.fill, rgb(24, 66, 140));
  EXPECT_EQ(hot.border, rgb(59, 111, 198));
  EXPECT_FALSE(hot.subtitle);
  EXPECT_EQ(hot.badge, 38);
  EXPECT_EQ(sidebarItemLook(false, false, 56, false).fill, rgb(18, 56, 125));

  for (bool compact : {false, true}) {
    auto a = authorCardLayout(18, 18, 230, 1044, compact);
    EXPECT_EQ(a.card.Y + a.card.H, 18 + 1044 - 18) << compact;  // 18 above the bottom
    EXPECT_EQ(a.phone.Y, 18 + 1044 - 44);
  }
}

// Every page that has steps or a list, laid out in the frame at the window sizes people use: the
// least window (1050 × 700 in Windows 10's frame leaves 1034 × 661 inside), the screenshots of CI,
// a low narrow window, and the two common screens. Each shows its three steps inside its panel
// and at least one row of a list of five files.
TEST(Layout, EveryPageShowsItsStepsAndAListRowAtEverySize) {
  struct Size {
    int w, h;
  } sizes[] = {{1034, 661}, {1040, 690}, {1100, 710}, {1366, 768}, {1920, 1080}};
  auto inside = [](const Rect& in, const Rect& r) {
    return r.W > 0 && r.H > 0 && r.X >= in.X && r.Y >= in.Y && r.X + r.W <= in.X + in.W && r.Y + r.H <= in.Y + in.H;
  };
  for (const Size& z : sizes) {
    SCOPED_TRACE(std::to_string(z.w) + "x" + std::to_string(z.h));
    const FrameGeometry g = frameGeometry(z.w, z.h);
    const bool tight = veryCompactUI(z.w, z.h);
    const Rect& pg = g.page;

    // The PDF page: the tabs, the process panel and the lists of the four tools.
    const PDFPageLayout page = pdfPageLayout(pg.X, pg.Y, pg.W, pg.H, g.compact, tight);
    for (const Rect& tab : page.grid.tabs) {
      const PDFTabParts p = pdfTabParts(tab);
      EXPECT_TRUE(inside(tab, p.icon) && inside(tab, p.title) && inside(tab, p.subtitle));
      EXPECT_GE(p.title.W, 120) << "room for a title of two words";
    }
    const Rect& pn = page.panel;
    const PDFProcessLayout proc = pdfProcessLayout(pn.X, pn.Y, pn.W, pn.H, g.compact);
    const Rect& tl = proc.timeline;
    EXPECT_TRUE(inside(pn, tl));
    EXPECT_LE(tl.Y + tl.H, proc.summary.Y) << "above the summary box";
    const PDFTimelineLayout steps = pdfTimelineLayout(tl.X, tl.Y, tl.W, tl.H, 0);
    EXPECT_TRUE(steps.showSteps);
    for (const Rect& s : steps.steps) EXPECT_TRUE(inside(tl, s));
    // A step's title line (22 pixels from its title offset) stays inside the step.
    const PDFStepLook look = pdfStepLook(1, 0, false, 0, steps.stepH, "");
    EXPECT_LE(look.titleY + 22, steps.stepH);
    EXPECT_LE(look.iconBox, steps.stepH);
    const Rect& ws = page.workspace;
    // The tools' layouts as painted: their words measured.
    const PDFListKind lists[] = {PDFListKind::Images, PDFListKind::Office, PDFListKind::Compress, PDFListKind::Simple};
    for (size_t t = 0; t < std::size(measuredToolWords); ++t) {
      const PDFWorkspaceKind kind = measuredToolWords[t].kind;
      const PDFListKind list = lists[t];
      PDFWorkspaceFit fit;
      const PDFWorkspaceLayout w = measuredLayout(measuredToolWords[t], ws, g.compact, fit);
      EXPECT_TRUE(inside(ws, w.list)) << int(kind);
      const PDFListLayout l = pdfListLayout(list, w.list.X, w.list.Y, w.list.W, w.list.H, 5, g.compact);
      ASSERT_FALSE(l.rowY.empty()) << int(kind);
      EXPECT_LE(l.rowY.back() + l.pitch - 3, w.list.Y + w.list.H) << int(kind);
    }
    // The OCR tool's three step rows, above its status.
    const OCRLayout ocr = ocrLayout(page.work.X, page.work.Y, page.work.W, page.work.H);
    for (const Rect& r : ocr.rows) EXPECT_TRUE(inside(ocr.right, r));
    EXPECT_LE(ocr.rows[2].Y + ocr.rows[2].H, ocr.status.Y);

    // The home page's process panel.
    const HomeSplit split = homeSplit(pg.X, pg.Y, pg.W, pg.H, g.compact);
    const Rect& hp = split.panel;
    const HomePanelLayout home = homePanelLayout(hp.X, hp.Y, hp.W, hp.H, g.compact);
    EXPECT_LE(home.timeline.Y + home.timeline.H, home.statusBox.Y);
    for (const Rect& s : timelineLayout(home.timeline.X, home.timeline.Y, home.timeline.W, home.timeline.H, 0).steps)
      EXPECT_TRUE(inside(home.timeline, s));
    EXPECT_TRUE(inside(home.card, home.convert));
  }
}
