/*
 * Computes the looks and part rectangles of the widgets as plain values, with no drawing. Most
 * colours are derived from the accent by blending toward white or black. Each function maps its
 * state flags to one look, checked in a fixed order of precedence. The layout functions turn a
 * card's rectangle, and for some a measured text width or height, into rectangles for its icon,
 * title or sign.
 */
#include "paint/kit/kit_looks.h"

#include <algorithm>

WidgetLook actionButtonLook(Color accent, bool primary, bool enabled, bool hot) {
  // Disabled is checked first, so the primary and hot flags have no effect on a disabled button.
  if (!enabled) return {rgb(242, 245, 249), rgb(221, 228, 237), disabledTextColor, 1};
  if (primary) {
    // A hot primary button darkens the accent by 22 % toward black.
    Color c = hot ? blendColor(accent, colorBlack, 0.22) : accent;
    return {c, c, colorWhite, 1};
  }
  // A hot secondary button gets a faint accent tint (92 % white) and a full accent border.
  if (hot) return {blendColor(accent, colorWhite, 0.92), accent, accent, 1};
  return {colorWhite, blendColor(accent, colorWhite, 0.66), accent, 1};
}

Rect actionButtonGlyphRect(int x, int y, int w, int h) { return {x + 13, y + (h - 18) / 2, 18, 18}; }

Rect actionButtonLabelRect(int x, int y, int w, int h, bool withGlyph) {
  return withGlyph ? Rect{x + 36, y, w - 46, h} : Rect{x + 10, y, w - 20, h};
}

WidgetLook colorTabLook(Color accent, bool selected, bool hot) {
  if (selected) return {accent, accent, colorWhite, 1};
  if (hot) return {blendColor(accent, colorWhite, 0.82), accent, accent, 1};
  return {blendColor(accent, colorWhite, 0.92), blendColor(accent, colorWhite, 0.64), accent, 1};
}

ToggleLook toggleLook(int x, int y, int w, int h, bool on, Color accent) {
  // The knob's centre is 12 pixels from the right edge when on and from the left edge when off, at
  // mid height.
  if (on) return {accent, {x + w - 12, y + h / 2}};
  return {rgb(204, 214, 229), {x + 12, y + h / 2}};
}

WidgetLook settingCardLook(bool hover) {
  if (hover) return {rgb(249, 252, 255), rgb(150, 189, 242), rgb(31, 59, 111), 1};
  return {colorWhite, rgb(224, 232, 244), rgb(31, 59, 111), 1};
}

int settingCardTextW(int w) { return w - 110; }

SettingCardText settingCardText(const Rect& c, int titleH, int subtitleH) {
  const int tw = settingCardTextW(c.W);
  const int th = std::max(22, titleH), sh = std::max(18, subtitleH);
  // The measured sizes are used only when one of them exceeds a single line and both fit with 8
  // pixels to spare. For a card 80 high with titleH 44 and subtitleH 18, 44 + 2 + 18 + 8 = 72 ≤
  // 80, so the title starts at c.Y + 8.
  if ((th > 22 || sh > 18) && th + 2 + sh + 8 <= c.H) {
    const int t = c.Y + (c.H - th - 2 - sh) / 2;
    return {{c.X + 18, t, tw, th}, {c.X + 18, t + th + 2, tw, sh}, true};
  }
  // Otherwise a 22-pixel title and an 18-pixel subtitle, 2 pixels apart, are centred as a 42-pixel
  // block.
  const int t = c.Y + (c.H - 42) / 2;
  return {{c.X + 18, t, tw, 22}, {c.X + 18, t + 24, tw, 18}, false};
}

WidgetLook flatButtonLook(bool hover, Color fill, Color border, Color text) {
  if (hover) return {rgb(239, 246, 255), rgb(116, 166, 235), text, 1};
  return {fill, border, text, 1};
}

WidgetLook professionalButtonLook(bool hover, Color colour, Color hoverColour) {
  Color c = hover ? hoverColour : colour;
  return {c, c, colorWhite, 1};
}

DirectionCardLook directionCardLook(std::string_view title, bool selected, bool hover) {
  // The accent is chosen by searching the title for "Kirillchadan"; any title without that word
  // gets the first accent.
  bool latinToCyrillic = title.find("Kirillchadan") == std::string_view::npos;
  Color accent = latinToCyrillic ? rgb(13, 148, 136) : rgb(124, 58, 237);
  DirectionCardLook look{accent, {colorWhite, rgb(214, 226, 242), rgb(34, 61, 109), 1}, rgb(114, 132, 160)};
  if (selected) {
    look.card = {latinToCyrillic ? rgb(236, 253, 250) : rgb(245, 243, 255), accent, accent, 2};
    look.subtitle = blendColor(accent, rgb(94, 112, 145), 0.52);
  } else if (hover) {
    look.card = {latinToCyrillic ? rgb(240, 253, 250) : rgb(248, 245, 255), accent, accent, 1};
  }
  return look;
}

Rect directionCardIconRect(int x, int y, int w, int h, bool compact) {
  int t = compact ? 68 : 84, u = compact ? 4 : 5;
  return {x + u + 10, y + u + 10, t - 2 * u, h - 2 * u - 20};
}

Rect directionCardTitleRect(int x, int y, int w, int h, bool compact) {
  int t = compact ? 68 : 84;
  return {x + t + 20, y + 14, w - t - 50, 22};
}

DirectionCardParts directionCardParts(int x, int y, int w, int h, bool compact, int titleW) {
  DirectionCardParts p{directionCardIconRect(x, y, w, h, compact), directionCardTitleRect(x, y, w, h, compact)};
  // A title that fits beside the normal icon keeps the normal parts, with wrap left false.
  if (titleW <= p.title.W) return p;
  p.wrap = true;
  // The smaller icon is at most 36 pixels square, and less on short cards: a card 50 high gets 26.
  const int s = std::min(36, h - 24);
  p.icon = {x + 12, y + (h - s) / 2, s, s};
  // Clear of the selection circle at the right edge.
  p.title = {x + s + 22, y + 8, w - s - 50, h - 16};
  return p;
}

int blockTitleIconSize(bool compact) { return compact ? 44 : 52; }

// Adds a third of the sign, rounded up: a sign of 18 gives 18 + 20 / 3 = 24.
int signedTextIndent(int signSize) { return signSize + (signSize + 2) / 3; }

SignedLabelLayout signedLabelLayout(int x, int y, int w, int h, int signSize, int labelW) {
  const int indent = signedTextIndent(signSize);
  // Centres the sign and the label together. With w = 200, a sign of 18 (indent 24) and a label
  // 100 wide, the sign starts 38 pixels in and the label 62 pixels in. A label too wide gives a
  // negative offset, which is clamped to 0.
  const int left = x + std::max(0, (w - indent - labelW) / 2);
  const int labelX = left + indent;
  return {{left, y + (h - signSize) / 2, signSize, signSize}, {labelX, y, x + w - labelX, h}};
}
