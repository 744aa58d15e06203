/*
 * Paints the video courses page from the videoLayout values. The banner shows the profile photo or
 * an initials box, the name, role and description, and the chips that fit. Each of the three
 * course cards has a gradient poster, a title, a description and a footer, and the social block
 * holds the YouTube and Telegram buttons. drawVideoPage records the card and button rectangles on
 * each paint for the hover and click code. Poster texts and card texts are measured with the
 * current DC, so the layouts follow the fonts actually drawn.
 */
#include "paint/video_win.h"

#include <algorithm>

#include "core/shared/assets_win.h"
#include "core/base/strings.h"
#include "core/shared/window_state.h"
#include "paint/help_win.h"
#include "paint/kit/kit_win.h"
#include "paint/layout.h"

namespace {
constexpr Color telegramBlue = rgb(35, 158, 217);
}  // namespace

void drawVideoPoster(HDC hdc, int px, int py, int pw, int ph, Color top, Color bottom, HICON icon, const char* word) {
  for (const GradientBand& b : videoPosterBands(py, ph, top, bottom)) fillRect(hdc, px, b.y, pw, b.h, b.color);
  const Color d1 = blendColor(colorWhite, top, 0.78), d2 = blendColor(colorWhite, bottom, 0.84);
  constexpr const char* sub = "0 DAN PROFESSIONAL DARAJAGACHA";
  // The word and subtitle are measured in the same fonts used to draw them below, so the box size,
  // circle and wrap decisions match the drawing.
  const VideoPosterText t =
      videoPosterText(px, py, pw, textLineWidth(hdc, word, fontPosterTitle), textLineWidth(hdc, sub, fontSmall));
  const Point c = videoPosterCircle(px, py, pw);
  if (t.circle) drawCircle(hdc, c.X, c.Y, videoPosterCircleR, d1, d1);
  drawCircle(hdc, px + 34, py + ph - 27, 18, d2, d2);
  // Centres the icon in its box: (66 − 50) / 2 = 8, or (48 − 36) / 2 = 6 for the small box.
  const int inset = (t.box - t.icon) / 2;
  // The corner radius scales with the box: 17 for 66, and 48 · 17 / 66 = 12 for 48.
  drawRounded(hdc, px + 18, py + 18, t.box, t.box, t.box * 17 / 66, colorWhite, rgb(229, 239, 255), 1);
  drawIcon(hdc, px + 18 + inset, py + 18 + inset, icon, t.icon);
  drawText(hdc, word, t.word.X, t.word.Y, t.word.W, t.word.H, fontPosterTitle, colorWhite, textLeftEllipsis);
  drawText(hdc, sub, t.sub.X, t.sub.Y, t.sub.W, t.sub.H, fontSmall, rgb(224, 239, 255),
           t.wrap ? textWrap : textLeftEllipsis);
  // The red play button is 60×38, centred horizontally and 60 pixels above the poster's bottom.
  drawRounded(hdc, px + pw / 2 - 30, py + ph - 60, 60, 38, 11, rgb(255, 0, 0), rgb(255, 0, 0), 1);
  // The play sign as a drawn triangle: not every system font has the "▶" glyph.
  const int bx = px + pw / 2, by = py + ph - 41;
  drawFilledPolygon(hdc, {{bx - 6, by - 9}, {bx - 6, by + 9}, {bx + 9, by}}, colorWhite, colorWhite);
}

VideoCardLayout videoCardLayoutOf(HDC hdc, const Rect& r, int j) {
  const VideoCourse& c = videoCourses()[size_t(j)];
  const int w = videoCardTextWidth(r.W);
  // Wrapped heights are measured at the card's text width in the fonts drawVideoCourseCard uses,
  // so the layout matches what is drawn.
  return videoCardLayout(r, wrappedTextHeight(hdc, c.title, w, fontCardTitle), wrappedTextHeight(hdc, c.text, w, fontSmall));
}

