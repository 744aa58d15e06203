/*
 * Window-free decisions for the main window procedures, so tests can check them directly: decoding
 * message words, routing dropped files, choosing Esc's action and stepping the spinner.
 */
#include "core/wndproc.h"

#include <algorithm>


Point pointFromLParam(int64_t lParam) {
  // uint16_t, then int16_t, makes the word's top bit the sign, so 0xFFFF gives -1.
  const auto lo = int16_t(uint16_t(uint64_t(lParam) & 0xFFFF));
  const auto hi = int16_t(uint16_t((uint64_t(lParam) >> 16) & 0xFFFF));
  return {lo, hi};
}

int wheelDelta(uint64_t wParam) { return int16_t(uint16_t((wParam >> 16) & 0xFFFF)); }
DropRoute dropRoute(const DropContext& c) {
  // OCR is tested before the busy and empty checks. It takes drops during another job, or with
  // zero paths, and is ignored only while OCR itself runs.
  if (c.page == Page::PDF && c.tool == PDFTool::OCR) return c.ocrBusy ? DropRoute::Ignore : DropRoute::OCR;
  if (c.converting || c.pdfBusy || c.pathCount == 0) return DropRoute::Ignore;
  if (c.page == Page::PDF) {
    if (c.tool == PDFTool::Office) return DropRoute::Office;
    if (c.tool == PDFTool::Merge) return DropRoute::Merge;
    if (c.tool == PDFTool::Compress) return DropRoute::Compress;
    if (c.tool == PDFTool::Convert) return DropRoute::Convert;
    if (c.tool == PDFTool::Edit) return DropRoute::Edit;
    return DropRoute::Images;
  }
  if (c.page == Page::Home) return DropRoute::Home;
  return DropRoute::Ignore;
}

EscapeAction escapeAction(bool resetModalOpen, bool converting, bool pdfBusy) {
  if (resetModalOpen) return EscapeAction::CloseResetDialog;
  if (!converting && !pdfBusy) return EscapeAction::Quit;
  return EscapeAction::Default;
}

int nextSpinnerFrame(int frame, bool busy) { return busy ? (frame + 1) % 12 : frame; }
