/*
 * Computes the PDF editor workspace as plain geometry and routes its clicks. editorViewLayout
 * places the toolbar, panel, canvas and pager from the workspace box. editorPagePlacement fits,
 * zooms and centres the page picture and clamps the pans, while the marker and button helpers
 * place overlays on the page. The Win32 painter stores these rectangles in the shared editor*Rect
 * globals. editorTargets and editorClickRoute read those globals with a snapshot from
 * currentEditorViewState(), so they match only what the last paint drew. editorWorkspaceClickAt
 * turns the routed click into the editor model's actions, and pdfEditorPanel sums up the editor's
 * state for the PDF page.
 */
#include "paint/editor.h"

#include <algorithm>
#include <cmath>

#include "core/base/picture.h"
#include "core/shared/dialogs.h"
#include "editor/model.h"

namespace {
// std::lround rounds halves away from zero, so 112.5 gives 113 and -0.5 gives -1.
int32_t roundHalfAway(double v) { return int32_t(std::lround(v)); }
}  // namespace

EditorViewLayout editorViewLayout(int x, int y, int w, int h, bool compact) {
  EditorViewLayout l;
  const int m = compact ? 10 : 14;
  l.m = m;
  l.L = x + m;
  l.T = y + m;
  l.W = w - 2 * m;
  l.H = h - 2 * m;
  l.title = {l.L, l.T, l.W, 44};
  // The toolbar row starts 54 below the top: the 44-pixel title plus a 10-pixel gap.
  const int y0 = l.T + 54;
  const int openW = compact ? 106 : 122, undoW = compact ? 82 : 94, clearW = compact ? 78 : 92;
  const int plusW = compact ? 36 : 40, pctW = compact ? 62 : 72;
  l.open = {l.L, y0, openW, 40};
  l.undo = {l.L + openW + 8, y0, undoW, 40};
  l.clear = {l.L + openW + undoW + 16, y0, clearW, 40};
  // The zoom buttons are laid from the right edge leftwards with 8-pixel gaps.
  l.zoomIn = {x + w - m - plusW, y0, plusW, 40};
  l.zoomReset = {l.zoomIn.X - 8 - pctW, y0, pctW, 40};
  l.zoomOut = {l.zoomReset.X - 8 - plusW, y0, plusW, 40};
  const int clearEnd = l.clear.X + l.clear.W;
  // The pill's room is the gap between clear and zoom-out, less 12 pixels on each side. At width
  // 1000 that is 818 − 338 − 24 = 456.
  const int room = l.zoomOut.X - clearEnd - 24;
  l.pill = room > 160;
  if (l.pill) l.pillRect = {clearEnd + 12, y0, room, 40};
  l.panel = {l.L, l.T + 104, l.W, l.H - 104};
  l.inner = {l.L + 6, l.T + 110, l.W - 12, l.H - 116};
  l.hintLine = {l.L + 16, l.T + 113, l.W - 32, 28};
  // The canvas starts 144 below the top and ends 58 above the bottom, leaving the 34-high pager
  // row at 47 above the bottom edge.
  l.canvas = {l.L + 14, l.T + 144, l.W - 28, l.H - 202};
  const int yp = y + h - m - 47;
  l.prev = {l.L + 16, yp, 92, 34};
  l.next = {x + w - m - 108, yp, 92, 34};
  l.pager = {l.L + 114, yp, l.W - 228, 34};
  l.icon = {l.L + l.W / 2 - 30, l.T + 162, 60, 60};
  l.emptyTitle = {l.L + 24, l.T + 236, l.W - 48, 28};
  l.emptyText = {l.L + 46, l.T + 270, l.W - 92, 54};
  return l;
}

