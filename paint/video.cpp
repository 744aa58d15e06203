/*
 * Computes the video courses page as plain values: the banner's photo, text column and chips,
 * three equal course cards, a social block with two buttons, and each card's poster gradient and
 * text placement. videoLayout builds on videoBanner and places the cards and the social block
 * below the banner. The painter stores the resulting card and button rectangles in
 * videoCourseRects, videoYouTubeRect and videoTelegramRect, and videoHoverTargets and videoClickAt
 * read them, so a click can only hit after a paint.
 */
#include "paint/video.h"

#include <algorithm>
#include <string>

#include "paint/links.h"

namespace {

const std::array<VideoCourse, 3> courses{{
    {"Kompyuter savodxonligi 0 dan professional darajagacha",
     "Kompyuterdan ishonchli foydalanish, Windows, internet va kundalik amaliy ko‘nikmalar.", "KOMPYUTER",
     rgb(12, 76, 170), rgb(8, 41, 102), "video.course_computer"},
    {"Microsoft Word 0 dan professional darajagacha",
     "Hujjat yaratish, formatlash, jadval, sahifa sozlamalari va professional Word imkoniyatlari.", "MICROSOFT WORD",
     rgb(24, 76, 165), rgb(16, 45, 101), "video.course_word"},
    {"Microsoft Excel 0 dan professional darajagacha",
     "Formulalar, jadvallar, ma’lumotlar bilan ishlash va Excel’ni amaliy darajada egallash.", "MICROSOFT EXCEL",
     rgb(17, 117, 77), rgb(8, 71, 49), "video.course_excel"},
}};

}  // namespace

const std::array<VideoCourse, 3>& videoCourses() { return courses; }

// Each known chip has a fixed width; any other chip gets 94.
int videoChipWidth(std::string_view chip) {
  if (chip == "#kompyuter") return 95;
  if (chip == "#word" || chip == "#excel") return 82;
  if (chip == "#videodarslar") return 118;
  return 94;
}

VideoBanner videoBanner(int x, int y, int w, bool compact, bool tight) {
  VideoBanner b;
  b.height = tight ? 170 : compact ? 182 : 196;
  b.photo = tight ? 90 : compact ? 102 : 112;
  // Centres the photo vertically: with height 196 and photo 112 it sits (196 − 112 − 2) / 2 = 41
  // below y.
  b.photoTop = y + (b.height - b.photo - 2) / 2;
  b.textX = x + b.photo + 53;
  b.reserve = compact ? 280 : 310;
  // At w = 1100, not compact: 1100 − 112 − 310 − 76 = 602.
  b.textW = w - b.photo - b.reserve - 76;
  // The text column keeps at least 360, and the reserve shrinks to fit but not below 220: at 800
  // compact, 800 − 102 − 436 = 262.
  if (b.textW < 360) {
    b.textW = 360;
    b.reserve = std::max(220, w - b.photo - 436);
  }
  b.textY = tight ? y + 15 : compact ? y + 17 : y + 21;
  b.descH = compact ? 32 : 34;
  const int cy = b.textY + b.descH + (tight ? 82 : 84);
  // At 690 compact the limit is 690 − max(220, 210) − 29 = 441.
  const int limit = x + w - std::max(b.reserve, 210) - 29;
  int cx = b.textX;
  for (const char* chip : videoChips) {
    // The first chip is always placed, and later ones are placed while their left edge is at most
    // the limit. At 690 the chips fall at 155, 260 and 352, and the next at 444 is dropped. A
    // placed chip can still extend past the limit.
    if (!b.chips.empty() && cx > limit) break;
    const int cw = videoChipWidth(chip);
    b.chips.push_back({cx, cy, cw, 28});
    cx += cw + 10;
  }
  return b;
}

std::vector<GradientBand> videoPosterBands(int py, int ph, Color top, Color bottom) {
  std::vector<GradientBand> bands;
  // Dividing by 19 makes band 0 exactly the top colour and band 19 exactly the bottom one.
  const auto mix = [](int a, int b, int i) { return a + (b - a) * i / 19; };
  for (int i = 0; i < 20; i++) {
    // Each band is at least 1 pixel, even when ph is under 20; at ph = 100 each band is 5 tall.
    const int y0 = py + ph * i / 20, y1 = std::max(y0 + 1, py + ph * (i + 1) / 20);
    bands.push_back({y0, y1 - y0,
                     rgb(mix(redOf(top), redOf(bottom), i), mix(greenOf(top), greenOf(bottom), i),
                         mix(blueOf(top), blueOf(bottom), i))});
  }
  return bands;
}

// 48% of the card, at least 108: a card of 338 gives 162.
int videoPosterHeight(int ch) { return std::max(108, int(ch * 0.48)); }

int videoCardTextWidth(int cardW) { return cardW - 28; }

