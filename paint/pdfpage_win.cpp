/*
 * Paints the PDF page: the row of tool tabs, then either the OCR page across the whole work area
 * or the chosen tool's workspace beside the process panel. drawPDFPage copies the layout's tab
 * rectangles into the tab table on each paint, so click and hover handling sees this paint's
 * geometry. The panel stores the main button's rectangle in pdfActionRect, and the timeline and
 * its steps read the shared job state (pdfTool, pdfStep, pdfProgress, pdfBusy, pdfStatus)
 * directly. Layout, colours and wording come from helpers in paint/pdfpage.h; this file only
 * issues GDI draws.
 */
#include "paint/pdfpage_win.h"

#include <cstdio>

#include "core/shared/assets_win.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "paint/editor_win.h"
#include "paint/kit/kit_looks.h"
#include "paint/kit/kit_win.h"
#include "paint/mergegrid_win.h"
#include "paint/ocr_win.h"
#include "paint/pdfpage.h"
#include "paint/pdftools.h"
#include "paint/pdftools_win.h"
#include "pdf/workers.h"

namespace {
// Maps a tool to its tab icon; any tool not listed, Images included, falls through to
// iconPDFImages.
HICON toolIcon(PDFTool tool) {
  if (tool == PDFTool::Office) return iconPDFOffice;
  if (tool == PDFTool::Merge) return iconPDFMerge;
  if (tool == PDFTool::Compress) return iconPDFCompress;
  if (tool == PDFTool::Convert) return iconPDFConvert;
  if (tool == PDFTool::Edit) return iconPDFEdit;
  if (tool == PDFTool::OCR) return nullptr;  // drawn as the OCR glyph
  return iconPDFImages;
}

// The panel title icon: the five listed tools reuse their tab icon, while Images and OCR share
// iconPDFProcess.
HICON blockIcon(PDFTool tool) {
  if (tool == PDFTool::Office || tool == PDFTool::Merge || tool == PDFTool::Compress || tool == PDFTool::Convert || tool == PDFTool::Edit)
    return toolIcon(tool);
  return iconPDFProcess;
}

// A tab counts as selected when it is the current pdfTool; the rectangle must already have been
// stored through t.rect.
void drawTab(HDC hdc, const PDFToolTab& t, bool hover) {
  const Rect& r = *t.rect;
  drawPDFToolTab(hdc, r.X, r.Y, r.W, r.H, pdfTool == t.tool, hover, toolIcon(t.tool), t.accent, t.title,
                 t.subtitle, t.selectedFill, t.hoverFill);
}
}  // namespace

void drawPDFPage(HDC hdc, int x, int y, int w, int h) {
  const PDFPageLayout l = pdfPageLayout(x, y, w, h, kitLayout.compact, kitLayout.veryCompact);
  const auto& tabs = pdfToolTabTable();
  // Each table entry's rect pointer receives the rectangle at the same index, so the table order
  // must match the layout's tab order.
  for (size_t i = 0; i < tabs.size(); ++i) *tabs[i].rect = l.grid.tabs[i];
  // The OCR tab first: it is a click region, hovered through the mouse position.
  drawTab(hdc, tabs.back(), proHot(pdfTabOCRRect));
  // The OCR tab is registered as a click region on every paint instead of being matched through
  // hoverID like the others.
  addProAction(pdfTabOCRRect, pdfOCRTabClick);
  // Stops one short of the end, which the OCR tab drawn above already took; other tabs show no
  // hover while a job runs.
  for (size_t i = 0; i + 1 < tabs.size(); ++i) drawTab(hdc, tabs[i], !pdfBusy && hoverID == tabs[i].hoverID);

  // The OCR tool fills l.work and returns early, so the process panel is not drawn and
  // pdfActionRect keeps its last value.
  if (pdfTool == PDFTool::OCR) {
    drawOCR(hdc, l.work.X, l.work.Y, l.work.W, l.work.H);
    return;
  }
  const Rect& s = l.workspace;
  if (pdfTool == PDFTool::Edit) drawPDFEditorWorkspace(hdc, s.X, s.Y, s.W, s.H);
  else if (pdfTool == PDFTool::Merge) drawMergePDFWorkspace(hdc, s.X, s.Y, s.W, s.H);
  else if (pdfTool == PDFTool::Office) drawOfficePDFWorkspace(hdc, s.X, s.Y, s.W, s.H);
  else if (pdfTool == PDFTool::Convert) drawPDFConvertWorkspace(hdc, s.X, s.Y, s.W, s.H);
  else if (pdfTool == PDFTool::Compress) drawCompressPDFWorkspace(hdc, s.X, s.Y, s.W, s.H);
  else drawPDFWorkspace(hdc, s.X, s.Y, s.W, s.H);
  drawPDFProcess(hdc, l.panel.X, l.panel.Y, l.panel.W, l.panel.H);
}