EditorPagePlacement editorPagePlacement(const Rect& c, int bw, int bh, double zoom, int32_t panX, int32_t panY) {
  const Rect box{c.X + 12, c.Y + 10, c.W - 24, c.H - 20};
  // When bitmapFitRect yields no rectangle, the whole inset box serves as the fit.
  const Rect fit = bitmapFitRect(bw, bh, box.X, box.Y, box.W, box.H).value_or(box);
  const int32_t pw = std::max(40, roundHalfAway(fit.W * zoom));
  const int32_t ph = std::max(40, roundHalfAway(fit.H * zoom));
  EditorPagePlacement p;
  // A limit is half of how far the zoomed page overhangs the canvas less its 24/20 margin. An
  // 1800-wide page in a 1000-wide canvas gives (1800 − 1000 + 24)/2 = 412. No overhang gives 0, so
  // a smaller page cannot be panned.
  p.limitX = std::max(0, (pw - c.W + 24) / 2);
  p.limitY = std::max(0, (ph - c.H + 20) / 2);
  p.panX = std::clamp(panX, -p.limitX, p.limitX);
  p.panY = std::clamp(panY, -p.limitY, p.limitY);
  // The page is centred in the canvas with integer division, then moved by the clamped pans.
  p.page = {c.X + (c.W - pw) / 2 + p.panX, c.Y + (c.H - ph) / 2 + p.panY, pw, ph};
  return p;
}

Rect editorPlaceholderRect(const Rect& c) { return {c.X + 30, c.Y + 20, c.W - 60, c.H - 40}; }

EditorBlockButtons editorBlockButtons(const Rect& r) {
  const int cx = r.X + r.W / 2;
  // Two 32-wide buttons with a 4-pixel gap, centred on the block and 8 below it. The block
  // {100,200,51,20} has its centre at 125, so the buttons go at X 91 and 127, Y 228.
  const int by = r.Y + r.H + 8;
  return {{cx - 34, by, 32, 28}, {cx + 2, by, 32, 28}};
}

EditorMarker editorMarker(const pdfEditorOperation& op, const Rect& page, double pageW, double pageH) {
  // Page sides that are not positive count as 595 × 842 points, which keeps the divisions below
  // from dividing by zero or a negative size.
  if (pageW <= 0) pageW = 595;
  if (pageH <= 0) pageH = 842;
  // Converts PDF points to screen pixels with truncation. The outline is widened by 4 and 2, and
  // is at least 4 × 4. The number box sits 18 above the operation.
  const int mx = page.X + int(op.X / pageW * page.W);
  const int my = page.Y + int(op.Y / pageH * page.H);
  const int mw = int(op.Width / pageW * page.W) + 4;
  const int mh = int(op.Height / pageH * page.H) + 2;
  return {{mx - 2, my - 1, std::max(4, mw), std::max(4, mh)}, {mx, my - 18, 24, 16}};
}

std::string editorZoomLabel(double zoom) { return std::to_string(roundHalfAway(100 * zoom)) + "%"; }

std::string editorPagerLabel(int page, int pages, size_t operations) {
  return std::to_string(page) + " / " + std::to_string(pages) + "  •  " + std::to_string(operations) +
         " ta o‘zgarish";
}

// --- Hover and clicks ---

EditorViewState currentEditorViewState() { return {!editorPath.empty(), editorOps.size(), editorSelectedBlock}; }

std::vector<HoverTarget> editorTargets(const EditorViewState& s) {
  std::vector<HoverTarget> t;
  // 11 is the most targets the function can push.
  t.reserve(11);
  t.push_back({editorOpenRect, hoverEditorOpen});
  t.push_back({editorUndoRect, hoverEditorUndo});
  if (s.operations > 0) t.push_back({editorClearRect, hoverEditorClear});
  // The pager and the block's two buttons are hot only while they are drawn: their rectangles
  // keep the values of the last paint that drew them, which may lie anywhere now.
  if (s.open) t.push_back({editorPrevPageRect, hoverEditorPrevPage});
  if (s.open) t.push_back({editorNextPageRect, hoverEditorNextPage});
  t.push_back({editorZoomOutRect, hoverEditorZoomOut});
  t.push_back({editorZoomResetRect, hoverEditorZoomReset});
  t.push_back({editorZoomInRect, hoverEditorZoomIn});
  if (s.open && s.selected >= 0) t.push_back({editorEditBlockRect, hoverEditorEditBlock});
  if (s.open && s.selected >= 0) t.push_back({editorDeleteBlockRect, hoverEditorDeleteBlock});
  // The canvas is added last in the list.
  t.push_back({editorCanvasRect, hoverEditorCanvas});
  return t;
}

