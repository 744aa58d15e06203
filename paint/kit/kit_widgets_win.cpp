// The reusable widgets, drawn from the looks of paint/kit/kit_looks.h.
#include "paint/kit/kit_looks.h"
#include "paint/kit/kit_win.h"
#include "paint/kit/theme.h"

#include <algorithm>

// Draws the button, then registers the click. Because runProActionAt runs the first target that
// contains the point, a widget registered earlier over the same area takes the click.
void actionButton(HDC hdc, int x, int y, int w, int h, std::string_view label, std::string_view glyph, Color accent,
                  bool primary, bool enabled, std::function<void()> action) {
  Rect r{x, y, w, h};
  // Hover is passed only for an enabled button, so a disabled one under the mouse keeps the
  // disabled look.
  WidgetLook look = actionButtonLook(accent, primary, enabled, enabled && proHot(r));
  drawRounded(hdc, x, y, w, h, 12, look.fill, look.border, 1);
  bool withGlyph = !glyph.empty();
  if (withGlyph) {
    Rect g = actionButtonGlyphRect(x, y, w, h);
    drawActionGlyph(hdc, g.X, g.Y, g.W, g.H, glyph, look.text);
  }
  // The label moves right to clear a glyph. For x = 100, y = 10, w = 200, h = 40 it is {136, 10,
  // 154, 40} with a glyph and {110, 10, 180, 40} without one.
  Rect l = actionButtonLabelRect(x, y, w, h, withGlyph);
  drawText(hdc, label, l.X, l.Y, l.W, l.H, fontBody, look.text, textCentreEllipsis);
  // The click target is the whole button, and the action is moved into the list of targets.
  if (enabled) addProAction(r, std::move(action));
}

// The shapes sit at fixed offsets from (x, y) and fill about 18 pixels square, the size
// actionButtonGlyphRect gives.
void drawActionGlyph(HDC hdc, int x, int y, int w, int h, std::string_view name, Color colour) {
  if (name == "copy") {
    // Two overlapping sheets, the second shifted 5 pixels right and down.
    drawRoundedOutline(hdc, x, y, 12, 13, 3, colour, 2);
    drawRoundedOutline(hdc, x + 5, y + 5, 12, 13, 3, colour, 2);
  } else if (name == "paste") {
    // A board with its clip above it and two lines of writing.
    drawRoundedOutline(hdc, x + 2, y + 3, 14, 15, 3, colour, 2);
    drawRoundedOutline(hdc, x + 6, y, 6, 5, 2, colour, 2);
    drawLine(hdc, x + 6, y + 9, x + 12, y + 9, colour, 1);
    drawLine(hdc, x + 6, y + 13, x + 12, y + 13, colour, 1);
  } else if (name == "trash") {
    // The lid, then the body, the handle above the lid and two ribs.
    drawLine(hdc, x + 1, y + 4, x + 17, y + 4, colour, 2);
    drawRoundedOutline(hdc, x + 4, y + 4, 10, 13, 2, colour, 2);
    drawLine(hdc, x + 6, y + 1, x + 12, y + 1, colour, 2);
    drawLine(hdc, x + 7, y + 8, x + 7, y + 14, colour, 1);
    drawLine(hdc, x + 11, y + 8, x + 11, y + 14, colour, 1);
  }
}

void drawColorTab(HDC hdc, int x, int y, int w, int h, std::string_view label, bool selected, Color accent) {
  // The tab registers no click target, so the caller adds its own.
  WidgetLook look = colorTabLook(accent, selected, proHot({x, y, w, h}));
  drawRounded(hdc, x, y, w, h, 12, look.fill, look.border, 1);
  drawText(hdc, label, x + 8, y, w - 16, h, fontBody, look.text, textCentreEllipsis);
}

void proLabel(HDC hdc, std::string_view text, int x, int y, int w, int h) {
  // A single line in a fixed dark blue, cut with an ellipsis; drawText themes the colour.
  drawText(hdc, text, x, y, w, h, fontLabel, RGB(30, 60, 110), textLeftEllipsis);
}