// Fill and border by state: the selected tab gets a 2-pixel accent border, a hovered tab a 1-pixel
// accent border, and any other tab a white fill with a pale border.
void drawPDFToolTab(HDC hdc, int x, int y, int w, int h, bool selected, bool hover, HICON icon, Color accent,
                    std::string_view title, std::string_view subtitle, Color selectedFill, Color hoverFill) {
  if (selected) drawRounded(hdc, x, y, w, h, 14, selectedFill, accent, 2);
  else if (hover) drawRounded(hdc, x, y, w, h, 14, hoverFill, accent, 1);
  else drawRounded(hdc, x, y, w, h, 14, colorWhite, rgb(220, 230, 244), 1);
  const Color titleColour = selected || hover ? accent : rgb(37, 65, 112);
  const PDFTabParts p =
      pdfTabParts({x, y, w, h}, textLineWidth(hdc, subtitle, fontSmall), textLineWidth(hdc, title, fontLabel));
  // A null icon, which toolIcon returns only for OCR, is replaced by the drawn glyph in the same
  // box.
  if (icon) drawIcon(hdc, p.icon.X, p.icon.Y, icon, p.icon.W);
  else drawOCRGlyph(hdc, p.icon.X, p.icon.Y, p.icon.W, p.icon.H);
  drawText(hdc, title, p.title.X, p.title.Y, p.title.W, p.title.H, fontLabel, titleColour,
           p.titleWrap ? textWrap | DT_END_ELLIPSIS : textLeftEllipsis);
  drawText(hdc, subtitle, p.subtitle.X, p.subtitle.Y, p.subtitle.W, p.subtitle.H, fontSmall, rgb(105, 127, 162),
           p.wrap ? textWrap | DT_END_ELLIPSIS : textLeftEllipsis);
}

// A framed "T" with an underline and two side bars, all in indigo and inset from the box edges by
// fixed pixel amounts.
void drawOCRGlyph(HDC hdc, int x, int y, int w, int h) {
  const Color indigo = rgb(79, 70, 229);
  drawRounded(hdc, x + 7, y + 3, w - 14, h - 6, 5, rgb(244, 246, 255), indigo, 2);
  drawText(hdc, "T", x + 10, y + 4, w - 20, h - 14, fontSection, indigo, textGlyph);
  drawLine(hdc, x + 11, y + h - 9, x + w - 11, y + h - 9, indigo, 2);
  drawLine(hdc, x + 2, y + 10, x + 2, y + h - 10, indigo, 2);
  drawLine(hdc, x + w - 2, y + 10, x + w - 2, y + h - 10, indigo, 2);
}

void drawPDFProcess(HDC hdc, int x, int y, int w, int h) {
  const PDFPanelState s = currentPDFPanelState();
  const std::string summary = pdfSummaryLine(s);
  const PDFProcessLayout l = pdfProcessLayout(x, y, w, h, kitLayout.compact, textLineWidth(hdc, summary, fontLabel));
  drawRounded(hdc, x, y, w, h, 18, colorWhite, rgb(224, 232, 244), 1);
  const std::string label = pdfFormatLabel(s.target);
  const PDFBlockTitle t = pdfProcessTitle(s.tool, label);
  // room is the width left for a title beside the icon; for example, innerW 300 with a 40-pixel
  // icon gives 300 - 40 - 12 = 248.
  const int is = blockTitleIconSize(kitLayout.compact), room = l.innerW - is - 12;
  // For a two-line title the block title is drawn with an empty title, and the title is then
  // wrapped into a 48-pixel-high box to the right of the icon.
  if (pdfProcessTitleLines(textLineWidth(hdc, t.title, fontSection), room, kitLayout.veryCompact) == 2) {
    drawBlockTitle(hdc, l.title.X, l.title.Y, l.innerW, 0, blockIcon(s.tool), "", t.subtitle);
    drawText(hdc, t.title, l.title.X + is + 12, l.title.Y, room, 48, fontSection, rgb(20, 56, 118),
             textWrap | DT_END_ELLIPSIS);
  } else {
    drawBlockTitle(hdc, l.title.X, l.title.Y, l.innerW, 0, blockIcon(s.tool), t.title, t.subtitle);
  }
  // Stored before the button is drawn, so the click handling and the look below use this paint's
  // rectangle.
  pdfActionRect = l.button;
  const HICON icon = toolIcon(s.tool);
  drawPDFProcessTimeline(hdc, l.timeline.X, l.timeline.Y, l.timeline.W, l.timeline.H, icon);

  const Rect& b = l.summary;
  drawRounded(hdc, b.X, b.Y, b.W, b.H, 16, rgb(247, 250, 255), rgb(223, 231, 243), 1);
  drawIcon(hdc, l.toolIcon.X, l.toolIcon.Y, icon, 44);
  const Rect& sl = l.summaryLine;
  drawText(hdc, summary, sl.X, sl.Y, sl.W, sl.H, fontLabel, rgb(31, 59, 111),
           l.summaryWrap ? textWrapFit : textLeftEllipsis);
  const Rect& st = l.status;
  const PDFStatusLine shown = pdfPanelStatus(s, pdfStatus, pdfStatusKind);
  drawText(hdc, shown.text, st.X, st.Y, st.W, st.H, fontSmall, statusColor(shown.kind), textWrapFit);

  const Rect& a = pdfActionRect;
  // The button shows hover only when it is the hovered item and no job is busy.
  const PDFButtonLook look = pdfButtonLook(s, hoverID == hoverPDFAction && !s.busy, a);
  drawRounded(hdc, a.X, a.Y, a.W, a.H, 14, look.colour, look.border, 1);
  const Rect& lr = look.labelRect;
  if (look.spinner) drawSpinner(hdc, look.spinnerCentre.X, look.spinnerCentre.Y, spinnerFrame);
  // When a spinner is shown, the label is left-aligned so it sits beside the spinner instead of
  // being centred.
  drawText(hdc, look.label, lr.X, lr.Y, lr.W, lr.H, fontButton, look.text, look.spinner ? textLeft : textCentre);
}

