// The merge grid's geometry: columns, rows, cards per screen, the pager's steps and clamp,
// and the drag target.
#include "paint/mergegrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "paint/layout.h"
#include "paint/pdfpage.h"
#include "tests/rect_checks.h"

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

// The header row keeps its four buttons apart and inside the workspace at every size people use,
// each wide enough for its label (as measured in the button font: "Fayllar" 51, "Sahifalar" 67,
// "+ PDF qo‘shish" 116, "Tozalash" 69); where there is room they keep their widths.
TEST(MergeGrid, HeaderButtonsApartAtEverySize) {
  for (const auto& [cw, ch] : {std::pair{1034, 661}, {1366, 768}, {1920, 1080}, {1040, 690}}) {
    const FrameGeometry g = frameGeometry(cw, ch);
    const PDFPageLayout p = pdfPageLayout(g.page.X, g.page.Y, g.page.W, g.page.H, g.compact, veryCompactUI(cw, ch));
    const Rect& s = p.workspace;
    const MergeHeaderLayout l = mergeHeaderLayout(s.X, s.Y, s.W, g.compact);
    const Rect all[] = {l.filesView, l.pagesView, l.add, l.clear};
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_TRUE(inside(s, all[i])) << cw << " button " << i;
      for (size_t j = i + 1; j < 4; ++j) EXPECT_FALSE(overlap(all[i], all[j])) << cw << " buttons " << i << " " << j;
    }
    EXPECT_GE(l.add.X - (l.pagesView.X + l.pagesView.W), 10) << cw;
    EXPECT_GE(l.filesView.W, 51 + 16) << cw;
    EXPECT_GE(l.pagesView.W, 67 + 16) << cw;
    EXPECT_GE(l.add.W, 116 + 4) << cw;
    EXPECT_GE(l.clear.W, 69 + 16) << cw;
  }
  // The full widths where they fit.
  const MergeHeaderLayout wide = mergeHeaderLayout(100, 50, 662, false);
  EXPECT_EQ(wide.filesView, (Rect{116, 122, 134, 40}));
  EXPECT_EQ(wide.pagesView, (Rect{258, 122, 134, 40}));
  EXPECT_EQ(wide.clear, (Rect{100 + 662 - 16 - 142, 122, 142, 40}));
  EXPECT_EQ(wide.add, (Rect{wide.clear.X - 10 - 142, 122, 142, 40}));
}

// A pager button acts only where it would move the offset: on the first cards "← Oldingi"
// cannot, on the last card "Keyingi →" cannot (before it, it moves to the last card).
TEST(MergeGrid, PagerButtonsActOnlyWhereTheyMove) {
  struct Case {
    int count, scroll;
    bool back, forward;
  } cases[] = {{3, 0, false, true}, {1, 0, false, false}, {20, 0, false, true}, {20, 12, true, true},
               {20, 19, true, false}, {20, 40, true, false}};
  for (const Case& c : cases) {
    const MergeGridLayout l = mergeGridLayout({100, 50, 662, 694, false, true, true, c.count, c.scroll});
    EXPECT_EQ(l.backActs, c.back) << c.count << " " << c.scroll;
    EXPECT_EQ(l.forwardActs, c.forward) << c.count << " " << c.scroll;
  }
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

// The tool on the window: targets, clicks, drag and keys over the model's lists.
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "pdf/merge_model.h"
#include "tests/fake_window.h"

namespace {

class MergeGridInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    currentPage = Page::PDF;
    pdfTool = PDFTool::Merge;
    pdfBusy = false;
    mergeView = "pages";
    mergeFiles = {{"/t/a.pdf", "a.pdf", 1, 20}};
    mergePages.clear();
    for (int n = 1; n <= 20; ++n) mergePages.push_back({1, "/t/a.pdf", "a.pdf", n});
    mergeSelectedPage = mergeSelectedFile = mergeDragFrom = -1;
    mergeScroll = 0;
    paintAt(0);
  }
  void TearDown() override {
    mergeFiles.clear();
    mergePages.clear();
    mergeCardRects.clear();
    currentPage = Page::Home;
  }
  // What the paint stores, for the 662-wide workspace.
  void paintAt(int scroll) {
    const MergeGridLayout l = mergeGridLayout(pagesInput(int(mergePages.size()), scroll));
    mergeScroll = l.first;
    mergeCardRects = l.cards;
    mergeScrollBackRect = l.pagerBack;
    mergeScrollForwardRect = l.pagerForward;
  }
  static std::string order() {
    std::string s;
    for (const auto& p : mergePages) s += std::to_string(p.Page) + " ";
    return s;
  }
  static bool click(const Rect& r) { return mergeWorkspaceClickAt(r.X + 3, r.Y + 3); }
  FakeWindow window;
};

}  // namespace

