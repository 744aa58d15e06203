/*
 * Paints the PDF editor workspace with GDI: the card, title, toolbar and panel, then either the
 * empty hint or the page view. Each paint recomputes editorViewLayout and writes the hot
 * rectangles that hover and click routing read. It also writes the clamped pans back to editorPanX
 * and editorPanY. The page picture is halftone-scaled into a cached bitmap that is reused while
 * the picture and its fitted size stay the same. Inside the canvas, drawing is clipped, and block
 * outlines and edit markers go over the picture.
 */
#include "paint/editor_win.h"

#include <optional>

#include "core/base/picture.h"
#include "core/shared/assets_win.h"
#include "core/shared/window_state.h"
#include "editor/analysis.h"
#include "editor/model.h"
#include "paint/editor.h"
#include "paint/kit/kit_win.h"
#include "paint/kit/signs_win.h"
#include "core/base/picture_win.h"

namespace {

// The page picture scaled to where it is drawn, kept between paints: a halftone stretch of the
// 1800-pixel picture takes most of a paint's time. Made again when the picture or its size on
// the screen changes; the pixels are those of a stretch on every paint.
struct ScaledPicture {
  // source is the handle last scaled, sourceW/sourceH its size, and w/h the fitted size; scaled is
  // the cached result, which is deleted when replaced.
  HBITMAP source{};
  const void* sourceBits{};  // tells a new picture from one that got a freed picture's handle
  int sourceW{0}, sourceH{0};
  int w{0}, h{0};
  HBITMAP scaled{};
};
// One cache serves the single page shown.
ScaledPicture scaledPicture;

void drawPicture(HDC hdc, HBITMAP picture, const Rect& page) {
  BITMAP info{};
  // A handle that GetObjectW cannot describe draws nothing.
  if (GetObjectW(picture, sizeof info, &info) == 0) return;
  const std::optional<Rect> fit = bitmapFitRect(info.bmWidth, info.bmHeight, page.X, page.Y, page.W, page.H);
  // Without a fit rectangle nothing is drawn.
  if (!fit) return;
  ScaledPicture& c = scaledPicture;
  // A change in handle, bits pointer, source size or fitted size, or a missing cached bitmap,
  // rebuilds the cache.
  if (c.source != picture || c.sourceBits != info.bmBits || c.sourceW != info.bmWidth || c.sourceH != info.bmHeight ||
      c.w != fit->W || c.h != fit->H || !c.scaled) {
    if (c.scaled) DeleteObject(c.scaled);
    // Assigning the aggregate resets every field; the new bitmap comes from
    // CreateCompatibleBitmap, which can fail.
    c = {picture, info.bmBits, info.bmWidth, info.bmHeight, fit->W, fit->H, CreateCompatibleBitmap(hdc, fit->W, fit->H)};
    // When no bitmap can be made, the picture is stretched directly. The cache keeps a null
    // bitmap, so the next paint tries to build it again.
    if (!c.scaled) return drawBitmapFit(hdc, picture, page.X, page.Y, page.W, page.H);
    HDC to = CreateCompatibleDC(hdc);
    HDC from = CreateCompatibleDC(hdc);
    HGDIOBJ oldTo = SelectObject(to, c.scaled);
    HGDIOBJ oldFrom = SelectObject(from, picture);
    // HALFTONE averages source pixels, and Win32 requires the brush origin to be reset after
    // setting that mode.
    SetStretchBltMode(to, HALFTONE);
    SetBrushOrgEx(to, 0, 0, nullptr);
    StretchBlt(to, 0, 0, fit->W, fit->H, from, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    // The original objects are put back before the DCs are deleted, so neither bitmap stays
    // selected into a deleted DC.
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
  }
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, c.scaled);
  // Copies the cached bitmap one to one onto the fitted spot.
  BitBlt(hdc, fit->X, fit->Y, fit->W, fit->H, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

void drawToolbar(HDC hdc, const EditorViewLayout& l) {
  // The toolbar's hot rectangles are refreshed on every paint.
  editorOpenRect = l.open;
  editorUndoRect = l.undo;
  editorClearRect = l.clear;
  editorZoomOutRect = l.zoomOut;
  editorZoomResetRect = l.zoomReset;
  editorZoomInRect = l.zoomIn;
  const Rect& o = l.open;
  drawProfessionalButton(hdc, o.X, o.Y, o.W, o.H, hoverID == hoverEditorOpen, rgb(219, 39, 119), rgb(174, 24, 91),
                         "PDF tanlash");
  const bool edits = !editorOps.empty();
  const Rect& u = l.undo;
  const Rect& c = l.clear;
  // Without edits, undo and clear are drawn muted and never hovered, matching editorClickRoute,
  // which lets their clicks fall through.
  if (edits) {
    drawProfessionalButton(hdc, u.X, u.Y, u.W, u.H, hoverID == hoverEditorUndo, rgb(78, 99, 181), rgb(55, 73, 148),
                           Sign::Undo, "Bekor");
    drawProfessionalButton(hdc, c.X, c.Y, c.W, c.H, hoverID == hoverEditorClear, rgb(224, 63, 63), rgb(188, 39, 39),
                           "Tozalash");
  } else {
    drawProfessionalButton(hdc, u.X, u.Y, u.W, u.H, false, rgb(226, 232, 242), rgb(216, 224, 236), Sign::Undo, "Bekor");
    drawProfessionalButton(hdc, c.X, c.Y, c.W, c.H, false, rgb(239, 217, 217), rgb(232, 204, 204), "Tozalash");
  }
  const Color fill = rgb(248, 251, 255), border = rgb(205, 218, 238), text = rgb(50, 80, 128);
  drawFlatButton(hdc, l.zoomOut.X, l.zoomOut.Y, l.zoomOut.W, l.zoomOut.H, hoverID == hoverEditorZoomOut, fill, border,
                 text, "−");
  drawFlatButton(hdc, l.zoomReset.X, l.zoomReset.Y, l.zoomReset.W, l.zoomReset.H, hoverID == hoverEditorZoomReset,
                 fill, border, text, editorZoomLabel(editorZoom));
  drawFlatButton(hdc, l.zoomIn.X, l.zoomIn.Y, l.zoomIn.W, l.zoomIn.H, hoverID == hoverEditorZoomIn, fill, border, text,
                 "+");
  // The hint pill is drawn only when the layout found more than 160 pixels for it.
  if (l.pill) {
    const Rect& p = l.pillRect;
    drawRounded(hdc, p.X, p.Y, p.W, p.H, 12, rgb(253, 247, 251), rgb(242, 215, 231), 1);
    drawText(hdc, "1 marta - tanlash   •   2 marta - tahrirlash", p.X, p.Y, p.W, p.H, fontSmall, rgb(153, 52, 105),
             textCentreEllipsis);
  }
}

void drawEmpty(HDC hdc, const EditorViewLayout& l) {
  // With no PDF open, the page and canvas rectangles are emptied so that no stale page position
  // remains.
  editorPageRect = {};
  editorCanvasRect = {};
  if (iconPDFEdit) drawIcon(hdc, l.icon.X, l.icon.Y, iconPDFEdit, 60);
  const Rect& t = l.emptyTitle;
  drawText(hdc, "Tahrirlash uchun PDF faylini tanlang", t.X, t.Y, t.W, t.H, fontLabel, rgb(39, 67, 112), textCentre);
  const Rect& s = l.emptyText;
  drawText(hdc,
           "PDF ochilgach matn ustiga ikki marta bosing. Dastur matn joylashuvi va hajmini avtomatik aniqlab "
           "tahrirlash oynasini ochadi.",
           s.X, s.Y, s.W, s.H, fontSmall, rgb(100, 123, 160), textWrapCentre);
}

void drawBlocks(HDC hdc, const std::vector<pdfEditorTextBlock>& blocks) {
  for (size_t i = 0; i < blocks.size(); ++i) {
    const Rect r = editorTextBlockScreenRect(blocks[i]);
    // The hovered block gets a 1-pixel outline. The selected block gets a 2-pixel one plus its
    // edit and delete buttons, whose rectangles are stored only here.
    if (int(i) == editorHoverBlock)
      drawRoundedOutline(hdc, r.X - 2, r.Y - 2, r.W + 4, r.H + 4, 3, rgb(23, 115, 230), 1);
    if (int(i) != editorSelectedBlock) continue;
    drawRoundedOutline(hdc, r.X - 3, r.Y - 3, r.W + 6, r.H + 6, 3, rgb(23, 115, 230), 2);
    const EditorBlockButtons b = editorBlockButtons(r);
    editorEditBlockRect = b.edit;
    editorDeleteBlockRect = b.del;
    drawRounded(hdc, b.edit.X, b.edit.Y, b.edit.W, b.edit.H, 7, colorWhite, rgb(185, 205, 235), 1);
    // The edit sign's size comes from the label font and is centred in the 32 × 28 button.
    const int s = signSize(hdc, fontLabel);
    drawSign(hdc, Sign::Edit, b.edit.X + (b.edit.W - s) / 2, b.edit.Y + (b.edit.H - s) / 2, s, rgb(35, 95, 190));
    drawRounded(hdc, b.del.X, b.del.Y, b.del.W, b.del.H, 7, colorWhite, rgb(239, 196, 196), 1);
    drawText(hdc, "×", b.del.X, b.del.Y, b.del.W, b.del.H, fontLabel, rgb(190, 55, 55), textCentre);
  }
}

void drawMarkers(HDC hdc, const Rect& page) {
  // The page size in PDF points, used to scale the markers to the drawn page.
  const PageSize size = estimatePDFPageDimensions(editorPath, editorPage);
  for (size_t i = 0; i < editorOps.size(); ++i) {
    const pdfEditorOperation& op = editorOps[i];
    // Only "replace" operations on the shown page get markers. Each number is its index + 1 across
    // all operations, so the numbers follow the list order.
    if (op.Page != editorPage || op.Kind != "replace") continue;
    const EditorMarker m = editorMarker(op, page, size.width, size.height);
    drawRoundedOutline(hdc, m.outline.X, m.outline.Y, m.outline.W, m.outline.H, 3, rgb(34, 169, 101), 1);
    drawText(hdc, std::to_string(i + 1), m.number.X, m.number.Y, m.number.W, m.number.H, fontSmall,
             rgb(27, 142, 85), textLeft);
  }
}

void drawPage(HDC hdc, const EditorViewLayout& l) {
  const Rect& in = l.inner;
  drawRounded(hdc, in.X, in.Y, in.W, in.H, 10, rgb(226, 230, 236), rgb(207, 217, 231), 1);
  const Rect& h = l.hintLine;
  drawText(hdc, "Matn ustiga 1 marta: tanlash  •  2 marta: tahrirlash  •  Ctrl+g‘ildirak: zoom", h.X, h.Y, h.W, h.H,
           fontSmall, rgb(84, 109, 151), textCentreEllipsis);
  const Rect& c = l.canvas;
  // The canvas rectangle is stored before the picture is checked, so the canvas stays hot while
  // the page is being prepared.
  editorCanvasRect = c;
  fillRect(hdc, c.X, c.Y, c.W, c.H, rgb(226, 230, 236));

  const EditorBitmap picture = getEditorPreviewBitmap(editorPath, editorPage);
  const EditorBitmapInfo info = editorBitmapInfo(picture);
  // The picture must exist and have a positive size; otherwise the placeholder is drawn.
  if (picture && info.width > 0 && info.height > 0) {
    const EditorPagePlacement p = editorPagePlacement(c, info.width, info.height, editorZoom, editorPanX, editorPanY);
    // The clamped pans are written back, so the next pan change starts from a value that can be
    // reached.
    editorPanX = p.panX;
    editorPanY = p.panY;
    editorPageRect = p.page;
    const Rect& r = p.page;
    // Clipping to the canvas keeps the zoomed page, its shadow, outlines and markers inside it;
    // RestoreDC removes the clip.
    const int saved = SaveDC(hdc);
    IntersectClipRect(hdc, c.X, c.Y, c.X + c.W, c.Y + c.H);
    // The shadow, offset by 5 and 6, is drawn before the white page that covers most of it.
    fillRect(hdc, r.X + 5, r.Y + 6, r.W, r.H, rgb(199, 205, 214));
    fillRect(hdc, r.X, r.Y, r.W, r.H, colorWhite);
    drawPicture(hdc, static_cast<HBITMAP>(picture), r);
    drawBlocks(hdc, currentEditorBlocks());
    drawMarkers(hdc, r);
    RestoreDC(hdc, saved);
  } else {
    const Rect r = editorPlaceholderRect(c);
    // While no picture is shown, the placeholder stands as the page rectangle.
    editorPageRect = r;
    drawRounded(hdc, r.X, r.Y, r.W, r.H, 6, colorWhite, rgb(206, 217, 233), 1);
    // Once the picture is known to be missing, the page says why instead of "being prepared".
    if (const std::string lack = editorMissingPictureText(); !lack.empty())
      drawText(hdc, lack, r.X + 20, r.Y + r.H / 2 - 60, r.W - 40, 120, fontBody, rgb(190, 55, 55), textWrapCentre);
    else
      drawText(hdc, "PDF sahifasi tayyorlanmoqda…", r.X + 20, r.Y + r.H / 2 - 18, r.W - 40, 36, fontBody,
               rgb(102, 126, 163), textCentre);
  }

  // On the first or the last page its pager button cannot act: drawn disabled, no hover or click.
  const bool back = editorPage > 1, forward = editorPage < editorPageCount;
  editorPrevPageRect = back ? l.prev : Rect{};
  editorNextPageRect = forward ? l.next : Rect{};
  const Color fill = colorWhite, border = rgb(205, 218, 238), text = rgb(60, 87, 130);
  // Each tuple pairs a pager button with whether it acts, its hover id and its label.
  for (const auto& [r, acts, id, label] : {std::tuple{l.prev, back, hoverEditorPrevPage, "← Oldingi"},
                                           std::tuple{l.next, forward, hoverEditorNextPage, "Keyingi →"}})
    if (acts) drawFlatButton(hdc, r.X, r.Y, r.W, r.H, hoverID == id, fill, border, text, label);
    else drawDisabledFlatButton(hdc, r.X, r.Y, r.W, r.H, label);
  const Rect& g = l.pager;
  // For example "2 / 12  •  5 ta o‘zgarish" on page 2 of 12 with five edits.
  drawText(hdc, editorPagerLabel(editorPage, editorPageCount, editorOps.size()), g.X, g.Y, g.W, g.H, fontSmall,
           rgb(80, 106, 148), textCentreEllipsis);
}

}  // namespace

void drawPDFEditorWorkspace(HDC hdc, int x, int y, int w, int h) {
  drawRounded(hdc, x, y, w, h, 18, colorWhite, rgb(224, 232, 244), 1);
  // The compact flag comes from kitLayout.
  const EditorViewLayout l = editorViewLayout(x, y, w, h, kitLayout.compact);
  drawBlockTitle(hdc, l.title.X, l.title.Y, l.title.W, l.title.H, iconPDFEdit, "PDFni professional tahrirlash",
                 "Matn ustiga ikki marta bosing - shrift va hajm avtomatik moslanib tahrirlash oynasi ochiladi");
  drawToolbar(hdc, l);
  drawRounded(hdc, l.panel.X, l.panel.Y, l.panel.W, l.panel.H, 14, rgb(243, 247, 252), rgb(219, 229, 242), 1);
  // An empty path means no PDF is open, so the hint is shown instead of the page view.
  if (editorPath.empty()) drawEmpty(hdc, l);
  else drawPage(hdc, l);
}
