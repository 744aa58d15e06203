/*
 * Checks the PDF tools' workspace against exact pixel numbers: the card layout of each tool, the
 * drop panel and its give-way forms in small windows, the list rows and left-out line, the panel's
 * words and colours, the looks, and the clicks. The layout checks call pdfWorkspaceLayout twice
 * where measuring matters: first with no fit, then with the heights and widths a painter would
 * measure. The click fixture clears the global file lists and results, answers the open dialogs
 * from a queue, and sets the hot rectangles as one paint would. Clicks then go through
 * pdfPageClickAt at a rectangle's centre, so the rectangles must be set before any click.
 */
#include "paint/pdftools.h"

#include <gtest/gtest.h>

#include "core/base/utf.h"
#include "core/shared/dialogs.h"
#include "core/base/path.h"
#include "core/shared/settings.h"
#include "core/shared/settings_test_env.h"
#include "core/shared/window_state.h"
#include "paint/home.h"
#include "paint/kit/theme.h"
#include "paint/layout.h"
#include "paint/pdfpage.h"
#include "pdf/inputs.h"
#include "pdf/jobs.h"
#include "text/filejob.h"
#include "tests/pdf_tool_words.h"
#include "tests/rect_checks.h"

namespace {

TEST(PDFWorkspaceLayout, ImagesIn662Pixels) {
  const PDFWorkspaceLayout l = pdfWorkspaceLayout(PDFWorkspaceKind::Images, 100, 40, 662, 800, false);
  // g and T sit 18 inside the card's x and y (100+18, 40+18), and i is the width less twice 18:
  // 662−36 = 626.
  EXPECT_EQ(l.g, 118);
  EXPECT_EQ(l.i, 626);
  EXPECT_EQ(l.T, 58);
  ASSERT_EQ(l.choices.size(), 2u);
  // The mode cards start 56 under T, two of 307 with 12 between: 307+12+307 = 626.
  EXPECT_EQ(l.choices[0], (Rect{118, 58 + 56, 307, 74}));
  EXPECT_EQ(l.choices[1], (Rect{118 + 319, 58 + 56, 307, 74}));
  // B, the panel's top, is 18 under the cards: 114+74+18 = 206, written here as 58+74+74.
  const int B = 58 + 74 + 74;
  EXPECT_EQ(l.panel, (Rect{118, B, 626, 150}));
  EXPECT_EQ(l.icon, (Rect{118 + 25, B + 27, 56, 56}));
  EXPECT_EQ(l.textX, 118 + 20 + 66 + 16);
  // The text column runs from 220 to 494, leaving 250 at the panel's right for the buttons.
  EXPECT_EQ(l.textX + l.textW, 118 + 626 - 250);
  // The add button's right edge, 544+182 = 726, sits 18 inside the inner right edge 744. The clear
  // button begins 8 under add's bottom (B+68).
  EXPECT_EQ(l.add, (Rect{100 + 444, B + 24, 182, 44}));
  EXPECT_EQ(l.clear, (Rect{100 + 444, B + 76, 182, 38}));
  // The list begins 16 under the panel (356+16 = 372) and ends 18 above the card's bottom 840, so
  // it is 450 high.
  EXPECT_EQ(l.list, (Rect{118, B + 166, 626, 40 + 800 - 18 - (B + 166)}));
  // A low workspace still gives its list 100 pixels, as long as they stay inside the card.
  EXPECT_EQ(pdfWorkspaceLayout(PDFWorkspaceKind::Images, 0, 0, 662, 440, false).list.H, 100);  // room 90
  // With y = 0 the list's top is 332. At 440 the room above the 18 margin is 90, and 100 is given
  // because 432 still ends inside 436. At 420 a list of 100 would pass 416, so it stops there: 84.
  EXPECT_EQ(pdfWorkspaceLayout(PDFWorkspaceKind::Images, 0, 0, 662, 420, false).list.H, 420 - 4 - 332);
  // In the compact Office form the list's bottom is likewise held 4 above the card's bottom.
  const PDFWorkspaceLayout low = pdfWorkspaceLayout(PDFWorkspaceKind::Office, 0, 0, 500, 440, true);
  EXPECT_EQ(low.list.Y, 374);
  EXPECT_EQ(low.list.Y + low.list.H, 440 - 4);
}

// At the least window the images panel's words beside its buttons would have a column of 132
// pixels: there the buttons go side by side under the lines, stacked across the panel (as
// measured, 100 high), and the list keeps its 100 pixels. Larger windows keep the buttons right.
TEST(PDFWorkspaceLayout, PanelWordsBesideOrAboveTheButtons) {
  // The measured height of the panel's lines stacked across the panel; it is passed only where
  // stacking is expected.
  const int linesH = 100;
  struct Case {
    int w, h;
    bool stacked;
  };
  // Three window sizes, of which only the least gives a text column under pdfLeastPanelTextW
  // beside the buttons.
  for (const Case& c : {Case{1040, 690, true}, Case{1366, 768, false}, Case{1920, 1080, false}}) {
    const FrameGeometry g = frameGeometry(c.w, c.h);
    // The workspace rectangle comes from the frame and page layouts, as the window computes them
    // for that size.
    const PDFPageLayout p = pdfPageLayout(g.page.X, g.page.Y, g.page.W, g.page.H, g.compact, veryCompactUI(c.w, c.h));
    const Rect& s = p.workspace;
    // The first pass, with no fit, decides whether the painter has to measure the stacked lines at
    // all.
    const PDFWorkspaceLayout first = pdfWorkspaceLayout(PDFWorkspaceKind::Images, s.X, s.Y, s.W, s.H, g.compact);
    EXPECT_EQ(first.textW < pdfLeastPanelTextW, c.stacked) << c.w;
    // The fit sets only stackedLinesH; it stays zero for the larger windows, so nothing gives way
    // there.
    const PDFWorkspaceLayout l = pdfWorkspaceLayout(PDFWorkspaceKind::Images, s.X, s.Y, s.W, s.H, g.compact,
                                                    PDFWorkspaceFit{c.stacked ? linesH : 0});
    EXPECT_EQ(l.stacked, c.stacked) << c.w;
    EXPECT_GE(l.textW, pdfLeastPanelTextW) << c.w;
    EXPECT_TRUE(inside(l.panel, l.add)) << c.w;
    EXPECT_TRUE(inside(l.panel, l.clear)) << c.w;
    EXPECT_FALSE(overlap(l.add, l.clear)) << c.w;
    EXPECT_LE(l.textX + l.textW, l.panel.X + l.panel.W - 16) << c.w;
    EXPECT_GE(l.list.H, 100) << c.w;
    EXPECT_LE(l.list.Y + l.list.H, s.Y + s.H) << c.w;
    EXPECT_GE(l.list.Y, l.panel.Y + l.panel.H) << c.w;
    if (c.stacked) {
      // The stacked text column is the one pdfStackedTextW gives from the first pass, the width
      // the painter measures the lines at.
      EXPECT_EQ(l.textW, pdfStackedTextW(first));
      EXPECT_GE(l.add.Y, l.panel.Y + 16 + linesH) << "the buttons under the lines";
    } else {
      EXPECT_GE(l.add.X, l.textX + l.textW) << c.w;
    }
  }
  // Where the list would fall under 100 pixels the buttons stay where they were ...
  const PDFWorkspaceLayout low = pdfWorkspaceLayout(PDFWorkspaceKind::Office, 0, 0, 470, 501, true, {linesH});
  const Rect beside = pdfWorkspaceLayout(PDFWorkspaceKind::Office, 0, 0, 470, 501, true).add;
  EXPECT_FALSE(low.stacked);
  EXPECT_FALSE(low.wide);
  EXPECT_EQ(low.add, beside);
  // ... and the words take the icon's column instead (246 pixels), the panel as high as they need.
  const PDFWorkspaceLayout wide = pdfWorkspaceLayout(PDFWorkspaceKind::Office, 0, 0, 470, 501, true, {linesH, 100});
  EXPECT_TRUE(wide.wide);
  EXPECT_EQ(wide.icon, Rect{});
  EXPECT_EQ(wide.textX, 14 + 16);
  EXPECT_EQ(wide.textW, 246);
  // In the wide form the panel is the lines' height plus 16 above and 16 below.
  EXPECT_EQ(wide.panel.H, 16 + 100 + 16);
  EXPECT_EQ(wide.add, beside);
  EXPECT_LE(wide.textX + wide.textW, wide.add.X - 16);
  EXPECT_GE(wide.list.H, 100);
  EXPECT_FALSE(pdfWorkspaceLayout(PDFWorkspaceKind::Office, 0, 0, 470, 501, true, {linesH, 120}).wide)
      << "the list would keep 97 pixels";
  // The stacked lines follow one another, each as high as measured, and wrap.
  PDFWorkspaceState st;
  // One measured height per line of the images panel; each line takes its own height instead of a
  // fixed one.
  const auto [lines, end] = stackPanelLines(pdfPanelLines(PDFWorkspaceKind::Images, st), {40, 32, 18});
  ASSERT_EQ(lines.size(), 3u);
  // The first line starts 16 under the panel's top, and each next one starts 4 under the one
  // before. The returned height, 94, leaves out the top 16.
  EXPECT_EQ(lines[0].dy, 16);
  EXPECT_EQ(lines[1].dy, 16 + 40 + 4);
  EXPECT_EQ(lines[2].dy, 16 + 40 + 4 + 32 + 4);
  EXPECT_EQ(lines[2].h, 18);
  EXPECT_EQ(end, 40 + 4 + 32 + 4 + 18);
  for (const PDFPanelLine& line : lines) EXPECT_EQ(line.format, textWrap);
}

// In the least windows the three tools' choices and drop panels show their words whole: the
// Office tool without its type tiles and with higher mode cards, the compress levels a line
// each, the convert cards with their titles only, and the panel's words stacked above the
// buttons or beside them in the icon's column; the list under it keeps 100 pixels. Larger
// windows keep the cards, tiles and panels they had.
TEST(PDFWorkspaceLayout, ToolWordsWholeInTheLeastWindows) {
  struct Case {
    int w, h;
    bool least;
  };
  // Three least windows and two larger ones; the images tool is skipped in the loop, as the checks
  // above cover it.
  for (const Case& c : {Case{1034, 661, true}, Case{1040, 690, true}, Case{1100, 710, true}, Case{1366, 768, false},
                        Case{1920, 1080, false}}) {
    const FrameGeometry g = frameGeometry(c.w, c.h);
    const PDFPageLayout p = pdfPageLayout(g.page.X, g.page.Y, g.page.W, g.page.H, g.compact, veryCompactUI(c.w, c.h));
    const Rect& s = p.workspace;
    for (const ToolWords& t : measuredToolWords) {
      if (t.kind == PDFWorkspaceKind::Images) continue;
      SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " tool " + std::to_string(int(t.kind)));
      // measuredLayout fills fit with the measured words; fit.choiceTitleW and fit.tileTitleW are
      // read from it below.
      PDFWorkspaceFit fit;
      const PDFWorkspaceLayout l = measuredLayout(t, s, g.compact, fit);
      // The layout without a fit gives the card widths the subtitles are wrapped against.
      const PDFWorkspaceLayout plain = pdfWorkspaceLayout(t.kind, s.X, s.Y, s.W, s.H, g.compact);
      // The choices: inside the card, apart, above the panel (the tiles between them).
      for (size_t j = 0; j < l.choices.size(); ++j) {
        const Rect& r = l.choices[j];
        EXPECT_TRUE(inside(s, r));
        EXPECT_LE(r.Y + r.H, l.panel.Y);
        for (size_t k = j + 1; k < l.choices.size(); ++k) EXPECT_FALSE(overlap(r, l.choices[k])) << j << " " << k;
        // A subtitle's height wrapped at the width of its card in the plain layout, in lines of
        // the small font.
        const int subH = wrappedH(t.subtitleW[j], pdfChoiceSubtitleW(t.kind, plain.choices[j]), smallH);
        // Format cards are checked by their parts, levels on one line by the row parts, and mode
        // or level cards by the card parts.
        if (t.kind == PDFWorkspaceKind::Convert) {
          const PDFFormatCardParts parts = pdfFormatCardParts(r, l.titlesOnly);
          EXPECT_GE(parts.title.W, t.titleW[j]);
          if (!l.titlesOnly) {
            EXPECT_GE(parts.subtitle.H, subH) << j;
          }
          EXPECT_TRUE(inside(r, parts.icon) && inside(r, parts.title));
        } else if (l.levelRows) {
          const PDFModeCardParts parts = pdfModeRowParts(r, fit.choiceTitleW);
          EXPECT_GE(parts.title.W, t.titleW[j]);
          EXPECT_GE(parts.subtitle.W, t.subtitleW[j]) << "one line";
          EXPECT_TRUE(inside(r, parts.subtitle));
        } else {
          const PDFModeCardParts parts = pdfModeCardParts(r, subH);
          EXPECT_GE(parts.title.W, t.titleW[j]);
          EXPECT_GE(parts.subtitle.H, subH) << j;
          EXPECT_TRUE(inside(r, parts.subtitle));
        }
      }
      // While the Office tiles show, each must leave room for the widest tile title and sit
      // between the mode cards and the panel.
      if (t.kind == PDFWorkspaceKind::Office && l.showTiles)
        for (const Rect& tile : l.tiles) {
          EXPECT_GE(tile.W - 78, fit.tileTitleW);
          EXPECT_GE(tile.Y, l.choices[0].Y + l.choices[0].H);
          EXPECT_LE(tile.Y + tile.H, l.panel.Y);
        }
      // The panel: its words in a column of 240 pixels or more, as high as they need, clear
      // of the buttons.
      EXPECT_TRUE(inside(l.panel, l.add) && inside(l.panel, l.clear));
      EXPECT_FALSE(overlap(l.add, l.clear));
      // Stacked lines start 16 under the panel's top and must end above the add button. Lines
      // beside the buttons must end 16 before the add button.
      if (l.stacked) {
        EXPECT_LE(l.panel.Y + 16 + linesHeight(t, l.textW), l.add.Y);
      } else {
        EXPECT_LE(l.textX + l.textW, l.add.X - 16);
      }
      // A line drawn on one line ("Office natijalarida matn Times New Roman 14 pt formatida
      // standartlashtiriladi.") is whole beside the buttons; stacked and wide lines wrap.
      if (!l.stacked && !l.wide) {
        // Beside the buttons there is no wrapping, so the widest one-line text must fit the column
        // whole.
        EXPECT_GE(l.textW, t.oneLineW);
      }
      if (l.wide) {
        EXPECT_LE(16 + linesHeight(t, l.textW) + 16, l.panel.H);
      }
      EXPECT_GE(l.list.H, 100);
      EXPECT_LE(l.list.Y + l.list.H, s.Y + s.H);
      EXPECT_GE(l.list.Y, l.panel.Y + l.panel.H);
      // A list of five files in the list's rectangle must show at least one row, which the
      // 100-pixel floor gives.
      const PDFListLayout list = pdfListLayout(PDFListKind::Simple, l.list.X, l.list.Y, l.list.W, l.list.H, 5, g.compact);
      EXPECT_FALSE(list.rowY.empty());
      // In the least windows every give-way is expected: Office drops its tiles, compress puts its
      // levels in rows, and convert shows titles only.
      if (c.least) {
        EXPECT_GE(l.textW, pdfLeastPanelTextW);
        EXPECT_TRUE(l.stacked || l.wide);
        EXPECT_EQ(l.showTiles, t.kind != PDFWorkspaceKind::Office);
        EXPECT_EQ(l.levelRows, t.kind == PDFWorkspaceKind::Compress);
        EXPECT_EQ(l.titlesOnly, t.kind == PDFWorkspaceKind::Convert);
      } else {
        // As before: the plain layout's cards, tiles and panel.
        EXPECT_FALSE(l.stacked || l.wide || l.levelRows || l.titlesOnly);
        EXPECT_TRUE(l.showTiles);
        EXPECT_EQ(l.choices, plain.choices);
        EXPECT_EQ(l.panel, plain.panel);
        EXPECT_EQ(l.list, plain.list);
        EXPECT_EQ(l.add, plain.add);
      }
    }
  }
}

