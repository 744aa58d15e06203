/*
 * Paints the help page with GDI and holds the shared drawing helpers: the fitted photo, the
 * accordion arrow and the contact glyphs. drawHelpPage measures each body's wrapped height, works
 * out the content height, clamps the stored scroll, lays the page out, then draws inside a clip
 * and writes the viewport, content height, scroll and hot rectangles that the click and hover code
 * in help.h reads. The scroll bar is drawn last, outside the clip.
 */
#include "paint/help_win.h"

#include <algorithm>

#include "core/shared/assets_win.h"
#include "core/base/utf_win.h"
#include "core/shared/window_state.h"
#include "paint/help.h"
#include "paint/kit/kit_win.h"
#include "paint/layout.h"

namespace {


}  // namespace

namespace {

// The icons follow helpItems() order; i must lie in 0..helpItemCount - 1.
HICON helpIcon(int i) {
  const HICON icons[helpItemCount] = {iconMenuHelp,   iconMenuSettings, iconTranslate,   iconTranslate,  iconPDFImages,
                                      iconPDFOffice,  iconPDFMerge,     iconPDFCompress, iconPDFConvert, iconPDFEdit};
  return icons[i];
}

// b.header.X - 2 is the page's left edge, so x..x + w spans the whole page; hh is the header
// height and bodyH the open body's height.
void drawItem(HDC hdc, int i, const HelpItemBox& b, int bodyH, bool open, int w, int hh) {
  const HelpItem& it = helpItems()[size_t(i)];
  const Color a = it.accent;
  const int x = b.header.X - 2, top = b.header.Y;
  const bool hover = hoverID == hoverHelpItem + i;
  // The hover shows in the edge too: the light look flattens the pale fill into its card's and
  // the dark one both into one dark surface.
  drawRounded(hdc, b.box.X, b.box.Y, b.box.W, b.box.H, 16, hover ? blendColor(a, colorWhite, 0.965) : colorWhite,
              blendColor(a, colorWhite, hover ? 0.4 : 0.68), 1);
  // A 1-px separator on the header's last row, drawn only when the body below is shown.
  if (open) fillRect(hdc, x + 3, top + hh - 1, w - 16, 1, blendColor(a, colorWhite, 0.78));
  // A 46-px icon tile centred in the header, with the 34-px icon inset by 6.
  const int iy = top + (hh - 46) / 2;
  drawRounded(hdc, x + 16, iy, 46, 46, 12, blendColor(a, colorWhite, 0.9), blendColor(a, colorWhite, 0.72), 1);
  drawIcon(hdc, x + 22, iy + 6, helpIcon(i), 34);
  // w - 152 keeps the title and subtitle clear of the icon tile on the left and the arrow circle
  // on the right.
  drawText(hdc, it.title, x + 76, top + 10, w - 152, 24, fontLabel, rgb(24, 58, 119), textLeftEllipsis);
  drawText(hdc, it.subtitle, x + 76, top + 36, w - 152, 20, fontSmall, rgb(96, 120, 158), textLeftEllipsis);
  // A round 34-px circle (radius 17) whose left edge is 64 px in from the page's right edge.
  const int ay = top + (hh - 34) / 2;
  drawRounded(hdc, x + w - 64, ay, 34, 34, 17, blendColor(a, colorWhite, 0.91), blendColor(a, colorWhite, 0.7), 1);
  drawAccordionArrow(hdc, x + w - 64, ay, 34, 34, open, a);
  if (!open) return;
  drawText(hdc, "Qanday foydalaniladi", x + 20, top + hh + 10, w - 50, 22, fontBody, a, textLeft);
  // The text runs from 36 px below the header to 8 px above the box's bottom, inside the height
  // helpBodyHeight gave.
  drawText(hdc, it.body, x + 20, top + hh + 36, w - 50, bodyH - 44, fontSmall, rgb(56, 82, 126), textWrap);
}

void drawContactBlock(HDC hdc, const HelpLayout& l, int x, int w, const HelpMetrics& m) {
  const Rect& c = l.contact;
  drawRounded(hdc, c.X, c.Y, c.W, c.H, 18, rgb(248, 251, 255), rgb(207, 223, 246), 1);
  // A 4-px accent strip along the block's top, 10 px in from each side.
  fillRect(hdc, c.X + 10, c.Y + 1, c.W - 20, 4, rgb(30, 107, 220));
  const int ps = m.photo, top = c.Y;
  // The photo is centred in the block's height, with a frame 3 px wider on each side.
  const int py = top + (m.contact - ps) / 2;
  drawRounded(hdc, x + 19, py - 3, ps + 6, ps + 6, 22, colorWhite, rgb(208, 222, 243), 1);
  drawFittedBitmap(hdc, videoProfileBitmap, x + 22, py, ps, ps);
  // tx matches the x where helpLayout puts the first card, so the lines and cards share one left
  // edge.
  const int tx = x + ps + 44, tw = w - ps - 76;
  drawText(hdc, "Savollaringiz bormi?", tx, top + 14, tw, 25, fontSection, rgb(18, 55, 116), textLeft);
  drawText(hdc, "Unday bo‘lsa, biz bilan bog‘laning.", tx, top + 39, tw, 24, fontLabel, rgb(31, 71, 145), textLeft);
  drawText(hdc, "Mualliflar: Norvelin • Dastrova", tx, top + 70, tw, 23, fontLabel, rgb(36, 68, 123), textLeft);
  drawText(hdc, "Murojaat uchun", tx, top + 100, 150, 20, fontBody, rgb(74, 98, 140), textLeft);

  const Rect& p = l.phone;
  // A zero-width rectangle means helpLayout left the phone card out; nothing is drawn for it.
  if (p.W > 0) {
    const bool hp = hoverID == hoverHelpPhone;
    drawRounded(hdc, p.X, p.Y, p.W, p.H, 11, hp ? rgb(242, 247, 255) : colorWhite,
                hp ? rgb(134, 177, 236) : rgb(208, 224, 247), 1);
    drawContactIcon(hdc, p.X + 12, p.Y + 9, 24, 24, 0, rgb(30, 107, 220));
    drawText(hdc, helpPhoneCardText(), p.X + 45, p.Y, p.W - 55, 42, fontBody, rgb(44, 71, 118), textLeftEllipsis);
  }
  const Rect& t = l.telegram;
  const bool ht = hoverID == hoverHelpTelegram;
  drawRounded(hdc, t.X, t.Y, t.W, t.H, 11, ht ? rgb(239, 249, 255) : colorWhite, ht ? rgb(99, 188, 229) : rgb(186, 221, 242), 1);
  drawContactIcon(hdc, t.X + 11, t.Y + 9, 25, 24, 1, rgb(35, 158, 217));
  drawText(hdc, "Telegram profili: @Norvelin", t.X + 45, t.Y, t.W - 53, 42, fontBody, rgb(36, 116, 171),
           textLeftEllipsis);
}

}  // namespace

