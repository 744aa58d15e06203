#pragma once
// The edit tool's workspace as plain values: the toolbar, hint pill, page panel, viewport and
// pager of the view, the page rectangle with its clamped pans, the outlines, small buttons and
// edit markers on the page, the labels, the hover targets and the order in which a click tests
// them. The Win32 painter (editor_win.h) draws exactly these and stores the rectangles below
// on every paint. Also what the PDF page reads of the editor. UI thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "core/shared/hover_ids.h"
#include "editor/geometry.h"
#include "editor/operation.h"

// --- Hot rectangles, written on every paint (editorPageRect and editorCanvasRect: geometry.h) ---
inline Rect editorOpenRect, editorUndoRect, editorClearRect, editorZoomOutRect, editorZoomResetRect,
    editorZoomInRect;
// Only while a PDF is open.
inline Rect editorPrevPageRect, editorNextPageRect;
// Only while a block is selected; they keep their last value otherwise.
inline Rect editorEditBlockRect, editorDeleteBlockRect;

// --- Layout ---
struct EditorViewLayout {
  int m{14};
  int L{0}, T{0}, W{0}, H{0};  // the inner area
  Rect title;                  // the block title, 44 high
  Rect open, undo, clear, zoomOut, zoomReset, zoomIn;
  bool pill{false};
  Rect pillRect;
  Rect panel;  // the page panel
  // With a PDF open:
  Rect inner;     // the inner panel
  Rect hintLine;  // its line of hints
  Rect canvas;
  Rect prev, next, pager;  // the pager row
  // Without a PDF:
  Rect icon;  // 60 × 60
  Rect emptyTitle, emptyText;
};
// m = 10 in the compact layout, else 14; the pill only with more than 160 pixels of room.
EditorViewLayout editorViewLayout(int x, int y, int w, int h, bool compact);

// The zoomed page in the canvas: the fit of the picture scaled by zoom (at least 40 a side),
// centred and moved by the pans (the box itself stands for the fit of a picture without a size), which are clamped to what the zoomed page overhangs.
struct EditorPagePlacement {
  Rect page;
  int32_t panX{0}, panY{0};  // clamped
  int32_t limitX{0}, limitY{0};
};
EditorPagePlacement editorPagePlacement(const Rect& canvas, int bw, int bh, double zoom, int32_t panX, int32_t panY);
// The page rectangle while no picture is ready.
Rect editorPlaceholderRect(const Rect& canvas);

// The small "✎" and "×" buttons under a block's screen rectangle.
struct EditorBlockButtons {
  Rect edit, del;
};
EditorBlockButtons editorBlockButtons(const Rect& block);

// The marker of an operation on the page drawn at `page` for a page of pageW × pageH points:
// its outline and the rectangle of its number.
struct EditorMarker {
  Rect outline;
  Rect number;
};
EditorMarker editorMarker(const pdfEditorOperation& op, const Rect& page, double pageW, double pageH);

// "%d%%" of 100 × zoom rounded half away from zero.
std::string editorZoomLabel(double zoom);
// "%d / %d  •  %d ta o‘zgarish".
std::string editorPagerLabel(int page, int pages, size_t operations);

// --- Hover and clicks ---
// The view's state that hover and clicks read.
struct EditorViewState {
  bool open{false};
  size_t operations{0};
  int selected{-1};
};
EditorViewState currentEditorViewState();
// 86, 89, 90 (only while edits exist), 91, 92, 94, 95, 96, 110, 111, 93.
std::vector<HoverTarget> editorTargets(const EditorViewState& s);
std::vector<HoverTarget> editorWorkspaceTargets();

enum class EditorClick { None, Open, Undo, Clear, ZoomOut, ZoomReset, ZoomIn, PrevPage, NextPage, EditBlock,
                         DeleteBlock, Canvas };
// The first rectangle that takes the click: undo and clear with edits only, the small buttons
// with a selection only, the canvas with a PDF open; the others always.
EditorClick editorClickRoute(const EditorViewState& s, int32_t x, int32_t y);
// Carries the click out; false when none of the tool's own rectangles took it.
bool editorWorkspaceClickAt(int32_t x, int32_t y);

// --- What the PDF page reads ---
struct PDFEditorPanel {
  bool open{false};  // a PDF is open (its path below)
  std::string path;
  int pageCount{0};
  int operations{0};      // edits waiting to be applied
  int pageTextBlocks{0};  // text runs known on the current page
  bool hasResult{false};  // an edited PDF waits to be saved
};
PDFEditorPanel pdfEditorPanel();