void drawVideoCourseCard(HDC hdc, const Rect& r, int j, bool hover) {
  const VideoCourse& c = videoCourses()[size_t(j)];
  const Color shadow = hover ? rgb(191, 210, 237) : rgb(213, 223, 239);
  // The shadow is the card's own shape offset by 3 and 5 and drawn first, so the card covers all
  // of it except those edges.
  drawRounded(hdc, r.X + 3, r.Y + 5, r.W, r.H, 17, shadow, shadow, 1);
  drawRounded(hdc, r.X, r.Y, r.W, r.H, 17, hover ? rgb(250, 253, 255) : colorWhite,
              hover ? rgb(93, 151, 232) : rgb(218, 229, 245), 1);
  const VideoCardLayout l = videoCardLayoutOf(hdc, r, j);
  const HICON icons[3] = {iconAppLogo, iconWord, iconXLSX};
  // The icons follow the courses' order by index, and the poster is inset 8 pixels on each side.
  drawVideoPoster(hdc, r.X + 8, r.Y + 8, r.W - 16, l.posterH, c.top, c.bottom, icons[j], c.poster);
  drawText(hdc, c.title, l.title.X, l.title.Y, l.title.W, l.title.H, fontCardTitle, rgb(25, 56, 112), textWrap);
  drawText(hdc, c.text, l.text.X, l.text.Y, l.text.W, l.text.H, fontSmall, rgb(93, 116, 153), textWrap);
  // The footer rule lies 37 above the card's bottom; videoCardLayout ends the description at 46
  // above it, which leaves a gap.
  fillRect(hdc, r.X + 14, r.Y + r.H - 37, r.W - 28, 1, rgb(231, 237, 247));
  drawText(hdc, "YouTube pleylisti", r.X + 14, r.Y + r.H - 31, r.W - 94, 22, fontSmall, rgb(112, 132, 164), textLeft);
  drawText(hdc, "Ko‘rish  →", r.X + r.W - 92, r.Y + r.H - 31, 78, 22, fontLabel, rgb(22, 100, 206), textRight);
}

void drawYouTubeButtonIcon(HDC hdc, int gx, int gy, int gw, int gh) {
  drawRounded(hdc, gx, gy, gw, gh, 9, colorWhite, colorWhite, 1);
  const int cx = gx + gw / 2, cy = gy + gh / 2;
  drawFilledPolygon(hdc, {{cx - 4, cy - 6}, {cx - 4, cy + 6}, {cx + 7, cy}}, rgb(240, 0, 0), rgb(240, 0, 0));
}

void drawTelegramButtonIcon(HDC hdc, int gx, int gy, int gw, int gh) {
  const int cx = gx + gw / 2, cy = gy + gh / 2;
  const Color disc = blendColor(colorWhite, telegramBlue, 0.18);
  // The disc is as wide as the smaller side of the icon area.
  drawCircle(hdc, cx, cy, std::min(gw, gh) / 2, disc, disc);
  drawFilledPolygon(hdc, {{cx - 8, cy + 1}, {cx + 8, cy - 7}, {cx + 1, cy + 8}, {cx - 1, cy + 3}}, colorWhite, colorWhite);
  drawLine(hdc, cx - 1, cy + 3, cx + 8, cy - 7, blendColor(telegramBlue, colorWhite, 0.04), 1);
}

void drawSocialButton(HDC hdc, int bx, int by, int w, int h, Color c, std::string_view kind, std::string_view label) {
  const Color shadow = blendColor(c, colorBlack, 0.8);
  drawRounded(hdc, bx + 2, by + 3, w, h, 12, shadow, shadow, 1);
  drawRounded(hdc, bx, by, w, h, 12, c, c, 1);
  const std::string k = asciiLower(kind);
  // The kind is matched case-insensitively as a substring. A kind that is neither YouTube nor
  // Telegram is drawn as centred text in the icon slot.
  if (k.find("youtube") != std::string::npos) {
    drawYouTubeButtonIcon(hdc, bx + 12, by + 8, 34, h - 16);
  } else if (k.find("telegram") != std::string::npos) {
    // The logo bitmap is used when it is loaded; otherwise the drawn icon stands in for it.
    if (telegramLogoBitmap) drawFittedBitmap(hdc, telegramLogoBitmap, bx + 12, by + 8, 34, h - 16);
    else drawTelegramButtonIcon(hdc, bx + 12, by + 8, 34, h - 16);
  } else {
    drawText(hdc, kind, bx + 10, by, 34, h, fontSection, colorWhite, textCentre);
  }
  drawText(hdc, label, bx + 52, by, w - 62, h, fontBody, colorWhite, textLeftEllipsis);
}

