/*
 * Draws the three signs as GDI shapes placed by fractions of a square, so each scales with its
 * size. drawSign themes the colour as a text's once and hands it to the shape. signSize gives the
 * font's em height, which drawSignedLabel, drawProfessionalButton and drawSignedText use as the
 * sign's square beside their text. Where a helper selects a pen or brush of its own, it selects
 * the old one back before deleting it.
 */
#include "paint/kit/signs_win.h"

#include <algorithm>
#include <vector>

#include "core/base/utf_win.h"
#include "paint/kit/kit.h"
#include "paint/kit/kit_looks.h"
#include "paint/kit/kit_win.h"
#include "paint/kit/theme.h"

namespace {
// The point (u, v) of the unit square, in the square of the sign.
POINT at(int x, int y, int size, double u, double v) {
  // Maps u and v in [0, 1] onto pixels 0 to size − 1, rounding to nearest, so 1 lands on the last
  // pixel inside the square: with size 12, u 0.5 gives int(5.5 + 0.5) = 6.
  return {x + int(u * (size - 1) + 0.5), y + int(v * (size - 1) + 0.5)};
}

void outline(HDC hdc, const std::vector<POINT>& p, COLORREF c, int pen) {
  HPEN hp = CreatePen(PS_SOLID, pen, c);
  HGDIOBJ oldPen = SelectObject(hdc, hp);
  // The null brush leaves the triangle's inside unpainted, so only its edge is drawn.
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
  Polygon(hdc, p.data(), int(p.size()));
  SelectObject(hdc, oldBrush);
  SelectObject(hdc, oldPen);
  DeleteObject(hp);
}

void warning(HDC hdc, int x, int y, int s, COLORREF c) {
  outline(hdc, {at(x, y, s, 0.5, 0.04), at(x, y, s, 0.97, 0.94), at(x, y, s, 0.03, 0.94)}, c, 1);
  const POINT top = at(x, y, s, 0.5, 0.36), bottom = at(x, y, s, 0.5, 0.64), dot = at(x, y, s, 0.5, 0.78);
  // Stroke width grows with the size: 1 pixel up to size 13, 2 from 14 to 20.
  const int d = std::max(1, s / 7);
  drawLine(hdc, top.x, top.y, bottom.x, bottom.y, c, d);
  // A d × d square centred horizontally on the dot point, starting at its row.
  RECT r{dot.x - d / 2, dot.y, dot.x - d / 2 + d, dot.y + d};
  HBRUSH b = CreateSolidBrush(c);
  FillRect(hdc, &r, b);
  DeleteObject(b);
}

void undo(HDC hdc, int x, int y, int s, COLORREF c) {
  // An arc over the top from the right to the left, its arrowhead pointing down at the left end.
  const int pen = std::max(1, s / 7);
  // For size 16 this gives pen 2, r = 5 and the centre at (x + 9, y + 8).
  const int r = std::max(2, s * 7 / 20), cx = x + s / 2 + s / 12, cy = y + s * 11 / 20;
  HPEN hp = CreatePen(PS_SOLID, pen, c);
  HGDIOBJ old = SelectObject(hdc, hp);
  // The bounding box takes +1 because GDI excludes its right and bottom edges; the arc runs
  // counterclockwise, GDI's default, from the ray towards (cx + r, cy + r / 2) to the point (cx −
  // r, cy).
  Arc(hdc, cx - r, cy - r, cx + r + 1, cy + r + 1, cx + r, cy + r / 2, cx - r, cy);
  SelectObject(hdc, old);
  DeleteObject(hp);
  const int a = std::max(2, s / 4);
  // The arrowhead's base runs from cx − r − a to cx − r + a just above the arc's left end, and its
  // tip is a pixels below that end; size 16 gives a = 4.
  drawFilledPolygon(hdc, {{cx - r - a, cy - 1}, {cx - r + a, cy - 1}, {cx - r, cy + a}}, c, c);
}

void edit(HDC hdc, int x, int y, int s, COLORREF c) {
  // A pencil from its tip at the lower left to its end at the upper right.
  drawFilledPolygon(hdc,
                    {at(x, y, s, 0.06, 0.94), at(x, y, s, 0.36, 0.84), at(x, y, s, 0.94, 0.26), at(x, y, s, 0.74, 0.06),
                     at(x, y, s, 0.16, 0.64)},
                    c, c);
}
}  // namespace

// A value outside the three cases draws nothing.
void drawSign(HDC hdc, Sign sign, int x, int y, int size, Color colour) {
  const COLORREF c = themeText(colour);
  switch (sign) {
    case Sign::Warning: return warning(hdc, x, y, size, c);
    case Sign::Undo: return undo(hdc, x, y, size, c);
    case Sign::Edit: return edit(hdc, x, y, size, c);
  }
}

int signSize(HDC hdc, HFONT font) {
  HGDIOBJ old = SelectObject(hdc, font);
  TEXTMETRICW m{};
  GetTextMetricsW(hdc, &m);
  SelectObject(hdc, old);
  // tmHeight without the internal leading is the em height, kept at 8 or more; fontButton comes to
  // 16.
  return std::max(8, int(m.tmHeight - m.tmInternalLeading));
}

namespace {
// Unlike signSize, this is the full cell height including internal leading: one line's height.
int lineHeight(HDC hdc, HFONT font) {
  HGDIOBJ old = SelectObject(hdc, font);
  TEXTMETRICW m{};
  GetTextMetricsW(hdc, &m);
  SelectObject(hdc, old);
  return m.tmHeight;
}
}  // namespace

void drawSignedLabel(HDC hdc, Sign sign, std::string_view label, int x, int y, int w, int h, HFONT font,
                     Color colour) {
  const SignedLabelLayout l = signedLabelLayout(x, y, w, h, signSize(hdc, font), textLineWidth(hdc, label, font));
  drawSign(hdc, sign, l.sign.X, l.sign.Y, l.sign.W, colour);
  drawText(hdc, label, l.label.X, l.label.Y, l.label.W, l.label.H, font, colour, textLeftEllipsis);
}

void drawProfessionalButton(HDC hdc, int x, int y, int w, int h, bool hover, Color colour, Color hoverColour, Sign sign,
                            std::string_view label) {
  const WidgetLook look = professionalButtonLook(hover, colour, hoverColour);
  drawRounded(hdc, x, y, w, h, 13, look.fill, look.border, 1);
  drawSignedLabel(hdc, sign, label, x, y, w, h, fontButton, look.text);
}

int signedTextWidth(HDC hdc, HFONT font, int w) { return w - signedTextIndent(signSize(hdc, font)); }

void drawSignedText(HDC hdc, Sign sign, Color signColour, std::string_view text, int x, int y, int w, int h,
                    HFONT font, Color colour, unsigned format) {
  const int s = signSize(hdc, font);
  // Beside the first line: centred on it, or on the box for a single centred line.
  const int lineH = (format & DT_VCENTER) && (format & DT_SINGLELINE) ? h : std::min(h, lineHeight(hdc, font));
  // For example, with DT_VCENTER | DT_SINGLELINE, h 40 and s 16 put the sign at y + 12.
  drawSign(hdc, sign, x, y + (lineH - s) / 2, s, signColour);
  const int indent = signedTextIndent(s);
  drawText(hdc, text, x + indent, y, w - indent, h, font, colour, format);
}
