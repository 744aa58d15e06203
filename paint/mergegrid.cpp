/*
 * Lays out the merge tool's grid, header and pager as pure functions, then acts on clicks, drags
 * and keys using the window's shared merge state. The hover targets come from the last paint's
 * mergeCardRects and hot rectangles. Clicks, drags and keys all act on what that paint recorded. A
 * card click selects an item and starts a drag from its index; a move with the button held
 * reorders toward the card under the pointer, and a release ends the drag. Entry j of
 * mergeCardRects is item mergeScroll + j in the view that mergeView names.
 */
#include "paint/mergegrid.h"

#include <algorithm>

#include "core/base/window.h"
#include "core/shared/dialogs.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "pdf/merge_model.h"

MergeGridLayout mergeGridLayout(const MergeGridInput& in) {
  MergeGridLayout l;
  const int f = in.compact ? 12 : 16;
  const int g = in.x + f;
  const int inner = in.w - 2 * f;
  // The grid's top skips the header block: 162 pixels with the order row, 108 without, after the
  // 12 or 16 inset.
  const int top = in.y + f + (in.orderRow ? 162 : 108);
  l.box = {g, top, inner, in.y + in.h - f - top};
  // With no items only the box is set: no cards, zero pager rectangles, and both pager flags
  // false.
  if (in.count <= 0) return l;

  // The scroll is clamped into 0..count−1: scroll 30 with 20 items shows from item 19.
  int s = std::max(in.scroll, 0);
  if (s >= in.count) s = std::max(in.count - 1, 0);
  l.first = s;
  if (in.pagesView) {
    l.cardW = in.compact ? 120 : 142;
    l.cardH = in.compact ? 148 : 174;
  } else {
    l.cardW = in.compact ? 178 : 210;
    l.cardH = in.compact ? 136 : 154;
  }
  // Columns are the inner width less 16 over card width plus the 12 gap, at least one: inner 800
  // in the normal files view gives 784/222 = 3. Rows leave 66 pixels for the pager.
  l.columns = std::max(1, (inner - 16) / (l.cardW + 12));
  l.rows = std::max(1, (l.box.H - 66) / (l.cardH + 12));
  // Capped at count, so the last screen may show fewer cards than columns × rows.
  l.last = std::min(in.count, s + l.columns * l.rows);
  // Cards fill row by row, 14 in from the box corner with 12-pixel gaps.
  for (int j = 0; j < l.last - s; ++j)
    l.cards.push_back({g + 14 + (l.cardW + 12) * (j % l.columns), top + 14 + (l.cardH + 12) * (j / l.columns),
                       l.cardW, l.cardH});
  const int pagerY = in.y + in.h - f - 48;
  l.pagerBack = {g + 14, pagerY, 96, 34};
  l.pagerForward = {in.x + in.w - f - 110, pagerY, 96, 34};
  l.rangeText = {g + 116, pagerY, inner - 232, 34};
  // Each flag compares the pager's step with the offset, so back is off at 0 and forward is off at
  // count−1.
  l.backActs = mergeScrollBack(s) != s;
  l.forwardActs = mergeScrollForward(s, in.count) != s;
  return l;
}

MergeHeaderLayout mergeHeaderLayout(int x, int y, int w, bool compact) {
  const int f = compact ? 12 : 16;
  const int g = x + f, i = w - 2 * f, H = y + f + 56;
  int vw = compact ? 114 : 134, bw = compact ? 122 : 142, cw = bw;
  // This checks whether both view buttons, their 8 gap, 10 slack, and add and clear 10 apart all
  // fit. Compact with inner width 460 needs 500, so clear becomes 96 and the view buttons
  // (460−122−10−96−10−8)/2 = 107 each.
  if (2 * vw + 8 + 10 + 2 * bw + 10 > i) {
    cw = std::min(bw, mergeClearLeastW);
    vw = std::min(vw, (i - bw - 10 - cw - 10 - 8) / 2);
  }
  MergeHeaderLayout l;
  l.filesView = {g, H, vw, 40};
  l.pagesView = {g + vw + 8, H, vw, 40};
  // Clear is right-aligned and add sits 10 to its left.
  l.clear = {x + w - f - cw, H, cw, 40};
  l.add = {l.clear.X - 10 - bw, H, bw, 40};
  return l;
}

int mergeScrollBack(int scroll) { return std::max(0, scroll - 12); }

int mergeScrollForward(int scroll, int count) {
  // Forward moves 12, but landing on or past the end goes to the final item: scroll 10 with 15
  // items gives 14.
  if (scroll + 12 >= count) return std::max(0, count - 1);
  return scroll + 12;
}

std::optional<int> mergeDragTarget(const std::vector<Rect>& cards, int scroll, int dragFrom, int px, int py) {
  // A negative dragFrom means no drag is active; mergeDragMove sets −1 on release.
  if (dragFrom < 0) return std::nullopt;
  for (size_t j = 0; j < cards.size(); ++j) {
    if (!cards[j].contains(px, py)) continue;
    // The item index is the rectangle's position plus the scroll; the dragged card itself gives no
    // target, so nothing moves.
    const int t = int(j) + scroll;
    if (t == dragFrom) return std::nullopt;
    return t;
  }
  return std::nullopt;
}

