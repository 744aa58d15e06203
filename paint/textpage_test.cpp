/*
 * Checks the text page geometry against fixed rectangles for given page sizes, checks that the two
 * edit controls sit inside their panels below the title rule, and checks the mode-dependent panel
 * titles and the character counter's label.
 */
#include "paint/textpage.h"

#include <gtest/gtest.h>

TEST(TextPageLayout, PageOf1000x700) {
  // The second card starts 20 pixels past the first card's 490-pixel width, and the check panel
  // spans both cards and the gap.
  const TextPageLayout l = textPageLayout(250, 40, 1000, 700);  // cw = 490
  struct Case {
    const char* name;
    Rect got, want;
  } cases[] = {
      {"card 1", l.cards[0], {250, 90, 490, 92}},
      {"card 2", l.cards[1], {760, 90, 490, 92}},
      {"check panel", l.checkPanel, {250, 90, 1000, 92}},
      {"check title", l.checkTitle, {268, 102, 964, 30}},
      {"check text", l.checkText, {268, 139, 964, 32}},
      {"input panel", l.panels[0], {250, 200, 490, 496}},
      {"output panel", l.panels[1], {760, 200, 490, 496}},
      {"input title", l.titles[0], {268, 214, 316, 32}},
      {"output title", l.titles[1], {778, 214, 316, 32}},
      {"input line", l.lines[0], {266, 256, 458, 1}},
      {"output line", l.lines[1], {776, 256, 458, 1}},
      {"paste", l.paste, {598, 210, 126, 38}},
      {"clear", l.clear, {594, 648, 130, 36}},
      {"copy", l.copy, {1100, 210, 134, 38}},
      {"input counter", l.counters[0], {268, 650, 306, 32}},
      {"output counter", l.counters[1], {778, 650, 306, 32}},
      {"status", l.status, {252, 708, 996, 28}},
  };
  // Streaming the case name makes a failing expectation say which rectangle differs.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(TextPageLayout, OddWidthTruncates) {
  // A width of 1001 gives the same 490 column and the second card at 510, so the odd pixel is
  // dropped, not shared out.
  const TextPageLayout l = textPageLayout(0, 0, 1001, 600);  // cw = 490
  EXPECT_EQ(l.cards[1].X, 510);
  EXPECT_EQ(l.cards[1].W, 490);
}

TEST(TextControlsLayout, InsideThePanels) {
  struct Case {
    int x, y, w, h;
    Rect input, output;
  } cases[] = {
      {250, 40, 1000, 700, {264, 262, 458, 376}, {774, 262, 458, 376}},
      {0, 0, 801, 380, {14, 222, 358, 70}, {424, 222, 358, 70}},  // the height never drops under 70
  };
  for (const auto& c : cases) {
    const TextControlsLayout l = textControlsLayout(c.x, c.y, c.w, c.h);
    EXPECT_EQ(l.input, c.input);
    EXPECT_EQ(l.output, c.output);
    // Between the title line and the counters of its panel.
    const TextPageLayout p = textPageLayout(c.x, c.y, c.w, c.h);
    // The edit control starts below its panel's title rule and stays within the panel's left and
    // right edges.
    EXPECT_GT(l.input.Y, p.lines[0].Y);
    EXPECT_GE(l.input.X, p.panels[0].X);
    EXPECT_LE(l.output.X + l.output.W, p.panels[1].X + p.panels[1].W);
  }
}

TEST(TextPageLabels, Table) {
  // The output title depends on the mode: translate has its own title, while spell and grammar
  // share one.
  EXPECT_EQ(outputPanelTitle("translate"), "O‘girilgan matn");
  EXPECT_EQ(outputPanelTitle("spell"), "Tekshiruv natijasi");
  EXPECT_EQ(outputPanelTitle("grammar"), "Tekshiruv natijasi");
  EXPECT_EQ(checkPanelTitle("spell"), "Imlo tekshiruvi");
  EXPECT_EQ(checkPanelTitle("grammar"), "Grammatika tekshiruvi");
  EXPECT_EQ(counterText(0), "0 belgi");
  // The count is printed plainly, with no thousands separator.
  EXPECT_EQ(counterText(500000), "500000 belgi");
}
