#pragma once
// The editor's three coordinate spaces: page fractions (where the page analysis places a text
// block, origin top-left), PDF points (edit operations) and client pixels (where the view
// drew the page). The view stores the page and viewport rectangles on every paint; the hit
// test measures against them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/geometry.h"
#include "editor/textblock.h"

// Where the view drew the current page after zoom and pan (the placeholder while no picture
// is ready), and the viewport that clips it; both zero while no PDF is open. UI thread.
inline Rect editorPageRect;
inline Rect editorCanvasRect;

struct PageSize {
  double width{595};
  double height{842};
  bool operator==(const PageSize&) const = default;
};

// A page's size in points from the raw bytes: the page-th "/MediaBox [a b c d]" in file order
// (the first when there is no such match), width |c − a|, height |d − b|; a number that does
// not parse counts as 0. No match, or a side under 10 or not finite: 595 × 842. The page tree
// is not walked, so inherited or reordered boxes give the size of another box; boxes inside
// compressed object streams are not seen.
PageSize estimatePDFPageDimensionsOf(std::string_view bytes, int page);
// The same for a file; an unreadable file gives 595 × 842. The boxes of one version of a file
// (path, size, modification time) are read once and kept, so that the view can ask on every
// paint; any thread.
PageSize estimatePDFPageDimensions(const std::string& path, int page);

// A block's rectangle on the page drawn at `page`: x = page.X + round(page.W × X), likewise y;
// w and h rounded and at least 2 (rounding half away from zero). Each product is held within
// ±2^29 pixels, so no block, however placed, overflows the arithmetic of the hit test.
Rect textBlockScreenRect(const Rect& page, const pdfEditorTextBlock& b);
// ... on editorPageRect.
Rect editorTextBlockScreenRect(const pdfEditorTextBlock& b);

// The block under (x, y), or -1: nothing when the page has no size or the point is outside
// the canvas. First the blocks whose rectangle widened by max(8, W/90) and max(5, H/180)
// holds the point, the smallest area winning; else the nearest block within max(18, W/55)
// pixels. Ties go to the earlier block.
int textBlockAtPoint(const Rect& page, const Rect& canvas, const std::vector<pdfEditorTextBlock>& blocks,
                     int32_t x, int32_t y);
