/*
 * Draws the merge workspace as an empty white rounded card, radius 18.
 */
#include "paint/merge_slot_win.h"

#include "paint/kit_win.h"

void drawMergePDFWorkspace(HDC hdc, int x, int y, int w, int h) {
  drawRounded(hdc, x, y, w, h, 18, colorWhite, rgb(224, 232, 244), 1);
}