// A mode card's subtitle ("Barcha rasmlar ketma-ket bitta PDF faylga") that needs two lines of
// 16 gets them in the 64-pixel card of the least window; the larger card and a one-line subtitle
// keep their places.
TEST(PDFWorkspaceLayout, ModeCardSubtitleLines) {
  struct Case {
    int h, subtitleH;
    bool moved;
  };
  // The default subtitle place is 20+34 = 54, and the card's lowest line is 2 above its bottom. In
  // 64 pixels, 54+32 = 86 passes 82, so title and subtitle move up. In 74 pixels, 86 fits under
  // 92. Three lines (48) cannot fit even when moved, so nothing moves and only whole lines show.
  for (const Case& c : {Case{64, 16, false}, Case{64, 32, true}, Case{74, 32, false}, Case{64, 48, false}}) {
    const Rect card{10, 20, 215, c.h};
    const PDFModeCardParts p = pdfModeCardParts(card, c.subtitleH);
    EXPECT_EQ(p.subtitle.Y == 20 + 34, !c.moved) << c.h << " " << c.subtitleH;
    EXPECT_GE(p.title.H, 22);
    EXPECT_LE(p.title.Y + p.title.H, p.subtitle.Y);
    EXPECT_LE(p.subtitle.Y + p.subtitle.H, card.Y + card.H - 2);
    if (c.subtitleH <= 32) {
      EXPECT_GE(p.subtitle.H, c.subtitleH) << c.h;
    }
  }
}

