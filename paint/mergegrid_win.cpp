/*
 * Paints the merge tool's workspace and stores each clickable rectangle in the shared window
 * state, so the click, hover and drag handlers hit-test exactly what the last paint drew. All
 * geometry comes from mergeHeaderLayout and mergeGridLayout; this code only draws and records.
 * drawMergePDFWorkspace goes top-down: header buttons, then the order row only when there are
 * files or pages, then the card grid with its pager and range text, calling the two card helpers
 * once per visible card. Rectangles of controls that may be skipped are reset to empty first, so a
 * control hidden on this paint cannot take a click, and the clamped scroll offset is written back
 * for the next paint and the pager steps.
 */
#include "paint/mergegrid_win.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "core/shared/assets_win.h"
#include "core/base/picture_win.h"
#include "core/shared/window_state.h"
#include "paint/kit/kit_win.h"
#include "paint/mergegrid.h"
#include "paint/pdftools_win.h"
#include "pdf/merge_model.h"
#include "pdf/previews.h"

namespace {


// A view switch button: the active one gets a fill blended from accent and white at 0.9 and a full
// accent border, the inactive one a white fill and a border blended at 0.35; it shows hover only
// while hoverID equals its id.
void viewButton(HDC hdc, const Rect& r, int id, bool active, Color accent, const char* label) {
  drawFlatButton(hdc, r.X, r.Y, r.W, r.H, hoverID == id,
                 active ? blendColor(accent, colorWhite, 0.9) : colorWhite,
                 active ? accent : blendColor(accent, colorWhite, 0.35), accent, label);
}

// An order row button whose fill and border are both blends of accent with white at the given
// weights, with the text colour chosen separately.
void tintButton(HDC hdc, const Rect& r, int id, Color accent, double fill, double border, Color text,
                const char* label) {
  drawFlatButton(hdc, r.X, r.Y, r.W, r.H, hoverID == id, blendColor(accent, colorWhite, fill),
                 blendColor(accent, colorWhite, border), text, label);
}

// Inside the card, a preview frame inset 10 pixels leaves 56 pixels at the bottom for the page
// label and the file name; the thumbnail sits 3 pixels inside that frame.
void drawPageCard(HDC hdc, const Rect& c, const mergePDFPage& p, int index, Color accent) {
  const int X = c.X, Y = c.Y, cw = c.W, ch = c.H;
  drawRounded(hdc, X + 10, Y + 10, cw - 20, ch - 56, 5, colorWhite, rgb(210, 220, 234), 1);
  // The preview lookup takes an int, so page numbers above INT32_MAX are clamped to it instead of
  // wrapping to a negative page.
  const int page = p.Page > INT32_MAX ? INT32_MAX : int(p.Page);
  // One of three states: the bitmap is ready, loading failed (a non-empty error), or the preview
  // is still pending.
  if (PreviewBitmap b = getPDFPreviewBitmap(p.Path, page)) {
    drawBitmapFit(hdc, static_cast<HBITMAP>(b), X + 13, Y + 13, cw - 26, ch - 62);
  } else if (!getPDFPreviewError(p.Path).empty()) {
    // The icon spans Y+28 to Y+64, so the text starts at Y+66 or lower; for a 174-high card
    // (174-56)/2+12 = 71, so it starts at Y+71.
    drawIcon(hdc, X + (cw - 20) / 2 - 8, Y + 28, iconPDFMerge, 36);
    // Across the frame under the icon, on two lines where the small card's frame is too narrow.
    drawText(hdc, "Preview yuklanmadi", X + 11, Y + std::max(66, (ch - 56) / 2 + 12), cw - 22, 36, fontSmall,
             rgb(184, 75, 75), textWrapCentre);
  } else {
    // Below the position badge, across the frame.
    drawText(hdc, "Sahifa ko‘rinishi\ntayyorlanmoqda...", X + 11, Y + (ch - 56) / 2 - 4, cw - 22, 44, fontSmall,
             rgb(137, 153, 177), textWrapCentre);
  }
  // The badge shows the card's 1-based position in the merge order, not the page number, which is
  // printed below.
  drawRounded(hdc, X + cw - 40, Y + 18, 22, 22, 7, accent, accent, 1);
  drawText(hdc, std::to_string(index + 1), X + cw - 40, Y + 18, 22, 22, fontSmall, colorWhite, textCentre);
  // For example Page 7 is labelled "7-sahifa".
  drawText(hdc, std::to_string(p.Page) + "-sahifa", X + 8, Y + ch - 40, cw - 16, 18, fontBody, rgb(48, 75, 118),
           textCentre);
  drawText(hdc, p.Name, X + 8, Y + ch - 22, cw - 16, 16, fontSmall, rgb(111, 131, 160), textCentreEllipsis);
}

// A file card uses fixed offsets: icon at the top, position badge in the top-right corner, the
// name wrapped in 38 pixels, and the page count on the bottom line.
void drawFileCard(HDC hdc, const Rect& c, const mergePDFFile& f, int index) {
  const int X = c.X, Y = c.Y, cw = c.W, ch = c.H;
  drawIcon(hdc, X + cw / 2 - 27, Y + 18, iconPDFMerge, 54);
  drawRounded(hdc, X + cw - 36, Y + 12, 24, 24, 7, rgb(37, 99, 235), rgb(37, 99, 235), 1);
  drawText(hdc, std::to_string(index + 1), X + cw - 36, Y + 12, 24, 24, fontSmall, colorWhite, textCentre);
  drawText(hdc, f.Name, X + 12, Y + 88, cw - 24, 38, fontBody, rgb(42, 70, 114), textWrapCentre);
  drawText(hdc, std::to_string(f.PageCount) + " sahifa", X + 12, Y + ch - 32, cw - 24, 20, fontSmall,
           rgb(46, 165, 105), textCentre);
}

}  // namespace

