// The edit tool's view as plain values: toolbar and pill, page placement with its clamped
// pans, small buttons, markers, labels, hover targets and the click order with its
// fall-throughs.
#include "paint/editor.h"

#include <gtest/gtest.h>

#include "editor/model.h"
#include "tests/analysis_world.h"
#include "tests/fake_window.h"

namespace {

// At 1000 × 800 the margin is 14 and the toolbar sits at y 68 (14 + 54). The left buttons are
// spaced by 8, and the zoom buttons end at 986.
TEST(EditorView, Toolbar) {
  const EditorViewLayout n = editorViewLayout(0, 0, 1000, 800, false);
  EXPECT_EQ(n.m, 14);
  EXPECT_EQ(n.open, (Rect{14, 68, 122, 40}));
  EXPECT_EQ(n.undo, (Rect{144, 68, 94, 40}));
  EXPECT_EQ(n.clear, (Rect{246, 68, 92, 40}));
  EXPECT_EQ(n.zoomIn, (Rect{946, 68, 40, 40}));
  EXPECT_EQ(n.zoomReset, (Rect{866, 68, 72, 40}));
  EXPECT_EQ(n.zoomOut, (Rect{818, 68, 40, 40}));
  EXPECT_TRUE(n.pill);
  EXPECT_EQ(n.pillRect, (Rect{350, 68, 456, 40}));  // 818 − 338 − 24
  EXPECT_EQ(n.panel, (Rect{14, 118, 972, 668}));
  // Canvas: 14 + 14 = 28, 14 + 144 = 158, width 972 − 28 = 944, height 772 − 202 = 570.
  EXPECT_EQ(n.canvas, (Rect{28, 158, 944, 570}));
  // The pager row's y is 800 − 14 − 47 = 739.
  EXPECT_EQ(n.prev, (Rect{30, 739, 92, 34}));
  EXPECT_EQ(n.next, (Rect{878, 739, 92, 34}));
  EXPECT_EQ(n.pager, (Rect{128, 739, 744, 34}));

  // The compact layout is checked only for its margin and button widths.
  const EditorViewLayout c = editorViewLayout(0, 0, 1000, 800, true);
  EXPECT_EQ(c.m, 10);
  EXPECT_EQ(c.open.W, 106);
  EXPECT_EQ(c.undo.W, 82);
  EXPECT_EQ(c.clear.W, 78);
  EXPECT_EQ(c.zoomIn.W, 36);
  EXPECT_EQ(c.zoomReset.W, 62);

  // The pill needs more than 160 pixels of room.
  // Room = (w − 14 − 40 − 8 − 72 − 8 − 40) − (14 + 122 + 8 + 94 + 8 + 92) − 24 = w − 544.
  EXPECT_TRUE(editorViewLayout(0, 0, 705, 800, false).pill);
  // At 704 the room is exactly 160, which is not more than 160.
  EXPECT_FALSE(editorViewLayout(0, 0, 704, 800, false).pill);
}

TEST(EditorView, PagePlacementClampsThePans) {
  const Rect canvas{0, 0, 1000, 800};
  // At zoom 1 a picture smaller than the viewport cannot be panned.
  EditorPagePlacement p = editorPagePlacement(canvas, 600, 780, 1.0, 300, -300);
  EXPECT_EQ(p.limitX, 0);
  EXPECT_EQ(p.limitY, 0);
  EXPECT_EQ(p.panX, 0);
  EXPECT_EQ(p.page, (Rect{200, 10, 600, 780}));
  // At zoom 3 a 600-pixel fit is an 1800-pixel page: limit (1800 − 1000 + 24)/2.
  p = editorPagePlacement(canvas, 600, 780, 3.0, 5000, -5000);
  EXPECT_EQ(p.page.W, 1800);
  EXPECT_EQ(p.page.H, 2340);
  EXPECT_EQ(p.limitX, 412);
  EXPECT_EQ(p.limitY, 780);  // (2340 − 800 + 20)/2
  EXPECT_EQ(p.panX, 412);
  EXPECT_EQ(p.panY, -780);
  // The pans of 5000 and −5000 are clamped to +412 and −780, which move the page from its centred
  // position.
  EXPECT_EQ(p.page.X, (1000 - 1800) / 2 + 412);
  EXPECT_EQ(p.page.Y, (800 - 2340) / 2 - 780);
  // Never under 40 a side.
  EXPECT_EQ(editorPagePlacement({0, 0, 60, 60}, 100, 1000, 0.75, 0, 0).page.W, 40);
  // The placeholder is inset 30 horizontally and 20 vertically on each side.
  EXPECT_EQ(editorPlaceholderRect(canvas), (Rect{30, 20, 940, 760}));
}

TEST(EditorView, ButtonsMarkersAndLabels) {
  const EditorBlockButtons b = editorBlockButtons({100, 200, 51, 20});
  // Centre 125: 125 − 34 = 91 and 125 + 2 = 127; y = 200 + 20 + 8 = 228.
  EXPECT_EQ(b.edit, (Rect{91, 228, 32, 28}));
  EXPECT_EQ(b.del, (Rect{127, 228, 32, 28}));

  pdfEditorOperation op;
  op.X = 61.2;
  op.Y = 79.2;
  op.Width = 306;
  op.Height = 15.84;
  const EditorMarker m = editorMarker(op, {100, 50, 612, 792}, 612, 792);
  EXPECT_EQ(m.outline, (Rect{159, 128, 310, 17}));  // 161 − 2, 129 − 1, 306 + 4, 15 + 2
  EXPECT_EQ(m.number, (Rect{161, 111, 24, 16}));
  // Half the page size on screen; a tiny block still gets 4 × 4; sides not positive count as
  // 595 × 842.
  EXPECT_EQ(editorMarker(op, {0, 0, 306, 396}, 612, 792).outline, (Rect{28, 38, 157, 9}));
  op.Width = op.Height = 0;
  // The sides 0 and −1 become 595 × 842 drawn at the same size, so 61.2 → 59 and 79.2 → 78. The
  // zero width and height give 4 and 2, both raised to 4.
  EXPECT_EQ(editorMarker(op, {0, 0, 595, 842}, 0, -1).outline, (Rect{59, 78, 4, 4}));

  EXPECT_EQ(editorZoomLabel(1.0), "100%");
  EXPECT_EQ(editorZoomLabel(0.75), "75%");
  EXPECT_EQ(editorZoomLabel(3.0), "300%");
  EXPECT_EQ(editorZoomLabel(0.85), "85%");
  EXPECT_EQ(editorZoomLabel(1.125), "113%");  // half away from zero
  EXPECT_EQ(editorPagerLabel(2, 12, 5), "2 / 12  •  5 ta o‘zgarish");
}

// Puts known rectangles in the shared globals; TearDown empties them so that later tests do not
// hit them.
class EditorClicks : public ::testing::Test {
 protected:
  void SetUp() override {
    editorOpenRect = {0, 0, 10, 10};
    editorUndoRect = {20, 0, 10, 10};
    editorClearRect = {40, 0, 10, 10};
    editorZoomOutRect = {60, 0, 10, 10};
    editorZoomResetRect = {80, 0, 10, 10};
    editorZoomInRect = {100, 0, 10, 10};
    editorPrevPageRect = {0, 900, 10, 10};
    editorNextPageRect = {100, 900, 10, 10};
    editorCanvasRect = {0, 100, 200, 700};
    // The block buttons lie over the canvas so that the fall-through to the canvas can be checked.
    editorEditBlockRect = {50, 300, 32, 28};  // inside the canvas
    editorDeleteBlockRect = {86, 300, 32, 28};
  }
  void TearDown() override {
    for (Rect* r : {&editorOpenRect, &editorUndoRect, &editorClearRect, &editorZoomOutRect, &editorZoomResetRect,
                    &editorZoomInRect, &editorPrevPageRect, &editorNextPageRect, &editorCanvasRect,
                    &editorEditBlockRect, &editorDeleteBlockRect})
      *r = {};
  }
};

TEST_F(EditorClicks, OrderAndFallThroughs) {
  // none has a PDF open with no edits and no selection; edited has two edits and block 1 selected.
  const EditorViewState none{true, 0, -1};
  const EditorViewState edited{true, 2, 1};
  struct Case {
    const char* name;
    EditorViewState s;
    int32_t x, y;
    EditorClick want;
  };
  const Case cases[] = {
      {"open", none, 5, 5, EditorClick::Open},
      {"undo with edits", edited, 25, 5, EditorClick::Undo},
      {"undo without edits falls through", none, 25, 5, EditorClick::None},
      {"clear with edits", edited, 45, 5, EditorClick::Clear},
      {"clear without edits falls through", none, 45, 5, EditorClick::None},
      {"zoom out", none, 65, 5, EditorClick::ZoomOut},
      {"zoom reset", none, 85, 5, EditorClick::ZoomReset},
      {"zoom in", none, 105, 5, EditorClick::ZoomIn},
      {"previous page", none, 5, 905, EditorClick::PrevPage},
      {"next page", none, 105, 905, EditorClick::NextPage},
      {"edit button with a selection", edited, 60, 310, EditorClick::EditBlock},
      {"edit button without one: the canvas", none, 60, 310, EditorClick::Canvas},
      {"delete button with a selection", edited, 90, 310, EditorClick::DeleteBlock},
      {"delete button without one: the canvas", none, 90, 310, EditorClick::Canvas},
      {"canvas", none, 150, 500, EditorClick::Canvas},
      {"canvas without a PDF", EditorViewState{false, 0, -1}, 150, 500, EditorClick::None},
      {"nothing", edited, 500, 500, EditorClick::None},
  };
  // The name labels any failing case.
  for (const Case& c : cases) EXPECT_EQ(editorClickRoute(c.s, c.x, c.y), c.want) << c.name;
}

TEST_F(EditorClicks, HoverTargets) {
  auto ids = [](const std::vector<HoverTarget>& t) {
    std::vector<int> v;
    for (const HoverTarget& h : t) v.push_back(h.id);
    return v;
  };
  // The ids are those listed in editor.h. Without edits, 90 (clear) is missing; with a PDF open,
  // the pager's 91 and 92 stay.
  EXPECT_EQ(ids(editorTargets({true, 0, -1})), (std::vector<int>{86, 89, 91, 92, 94, 95, 96, 93}));
  EXPECT_EQ(ids(editorTargets({true, 3, -1})), (std::vector<int>{86, 89, 90, 91, 92, 94, 95, 96, 93}));
  EXPECT_EQ(ids(editorTargets({true, 3, 2})), (std::vector<int>{86, 89, 90, 91, 92, 94, 95, 96, 110, 111, 93}));
  // Without a PDF neither the pager nor a block's buttons are drawn: they are not hot, wherever
  // the last paint that drew them left their rectangles.
  EXPECT_EQ(ids(editorTargets({false, 0, -1})), (std::vector<int>{86, 89, 94, 95, 96, 93}));
  // The clear rectangle sits at index 2 only when edits exist.
  EXPECT_EQ(editorTargets({true, 3, -1})[2].r, editorClearRect);
  EXPECT_EQ(editorTargets({true, 3, -1}).back().r, editorCanvasRect);
}

TEST(EditorPanel, ReadsTheEditor) {
  editorPath.clear();
  editorResult.clear();
  EXPECT_FALSE(pdfEditorPanel().open);
  EXPECT_EQ(pdfEditorPanel().pageTextBlocks, 0);
  editorPath = "/tmp/a.pdf";
  editorPageCount = 4;
  editorOps.resize(3);
  // Any non-empty result counts as hasResult.
  editorResult = "%PDF";
  {
    // The shown page's analysis has found 7 blocks.
    FakeWindow window;
    AnalysisWorld world;
    world.layer = std::vector<pdfEditorTextBlock>(7);
    // The queued analysis of the shown page runs among the fake window's background tasks, and
    // world.layer supplies its 7 blocks.
    queueEditorPageAnalysis(editorPath, editorPage);
    window.runBackgroundTasks();
    const PDFEditorPanel p = pdfEditorPanel();
    EXPECT_TRUE(p.open);
    EXPECT_EQ(p.path, "/tmp/a.pdf");
    EXPECT_EQ(p.pageCount, 4);
    EXPECT_EQ(p.operations, 3);
    EXPECT_EQ(p.pageTextBlocks, 7);
    EXPECT_TRUE(p.hasResult);
  }
  // Clears the shared editor state so that later tests start with no PDF open.
  editorPath.clear();
  editorOps.clear();
  editorResult.clear();
}

}  // namespace