TEST(PDFWorkspaceLayout, TheOtherToolsAndTheCompactLayout) {
  const PDFWorkspaceLayout o = pdfWorkspaceLayout(PDFWorkspaceKind::Office, 0, 0, 662, 800, false);
  // Three tiles of 202 with 10 between fill 626. Their top, 166, is 18 under the mode cards
  // (74+74).
  EXPECT_EQ(o.tiles[0], (Rect{18, 18 + 74 + 74, 202, 74}));
  EXPECT_EQ(o.tiles[2], (Rect{18 + 424, 166, 202, 74})) << "all three the same width";
  // The Office panel starts 16 under the tiles: 166+74+16 = 256.
  EXPECT_EQ(o.panel.Y, 18 + 74 + 74 + 90);
  EXPECT_EQ(o.add.W, 170);
  // Office's add button is 170 wide, its right edge 18 inside the inner right edge.
  EXPECT_EQ(o.add.X, 662 - 18 - 170 - 18);

  const PDFWorkspaceLayout c = pdfWorkspaceLayout(PDFWorkspaceKind::Compress, 0, 0, 662, 800, false);
  ASSERT_EQ(c.choices.size(), 3u);
  // Level cards start 58 under T and are 82 high, 202 wide and 10 apart.
  EXPECT_EQ(c.choices[0], (Rect{18, 76, 202, 82}));
  EXPECT_EQ(c.choices[1], (Rect{18 + 212, 76, 202, 82}));
  EXPECT_EQ(c.choices[2], (Rect{18 + 424, 76, 626 - 424, 82})) << "the last third takes the rest";
  EXPECT_EQ(c.panel, (Rect{18, 18 + 82 + 76, 626, 150}));

  const PDFWorkspaceLayout v = pdfWorkspaceLayout(PDFWorkspaceKind::Convert, 0, 0, 661, 800, false);
  ASSERT_EQ(v.choices.size(), 4u);  // i = 625: left column 306, right the rest (307)
  // The format cards are in two rows 90 apart (78 high plus 12) and two columns 318 apart (306
  // plus 12).
  EXPECT_EQ(v.choices[0], (Rect{18, 76, 306, 78}));
  EXPECT_EQ(v.choices[1], (Rect{18 + 318, 76, 307, 78}));
  EXPECT_EQ(v.choices[2], (Rect{18, 76 + 90, 306, 78}));
  EXPECT_EQ(v.choices[3], (Rect{18 + 318, 166, 307, 78}));
  // The convert panel starts 16 under the second row (166+78+16 = 260) and is 144 high, with a
  // 54-pixel icon.
  EXPECT_EQ(v.panel, (Rect{18, 18 + 156 + 86, 625, 144}));
  EXPECT_EQ(v.icon.W, 54);
  EXPECT_EQ(v.textX + v.textW, 18 + 625 - 246);
  // The add button is 24 under the panel's top and 18 inside the inner right edge.
  EXPECT_EQ(v.add, (Rect{661 - 18 - 168 - 18, 260 + 24, 168, 44}));

  // The compact form: 14 margins, 64-pixel mode cards, a 126-pixel panel with a 48-pixel icon, and
  // a 146-pixel add button.
  const PDFWorkspaceLayout ic = pdfWorkspaceLayout(PDFWorkspaceKind::Images, 0, 0, 500, 600, true);
  EXPECT_EQ(ic.g, 14);
  EXPECT_EQ(ic.choices[0].H, 64);
  EXPECT_EQ(ic.panel, (Rect{14, 14 + 64 + 74, 472, 126}));
  EXPECT_EQ(ic.icon, (Rect{14 + 21, 152 + 23, 48, 48}));
  EXPECT_EQ(ic.textX, 14 + 16 + 58 + 16);
  EXPECT_EQ(ic.textX + ic.textW, 14 + 472 - 220);
  EXPECT_EQ(ic.add, (Rect{500 - 14 - 146 - 18, 152 + 24, 146, 44}));
  // Compact convert: the panel starts 16 under the second row of cards and is 122 high, with a
  // 46-pixel icon.
  const PDFWorkspaceLayout vc = pdfWorkspaceLayout(PDFWorkspaceKind::Convert, 0, 0, 500, 600, true);
  EXPECT_EQ(vc.panel, (Rect{14, 14 + 136 + 86, 472, 122}));
  EXPECT_EQ(vc.icon.W, 46);
}