void drawVideoPage(HDC hdc, int x, int y, int w, int h) {
  const VideoLayout l = videoLayout(x, y, w, h, compactUI(), veryCompactUI());
  const VideoBanner& b = l.banner;
  drawRounded(hdc, x, y, w, b.height, 22, colorWhite, rgb(214, 227, 247), 1);
  drawVerticalGradient(hdc, x + 1, y + 1, w - 2, b.height - 2, rgb(30, 126, 235), rgb(6, 59, 151));
  const int av = b.photo, ay = b.photoTop;
  // A white frame 5 pixels wider on each side than the photo, which is drawn at x + 27.
  drawRounded(hdc, x + 22, ay - 4, av + 10, av + 10, 24, colorWhite, colorWhite, 1);
  if (videoProfileBitmap) {
    drawFittedBitmap(hdc, videoProfileBitmap, x + 27, ay + 1, av, av);
  } else {
    drawRounded(hdc, x + 27, ay + 1, av, av, 22, rgb(235, 243, 255), rgb(235, 243, 255), 1);
    drawText(hdc, "NR", x + 27, ay + 1, av, av, fontBanner, rgb(19, 72, 166), textCentre);
  }
  drawText(hdc, "Norvelin", b.textX, b.textY, b.textW, 36, fontBanner, colorWhite, textLeftEllipsis);
  drawText(hdc, "IT mutaxassis • Dokvela muallifi", b.textX, b.textY + 40, b.textW, 24, fontLabel, rgb(226, 238, 255),
           textLeftEllipsis);
  drawText(hdc, "Kompyuter, Word va Excel bo‘yicha amaliy video darslar - 0 dan professional darajagacha.", b.textX,
           b.textY + 72, b.textW, b.descH, fontBody, rgb(239, 246, 255), textWrap);
  // The chips were placed in videoChips order, so index i names the chip drawn here.
  for (size_t i = 0; i < b.chips.size(); i++) {
    const Rect& c = b.chips[i];
    drawRounded(hdc, c.X, c.Y, c.W, c.H, 12, rgb(39, 131, 231), rgb(104, 179, 249), 1);
    drawText(hdc, videoChips[i], c.X, c.Y, c.W, c.H, fontSmall, colorWhite, textCentre);
  }
  for (int j = 0; j < 3; j++) {
    // Rectangles are stored while painting, so the hover and click code see this paint's layout.
    videoCourseRects[size_t(j)] = l.cards[size_t(j)];
    drawVideoCourseCard(hdc, l.cards[size_t(j)], j, hoverID == hoverVideoCourse + j);
  }
  const Rect& s = l.social;
  drawRounded(hdc, s.X, s.Y, s.W, s.H, 16, rgb(247, 250, 255), rgb(220, 231, 247), 1);
  videoYouTubeRect = l.youtube;
  videoTelegramRect = l.telegram;
  const Rect& yt = l.youtube;
  drawSocialButton(hdc, yt.X, yt.Y, yt.W, yt.H, hoverID == hoverVideoYouTube ? rgb(220, 0, 0) : rgb(255, 0, 0),
                   "youtube", "YouTube kanaliga a’zo bo‘ling");
  const Rect& tg = l.telegram;
  drawSocialButton(hdc, tg.X, tg.Y, tg.W, tg.H, hoverID == hoverVideoTelegram ? rgb(27, 133, 196) : telegramBlue,
                   "telegram", "Telegram kanaliga o‘tish");
}