void drawPDFProcessTimeline(HDC hdc, int x, int y, int w, int h, HICON icon) {
  const Color accent = pdfProcessAccent();
  const int progress = pdfProgress;
  // The layout is computed before the height check, but nothing is drawn when the early return is
  // taken.
  const PDFTimelineLayout t = pdfTimelineLayout(x, y, w, h, progress);
  if (h < 40) return;  // a panel too low for it
  // Without room for its steps the box holds the bar alone.
  drawRounded(hdc, x, y, w, t.showSteps ? h : 40, 14, rgb(247, 250, 255), rgb(223, 231, 243), 1);
  drawRounded(hdc, t.track.X, t.track.Y, t.track.W, t.track.H, 6, rgb(229, 237, 248), rgb(229, 237, 248), 1);
  // A zero-width bar is skipped, so at 0% only the pale track shows.
  if (t.barW > 0) drawRounded(hdc, t.track.X, t.track.Y, t.barW, t.track.H, 6, accent, accent, 1);
  char pct[16];
  // For example, progress 46 gives "46%"; 16 bytes fit any int followed by the percent sign.
  std::snprintf(pct, sizeof pct, "%d%%", progress);
  drawText(hdc, pct, t.percent.X, t.percent.Y, t.percent.W, t.percent.H, fontSmall, accent, textRight);
  if (!t.showSteps) return;
  const auto labels = pdfStepLabels(pdfTool, pdfFormatLabel(pdfConvertTarget));
  // Upload, then the tool's own icon, then the result; steps are numbered from 1 to match pdfStep.
  const HICON icons[3] = {iconPDFStepUpload, icon, iconPDFStepResult};
  for (int k = 0; k < 3; ++k) {
    const Rect& r = t.steps[size_t(k)];
    drawPDFProcessStep(hdc, r.X, r.Y, r.W, r.H, k + 1, labels[size_t(k)], icons[k]);
  }
}

void drawPDFProcessStep(HDC hdc, int x, int y, int w, int h, int step, std::string_view label, HICON icon) {
  const PDFStepLook l =
      pdfStepLook(step, pdfStep, pdfBusy, pdfProcessAccent(), h, pdfStatus, textLineWidth(hdc, label, fontLabel), w);
  drawRounded(hdc, x, y, w, h, 14, l.fill, l.border, 1);
  // The icon sits 17 pixels from the left edge, centred vertically on the look's icon box and then
  // shifted down 3 pixels.
  drawIcon(hdc, x + 17, y + (h - l.iconBox) / 2 + 3, icon, l.iconSize);
  const int tw = pdfStepTitleW(l, w);
  drawText(hdc, label, x + l.titleX, y + l.titleY, tw, l.titleH, fontLabel, l.title,
           l.titleWrap ? textWrap | DT_END_ELLIPSIS : textLeftEllipsis);
  // The state line shares the title's left edge and width, with a fixed height of 18 pixels.
  if (l.stateLine)
    drawText(hdc, l.state, x + l.titleX, y + l.stateY, tw, 18, fontSmall, rgb(104, 126, 162), textLeftEllipsis);
}