TEST(PDFWorkspaceLists, RowsThatFitAndTheLeftOutLine) {
  // Image rows start 42 under the list's top, 40 apart. floor((400−48)/40) = 8 rows are shown, so
  // 12−8 = 4 are counted in the line.
  const PDFListLayout twelve = pdfListLayout(PDFListKind::Images, 10, 100, 600, 400, 12, false);
  EXPECT_EQ(twelve.rowY.size(), 8u);  // (400 − 48)/40
  EXPECT_EQ(twelve.rowY[1], 100 + 42 + 40);
  EXPECT_EQ(twelve.moreText, "+ yana 4 ta rasm");
  // The left-out line lies 26 above the bottom and is 18 high; the heading is 12 under the top.
  // Both are 16 inside each side (600−32 = 568).
  EXPECT_EQ(twelve.more, (Rect{26, 100 + 400 - 26, 568, 18}));
  EXPECT_EQ(twelve.heading, (Rect{26, 112, 568, 22}));
  // A list of 100 pixels fits floor(52/40) = 1 row and counts the other two.
  const PDFListLayout least = pdfListLayout(PDFListKind::Images, 0, 0, 600, 100, 3, false);
  EXPECT_EQ(least.rowY.size(), 1u);
  EXPECT_EQ(least.moreText, "+ yana 2 ta rasm");
  // Office rows are 42 apart: 352/42 = 8 rows, so eight files show whole, with no line and an
  // empty text.
  const PDFListLayout fits = pdfListLayout(PDFListKind::Office, 0, 0, 600, 400, 8, false);
  EXPECT_EQ(fits.rowY.size(), 8u);  // (400 − 48)/42 = 8
  EXPECT_EQ(fits.more, Rect{});
  EXPECT_EQ(fits.moreText, "");
  EXPECT_EQ(pdfListLayout(PDFListKind::Office, 0, 0, 600, 400, 9, false).moreText, "+ yana 1 ta fayl");
  // Compact PDF rows are 38 apart with 50 above and below.
  const PDFListLayout pdfs = pdfListLayout(PDFListKind::Compress, 0, 0, 600, 400, 20, true);
  EXPECT_EQ(pdfs.pitch, 38);
  // (400 − 50)/38 = 9, but the ninth row's icon (its top + 5 + 30 = 381) would cover the line at 375.
  EXPECT_EQ(pdfs.rowY.size(), 8u);
  EXPECT_EQ(pdfs.more.Y, 400 - 25);
  EXPECT_EQ(pdfs.moreText, "+ yana 12 ta PDF");
  // A list squeezed under 100 pixels shows its heading and the count of the rows left out.
  const PDFListLayout squeezed = pdfListLayout(PDFListKind::Office, 0, 0, 600, 62, 3, true);
  EXPECT_TRUE(squeezed.rowY.empty());
  EXPECT_EQ(squeezed.moreText, "+ yana 3 ta fayl");
  EXPECT_GE(squeezed.more.Y, squeezed.heading.Y + squeezed.heading.H);
  // At 44 pixels the line sits 2 under the compact heading's bottom (12+22).
  EXPECT_EQ(pdfListLayout(PDFListKind::Office, 0, 0, 600, 44, 3, true).more.Y, 12 + 22 + 2);
  // Rows left out: the last row's text and icon never run into the line that counts them.
  const PDFListLayout low = pdfListLayout(PDFListKind::Images, 0, 0, 600, 120, 20, true);
  EXPECT_EQ(low.rowY.size(), 1u);  // (120 − 48)/34 = 2, but the second row's text ends at 76 + 28 > 94
  EXPECT_EQ(low.moreText, "+ yana 19 ta rasm");
  EXPECT_EQ(pdfListLayout(PDFListKind::Images, 0, 0, 600, 120, 2, true).rowY.size(), 2u) << "none left out";
  // Over many heights, the last row's icon (5 down, 30 high for PDFs, 24 for Office files) always
  // ends above the left-out line.
  for (int h = 100; h < 400; h += 7)
    for (const bool compact : {false, true}) {
      const PDFListLayout l = pdfListLayout(PDFListKind::Compress, 0, 0, 600, h, 30, compact);
      if (l.rowY.size() > 1) {
        EXPECT_LE(l.rowY.back() + 5 + 30, l.more.Y) << h << " the icon above the line";
      }
      const PDFListLayout o = pdfListLayout(PDFListKind::Office, 0, 0, 600, h, 30, compact);
      if (o.rowY.size() > 1) {
        EXPECT_LE(o.rowY.back() + 5 + 24, o.more.Y) << h;
      }
    }
  // The simple list has its own heading box, 10 down and 24 high. No files means no rows.
  const PDFListLayout simple = pdfListLayout(PDFListKind::Simple, 0, 0, 600, 400, 0, false);
  EXPECT_EQ(simple.heading, (Rect{16, 10, 568, 24}));
  EXPECT_TRUE(simple.rowY.empty());
  EXPECT_EQ(pdfListText(PDFListKind::Simple).empty, "Ro‘yxat bo‘sh. Bir yoki bir nechta PDF fayl tanlang.");
}

