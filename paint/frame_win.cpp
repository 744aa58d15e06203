/*
 * Paints the application window. paintUI measures the client area into the shared clientWidth and
 * clientHeight, then drawBackground and drawMain draw into an off-screen context. drawMain
 * sanitises the status lines, computes the frame geometry and draws the card's shadow and body,
 * the sidebar and the page chosen by currentPage. The settings reset dialog is drawn last so it
 * lies on top.
 */
#include "paint/frame_win.h"

#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "paint/frame.h"
#include "paint/kit/kit_win.h"
#include "paint/layout.h"
#include "paint/general.h"
#include "paint/about_win.h"
#include "paint/general_win.h"
#include "paint/help_win.h"
#include "paint/home_win.h"
#include "paint/pdfpage_win.h"
#include "paint/settings_page_win.h"
#include "paint/sidebar_win.h"
#include "paint/textpage_win.h"
#include "text/ocr_win.h"
#include "paint/video_win.h"

void drawBackground(HDC hdc) {
  drawVerticalGradient(hdc, 0, 0, clientWidth, clientHeight, backgroundTop, backgroundBottom);
  // A one-pixel line across the top row, painted over the gradient.
  fillRect(hdc, 0, 0, clientWidth, 1, backgroundTopLine);
}

void drawMain(HDC hdc) {
  sanitizeStatusLines();
  const FrameGeometry g = frameGeometry(clientWidth, clientHeight);
  // kitLayout is set before any widget is drawn, so the sidebar and every page use this size's
  // compact flags.
  kitLayout = {g.compact, veryCompactUI(clientWidth, clientHeight)};
  const int m = g.margin;
  drawRounded(hdc, m + g.shadowDX, m + g.shadowDY, g.cardW, g.cardH, cardRadius, cardShadow, cardShadow, 1);
  drawRounded(hdc, m, m, g.cardW, g.cardH, cardRadius, colorWhite, cardBorder, 1);
  drawSidebar(hdc, m, m, g.sidebarW, g.cardH);
  // Emptied on every paint before the pages draw.
  proActions.clear();
  const Rect& pg = g.page;
  if (currentPage == Page::Home) drawHomePage(hdc, pg.X, pg.Y, pg.W, pg.H);
  // Called on every paint, not only on the text page, with a flag telling whether that page is
  // current.
  layoutTextControls(currentPage == Page::Text, pg.X, pg.Y, pg.W, pg.H);
  if (currentPage == Page::Text) drawTextPage(hdc, pg.X, pg.Y, pg.W, pg.H);
  if (!(currentPage == Page::PDF && pdfTool == PDFTool::OCR)) hideOCROutput();  // the OCR tool shows it
  if (currentPage == Page::PDF) drawPDFPage(hdc, pg.X, pg.Y, pg.W, pg.H);
  if (currentPage == Page::Help) drawHelpPage(hdc, pg.X, pg.Y, pg.W, pg.H);
  if (currentPage == Page::About) drawAboutPage(hdc, pg.X, pg.Y, pg.W, pg.H);
  if (currentPage == Page::Video) drawVideoPage(hdc, pg.X, pg.Y, pg.W, pg.H);
  // The settings page; its reset dialog goes over everything else.
  if (currentPage == Page::Settings) drawSettingsPage(hdc, pg.X, pg.Y, pg.W, pg.H);
  if (resetModalOpen) drawSettingsResetModal(hdc, pg.X, pg.Y, pg.W, pg.H);
  // A page without a painter shows the empty card.
}

void paintUI(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  // With no device context there is nothing to draw into, and EndPaint is skipped as well.
  if (!dc) return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  // Stored in the shared globals that drawBackground and drawMain read for their sizes.
  clientWidth = rc.right - rc.left;
  clientHeight = rc.bottom - rc.top;
  paintOffScreen(dc, clientWidth, clientHeight, [](HDC mem) {
    drawBackground(mem);
    drawMain(mem);
  });
  EndPaint(hwnd, &ps);
}
