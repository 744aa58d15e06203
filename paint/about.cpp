/*
 * Holds the about page's fixed data: six feature cards, four contact cards with their link
 * settings, and the geometry that places them. aboutLayout builds the page's rectangles and
 * aboutFeatureParts splits one card into title and text, using the same inset that
 * aboutFeatureTextWidth measures for wrapping. Hover and click handling read aboutContactRects, so
 * those rectangles must be stored before a click is tested.
 */
#include "paint/about.h"

#include <algorithm>

#include "paint/links.h"

namespace {

const std::array<AboutFeature, 6> features{{
    {"Lotin va Kirill transliteratsiyasi",
     "TXT, Word, Excel va PowerPoint fayllarini bir necha bosqichsiz o‘girish. Vaqt tejaladi va hujjat bilan "
     "ishlash tezlashadi.",
     rgb(37, 99, 235)},
    {"Imlo va grammatika", "Matnni tekshirish, tuzatilgan natijani ko‘rish, qo‘llash va Ctrl+Z bilan qaytarish.",
     rgb(22, 116, 196)},
    {"Keng PDF vositalari",
     "Rasmlardan PDF yaratish, Office fayllarini PDFga o‘tkazish, birlashtirish, siqish, boshqa formatga "
     "aylantirish va tahrirlash.",
     rgb(220, 38, 38)},
    {"PDFdan matn olish (OCR)", "PDF hujjatidagi matnni ajratish, nusxalash, TXT saqlash va matn oynasiga uzatish.",
     rgb(13, 148, 136)},
    {"Qoralama va so‘nggi fayllar",
     "Matn qoralamasini tiklash, oxirgi fayllarni qayta ochish va natijalarni saqlash.", rgb(124, 58, 237)},
    {"Shaxsiy sozlamalar",
     "Aqlli lug‘at, rang mavzulari, global tugmalar, Explorer menyusi va ilovani yangilash.", rgb(234, 88, 12)},
}};

const std::array<AboutContact, 4> contacts{{
    {"Telefon raqami", "Telefon", "contact.phone_link", rgb(30, 107, 220)},
    {"Telegram profil", "Telegram profil", "contact.telegram_profile", rgb(35, 158, 217)},
    {"Telegram kanal", "Telegram kanal", "contact.telegram_channel", rgb(35, 158, 217)},
    {"Veb sayt", "Veb sayt", "contact.website", rgb(13, 148, 136)},
}};

}  // namespace

const std::array<AboutFeature, 6>& aboutFeatures() { return features; }
const std::array<AboutContact, 4>& aboutContacts() { return contacts; }

// Cards 1 and 2 show fixed handles; card 0 and every other index read a link setting, so any
// out-of-range index shows the web site.
std::string aboutContactValue(int i) {
  switch (i) {
    case 0: return linkSettingValue("contact.phone_display");
    case 1: return "@Norvelin";
    case 2: return "@Norvelix";
    default: return linkSettingValue("contact.website");
  }
}

// Repeats aboutLayout's padding and three-column card width, minus the 80 that aboutFeatureParts
// takes off. Example: w 1000, normal gives 984, then 321, then 241.
int aboutFeatureTextWidth(int w, bool compact) {
  const int W = w - 2 * (compact ? 4 : 8);
  return (W - 20) / 3 - 80;
}

// The title is at least 22 high; the text starts 3 below it and stops 11 above the card's bottom.
// Example: a 94-high card with titleH 20 gives text at Y+36, height 50.
AboutFeatureParts aboutFeatureParts(const Rect& r, int titleH) {
  const int th = std::max(22, titleH);
  return {{r.X + 68, r.Y + 11, r.W - 80, th}, {r.X + 68, r.Y + 14 + th, r.W - 80, r.H - 22 - th}};
}

AboutLayout aboutLayout(int x, int y, int w, int h, bool compact, int textH) {
  const int p = compact ? 4 : 8, g = compact ? 9 : 12, bh = compact ? 94 : 108;
  // A card is 48 taller than its text when that beats the minimum. Example: compact with textH 60
  // gives 108.
  const int fh = std::max(compact ? 94 : 102, textH + 48);
  const int X = x + p, Y = y + p, W = w - 2 * p;
  AboutLayout l;
  l.banner = {X, Y, W, bh};
  l.heading = {X + 4, Y + bh + g, W - 8, 26};
  const int cw = (W - 20) / 3;
  for (int i = 0; i < 6; i++)
    l.features[size_t(i)] = {X + (i % 3) * (cw + 10), Y + bh + g + 34 + (i / 3) * (fh + 10), cw, fh};
  const int ob = Y + bh + 2 * fh + 2 * g + 44;
  // Fills down to the page's bottom padding, but never less than 174, even if it runs past a short
  // page.
  l.offer = {X, ob, W, std::max(174, y + h - p - ob)};
  const int kw = (W - 70) / 4;
  for (int i = 0; i < 4; i++) l.contacts[size_t(i)] = {X + 20 + i * (kw + 10), ob + 92, kw, 56};
  return l;
}

std::vector<HoverTarget> aboutHoverTargets() {
  std::vector<HoverTarget> t;
  // Hover ids are consecutive from hoverAboutContact, one per card.
  for (int i = 0; i < 4; i++) t.push_back({aboutContactRects[size_t(i)], hoverAboutContact + i});
  return t;
}

bool aboutClickAt(int32_t x, int32_t y) {
  for (int i = 0; i < 4; i++) {
    if (!aboutContactRects[size_t(i)].contains(x, y)) continue;
    const AboutContact& c = contacts[size_t(i)];
    openLinkSetting(c.key, std::string(c.linkName) + " havolasini ochib bo‘lmadi.\n\n");
    return true;
  }
  return false;
}