TEST(PDFWorkspaceTexts, PanelLines) {
  PDFWorkspaceState s;
  s.statusKind = StatusKind::Success;
  s.mode = PDFMode::Combined;
  s.level = Compression::Low;
  s.target = ConvertTarget::JPG;
  // The lambda builds the lines anew on each call, so the state changes below show in the later
  // checks.
  auto line = [&](PDFWorkspaceKind k, size_t i) { return pdfPanelLines(k, s)[i]; };
  EXPECT_EQ(line(PDFWorkspaceKind::Images, 2).text, "Hozircha rasm tanlanmagan");
  // The count line takes the status colour, here the success one.
  EXPECT_EQ(line(PDFWorkspaceKind::Images, 2).colour, statusColor(StatusKind::Success));
  // The count line sits 92 down in the images panel, 94 in the compress panel; the convert panel's
  // first line is 22 down.
  EXPECT_EQ(line(PDFWorkspaceKind::Images, 2).dy, 92);
  EXPECT_EQ(line(PDFWorkspaceKind::Office, 1).text,
            "DOCX, XLSX va PPTX. Tanlangan Office fayllari bitta umumiy PDFga birlashtiriladi.");
  EXPECT_EQ(line(PDFWorkspaceKind::Compress, 2).text, "Hozircha PDF fayli tanlanmagan");
  EXPECT_EQ(line(PDFWorkspaceKind::Compress, 2).dy, 94);
  EXPECT_EQ(line(PDFWorkspaceKind::Convert, 2).text, "Ko‘p sahifali PDFda har bir sahifa alohida JPG bo‘ladi.");
  EXPECT_EQ(line(PDFWorkspaceKind::Convert, 3).text, "Tanlandi: 0 ta PDF  •  Natija: JPG");
  // The convert count line keeps its own fixed colour, even under a success status.
  EXPECT_EQ(line(PDFWorkspaceKind::Convert, 3).colour, rgb(124, 58, 237));
  EXPECT_EQ(line(PDFWorkspaceKind::Convert, 0).dy, 22);
  s.files = 3;
  s.mode = PDFMode::Separate;
  s.target = ConvertTarget::PowerPoint;
  EXPECT_EQ(line(PDFWorkspaceKind::Images, 2).text, "Tanlandi: 3 ta rasm");
  EXPECT_EQ(line(PDFWorkspaceKind::Office, 1).text,
            "DOCX, XLSX va PPTX. Har bir tanlangan Office fayli alohida PDFga aylantiriladi.");
  EXPECT_EQ(line(PDFWorkspaceKind::Office, 2).text, "Tanlandi: 3 ta Office fayli");
  // The compress count line names the chosen level after the file count.
  EXPECT_EQ(line(PDFWorkspaceKind::Compress, 2).text, "Tanlandi: 3 ta PDF  •  Daraja: Yengil");
  EXPECT_EQ(line(PDFWorkspaceKind::Convert, 2).text, "Slaydlarda asl sahifa ko‘rinishi maksimal darajada saqlanadi.");
  s.target = ConvertTarget::Excel;
  EXPECT_EQ(line(PDFWorkspaceKind::Convert, 2).text,
            "Office natijalarida matn Times New Roman 14 pt formatida standartlashtiriladi.");
  // Waiting compress results replace the count line with their summary.
  s.compressSummary = "3 ta PDF tayyor.";
  EXPECT_EQ(line(PDFWorkspaceKind::Compress, 2).text, "3 ta PDF tayyor.");
}

