/*
 * Breakpoints and frame geometry are computed from a client size; the no-argument forms read the
 * shared clientWidth and clientHeight.
 */
#include "paint/layout.h"

#include "core/shared/window_state.h"

bool compactUI(int32_t width, int32_t height) { return height < 820 || width < 1280; }
bool veryCompactUI(int32_t width, int32_t height) { return height < 700 || width < 1050; }
bool compactUI() { return compactUI(clientWidth, clientHeight); }
bool veryCompactUI() { return veryCompactUI(clientWidth, clientHeight); }
int32_t contentTopGap() { return compactUI() ? 12 : 18; }

FrameGeometry frameGeometry(int32_t clientW, int32_t clientH) {
  FrameGeometry g;
  g.compact = compactUI(clientW, clientH);
  g.margin = g.compact ? 10 : 18;
  g.padding = g.compact ? 12 : 18;
  g.shadowDX = 5;
  g.shadowDY = g.compact ? 4 : 8;
  g.cardW = clientW - 2 * g.margin;
  g.cardH = clientH - 2 * g.margin;
  // Checked after the normal margin is taken off: at 770×600 the card is 750 wide at margin 10, so
  // the margin drops to 4 and the card grows to 762, with padding unchanged.
  if (g.cardW < 760 || g.cardH < 560) {
    g.margin = 4;
    g.cardW = clientW - 8;
    g.cardH = clientH - 8;
  }
  const int32_t p = g.padding;
  g.sidebarW = g.compact ? sidebarWidth : sidebarNormalWidth;
  // The page starts after margin, padding and sidebar: at 1920×1080, x = 18+18+250 = 286 and width
  // = 1884−36−250 = 1598.
  g.page = Rect{g.margin + p + g.sidebarW, g.margin + p, g.cardW - 2 * p - g.sidebarW, g.cardH - 2 * p};
  return g;
}

Rect sidebarItemRect(int index, int32_t x, int32_t y, int32_t w, bool compact) {
  const int32_t top = compact ? 12 : 18;
  const int32_t pitch = compact ? 51 : 63;
  const int32_t h = compact ? 46 : 56;
  // Item i sits at y + top + i·pitch, so compact item 2 is at y+114.
  return Rect{x + 10, y + top + index * pitch, w - 20, h};
}
