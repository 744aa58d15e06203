/*
 * Checks ocrLayout against hand-worked rectangles, the breakpoints at a side width of 250 and a
 * height of 610, the 50-pixel floor of the result box, the truncation of the bar width, and how
 * step words and enabled buttons follow each OCRView state.
 */
#include "paint/ocr.h"

#include <gtest/gtest.h>

namespace {

TEST(OCRLayout, CardsButtonsAndTheResultBox) {
  // 900 wide: side = 300, main = 600.
  const OCRLayout l = ocrLayout(10, 20, 900, 700);
  // The left card is main-18 = 582 wide, starting at x = 10.
  EXPECT_EQ(l.left, (Rect{10, 20, 582, 700}));
  // x+16 = 26, y+76 = 96, and main-50 = 550.
  EXPECT_EQ(l.zone, (Rect{26, 96, 550, 102}));
  EXPECT_EQ(l.choose, (Rect{434, 106, 130, 36}));
  EXPECT_EQ(l.clear, (Rect{434, 152, 130, 36}));
  EXPECT_EQ(l.copy, (Rect{430, 216, 134, 36}));
  // The height is max(50, 700-270) = 430.
  EXPECT_EQ(l.output, (Rect{38, 262, 526, 430}));
  EXPECT_EQ(l.right, (Rect{610, 20, 300, 700}));
  EXPECT_EQ(l.track, (Rect{628, 98, 264, 10}));
  EXPECT_TRUE(l.tallRows);
  // Each row step is 70+8 = 78, so rows[2].Y = 20+104+156 = 280.
  EXPECT_EQ(l.rows[2], (Rect{626, 124 + 2 * 78, 268, 70}));
  // The status sits at y+h-206 = 20+700-206 = 514.
  EXPECT_EQ(l.status, (Rect{626, 514, 268, 54}));
  EXPECT_EQ(l.start, (Rect{626, 574, 268, 42}));
  EXPECT_EQ(l.save, (Rect{626, 624, 268, 38}));
  EXPECT_EQ(l.send, (Rect{626, 670, 268, 36}));
}

// 600/3 = 200 is raised to the minimum of 250; a height of 609 gives short rows and an output of
// 609-270 = 339; a height of 300 gives 30, which is lifted to 50.
TEST(OCRLayout, NarrowAndShortPages) {
  struct Case {
    int w, h, side, rowH, outputH;
  } cases[] = {
      {600, 609, 250, 24, 339},  // side never under 250; short rows under 610
      {750, 610, 250, 70, 340},
      {1200, 300, 400, 24, 50},  // the result box keeps 50 pixels
  };
  for (const auto& c : cases) {
    const OCRLayout l = ocrLayout(0, 0, c.w, c.h);
    EXPECT_EQ(l.right.W, c.side) << c.w;
    EXPECT_EQ(l.right.X, c.w - c.side) << c.w;
    EXPECT_EQ(l.rows[1].H, c.rowH) << c.h;
    EXPECT_EQ(l.rows[1].Y, 104 + c.rowH + 8) << c.h;
    EXPECT_EQ(l.output.H, c.outputH) << c.h;
  }
}

TEST(OCRLayout, BarWidth) {
  EXPECT_EQ(ocrBarWidth(264, 0), 0);
  // 264·5/100 = 13.2, which truncates to 13.
  EXPECT_EQ(ocrBarWidth(264, 5), 13);
  EXPECT_EQ(ocrBarWidth(264, 100), 264);
}

// The third case sets ready to false, which turns start off even though files are present; the
// busy case turns off every button, including clear.
TEST(OCRView, WordsAndButtonsFollowTheState) {
  EXPECT_EQ(ocrZoneText(0), "PDF tanlang yoki shu yerga tashlang");
  EXPECT_EQ(ocrZoneText(3), "3 ta PDF tanlandi");

  struct Case {
    OCRView v;
    const char *files, *extract, *result;
    OCRButtonsEnabled on;
  } cases[] = {
      {{0, false, false}, "Kutilmoqda", "Kutilmoqda", "Kutilmoqda", {true, false, false, false, false, false}},
      {{2, false, false}, "2 ta fayl", "Kutilmoqda", "Kutilmoqda", {true, true, false, true, false, false}},
      {{2, false, false, false}, "2 ta fayl", "Kutilmoqda", "Kutilmoqda", {true, true, false, false, false, false}},
      {{2, true, false}, "2 ta fayl", "Ishlanmoqda...", "Kutilmoqda", {false, false, false, false, false, false}},
      {{2, false, true}, "2 ta fayl", "Kutilmoqda", "Tayyor", {true, true, true, true, true, true}},
      {{0, false, true}, "Kutilmoqda", "Kutilmoqda", "Tayyor", {true, true, true, false, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v.files << c.v.busy << c.v.result);
    EXPECT_EQ(ocrStepWord(0, c.v), c.files);
    EXPECT_EQ(ocrStepWord(1, c.v), c.extract);
    EXPECT_EQ(ocrStepWord(2, c.v), c.result);
    const OCRButtonsEnabled on = ocrButtonsEnabled(c.v);
    EXPECT_EQ(on.choose, c.on.choose);
    EXPECT_EQ(on.clear, c.on.clear);
    EXPECT_EQ(on.copy, c.on.copy);
    EXPECT_EQ(on.start, c.on.start);
    EXPECT_EQ(on.save, c.on.save);
    EXPECT_EQ(on.send, c.on.send);
  }
  EXPECT_EQ(ocrShortRow(1, {1, true, false}), "Matnni ajratish - Ishlanmoqda...");
}

}  // namespace
