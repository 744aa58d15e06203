/*
 * Creates, places, hides, fills and colours the OCR result box, an edit control that is a child of
 * hwndMain. ocrOutputRect remembers its last placement.
 */
#include "text/ocr_win.h"

#include "core/shared/messages.h"
#include "core/shared/window_state_win.h"
#include "paint/kit/kit_win.h"
#include "paint/kit/theme.h"
#include "paint/kit/theme_win.h"
#include "text/workspace_win.h"

void createOCROutput() {
  const DWORD style = WS_CHILD | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | ES_WANTRETURN;
  hwndOCROutput = CreateWindowExW(0, L"EDIT", L"", style, 0, 0, 1, 1, hwndMain,
                                  reinterpret_cast<HMENU>(INT_PTR(ocrOutputControlID)), GetModuleHandleW(nullptr),
                                  nullptr);
  ocrOutputRect = {};
  if (!hwndOCROutput) return;
  SendMessageW(hwndOCROutput, WM_SETFONT, WPARAM(fontLabel), TRUE);
  // Raises the edit control's text limit to ocrOutputLimit so long results are not cut.
  SendMessageW(hwndOCROutput, EM_SETLIMITTEXT, ocrOutputLimit, 0);
}

void placeOCROutput(const Rect& r) {
  if (!hwndOCROutput) return;
  // Repeated paints with an unchanged rectangle skip MoveWindow and its repaint.
  if (!(r == ocrOutputRect)) {
    MoveWindow(hwndOCROutput, r.X, r.Y, r.W, r.H, TRUE);
    ocrOutputRect = r;
  }
  ShowWindow(hwndOCROutput, SW_SHOW);
}

void hideOCROutput() {
  if (hwndOCROutput) ShowWindow(hwndOCROutput, SW_HIDE);
}

void setOCROutput(std::string_view text) {
  if (hwndOCROutput) setWindowString(hwndOCROutput, text);
}

HBRUSH ocrControlColours(HWND control, HDC dc) {
  // nullptr tells the caller that the control is not this box.
  if (!control || control != hwndOCROutput) return nullptr;
  SetBkColor(dc, themeSurface(colorWhite));
  SetTextColor(dc, themeText(rgb(30, 60, 110)));
  return editBrush;
}
