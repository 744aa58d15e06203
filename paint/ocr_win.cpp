/*
 * Draws the OCR page from ocrLayout: it builds an OCRView from the shared OCR state, derives the
 * enabled buttons from it, then paints the left card (choice zone, choose and clear, result card,
 * copy) and the right card (progress track and bar, three step rows, status, start, save and
 * send). The result box is not painted; it is placed onto the output rectangle and themed. Each
 * button gets its action function and its enabled flag from ocrButtonsEnabled.
 */
#include "paint/ocr_win.h"

#include "core/shared/assets_win.h"
#include "paint/kit/kit_win.h"
#include "paint/ocr.h"
#include "text/ocr.h"
#include "text/ocr_win.h"
#include "text/services.h"

namespace {
// Tall rows show an icon with the title and state word on two lines; short rows show one
// ellipsized line built by ocrShortRow.
void drawSteps(HDC hdc, const OCRLayout& l, const OCRView& v) {
  const HICON icons[3] = {iconFileSelect, iconTranslate, iconProcessResult};
  const int32_t x = l.right.X, w = l.right.W;
  for (int i = 0; i < 3; ++i) {
    const Rect& r = l.rows[size_t(i)];
    drawRounded(hdc, r.X, r.Y, r.W, r.H, 10, ocrRowFill, ocrRowBorder, 1);
    if (!l.tallRows) {
      drawText(hdc, ocrShortRow(i, v), x + 26, r.Y, w - 52, 24, fontBody, ocrLabelColour, textLeftEllipsis);
      continue;
    }
    drawIcon(hdc, x + 28, r.Y + 19, icons[i], 32);
    drawText(hdc, ocrStepTitles[size_t(i)], x + 72, r.Y + 6, w - 98, 24, fontBody, ocrLabelColour, textLeft);
    drawText(hdc, ocrStepWord(i, v), x + 72, r.Y + 30, w - 98, 20, fontSmall, ocrRowWord, textLeft);
  }
}
}  // namespace

void drawOCR(HDC hdc, int x, int y, int w, int h) {
  const OCRLayout l = ocrLayout(x, y, w, h);
  // result means the extracted text is non-empty, and ready reflects whether the OCR service is
  // configured.
  const OCRView v{ocrFiles.size(), ocrBusy, !ocrText.empty(), bool(ocrConfigured())};
  const OCRButtonsEnabled on = ocrButtonsEnabled(v);

  const Rect& lc = l.left;
  drawRounded(hdc, lc.X, lc.Y, lc.W, lc.H, 16, colorWhite, ocrCardBorder, 1);
  const Rect& lt = l.leftTitle;
  drawBlockTitle(hdc, lt.X, lt.Y, lt.W, lt.H, iconTranslate, ocrLeftTitle, ocrLeftSubtitle);
  const Rect& z = l.zone;
  drawRounded(hdc, z.X, z.Y, z.W, z.H, 12, ocrZoneFill, ocrZoneBorder, 1);
  drawIcon(hdc, l.zoneIcon.X, l.zoneIcon.Y, iconPDF, 40);
  const Rect& zt = l.zoneText;
  drawText(hdc, ocrZoneText(v.files), zt.X, zt.Y, zt.W, zt.H, fontBody, ocrZoneColour, textWrap);
  const Rect& ch = l.choose;
  actionButton(hdc, ch.X, ch.Y, ch.W, ch.H, "PDF tanlash", "", ocrIndigo, true, on.choose, openOCRFiles);
  const Rect& cl = l.clear;
  actionButton(hdc, cl.X, cl.Y, cl.W, cl.H, "Tozalash", "trash", ocrRed, true, on.clear, clearOCR);
  const Rect& rc = l.resultCard;
  drawRounded(hdc, rc.X, rc.Y, rc.W, rc.H, 12, ocrResultFill, ocrCardBorder, 1);
  const Rect& rl = l.resultLabel;
  drawText(hdc, ocrResultLabel, rl.X, rl.Y, rl.W, rl.H, fontLabel, ocrLabelColour, textLeft);
  const Rect& cp = l.copy;
  actionButton(hdc, cp.X, cp.Y, cp.W, cp.H, "Nusxalash", "copy", ocrIndigo, false, on.copy, copyOCR);
  // The output edit control is positioned on every paint, so it follows resizing.
  placeOCROutput(l.output);
  themeEditControl(hwndOCROutput);  // the scroll bar in the look of the page

  const Rect& rr = l.right;
  drawRounded(hdc, rr.X, rr.Y, rr.W, rr.H, 16, colorWhite, ocrCardBorder, 1);
  const Rect& rt = l.rightTitle;
  drawBlockTitle(hdc, rt.X, rt.Y, rt.W, rt.H, iconProcessLoader, ocrRightTitle, ocrRightSubtitle);
  const Rect& t = l.track;
  drawRounded(hdc, t.X, t.Y, t.W, t.H, 5, ocrTrack, ocrTrack, 1);
  // The bar is drawn only for positive progress, over the track with the same radius.
  if (ocrProgress > 0) drawRounded(hdc, t.X, t.Y, ocrBarWidth(t.W, ocrProgress), t.H, 5, ocrIndigo, ocrIndigo, 1);
  drawSteps(hdc, l, v);
  const Rect& s = l.status;
  drawText(hdc, ocrShownStatus(), s.X, s.Y, s.W, s.H, fontBody, ocrStatusColour, textWrap);
  const Rect& st = l.start;
  actionButton(hdc, st.X, st.Y, st.W, st.H, "Matnni olish", "", ocrIndigo, true, on.start, startOCR);
  const Rect& sv = l.save;
  actionButton(hdc, sv.X, sv.Y, sv.W, sv.H, "TXT saqlash", "", ocrBlue, true, on.save, saveOCR);
  const Rect& sd = l.send;
  actionButton(hdc, sd.X, sd.Y, sd.W, sd.H, "Matn oynasiga", "", ocrTeal, false, on.send, sendOCRToText);
}