VideoCardLayout videoCardLayout(const Rect& r, int titleH, int textH) {
  VideoCardLayout l;
  const int th = std::max(48, titleH);
  const int bottom = r.Y + r.H - 46;  // above the footer's rule
  l.posterH = videoPosterHeight(r.H);
  const int need = 18 + th + 2 + textH;
  // If the poster and the texts would pass the footer line, the poster shrinks by the overflow. It
  // never goes below the smaller of its height and videoPosterLeast. For a 338-tall card with
  // titleH 44 and textH 32, need is 18 + 48 + 2 + 32 = 100, and 162 + 100 fits under 292, so the
  // poster stays 162.
  if (r.Y + l.posterH + need > bottom) l.posterH = std::max(std::min(l.posterH, videoPosterLeast), bottom - r.Y - need);
  const int ty = r.Y + l.posterH + 18;
  l.title = {r.X + 14, ty, videoCardTextWidth(r.W), th};
  // The description runs down to the footer line and is at least 35 tall: in that example 312 −
  // 250 = 62.
  l.text = {r.X + 14, ty + th + 2, videoCardTextWidth(r.W), std::max(35, bottom - (ty + th + 2))};
  return l;
}

Point videoPosterCircle(int px, int py, int pw) { return {px + pw - 38, py + 34}; }

VideoPosterText videoPosterText(int px, int py, int pw, int wordW, int subW) {
  VideoPosterText t;
  // If either text is wider than pw − 112, the icon box drops from 66 to 48 and the icon from 50
  // to 36.
  if (wordW > pw - 112 || subW > pw - 112) {
    t.box = 48;
    t.icon = 36;
  }
  const int tx = px + 18 + t.box + 12;
  // Left of the circle, with a gap; else across to 12 pixels from the edge, the circle left out.
  const int beside = videoPosterCircle(px, py, pw).X - videoPosterCircleR - 8 - tx;
  // At pw = 400 the text starts at tx = 96, and beside = 362 − 28 − 8 − 96 = 230. A word that fits
  // there keeps the circle; otherwise the text runs to 12 pixels from the edge.
  t.circle = wordW <= beside;
  const int tw = t.circle ? beside : px + pw - 12 - tx;
  // A subtitle wider than the text width wraps, and its box grows from 18 to 32 to hold two lines.
  t.wrap = subW > tw;
  t.word = {tx, py + 20, tw, 24};
  t.sub = {tx, py + 46, tw, t.wrap ? 32 : 18};
  return t;
}

VideoLayout videoLayout(int x, int y, int w, int h, bool compact, bool tight) {
  VideoLayout l;
  l.banner = videoBanner(x, y, w, compact, tight);
  const int bh = l.banner.height;
  // Cards are whatever height remains, clamped to 238..338.
  l.cardH = std::max(238, std::min(338, h - bh - (compact ? 72 : 82) - 30));
  // Three cards with two 14-pixel gaps: at w = 1000 each card is 324 wide.
  const int cw = (w - 28) / 3;
  for (int j = 0; j < 3; j++) l.cards[size_t(j)] = {x + (cw + 14) * j, y + bh + 18, cw, l.cardH};
  const int sb = y + bh + l.cardH + 30;
  // The social block fills the rest of the height, but is at least 56 tall.
  l.social = {x, sb, w, std::max(56, h - bh - l.cardH - 30)};
  // Two buttons with 16-pixel margins and a 16-pixel gap between them: (1000 − 48) / 2 = 476 each.
  const int bw = (w - 48) / 2;
  l.youtube = {x + 16, sb + 8, bw, 46};
  l.telegram = {x + bw + 32, sb + 8, bw, 46};
  return l;
}

std::vector<HoverTarget> videoHoverTargets() {
  std::vector<HoverTarget> t;
  // Hover ids are consecutive from hoverVideoCourse, one per card.
  for (int j = 0; j < 3; j++) t.push_back({videoCourseRects[size_t(j)], hoverVideoCourse + j});
  t.push_back({videoYouTubeRect, hoverVideoYouTube});
  t.push_back({videoTelegramRect, hoverVideoTelegram});
  return t;
}

// Tests the cards first, then YouTube, then Telegram. The first hit opens its link setting, with
// the matching error prefix for a failure, and returns true; a miss returns false.
bool videoClickAt(int32_t x, int32_t y) {
  for (int j = 0; j < 3; j++) {
    if (!videoCourseRects[size_t(j)].contains(x, y)) continue;
    openLinkSetting(courses[size_t(j)].key, "Havolani ochib bo‘lmadi.\n\n");
    return true;
  }
  if (videoYouTubeRect.contains(x, y)) {
    openLinkSetting("video.youtube_channel", "YouTube kanalini ochib bo‘lmadi.\n\n");
    return true;
  }
  if (videoTelegramRect.contains(x, y)) {
    openLinkSetting("video.telegram", "Telegram kanalini ochib bo‘lmadi.\n\n");
    return true;
  }
  return false;
}