void proButton(HDC hdc, int x, int y, int w, int h, std::string_view label, std::function<void()> action,
               bool enabled) {
  // A secondary action button with no glyph and the default blue accent.
  actionButton(hdc, x, y, w, h, label, "", RGB(37, 99, 235), false, enabled, std::move(action));
}

void proCheck(HDC hdc, int x, int y, int w, int h, std::string_view label, bool on, std::function<void()> action,
              bool enabled) {
  // A disabled row is drawn off whatever its state.
  on = on && enabled;
  drawRounded(hdc, x, y, w, h, 12, RGB(255, 255, 255), RGB(214, 226, 242), 1);
  // The label wraps within w − 160, which leaves room for the status word and the switch.
  drawText(hdc, label, x + 16, y + 8, w - 160, h - 12, fontBody, enabled ? RGB(31, 59, 111) : disabledTextColor,
           textWrap);
  // The status word ends 71 pixels from the right edge, just left of the switch, which starts at x
  // + w − 61.
  drawText(hdc, on ? "Yoqilgan" : "O‘chiq", x + w - 137, y, 66, h, fontBody,
           enabled ? RGB(85, 108, 144) : disabledTextColor, textRight);
  drawToggleAccent(hdc, x + w - 61, y + (h - 24) / 2, 46, 24, on, RGB(37, 99, 235));
  // The whole row takes the click, not only the switch.
  if (enabled) addProAction({x, y, w, h}, std::move(action));
}

void drawSettingCard(HDC hdc, int x, int y, int w, int h, bool hover, bool on, std::string_view title,
                     std::string_view subtitle) {
  WidgetLook look = settingCardLook(hover);
  drawRounded(hdc, x, y, w, h, 16, look.fill, look.border, 1);
  const int tw = settingCardTextW(w);
  // Both texts are measured at the width they will be drawn at. settingCardText keeps single lines
  // where they fit and otherwise places the measured blocks together.
  const SettingCardText p = settingCardText({x, y, w, h}, wrappedTextHeight(hdc, title, tw, fontLabel),
                                            wrappedTextHeight(hdc, subtitle, tw, fontSmall));
  // Wrapped text breaks at words and ends with an ellipsis when it runs out of room; otherwise
  // each text stays on one line.
  const unsigned f = p.wrap ? textWrap | DT_END_ELLIPSIS : textLeftEllipsis;
  drawText(hdc, title, p.title.X, p.title.Y, p.title.W, p.title.H, fontLabel, RGB(31, 59, 111), f);
  drawText(hdc, subtitle, p.subtitle.X, p.subtitle.Y, p.subtitle.W, p.subtitle.H, fontSmall, RGB(107, 128, 164), f);
  // The switch uses the default on colour and sits 72 pixels from the right edge, where
  // settingCardText keeps the text to its left. The card registers no click.
  drawToggle(hdc, x + w - 72, y + (h - 24) / 2, 46, 24, on);
}

void drawToggleAccent(HDC hdc, int x, int y, int w, int h, bool on, Color accent) {
  // For (10, 20, 46, 24) the knob centre is (44, 32) when on and (22, 32) when off.
  ToggleLook look = toggleLook(x, y, w, h, on, accent);
  drawRounded(hdc, x, y, w, h, 12, look.track, look.track, 1);
  // drawCircle does not theme colours, so the knob stays white in the dark look.
  drawCircle(hdc, look.knob.X, look.knob.Y, 9, RGB(255, 255, 255), RGB(255, 255, 255));
}

void drawRadioMark(HDC hdc, int cx, int cy, int r, int dotR, bool selected, Color border, Color accent) {
  // The disc is themed here because drawCircle itself never themes.
  drawCircle(hdc, cx, cy, r, themeSurface(colorWhite), border);
  if (selected) drawCircle(hdc, cx, cy, dotR, accent, accent);
}

void drawToggle(HDC hdc, int x, int y, int w, int h, bool on) { drawToggleAccent(hdc, x, y, w, h, on, toggleOnColor); }

void drawFlatButton(HDC hdc, int x, int y, int w, int h, bool hover, Color fill, Color border, Color textColour,
                    std::string_view label) {
  WidgetLook look = flatButtonLook(hover, fill, border, textColour);
  drawRounded(hdc, x, y, w, h, 14, look.fill, look.border, 1);
  drawText(hdc, label, x, y, w, h, fontButton, look.text, textCentre);
}