TEST_F(MergeGridInputTest, PagerMovesByTwelveAndClampsAtTheEnd) {
  EXPECT_TRUE(click(mergeScrollForwardRect));
  EXPECT_EQ(mergeScroll, 12);
  paintAt(mergeScroll);
  EXPECT_TRUE(click(mergeScrollForwardRect));
  EXPECT_EQ(mergeScroll, 19);
  paintAt(mergeScroll);
  EXPECT_EQ(mergeCardRects.size(), 1u);  // "20-20 / 20 sahifa"
  EXPECT_TRUE(click(mergeScrollBackRect));
  EXPECT_EQ(mergeScroll, 7);
}

// A view switch keeps the offset; the paint's clamp then shows the other view's last card
// ("3-3 / 3 fayl").
TEST_F(MergeGridInputTest, AViewSwitchKeepsTheOffset) {
  mergeFiles = {{"/t/a.pdf", "a.pdf", 1, 20}, {"/t/b.pdf", "b.pdf", 2, 1}, {"/t/c.pdf", "c.pdf", 3, 1}};
  EXPECT_TRUE(click(mergeScrollForwardRect));
  EXPECT_EQ(mergeScroll, 12);
  mergeFilesViewRect = {10, 10, 100, 40};
  mergePagesViewRect = {120, 10, 100, 40};
  EXPECT_TRUE(click(mergePagesViewRect));
  EXPECT_EQ(mergeScroll, 12);
  EXPECT_TRUE(click(mergeFilesViewRect));
  EXPECT_EQ(mergeView, "files");
  EXPECT_EQ(mergeScroll, 12);
  EXPECT_TRUE(mergeCardRects.empty());
  const MergeGridLayout l = mergeGridLayout({100, 50, 662, 694, false, false, true, 3, mergeScroll});
  EXPECT_EQ(l.first, 2);
  EXPECT_EQ(l.cards.size(), 1u);
  EXPECT_GE(window.repaints, 2);
}

TEST_F(MergeGridInputTest, CardClickSelectsAndDragMovesOverOtherCardsOnly) {
  paintAt(12);
  EXPECT_TRUE(click(mergeCardRects[0]));
  EXPECT_EQ(mergeSelectedPage, 12);
  EXPECT_EQ(mergeDragFrom, 12);
  const Rect third = mergeCardRects[2];
  mergeDragMove(third.X - 6, third.Y + 5, true);  // the gap: nothing
  EXPECT_EQ(mergeDragFrom, 12);
  mergeDragMove(third.X + 5, third.Y + 5, true);
  EXPECT_EQ(mergeDragFrom, 13);  // just before the card it was dropped on
  EXPECT_EQ(mergePages[13].Page, 13);
  const std::string moved = order();
  const Rect second = mergeCardRects[1];
  mergeDragMove(second.X + 5, second.Y + 5, true);  // its own card now
  EXPECT_EQ(order(), moved);
  mergeDragMove(third.X + 5, third.Y + 5, false);  // the button is up: the drag ends
  EXPECT_EQ(mergeDragFrom, -1);
  // The files view: a click on a card past the list selects nothing.
  mergeView = "files";
  EXPECT_TRUE(click(mergeCardRects[0]));
  EXPECT_EQ(mergeSelectedFile, -1);
}

TEST_F(MergeGridInputTest, KeysOnlyOnTheMergeToolWithNoJob) {
  mergeSelectedPage = 0;
  EXPECT_TRUE(mergeKeyDown(0x23));  // End
  EXPECT_EQ(mergePages.back().Page, 1);
  EXPECT_EQ(mergeSelectedPage, 19);
  EXPECT_TRUE(mergeKeyDown(0x2E));  // Delete
  EXPECT_EQ(mergePages.size(), 19u);
  EXPECT_FALSE(mergeKeyDown(0x26));  // up arrow goes on
  pdfTool = PDFTool::Edit;
  EXPECT_FALSE(mergeKeyDown(0x2E));
  pdfTool = PDFTool::Merge;
  pdfBusy = true;
  EXPECT_FALSE(mergeKeyDown(0x2E));
  EXPECT_TRUE(mergeWorkspaceTargets().empty());
  EXPECT_FALSE(click(mergeCardRects[0]));
  pdfBusy = false;
  EXPECT_EQ(mergePages.size(), 19u);
}

TEST_F(MergeGridInputTest, EmptyViewOffersNoPagerAndClearOnlyWithFiles) {
  auto ids = [] {
    std::vector<int> v;
    for (const auto& t : mergeWorkspaceTargets()) v.push_back(t.id);
    return v;
  };
  auto has = [](const std::vector<int>& v, int id) { return std::find(v.begin(), v.end(), id) != v.end(); };
  EXPECT_TRUE(has(ids(), hoverMergeClear));
  EXPECT_TRUE(has(ids(), hoverMergeScrollForward));
  mergeScroll = 12;
  mergeFiles.clear();
  mergePages.clear();
  EXPECT_FALSE(has(ids(), hoverMergeClear));
  EXPECT_FALSE(has(ids(), hoverMergeScrollForward));
  mergeCardRects.clear();
  EXPECT_FALSE(click(mergeScrollForwardRect));
  EXPECT_EQ(mergeScroll, 12);
}
