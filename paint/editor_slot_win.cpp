/*
 * Draws only the workspace's empty rounded card.
 */
#include "paint/editor_slot_win.h"

#include "paint/kit_win.h"

void drawPDFEditorWorkspace(HDC hdc, int x, int y, int w, int h) {
  drawRounded(hdc, x, y, w, h, 18, colorWhite, rgb(224, 232, 244), 1);
}