// f is the padding (12 compact, 16 otherwise), g the inner left edge and i the inner width; at w =
// 662, not compact, i = 630, which is the grid box width.
void drawMergePDFWorkspace(HDC hdc, int x, int y, int w, int h) {
  const bool compact = kitLayout.compact;
  const int f = compact ? 12 : 16;
  const int g = x + f, i = w - 2 * f;
  const bool pagesView = mergeView == "pages";
  drawRounded(hdc, x, y, w, h, 18, colorWhite, rgb(224, 232, 244), 1);
  drawBlockTitle(hdc, g, y + f, i, 0, iconPDFMerge, "PDFlarni birlashtirish va sahifalarni tartiblash",
                 "Fayllarni qo‘shing, sahifalarni tanlang va ularni kerakli ketma-ketlikka joylashtiring");

  // The stored view rectangles are what the click handlers test for switching between the files
  // and pages views.
  const MergeHeaderLayout hl = mergeHeaderLayout(x, y, w, compact);
  mergeFilesViewRect = hl.filesView;
  mergePagesViewRect = hl.pagesView;
  viewButton(hdc, mergeFilesViewRect, hoverMergeFilesView, !pagesView, rgb(37, 99, 235), "Fayllar");
  viewButton(hdc, mergePagesViewRect, hoverMergePagesView, pagesView, rgb(124, 58, 237), "Sahifalar");

  // Clear is drawn disabled, and shows no hover, while no files are loaded; add is always enabled.
  const bool files = !mergeFiles.empty();
  mergeClearRect = hl.clear;
  mergeAddRect = hl.add;
  drawClearActionButton(hdc, mergeClearRect.X, mergeClearRect.Y, mergeClearRect.W, 40,
                        files && hoverID == hoverMergeClear, files);
  drawProfessionalButton(hdc, mergeAddRect.X, mergeAddRect.Y, mergeAddRect.W, 40, hoverID == hoverMergeAdd,
                         rgb(8, 145, 178), rgb(6, 111, 137), "+ PDF qo‘shish");

  // Passed on to the grid layout: without this row the grid box starts higher (54 pixels at the
  // padding of 16).
  const bool orderRow = files || !mergePages.empty();
  if (orderRow) {
    // Five buttons with four 8-pixel gaps; b = (i-32)/5 and delete takes the remainder. At i =
    // 630: b = 119, delete starts at g+508 and is 122 wide, absorbing the 3 pixels lost to
    // division.
    const int oy = y + f + 108, b = (i - 32) / 5;
    mergeToStartRect = {g, oy, b, 42};
    mergeMoveLeftRect = {g + (b + 8), oy, b, 42};
    mergeMoveRightRect = {g + (b + 8) * 2, oy, b, 42};
    mergeToEndRect = {g + (b + 8) * 3, oy, b, 42};
    mergeDeleteRect = {g + 4 * b + 32, oy, i - 4 * b - 32, 42};
    tintButton(hdc, mergeToStartRect, hoverMergeToStart, rgb(8, 145, 178), 0.93, 0.34, rgb(36, 94, 126), "Boshiga");
    tintButton(hdc, mergeMoveLeftRect, hoverMergeMoveLeft, rgb(37, 99, 235), 0.92, 0.3, rgb(37, 99, 235), "← Chapga");
    tintButton(hdc, mergeMoveRightRect, hoverMergeMoveRight, rgb(124, 58, 237), 0.92, 0.3, rgb(124, 58, 237),
               "O‘ngga →");
    tintButton(hdc, mergeToEndRect, hoverMergeToEnd, rgb(22, 163, 74), 0.92, 0.28, rgb(22, 133, 64), "Oxiriga");
    drawProfessionalButton(hdc, mergeDeleteRect.X, mergeDeleteRect.Y, mergeDeleteRect.W, 42,
                           hoverID == hoverMergeDelete, rgb(224, 63, 63), rgb(188, 39, 39), "O‘chirish");
  } else {
    // Emptied so that order buttons that were not drawn cannot be hit.
    mergeToStartRect = mergeMoveLeftRect = mergeMoveRightRect = mergeToEndRect = mergeDeleteRect = {};
  }

  // n counts the list of the active view, so the same offset means different cards in each view.
  const int n = int(pagesView ? mergePages.size() : mergeFiles.size());
  const MergeGridLayout l = mergeGridLayout({x, y, w, h, compact, pagesView, orderRow, n, mergeScroll});
  drawRounded(hdc, l.box.X, l.box.Y, l.box.W, l.box.H, 16, rgb(247, 250, 255), rgb(224, 232, 244), 1);
  // Cleared before the empty-view return so that cards and pager buttons from an earlier paint
  // take no clicks.
  mergeCardRects.clear();
  mergeScrollBackRect = mergeScrollForwardRect = {};
  const int G = l.box.Y;
  // The empty view returns before the offset is written back, so the stored mergeScroll survives
  // and the list shows from it once cards are added again.
  if (n == 0) {
    drawIcon(hdc, g + i / 2 - 28, G + 58, iconPDFMerge, 56);
    drawText(hdc, "PDF fayllarini qo‘shing", g + 20, G + 134, i - 40, 28, fontLabel, rgb(39, 67, 112), textCentre);
    drawText(hdc, "Bir nechta PDF faylni birdan tanlash yoki oynaga sudrab tashlash mumkin.", g + 32, G + 164,
             i - 64, 42, fontSmall, rgb(107, 128, 162), textWrapCentre);
    return;
  }
  // The clamped offset replaces the stored one: with 20 cards, a stored 40 becomes 19.
  mergeScroll = l.first;
  mergeCardRects = l.cards;
  const Color accent = pagesView ? rgb(124, 58, 237) : rgb(37, 99, 235);
  // The selection is a list index, so it is compared against first + j rather than the position on
  // screen.
  const int selected = pagesView ? mergeSelectedPage : mergeSelectedFile;
  for (size_t j = 0; j < l.cards.size(); ++j) {
    const Rect& c = l.cards[j];
    const int index = l.first + int(j);
    const bool on = index == selected;
    drawRounded(hdc, c.X, c.Y, c.W, c.H, 13, on ? blendColor(accent, colorWhite, 0.93) : colorWhite,
                on ? accent : rgb(216, 227, 242), 1);
    if (pagesView) drawPageCard(hdc, c, mergePages[size_t(index)], index, accent);
    else drawFileCard(hdc, c, mergeFiles[size_t(index)], index);
  }
  // A pager button that cannot move the offset is drawn disabled and takes no hover or click.
  mergeScrollBackRect = l.backActs ? l.pagerBack : Rect{};
  // A pager that cannot move gets an empty rectangle, so it takes neither hover nor click even
  // though it is still drawn.
  mergeScrollForwardRect = l.forwardActs ? l.pagerForward : Rect{};
  const Color pager = rgb(8, 145, 178);
  // Both pager buttons are always drawn; acts only chooses between the live style and the disabled
  // style.
  for (const auto& [r, acts, id, label] : {std::tuple{l.pagerBack, l.backActs, hoverMergeScrollBack, "← Oldingi"},
                                           std::tuple{l.pagerForward, l.forwardActs, hoverMergeScrollForward, "Keyingi →"}})
    if (acts)
      drawFlatButton(hdc, r.X, r.Y, r.W, r.H, hoverID == id, blendColor(pager, colorWhite, 0.94),
                     blendColor(pager, colorWhite, 0.34), rgb(62, 88, 129), label);
    else
      drawDisabledFlatButton(hdc, r.X, r.Y, r.W, r.H, label);
  // first is 0-based and last exclusive, so first 19, last 20 and n 20 read "20-20 / 20 sahifa".
  const std::string range = std::to_string(l.first + 1) + "-" + std::to_string(l.last) + " / " + std::to_string(n) +
                            (pagesView ? " sahifa" : " fayl");
  drawText(hdc, range, l.rangeText.X, l.rangeText.Y, l.rangeText.W, l.rangeText.H, fontSmall, rgb(98, 119, 151),
           textCentre);
}
