// The merge grid's geometry: columns, rows, cards per screen, the pager's steps and clamp,
// and the drag target.
#include "paint/mergegrid.h"

#include <gtest/gtest.h>

namespace {
// 662 wide: inner width 630; 694 high: a grid box 500 high under the order row.
MergeGridInput pagesInput(int count, int scroll) { return {100, 50, 662, 694, false, true, true, count, scroll}; }
}  // namespace

TEST(MergeGrid, ColumnsRowsAndCards) {
  const struct {
    MergeGridInput in;
    int columns, rows, first, last;
  } cases[] = {
      {pagesInput(20, 0), 3, 2, 0, 6},
      {pagesInput(20, 19), 3, 2, 19, 20},                         // one card alone
      {pagesInput(20, 40), 3, 2, 19, 20},                         // clamped to the last card
      {pagesInput(20, -5), 3, 2, 0, 6},
      {pagesInput(4, 0), 3, 2, 0, 4},
      {{0, 0, 662, 694, false, false, true, 20, 0}, 2, 2, 0, 4},  // files: 210 x 154
      {{0, 0, 662, 694, true, true, true, 20, 0}, 4, 2, 0, 8},    // compact: 120 x 148, f 12
      {{0, 0, 100, 100, false, true, true, 3, 0}, 1, 1, 0, 1},    // never below one of each
  };
  for (const auto& c : cases) {
    const MergeGridLayout l = mergeGridLayout(c.in);
    EXPECT_EQ(l.columns, c.columns) << c.in.w << " " << c.in.scroll;
    EXPECT_EQ(l.rows, c.rows) << c.in.w << " " << c.in.scroll;
    EXPECT_EQ(l.first, c.first) << c.in.scroll;
    EXPECT_EQ(l.last, c.last) << c.in.scroll;
    EXPECT_EQ(l.cards.size(), size_t(c.last - c.first));
  }
  const MergeGridLayout l = mergeGridLayout(pagesInput(20, 0));
  EXPECT_EQ(l.box, (Rect{116, 228, 630, 500}));
  EXPECT_EQ(l.cards[0], (Rect{130, 242, 142, 174}));
  EXPECT_EQ(l.cards[2], (Rect{130 + 2 * 154, 242, 142, 174}));
  EXPECT_EQ(l.cards[3], (Rect{130, 242 + 186, 142, 174}));
  EXPECT_EQ(l.pagerBack, (Rect{130, 50 + 694 - 16 - 48, 96, 34}));
  EXPECT_EQ(l.pagerForward, (Rect{100 + 662 - 16 - 110, 680, 96, 34}));
  EXPECT_EQ(l.rangeText, (Rect{232, 680, 630 - 232, 34}));
  // Without the order row the box starts 54 pixels higher.
  EXPECT_EQ(mergeGridLayout({100, 50, 662, 694, false, true, false, 20, 0}).box.Y, 50 + 16 + 108);
}

TEST(MergeGrid, EmptyViewHasNoCardsAndNoPager) {
  const MergeGridLayout l = mergeGridLayout(pagesInput(0, 12));
  EXPECT_TRUE(l.cards.empty());
  EXPECT_EQ(l.pagerBack, Rect{});
  EXPECT_EQ(l.pagerForward, Rect{});
  // The stored scroll is kept: 20 pages added again show cards 13 onwards first.
  EXPECT_EQ(mergeGridLayout(pagesInput(20, 12)).first, 12);
}

TEST(MergeGrid, PagerSteps) {
  int s = 0;
  s = mergeScrollForward(s, 20);
  EXPECT_EQ(s, 12);
  s = mergeScrollForward(s, 20);
  EXPECT_EQ(s, 19);
  EXPECT_EQ(mergeScrollForward(s, 20), 19);
  EXPECT_EQ(mergeScrollBack(19), 7);
  EXPECT_EQ(mergeScrollBack(7), 0);
  EXPECT_EQ(mergeScrollForward(0, 0), 0);
}

TEST(MergeGrid, DragTargets) {
  const MergeGridLayout l = mergeGridLayout(pagesInput(20, 12));
  const Rect& second = l.cards[1];
  EXPECT_EQ(mergeDragTarget(l.cards, 12, 12, second.X + 5, second.Y + 5), 13);
  EXPECT_EQ(mergeDragTarget(l.cards, 12, 13, second.X + 5, second.Y + 5), std::nullopt);  // already there
  EXPECT_EQ(mergeDragTarget(l.cards, 12, 12, second.X - 6, second.Y + 5), std::nullopt);  // the gap
  EXPECT_EQ(mergeDragTarget(l.cards, 12, -1, second.X + 5, second.Y + 5), std::nullopt);  // no drag
}

TEST(MergeGrid, Keys) {
  const struct {
    unsigned vk;
    bool shown, busy;
    MergeKeyAction want;
  } cases[] = {
      {0x24, true, false, MergeKeyAction::ToStart}, {0x23, true, false, MergeKeyAction::ToEnd},
      {0x25, true, false, MergeKeyAction::Left},    {0x27, true, false, MergeKeyAction::Right},
      {0x2E, true, false, MergeKeyAction::Delete},  {0x26, true, false, MergeKeyAction::None},  // up arrow
      {0x2E, false, false, MergeKeyAction::None},   // another tool or page
      {0x2E, true, true, MergeKeyAction::None},     // a PDF job runs
  };
  for (const auto& c : cases) EXPECT_EQ(mergeKeyAction(c.vk, c.shown, c.busy), c.want) << c.vk;
}
