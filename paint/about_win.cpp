/*
 * Paints the about page from the feature and contact lists. It first measures the tallest feature
 * text so that aboutLayout can give every feature card the same height. It then draws the banner,
 * the heading, six feature cards with their icons, and the offer block with four contact cards.
 * Each paint stores the contact cards' rectangles in aboutContactRects, and hover is read from the
 * shared hoverID.
 */
#include "paint/about_win.h"

#include <algorithm>

#include "core/shared/assets_win.h"
#include "core/shared/window_state.h"
#include "paint/help_win.h"
#include "paint/kit/kit_win.h"
#include "paint/layout.h"

namespace {
// The title's wrapped height in the label font at width w. Both the card and the page-wide
// measurement use it, so both wrap titles the same way for a given width.
int featureTitleHeight(HDC hdc, const AboutFeature& f, int w) { return wrappedTextHeight(hdc, f.title, w, fontLabel); }
}  // namespace

void drawAboutFeatureCard(HDC hdc, const Rect& r, const AboutFeature& f, HICON icon) {
  const Color a = f.accent;
  drawRounded(hdc, r.X, r.Y, r.W, r.H, 15, colorWhite, blendColor(a, colorWhite, 0.72), 1);
  drawRounded(hdc, r.X + 12, r.Y + 16, 44, 44, 12, blendColor(a, colorWhite, 0.91), blendColor(a, colorWhite, 0.7), 1);
  drawIcon(hdc, r.X + 18, r.Y + 22, icon, 32);
  // The title's height is measured at the card width less 80, and aboutFeatureParts splits the
  // card into title and text from it.
  const AboutFeatureParts p = aboutFeatureParts(r, featureTitleHeight(hdc, f, r.W - 80));
  const Rect& t = p.title;
  // A title on one line stays centred in its row; a longer one wraps instead of being cut.
  drawText(hdc, f.title, t.X, t.Y, t.W, t.H, fontLabel, rgb(29, 62, 119), t.H > 22 ? textWrap : textLeftEllipsis);
  drawText(hdc, f.text, p.text.X, p.text.Y, p.text.W, p.text.H, fontSmall, rgb(91, 115, 153), textWrap);
}

void drawAboutContactCard(HDC hdc, const Rect& r, int i, bool hover) {
  // i selects both the contact entry and, through aboutContactValue, the value shown under its
  // title.
  const AboutContact& c = aboutContacts()[size_t(i)];
  const Color a = c.accent;
  // A hovered card takes its fill and border from the contact's accent; otherwise it is white with
  // a fixed border.
  if (hover) drawRounded(hdc, r.X, r.Y, r.W, r.H, 12, blendColor(a, colorWhite, 0.94), blendColor(a, colorWhite, 0.45), 1);
  else drawRounded(hdc, r.X, r.Y, r.W, r.H, 12, colorWhite, rgb(215, 227, 244), 1);
  // Icon kind 0 goes to the first contact, 3 to the fourth and 1 to the others; the third also
  // gets a 2-pixel dot in its accent.
  drawContactIcon(hdc, r.X + 10, r.Y + 15, 26, 26, i == 3 ? 3 : (i == 0 ? 0 : 1), a);
  if (i == 2) drawCircle(hdc, r.X + 32, r.Y + 19, 2, a, a);
  drawText(hdc, c.title, r.X + 45, r.Y + 8, r.W - 54, 18, fontSmall, rgb(105, 125, 158), textLeftEllipsis);
  drawText(hdc, aboutContactValue(i), r.X + 45, r.Y + 27, r.W - 54, 21, fontBody, a, textLeftEllipsis);
}

void drawAboutPage(HDC hdc, int x, int y, int w, int h) {
  const bool compact = compactUI();
  int textH = 0;
  const int tw = aboutFeatureTextWidth(w, compact);
  for (const AboutFeature& f : aboutFeatures())
    textH = std::max(textH, wrappedTextHeight(hdc, f.text, tw, fontSmall) + std::max(22, featureTitleHeight(hdc, f, tw)) - 22);
  const AboutLayout l = aboutLayout(x, y, w, h, compact, textH);
  const Rect& b = l.banner;
  // Right inset of the version badge: 4 in the compact layout, else 8.
  const int p = compact ? 4 : 8;
  drawRounded(hdc, b.X, b.Y, b.W, b.H, 20, rgb(14, 78, 178), rgb(94, 157, 238), 1);
  drawVerticalGradient(hdc, b.X + 1, b.Y + 1, b.W - 2, b.H - 2, rgb(25, 119, 232), rgb(10, 70, 166));
  // Centres the 66-pixel logo tile vertically in the banner.
  const int ly = b.Y + (b.H - 66) / 2;
  drawRounded(hdc, b.X + 22, ly, 66, 66, 18, colorWhite, rgb(226, 238, 255), 1);
  drawIcon(hdc, b.X + 30, ly + 8, iconAppLogo, 50);
  drawText(hdc, "Dokvela (Zentrova)", b.X + 106, b.Y + 19, b.W - 226, 32, fontBanner, colorWhite, textLeftEllipsis);
  drawText(hdc,
           "Hujjatlar bilan ishlash, transliteratsiya va PDF vositalarini bitta qulay Windows ilovasida "
           "birlashtirgan raqamli yordamchi.",
           b.X + 106, b.Y + 54, b.W - 134, 38, fontBody, rgb(225, 239, 255), textWrap);
  drawRounded(hdc, x + w - p - 103, b.Y + 17, 76, 31, 15, colorWhite, colorWhite, 1);
  drawText(hdc, "v1.1", x + w - p - 103, b.Y + 17, 76, 31, fontLabel, rgb(20, 92, 194), textCentre);

  drawText(hdc, "Ilovaning imkoniyatlari va sizga beradigan foydasi", l.heading.X, l.heading.Y, l.heading.W,
           l.heading.H, fontSection, rgb(20, 56, 118), textLeft);
  // The icons match aboutFeatures() by position.
  const HICON icons[6] = {iconTranslate, iconWord, iconPDF, iconProcessLoader, iconFileSelect, iconMenuSettings};
  for (int i = 0; i < 6; i++) drawAboutFeatureCard(hdc, l.features[size_t(i)], aboutFeatures()[size_t(i)], icons[i]);

  const Rect& o = l.offer;
  drawRounded(hdc, o.X, o.Y, o.W, o.H, 18, rgb(247, 250, 255), rgb(207, 223, 246), 1);
  fillRect(hdc, o.X + 10, o.Y + 1, o.W - 20, 4, rgb(30, 107, 220));
  drawText(hdc, "Sizga ham Zentrova kerakmi?", o.X + 20, o.Y + 14, o.W - 40, 27, fontSection, rgb(18, 55, 116),
           textLeft);
  drawText(hdc,
           "Veb sayt, Telegram bot, platforma, sun'iy intellekt, to‘lov tizimlari integratsiyasi yoki maxsus "
           "dastur tayyorlash xizmati zarur bo‘lsa, biz bilan bog‘laning.",
           o.X + 20, o.Y + 43, o.W - 40, 39, fontBody, rgb(72, 98, 141), textWrap);
  for (int i = 0; i < 4; i++) {
    // The rectangles are saved every paint, so hover and clicks test where the cards were last
    // drawn. A card's hover id is hoverAboutContact plus its index.
    aboutContactRects[size_t(i)] = l.contacts[size_t(i)];
    drawAboutContactCard(hdc, l.contacts[size_t(i)], i, hoverID == hoverAboutContact + i);
  }
}