void drawDisabledFlatButton(HDC hdc, int x, int y, int w, int h, std::string_view label) {
  // Uses the disabled look of actionButton, with 0 passed as the accent; it registers no click.
  const WidgetLook look = actionButtonLook(0, false, false, false);
  drawRounded(hdc, x, y, w, h, 14, look.fill, look.border, 1);
  drawText(hdc, label, x, y, w, h, fontButton, look.text, textCentre);
}

void drawProfessionalButton(HDC hdc, int x, int y, int w, int h, bool hover, Color colour, Color hoverColour,
                            std::string_view label) {
  // On hover, hoverColour fills both fill and edge; the label is always white.
  WidgetLook look = professionalButtonLook(hover, colour, hoverColour);
  drawRounded(hdc, x, y, w, h, 13, look.fill, look.border, 1);
  drawText(hdc, label, x, y, w, h, fontButton, look.text, textCentre);
}

void drawBlockTitle(HDC hdc, int x, int y, int w, int h, HICON icon, std::string_view title, std::string_view subtitle) {
  // The icon box is 44 pixels in the compact layout and 52 otherwise; the icon sits inset by 3, at
  // s − 6, and the text starts 12 pixels past the box.
  int s = blockTitleIconSize(kitLayout.compact);
  if (icon) drawIcon(hdc, x + 3, y + 3, icon, s - 6);
  drawText(hdc, title, x + s + 12, y, w - s - 12, 24, fontSection, RGB(20, 56, 118), textLeftEllipsis);
  if (!kitLayout.veryCompact) {
    drawText(hdc, subtitle, x + s + 12, y + 24, w - s - 12, 18, fontSmall, RGB(106, 128, 164), textLeftEllipsis);
  }
}

void drawDirectionCard(HDC hdc, int x, int y, int w, int h, bool selected, HICON icon, std::string_view title,
                       std::string_view subtitle, bool hover) {
  // The accent follows the title's text: titles starting "Kirillchadan" get violet and "Lotin"
  // teal, and a selected card draws a 2-pixel edge.
  DirectionCardLook look = directionCardLook(title, selected, hover);
  drawRounded(hdc, x, y, w, h, 14, look.card.fill, look.card.border, look.card.pen);
  const DirectionCardParts p =
      directionCardParts(x, y, w, h, kitLayout.compact, textLineWidth(hdc, title, fontCardTitle));
  if (icon) DrawIconEx(hdc, p.icon.X, p.icon.Y, icon, p.icon.W, p.icon.H, 0, nullptr, DI_NORMAL);
  const Rect& t = p.title;
  if (!p.wrap) {
    drawText(hdc, title, t.X, t.Y, t.W, t.H, fontCardTitle, look.card.text, textLeftEllipsis);
    // The subtitle appears only in cards taller than 77 pixels, at a fixed 42 below the top.
    if (h > 77) drawText(hdc, subtitle, t.X, y + 42, t.W, 18, fontBody, look.subtitle, textLeftEllipsis);
  } else {
    // The wrapped title and, where it still fits, the subtitle, centred together in the card.
    const int th = std::min(t.H, wrappedTextHeight(hdc, title, t.W, fontCardTitle));
    // The subtitle needs 20 more pixels (an 18-pixel line and a 2-pixel gap) under the wrapped
    // title, inside the title box.
    const bool sub = h > 77 && th + 20 <= t.H;
    // With t.H = 60, a title 38 high and the subtitle shown, top = t.Y + (60 − 38 − 20) / 2 = t.Y
    // + 1.
    const int top = t.Y + (t.H - th - (sub ? 20 : 0)) / 2;
    drawText(hdc, title, t.X, top, t.W, th, fontCardTitle, look.card.text, textWrap);
    if (sub) drawText(hdc, subtitle, t.X, top + th + 2, t.W, 18, fontBody, look.subtitle, textLeftEllipsis);
  }
  // The radio mark sits 18 pixels in from the top-right corner and is ringed in the card's edge
  // colour.
  drawRadioMark(hdc, x + w - 18, y + 18, 7, 4, selected, look.card.border, look.accent);
}