std::vector<HoverTarget> editorWorkspaceTargets() { return editorTargets(currentEditorViewState()); }

// The first matching test wins. The block buttons come before the canvas, so without a selection a
// click on them falls through to the canvas.
EditorClick editorClickRoute(const EditorViewState& s, int32_t x, int32_t y) {
  if (editorOpenRect.contains(x, y)) return EditorClick::Open;
  // Undo and clear without edits do not return None here; the click goes on to the later tests.
  if (editorUndoRect.contains(x, y) && s.operations > 0) return EditorClick::Undo;
  if (editorClearRect.contains(x, y) && s.operations > 0) return EditorClick::Clear;
  if (editorZoomOutRect.contains(x, y)) return EditorClick::ZoomOut;
  if (editorZoomResetRect.contains(x, y)) return EditorClick::ZoomReset;
  if (editorZoomInRect.contains(x, y)) return EditorClick::ZoomIn;
  if (editorPrevPageRect.contains(x, y)) return EditorClick::PrevPage;
  if (editorNextPageRect.contains(x, y)) return EditorClick::NextPage;
  if (editorEditBlockRect.contains(x, y) && s.selected >= 0) return EditorClick::EditBlock;
  if (editorDeleteBlockRect.contains(x, y) && s.selected >= 0) return EditorClick::DeleteBlock;
  if (editorCanvasRect.contains(x, y) && s.open) return EditorClick::Canvas;
  return EditorClick::None;
}

bool editorWorkspaceClickAt(int32_t x, int32_t y) {
  switch (editorClickRoute(currentEditorViewState(), x, y)) {
    case EditorClick::None: return false;
    case EditorClick::Open: {
      // Only the first chosen file is opened. A cancelled dialog yields no paths, yet the click
      // still counts as taken.
      const std::vector<std::string> paths = choosePDFUtilityFilesMulti("Tahrirlash uchun PDF faylini tanlang");
      if (!paths.empty()) setEditorPDF(paths.front());
      return true;
    }
    // Undo and clear report whatever the model returns.
    case EditorClick::Undo: return undoEditorOperation();
    case EditorClick::Clear: return clearEditorOperations();
    // The new zoom is the current editorZoom moved by one editorZoomStep.
    case EditorClick::ZoomOut: setEditorZoom(editorZoom - editorZoomStep); return true;
    case EditorClick::ZoomReset: setEditorZoom(1); return true;
    case EditorClick::ZoomIn: setEditorZoom(editorZoom + editorZoomStep); return true;
    case EditorClick::PrevPage: showPrevEditorPage(); return true;
    case EditorClick::NextPage: showNextEditorPage(); return true;
    case EditorClick::EditBlock: editEditorTextBlock(editorSelectedBlock); return true;
    case EditorClick::DeleteBlock: deleteSelectedEditorBlock(); return true;
    case EditorClick::Canvas: editorCanvasClick(x, y); return true;
  }
  // Reached only for a value outside the listed enumerators.
  return false;
}

PDFEditorPanel pdfEditorPanel() {
  PDFEditorPanel p;
  p.open = !editorPath.empty();
  p.path = editorPath;
  p.pageCount = editorPageCount;
  p.operations = int(editorOps.size());
  // Text blocks are counted only while a PDF is open.
  p.pageTextBlocks = p.open ? int(currentEditorBlocks().size()) : 0;
  p.hasResult = !editorResult.empty();
  return p;
}