TEST(PDFWorkspaceLooks, CardsTilesAndTheClearButton) {
  const Color a = rgb(125, 82, 214);
  // An unchosen card without hover takes fixed colours, and none from its accent.
  EXPECT_EQ(modeCardLook(a, false, false), (WidgetLook{colorWhite, rgb(218, 228, 243), rgb(29, 57, 108), 1}));
  EXPECT_EQ(modeCardLook(a, false, true),
            (WidgetLook{blendColor(a, colorWhite, 0.92), blendColor(a, colorWhite, 0.38), a, 1}));
  EXPECT_EQ(modeCardLook(a, true, true), (WidgetLook{blendColor(a, colorWhite, 0.9), a, a, 1}));
  EXPECT_EQ(formatChoiceLook(a, false, false).border, rgb(219, 229, 243));
  EXPECT_EQ(formatChoiceLook(a, false, true).fill, blendColor(a, colorWhite, 0.95));
  EXPECT_EQ(formatChoiceLook(a, true, false).border, a);
  EXPECT_EQ(officeTypeTileLook(a).border, blendColor(a, colorWhite, 0.28));
  // A disabled clear button ignores hover: fill and border are the same pale red, and the label is
  // near white.
  EXPECT_EQ(clearActionButtonLook(true, false), (WidgetLook{rgb(235, 180, 180), rgb(235, 180, 180), rgb(255, 245, 245), 1}));
  EXPECT_EQ(clearActionButtonLook(false, true).fill, rgb(224, 63, 63));
  EXPECT_EQ(clearActionButtonLook(true, true).fill, rgb(188, 39, 39));
  // The Office list shows a .PPTX file's extension in its own accent.
  EXPECT_EQ(badgeText("C:\\Taqdimot.PPTX"), "PPTX");
  EXPECT_EQ(formatAccent(lowerExtension("C:\\Taqdimot.PPTX")), rgb(211, 84, 52));
}

// The four tools' clicks on the globals, as the window makes them.
class PDFWorkspaceClicks : public SettingsFolderTest {
 protected:
  // Answers are taken front first, one per file dialog; none left, or an empty one, cancels that
  // dialog.
  std::vector<std::string> answers;  // multi-select answers: the dialog's buffer, "" cancels
  std::vector<std::string> titles;   // the open dialogs' titles
  std::optional<ScopedDialogSeam> seam;
  TempDir files;

  // Each test starts on the PDF page with all four lists and their results empty, so no files
  // carry over from another test.
  void SetUp() override {
    SettingsFolderTest::SetUp();
    appSettings.RememberLastFolder = false;
    DialogSeam s;
    // Every message box is answered with 1 without showing.
    s.messageBox = [](const MessageBoxRequest&) { return 1; };
    s.fileDialog = [this](const FileDialogRequest& r) {
      titles.push_back(r.title);
      FileDialogReply reply;
      if (answers.empty()) return reply;
      const std::string a = answers.front();
      answers.erase(answers.begin());
      if (a.empty()) return reply;
      reply.ok = true;
      // The reply buffer is the UTF-16 path closed by two NULs, as a multi-select dialog's buffer
      // ends.
      reply.buffer = toUTF16(a) + u'\0' + u'\0';
      return reply;
    };
    seam.emplace(s);
    currentPage = Page::PDF;
    pdfBusy = false;
    for (auto* l : {&imageFiles, &officeFiles, &compressFiles, &convertFiles}) l->clear();
    imageCombinedResult.clear();
    imageSeparateResults.clear();
    officeCombinedResult.clear();
    officeSeparateResults.clear();
    compressResults.clear();
    convertResults.clear();
    // Step 2 and progress 60 are nonzero so a test can see whether a click resets them or leaves
    // them.
    pdfStep = 2;
    pdfProgress = 60;
    // One paint's rectangles of the shown tool.
    pdfModeCombinedRect = {0, 100, 200, 74};
    pdfModeSeparateRect = {212, 100, 200, 74};
    for (int k = 0; k < 3; ++k) compressLevelRects[size_t(k)] = {k * 150, 100, 140, 82};
    for (int k = 0; k < 4; ++k) convertTargetRects[size_t(k)] = {k * 150, 100, 140, 78};
    imageAddRect = officeAddRect = compressAddRect = convertAddRect = {500, 300, 170, 44};
    imageClearRect = officeClearRect = compressClearRect = convertClearRect = {500, 352, 170, 38};
    pdfActionRect = {700, 700, 300, 50};
  }
  void TearDown() override {
    seam.reset();
    SettingsFolderTest::TearDown();
  }
  // Runs the window's click test on the shown tool at a target's centre.
  static bool click(const Rect& r) { return pdfPageClickAt(r.X + r.W / 2, r.Y + r.H / 2); }
  std::string file(const std::string& name) {
    const std::string p = files.file(name);
    // Each chosen file is written with a PDF header line, so it exists on disk when the dialog
    // returns it.
    EXPECT_TRUE(writeFile(p, "%PDF-1.4\n"));
    return p;
  }
  static pdfUtilityResultItem item() { return {"x", "a.pdf", "C:\\a.pdf", 1, 1}; }
};