MergeKeyAction mergeKeyAction(unsigned virtualKey, bool mergeShown, bool pdfBusy) {
  // Any key yields None while the tool is hidden or a job runs, so the window can handle it
  // elsewhere.
  if (!mergeShown || pdfBusy) return MergeKeyAction::None;
  switch (virtualKey) {
    case 0x24: return MergeKeyAction::ToStart;  // VK_HOME
    case 0x23: return MergeKeyAction::ToEnd;    // VK_END
    case 0x25: return MergeKeyAction::Left;     // VK_LEFT
    case 0x27: return MergeKeyAction::Right;    // VK_RIGHT
    case 0x2E: return MergeKeyAction::Delete;   // VK_DELETE
    default: return MergeKeyAction::None;
  }
}

namespace {
bool mergeShown() { return currentPage == Page::PDF && pdfTool == PDFTool::Merge; }
// Counts pages in the "pages" view, otherwise files, matching the card indices.
int viewCount() { return int(mergeView == "pages" ? mergePages.size() : mergeFiles.size()); }
}  // namespace

void switchMergeView(bool pages) {
  mergeView = pages ? "pages" : "files";
  // Dropping the recorded cards removes them from hover targets and clicks until the repaint
  // records new ones.
  mergeCardRects.clear();
  repaintWindow();
}

std::vector<HoverTarget> mergeWorkspaceTargets() {
  if (pdfBusy) return {};
  std::vector<HoverTarget> t{{mergeAddRect, hoverMergeAdd}};
  // Clear is a target only while files are listed.
  if (!mergeFiles.empty()) t.push_back({mergeClearRect, hoverMergeClear});
  t.insert(t.end(), {{mergeFilesViewRect, hoverMergeFilesView},
                     {mergePagesViewRect, hoverMergePagesView},
                     {mergeMoveLeftRect, hoverMergeMoveLeft},
                     {mergeMoveRightRect, hoverMergeMoveRight},
                     {mergeDeleteRect, hoverMergeDelete},
                     {mergeToStartRect, hoverMergeToStart},
                     {mergeToEndRect, hoverMergeToEnd}});
  // Pager targets exist only when the view has items and the last paint recorded cards.
  if (viewCount() > 0 && !mergeCardRects.empty())
    t.insert(t.end(), {{mergeScrollBackRect, hoverMergeScrollBack}, {mergeScrollForwardRect, hoverMergeScrollForward}});
  for (const Rect& r : mergeCardRects) t.push_back({r, hoverMergeCard});
  return t;
}

bool mergeWorkspaceClickAt(int32_t x, int32_t y) {
  if (pdfBusy) return false;
  // The first target holding the point handles the click, and the click counts as hit even for an
  // id with no action.
  for (const HoverTarget& t : mergeWorkspaceTargets()) {
    if (!t.r.contains(x, y)) continue;
    switch (t.id) {
      case hoverMergeAdd: addMergePDFFiles(choosePDFFilesMulti()); break;
      case hoverMergeClear: clearMergePDFs(); break;
      case hoverMergeFilesView:
      case hoverMergePagesView: switchMergeView(t.id == hoverMergePagesView); break;
      case hoverMergeMoveLeft: moveMergeSelection(-1); break;
      case hoverMergeMoveRight: moveMergeSelection(+1); break;
      case hoverMergeToStart: moveMergeToEdge(true); break;
      case hoverMergeToEnd: moveMergeToEdge(false); break;
      case hoverMergeDelete: deleteMergeSelection(); break;
      case hoverMergeScrollBack:
        mergeScroll = mergeScrollBack(mergeScroll);
        repaintWindow();
        break;
      case hoverMergeScrollForward:
        mergeScroll = mergeScrollForward(mergeScroll, viewCount());
        repaintWindow();
        break;
      // The card's position is found again in mergeCardRects, where the target came from; an index
      // past the item count only repaints.
      case hoverMergeCard: {
        int j = 0;
        while (!mergeCardRects[size_t(j)].contains(x, y)) ++j;
        const int index = j + mergeScroll;
        if (index < viewCount()) {
          (mergeView == "pages" ? mergeSelectedPage : mergeSelectedFile) = index;
          // Selects in the current view and records where the drag starts; later moves with the
          // button held reorder from here.
          mergeDragFrom = index;
        }
        repaintWindow();
        break;
      }
      default: break;
    }
    return true;
  }
  return false;
}

void mergeDragMove(int32_t x, int32_t y, bool leftHeld) {
  if (!mergeShown() || pdfBusy) return;
  // Releasing ends the drag; moves while no drag is active then do nothing, as mergeDragTarget
  // refuses a negative start.
  if (!leftHeld) {
    mergeDragFrom = -1;
    return;
  }
  if (auto t = mergeDragTarget(mergeCardRects, mergeScroll, mergeDragFrom, x, y)) dragMergeSelectionTo(*t);
}

bool mergeKeyDown(unsigned virtualKey) {
  switch (mergeKeyAction(virtualKey, mergeShown(), pdfBusy)) {
    // None returns false so the window can use the key; every other action is applied and reports
    // true.
    case MergeKeyAction::None: return false;
    case MergeKeyAction::ToStart: moveMergeToEdge(true); break;
    case MergeKeyAction::ToEnd: moveMergeToEdge(false); break;
    case MergeKeyAction::Left: moveMergeSelection(-1); break;
    case MergeKeyAction::Right: moveMergeSelection(+1); break;
    case MergeKeyAction::Delete: deleteMergeSelection(); break;
  }
  return true;
}