// Scales by the smaller of the two ratios so the whole bitmap fits. For example, 200x100 in a
// 110x110 box gives s = 0.55: 110x55, drawn 27 px down.
void drawFittedBitmap(HDC hdc, HBITMAP bitmap, int x, int y, int w, int h) {
  if (!bitmap || w <= 0 || h <= 0) return;
  BITMAP bm{};
  if (!GetObjectW(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return;
  const double s = std::min(double(w) / bm.bmWidth, double(h) / bm.bmHeight);
  const int dw = std::max(1, int(bm.bmWidth * s)), dh = std::max(1, int(bm.bmHeight * s));
  HDC mem = CreateCompatibleDC(hdc);
  if (!mem) return;
  HGDIOBJ old = SelectObject(mem, bitmap);
  // HALFTONE averages source pixels when shrinking; Win32 asks for the brush origin to be reset
  // after choosing it.
  const int mode = SetStretchBltMode(hdc, HALFTONE);
  SetBrushOrgEx(hdc, 0, 0, nullptr);
  StretchBlt(hdc, x + (w - dw) / 2, y + (h - dh) / 2, dw, dh, mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
  // The DC's stretch mode, the memory DC's selection and the memory DC itself are all given back
  // before returning.
  SetStretchBltMode(hdc, mode);
  SelectObject(mem, old);
  DeleteDC(mem);
}

void drawAccordionArrow(HDC hdc, int x, int y, int w, int h, bool open, Color c) {
  const auto p = accordionArrowPoints(x, y, w, h, open);
  // The fill and the outline share one colour, so the triangle has no edge of its own.
  drawFilledPolygon(hdc, {{p[0].X, p[0].Y}, {p[1].X, p[1].Y}, {p[2].X, p[2].Y}}, c, c);
}

void drawContactIcon(HDC hdc, int x, int y, int w, int h, int kind, Color c) {
  // A copy 2 px lower in a darker shade shows as a shadow under the glyph's face.
  drawRounded(hdc, x, y + 2, w, h, 8, blendColor(c, colorBlack, 0.22), c, 1);
  drawRounded(hdc, x, y, w, h, 8, c, blendColor(c, colorWhite, 0.35), 1);
  // For w 24 this is x + 12, the box's centre; an odd width rounds down.
  const int cx = x + (w - 10) / 2 + 5, cy = y + (h - 10) / 2 + 5;
  // Kinds other than 0, 1 and 3 get the box with nothing on it.
  if (kind == 0) {
    drawFilledPolygon(hdc,
                      {{x + 5, y + 7}, {x + 9, y + 5}, {x + 12, y + 10}, {x + 9, y + 12}, {x + 13, y + 16},
                       {x + 15, y + 13}, {x + w - 5, y + 16}, {x + w - 7, y + h - 5}, {x + w - 11, y + h - 5},
                       {x + 7, y + 13}},
                      colorWhite, colorWhite);
  } else if (kind == 1) {
    drawFilledPolygon(hdc,
                      {{x + 5, cy}, {x + w - 5, y + 5}, {x + w - 8, y + h - 5}, {cx, y + h - 9}, {x + 9, y + h - 7},
                       {x + 10, cy + 2}},
                      colorWhite, colorWhite);
    // A line in the box colour cut across the white shape.
    drawLine(hdc, x + 10, cy + 2, x + w - 7, y + 7, c, 1);
  } else if (kind == 3) {
    drawCircleOutline(hdc, cx, cy, std::min(w - 10, h - 10) / 2, colorWhite, 2);
    drawLine(hdc, x + 5, cy, x + w - 5, cy, colorWhite, 1);
    drawLine(hdc, cx, y + 5, cx, y + h - 5, colorWhite, 1);
    drawLine(hdc, x + 8, y + 8, x + w - 8, y + 8, colorWhite, 1);
    drawLine(hdc, x + 8, y + h - 8, x + w - 8, y + h - 8, colorWhite, 1);
  }
}

void drawHelpPage(HDC hdc, int x, int y, int w, int h) {
  // Stored first: clicks are taken only inside this rectangle.
  helpViewportRect = {x, y, w, h};
  const bool compact = compactUI();
  const HelpMetrics m = helpMetrics(compact);
  std::array<int, helpItemCount> bodies{};
  for (int i = 0; i < helpItemCount; i++)
    bodies[size_t(i)] =
        helpBodyHeight(wrappedTextHeight(hdc, helpItems()[size_t(i)].body, helpBodyMeasureWidth(w), fontSmall), compact);
  helpContentHeight = helpContentHeightOf(bodies, helpOpen, compact);
  // Clamped before the layout, so a window grown taller or an item just closed leaves no empty
  // space below the content.
  helpScroll = clampHelpScroll(helpScroll, helpContentHeight, h);
  const HelpLayout l = helpLayout(x, y, w, helpScroll, bodies, helpOpen, compact, helpShowsPhone());

  const int saved = SaveDC(hdc);
  IntersectClipRect(hdc, x, y, x + w, y + h);
  for (int i = 0; i < helpItemCount; i++) {
    // Stored for every item, even skipped ones, so each header keeps the rectangle of its current
    // position.
    helpItemRects[size_t(i)] = l.items[size_t(i)].header;
    // Items wholly outside the page are skipped: the clip would hide them anyway.
    const Rect& box = l.items[size_t(i)].box;
    if (box.Y + box.H < y || box.Y > y + h) continue;
    drawItem(hdc, i, l.items[size_t(i)], bodies[size_t(i)], helpOpen[size_t(i)], w, m.header);
  }
  helpPhoneRect = l.phone;
  helpTelegramRect = l.telegram;
  drawContactBlock(hdc, l, x, w, m);
  // Undoes the clip, letting the scroll bar draw outside it.
  RestoreDC(hdc, saved);

  const HelpScrollBar bar = helpScrollBar(x, y, w, h, helpContentHeight, helpScroll);
  // A zero-height thumb means the content fits, so no bar is drawn.
  if (bar.thumb.H > 0) {
    drawRounded(hdc, bar.track.X, bar.track.Y, bar.track.W, bar.track.H, 2, rgb(232, 238, 248), rgb(232, 238, 248), 1);
    drawRounded(hdc, bar.thumb.X, bar.thumb.Y, bar.thumb.W, bar.thumb.H, 2, rgb(131, 166, 218), rgb(131, 166, 218), 1);
  }
}