TEST_F(PDFWorkspaceClicks, ImageModesKeepTheProgressOfficeModesResetIt) {
  pdfTool = PDFTool::Images;
  imageCombinedResult = "%PDF-c";
  imageSeparateResults = {{"%PDF-s", "a.pdf", "a.png"}};
  // An images mode click clears both kinds of waiting results and sets a normal status, but keeps
  // the progress at 60.
  ASSERT_TRUE(click(pdfModeSeparateRect));
  EXPECT_EQ(imagePDFMode, PDFMode::Separate);
  EXPECT_TRUE(imageCombinedResult.empty());
  EXPECT_TRUE(imageSeparateResults.empty());
  EXPECT_EQ(pdfStatus, "Har bir rasm alohida PDF fayl sifatida saqlanadi.");
  EXPECT_EQ(pdfStatusKind, StatusKind::Normal);
  EXPECT_EQ(pdfProgress, 60);
  ASSERT_TRUE(click(pdfModeCombinedRect));
  EXPECT_EQ(pdfStatus, "Barcha tanlangan rasmlar bitta ko‘p sahifali PDFga birlashtiriladi.");

  pdfTool = PDFTool::Office;
  officeCombinedResult = "%PDF-o";
  officeCombinedName = "a.pdf";
  // The same shared card on the Office tool sets Office's mode, clears its combined result and
  // name, and resets step and progress to 0.
  ASSERT_TRUE(click(pdfModeSeparateRect));
  EXPECT_EQ(officePDFMode, PDFMode::Separate);
  EXPECT_EQ(imagePDFMode, PDFMode::Combined) << "the shared cards choose the shown tool's mode";
  EXPECT_TRUE(officeCombinedResult.empty());
  EXPECT_TRUE(officeCombinedName.empty());
  EXPECT_EQ(pdfProgress, 0);
  EXPECT_EQ(pdfStep, 0);
  EXPECT_EQ(pdfStatus, "Har bir Office fayli alohida PDF fayl sifatida tayyorlanadi.");
}

TEST_F(PDFWorkspaceClicks, LevelsAndTargets) {
  pdfTool = PDFTool::Compress;
  compressResults = {item()};
  // The third level card chooses Extreme, clears the waiting results, resets the progress and
  // brings back the action button's start label.
  ASSERT_TRUE(click(compressLevelRects[2]));
  EXPECT_EQ(compressionLevel, Compression::Extreme);
  EXPECT_EQ(pdfStatus, "Siqish darajasi tanlandi: Maksimal.");
  EXPECT_TRUE(compressResults.empty());
  EXPECT_EQ(pdfProgress, 0);
  EXPECT_EQ(pdfButtonLook(currentPDFPanelState(), false, {}).label, "PDF hajmini kichraytirish");
  ASSERT_TRUE(click(compressLevelRects[0]));
  EXPECT_EQ(compressionLevel, Compression::Low);
  // A level chosen here changes only the tool's level; the saved setting stays Recommended.
  EXPECT_EQ(appSettings.CompressionLevel, Compression::Recommended) << "the settings page keeps its own default";

  pdfTool = PDFTool::Convert;
  convertResults = {item()};
  // Target cards are in the order jpg, word, powerpoint, excel, so the third chooses PowerPoint.
  ASSERT_TRUE(click(convertTargetRects[2]));
  EXPECT_EQ(pdfConvertTarget, ConvertTarget::PowerPoint);
  EXPECT_EQ(pdfStatus, "Natija formati tanlandi: PowerPoint.");
  EXPECT_TRUE(convertResults.empty());
  ASSERT_TRUE(click(convertTargetRects[3]));
  EXPECT_EQ(pdfConvertTarget, ConvertTarget::Excel);
}

TEST_F(PDFWorkspaceClicks, AddAndClear) {
  pdfTool = PDFTool::Compress;
  compressResults = {item()};
  const std::string a = file("a.pdf");
  answers = {a};
  // The add click opens the dialog with the tool's own title, keeps the chosen file, and clears
  // the old results.
  ASSERT_TRUE(click(compressAddRect));
  EXPECT_EQ(titles.back(), "Hajmini kichraytirish uchun PDF fayllarini tanlang");
  EXPECT_EQ(compressFiles, std::vector<std::string>{a});
  EXPECT_EQ(pdfStatus, "1 ta PDF tanlandi. Siqish darajasini tanlab jarayonni boshlang.");
  EXPECT_TRUE(compressResults.empty());

  pdfTool = PDFTool::Convert;
  answers = {a};
  ASSERT_TRUE(click(convertAddRect));
  EXPECT_EQ(titles.back(), "JPG, Word, PowerPoint yoki Excelga aylantirish uchun PDF fayllarini tanlang");
  EXPECT_EQ(pdfStatus, "1 ta PDF tanlandi. Natija formatini tanlab konvertatsiyani boshlang.");
  convertResults = {item()};
  pdfStep = 3;
  // Clear empties the list and the results and resets the step from 3 to 0; the compress list is
  // left as it was.
  ASSERT_TRUE(click(convertClearRect));
  EXPECT_TRUE(convertFiles.empty());
  EXPECT_TRUE(convertResults.empty());
  EXPECT_EQ(pdfStep, 0);
  EXPECT_EQ(pdfStatus, "JPG, Word, PowerPoint yoki Excelga aylantirish uchun PDF tanlang.");
  EXPECT_EQ(compressFiles.size(), 1u) << "another tool's list stays";

  pdfTool = PDFTool::Images;
  const std::string png = files.file("rasm.png");
  ASSERT_TRUE(writeFile(png, "png"));
  answers = {png};
  ASSERT_TRUE(click(imageAddRect));
  EXPECT_EQ(imageFiles, std::vector<std::string>{png});
  imageCombinedResult = "%PDF-c";
  imageCombinedName = "rasm.pdf";
  // Clearing the images tool also drops the waiting combined result's name.
  ASSERT_TRUE(click(imageClearRect));
  EXPECT_TRUE(imageFiles.empty());
  EXPECT_TRUE(imageCombinedName.empty());
  EXPECT_EQ(pdfStatus, "Rasm fayllarini tanlang.");

  // With its list empty the clear button is no target: the click falls through and hits nothing.
  pdfStatus = "kept";
  // With the list empty the clear rectangle is no target, so pdfPageClickAt returns false and the
  // status stays.
  EXPECT_FALSE(click(imageClearRect));
  EXPECT_EQ(pdfStatus, "kept");
  pdfTool = PDFTool::Office;
  EXPECT_FALSE(click(officeClearRect));
  // A cancelled dialog adds nothing.
  answers = {""};
  // A cancelled dialog still counts as a hit on add, but adds no file and leaves the status alone.
  ASSERT_TRUE(click(officeAddRect));
  EXPECT_TRUE(officeFiles.empty());
  EXPECT_EQ(pdfStatus, "kept");
}

TEST_F(PDFWorkspaceClicks, TargetsInHoverOrder) {
  compressFiles = {"C:\\a.pdf"};
  // With one compress file the targets are the three levels, then add, then clear.
  const auto t = pdfWorkspaceTargets(PDFTool::Compress);
  ASSERT_EQ(t.size(), 5u);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(t[size_t(k)].id, hoverCompressLevel + k);
  EXPECT_EQ(t[3].id, hoverCompressAdd);
  EXPECT_EQ(t[4].id, hoverCompressClear);
  // Convert has four targets before add and no clear, since its list is empty.
  const auto v = pdfWorkspaceTargets(PDFTool::Convert);
  ASSERT_EQ(v.size(), 5u) << "no clear button while convertFiles is empty";
  EXPECT_EQ(v[3].id, hoverConvertTarget + 3);
  EXPECT_EQ(v[4].id, hoverConvertAdd);
  const auto o = pdfWorkspaceTargets(PDFTool::Office);
  // Images and Office have their two mode cards first, so add comes third.
  EXPECT_EQ(o[2].id, hoverOfficeAdd);
  EXPECT_EQ(pdfWorkspaceTargets(PDFTool::Images)[2].id, hoverImagesAdd);
}

}  // namespace

// A "Tozalash" with nothing to clear reads as one that cannot act in every look: its fill apart
// from the usable one's and its label fainter on it than the usable label, on the PDF tools as
// on the home page.
TEST(PDFWorkspaceLooks, ADisabledClearIsFadedInEveryLook) {
  // A clear button's look while it can act and while it cannot, for one place.
  struct Pair {
    const char* where;
    WidgetLook usable, disabled;
  };
  // The home page's button looks are turned into widget looks, each with fill and border the same
  // colour.
  const ButtonLook homeOn = clearButtonLook(true, false), homeOff = clearButtonLook(false, false);
  const Pair pairs[] = {
      {"pdf", clearActionButtonLook(false, true), clearActionButtonLook(false, false)},
      {"home", {homeOn.colour, homeOn.colour, homeOn.label, 1}, {homeOff.colour, homeOff.colour, homeOff.label, 1}},
  };
  // Each theme choice is checked; only "Dark" uses the dark surfaces.
  for (const auto& [choice, dark] : {std::pair{"Blue", false}, std::pair{"Light", false}, std::pair{"Dark", true}})
    for (const Pair& p : pairs) {
      // Fills and labels are first mapped through the theme, as the painters draw them.
      const Color onFill = themeSurfaceFor(p.usable.fill, choice, dark), offFill = themeSurfaceFor(p.disabled.fill, choice, dark);
      const Color onText = themeTextFor(p.usable.text, dark), offText = themeTextFor(p.disabled.text, dark);
      // The two fills must differ by a contrast of at least 1.5. The disabled label must be faint
      // on its fill (under 2.0) and fainter than the usable label on its own.
      EXPECT_GE(contrastRatio(onFill, offFill), 1.5) << p.where << " " << choice;
      EXPECT_LT(contrastRatio(offText, offFill), 2.0) << p.where << " " << choice;
      EXPECT_LT(contrastRatio(offText, offFill), contrastRatio(onText, onFill)) << p.where << " " << choice;
      // A faded red, never a grey of the dark surfaces.
      EXPECT_GE(redOf(offFill) - greenOf(offFill), 40) << p.where << " " << choice;
    }
}
