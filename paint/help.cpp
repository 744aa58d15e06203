/*
 * Provides the help page's content and geometry: a fixed table of accordion items, sizes for
 * compact and normal modes, and pure functions for content height, scroll clamping, item and
 * contact-card rectangles, the scroll bar and the arrow. The hover and click code read rectangles
 * stored by painting (helpItemRects, helpPhoneRect, helpTelegramRect, helpViewportRect). A click
 * toggles helpOpen and reclamps helpScroll against helpContentHeight, so the paint that follows
 * must recompute heights. The phone card appears only when its link setting has text.
 */
#include "paint/help.h"

#include <algorithm>

#include "core/base/strings.h"
#include "core/shared/hover_ids.h"
#include "paint/links.h"
#include "paint/kit/wheel.h"

namespace {

// The accent most items share; the remaining items carry their own colours.
constexpr Color blueAccent = rgb(37, 99, 235);

// Each entry holds title, subtitle, body and accent; "\n" in a body starts a new line. More
// entries than helpItemCount fail to compile, while fewer would leave the trailing items
// value-initialised.
const std::array<HelpItem, helpItemCount> items{{
    {"Matn, imlo, grammatika va OCR",
     "Matnni tekshirish va PDFdan ajratish",
     "Matn sahifasida uch rejim bor: «O‘girish», «Imlo» va «Grammatika».\n"
     "Matnni chap maydonga yozing yoki «Qo‘yish» bilan qo‘ying. «O‘girish» rejimida natija yozish "
     "to‘xtagach o‘zi chiqadi. Tekshiruvda «Tekshirish»ni bosing, natijani ko‘rib «Qo‘llash»ni bosing; Ctrl+Z "
     "uni qaytaradi. «Tozalash» ikkala maydonni bo‘shatadi; matn qoralama sifatida keyingi ochilishda "
     "tiklanadi.\n"
     "OCR: «PDFdan matn olish» vositasida «PDF tanlash» bilan PDF qo‘shing va «Matnni olish»ni bosing.\n"
     "Imlo, grammatika va OCR uchun matn yoki fayl tashqi xizmatga yuboriladi, Internet kerak.\n"
     "Tugmalar: F1 yordam, Ctrl+T matn, Ctrl+Shift+P PDF, Ctrl+O ochish, Ctrl+S saqlash, Esc (jarayon "
     "bo‘lmasa) dasturni yopadi.\n"
     "Matn sahifasida: Ctrl+Enter o‘girish, Ctrl+Shift+C natijani nusxalash, Ctrl+A hammasini "
     "tanlash, Tab maydonlar orasida o‘tish.\n"
     "Global tugmalar: Ctrl+Alt+L buferdagi matnni lotinga, Ctrl+Alt+K kirillga o‘giradi.",
     blueAccent},
    {"Windows Explorer integratsiyasi",
     "Fayl ustidagi o‘ng tugma menyusi",
     "Sozlamalarning «Ko‘rinish» bo‘limida «Fayl ustidagi o‘ng tugma menyusiga qo‘shish» kalitini yoqing.\n"
     "Shundan keyin fayl ustida o‘ng tugmani bosganda quyidagilar chiqadi:\n"
     "• DOCX, XLSX, PPTX va TXT: «Dokvela - Lotinga o‘girish» va «Dokvela - Kirillga o‘girish»;\n"
     "• DOCX, XLSX, PPTX, JPG, JPEG, PNG va BMP: «Dokvela bilan PDF qilish»;\n"
     "• PDF: «Dokvela - Siqish».\n"
     "Windows 11 da bu bandlar qo‘shimcha menyuda turadi: «Show more options» bandini tanlang "
     "yoki Shift+F10 ni bosing.\n"
     "Kalitni o‘chirsangiz, bandlar menyudan olib tashlanadi.\n"
     "Dastur faylini boshqa papkaga ko‘chirsangiz, uni yangi joyidan bir marta ishga tushiring yoki "
     "kalitni o‘chirib qayta yoqing: menyu yangi joyga yo‘naltiriladi.",
     blueAccent},
    {"Aqlli matn, tarix va yangilanishlar",
     "Lug‘at, mavzular va yangi versiya",
     "«Aqlli lokal rejim» yoqilganda matn va fayllar kompyuterning o‘zida o‘giriladi: havolalar va pochta "
     "manzillari o‘zgarmaydi, tutuq belgisi to‘g‘ri yoziladi, lug‘atdagi so‘zlar siz bergan shaklda qoladi, "
     "lug‘atda yo‘q qisqartmalar («Lug‘atsiz qisqartmalarni saqlash») o‘zgarmaydi. "
     "O‘chirilganda matn tashqi Tavrexa xizmatiga, fayllar tashqi o‘girish xizmatiga yuboriladi.\n"
     "Sozlamalar bo‘limlari:\n"
     "• «Umumiy»: saqlash, standart ish rejimi, «Windows yoqilganda avtomatik ishga tushirish»;\n"
     "• «Aqlli matn»: rejim kalitlari va istisno lug‘ati;\n"
     "• «Tarix»: ochilgan va saqlangan fayllar;\n"
     "• «Ko‘rinish»: rang mavzusi, global tugmalar, Explorer menyusi;\n"
     "• «Yangilanish»: serverdagi faylni yuklab, imzosini tekshiradi va SHA-256 xeshini "
     "o‘zinikiga solishtiradi. Versiya raqami solishtirilmaydi: har qanday farq yangilanish hisoblanadi "
     "va «Yangilanishni o‘rnatish» faylni almashtiradi.",
     blueAccent},
    {"Lotinchadan Kirillchaga yoki Kirillchadan Lotinchaga o‘girish",
     "TXT, Word, Excel va PowerPoint fayllarini transliteratsiya qilish",
     "1. Bosh sahifani oching.\n"
     "2. Yo‘nalishni tanlang: «Lotinchadan Kirillchaga» yoki «Kirillchadan Lotinchaga».\n"
     "3. «Fayl turi» ostida Matn, Word, Excel yoki PowerPoint kartasini bosing yoki «Fayl tanlash» "
     "tugmasidan foydalaning; faylni oynaga sudrab tashlash ham mumkin. Fayl hajmi 50 MB dan "
     "oshmasligi kerak.\n"
     "4. «Tarjima qilish» tugmasini bosing va jarayon tugashini kuting.\n"
     "5. «Natijani saqlash» tugmasi bilan natijani saqlang. Asl fayl o‘zgarmaydi.\n"
     "«Aqlli lokal rejim» yoqilgan bo‘lsa, fayl kompyuterda o‘giriladi, aks holda tashqi o‘girish "
     "xizmatiga yuboriladi. Ctrl+O bilan ham fayl tanlash, Ctrl+S bilan natijani saqlash mumkin. "
     "O‘girish davomida boshqa fayl tanlanmaydi.",
     blueAccent},
    {"Rasmlarni PDF qilish",
     "JPG, JPEG, PNG va boshqa rasmlardan bitta yoki alohida PDF yaratish",
     "1. PDF sahifasida «Rasmlar → PDF» vositasini tanlang.\n"
     "2. «Rasmlarni tanlash» tugmasi bilan PNG, JPG, JPEG, BMP, GIF, WEBP, TIF yoki TIFF rasmlarni "
     "qo‘shing. Ro‘yxatda 20 tagacha rasm bo‘ladi.\n"
     "3. Tanlash tartibi PDF sahifalari tartibi bo‘ladi. Bitta rasmni olib tashlab bo‘lmaydi: "
     "«Tozalash» butun ro‘yxatni bo‘shatadi.\n"
     "4. Rejimni tanlang: «Bitta umumiy PDF» yoki «Alohida PDF fayllar».\n"
     "5. «PDF qilish» tugmasini bosing va natijani saqlang. Alohida PDFlarda birinchi fayl uchun joy "
     "tanlanadi, qolganlari o‘sha papkaga yoziladi.\n"
     "Rasmlar tashqi PNG2PDF xizmatiga yuboriladi, Internet kerak. Rasmlarni oynaga sudrab tashlash "
     "yoki Ctrl+O bilan qo‘shish ham mumkin.",
     rgb(13, 148, 136)},
    {"Office fayllarini PDF qilish",
     "Word, Excel va PowerPoint fayllarini umumiy yoki alohida PDFga aylantirish",
     "1. PDF sahifasida «Office → PDF» vositasini tanlang.\n"
     "2. «Fayllarni tanlash» tugmasi bilan Word, Excel yoki PowerPoint fayllarini qo‘shing; ularni "
     "oynaga sudrab tashlash ham mumkin.\n"
     "3. Rejimni tanlang: «Bitta umumiy PDF» yoki «Alohida PDF fayllar».\n"
     "4. «PDF qilish» tugmasini bosing. Har bir fayl tashqi PDF24 xizmatiga yuborilib, o‘sha yerda "
     "PDFga aylantiriladi, shuning uchun Internet kerak; Office o‘rnatilishi shart emas. Umumiy PDF "
     "uchun PDFlar tashqi birlashtirish xizmatida bitta faylga qo‘shiladi.\n"
     "5. Natijani saqlang: umumiy PDF uchun fayl nomini tanlang; alohida PDFlarda birinchi fayl uchun "
     "joy tanlanadi, qolganlari o‘sha papkaga yoziladi.\n"
     "Ctrl+O bilan ham fayl qo‘shish mumkin.",
     blueAccent},
    {"PDF fayllarini birlashtirish",
     "Bir nechta PDFni qo‘shish, sahifalarni ko‘rish va tartibini o‘zgartirish",
     "1. PDF sahifasida «PDF birlashtirish» vositasini tanlang.\n"
     "2. «+ PDF qo‘shish» tugmasi bilan PDF fayllarni qo‘shing yoki oynaga sudrab tashlang.\n"
     "3. «Fayllar» ko‘rinishida fayllar tartibini o‘zgartiring yoki keraksiz faylni o‘chiring.\n"
     "4. «Sahifalar» ko‘rinishida sahifani tanlab, sichqoncha bilan suring yoki «Boshiga», «← Chapga», "
     "«O‘ngga →», «Oxiriga», «O‘chirish» tugmalarini bosing.\n"
     "5. «PDFlarni birlashtirish» tugmasini bosing va yangi PDF uchun fayl nomini tanlang. Asl fayllar "
     "o‘zgarmaydi.\n"
     "Fayllar tashqi iLovePDF xizmatiga, u ishlamasa Folvex xizmatiga yuboriladi, Internet kerak. "
     "Sahifa ko‘rinishlari kompyuterda Windows PowerShell orqali yaratiladi; yaratilmasa, PDF iLovePDF "
     "xizmatiga yuboriladi. Ctrl+S bilan ham natijani saqlash mumkin.",
     rgb(8, 145, 178)},
    {"PDF hajmini kichraytirish",
     "Bir yoki bir nechta PDFni sifat va hajm muvozanati bilan siqish",
     "1. PDF sahifasida «PDF siqish» vositasini tanlang.\n"
     "2. «+ PDF tanlash» tugmasi bilan bir yoki bir nechta PDF faylni qo‘shing.\n"
     "3. Siqish darajasini tanlang:\n"
     "• «Yengil»: eng yuqori sifat, kamroq siqish;\n"
     "• «Tavsiya etilgan»: sifat va hajmning eng yaxshi muvozanati;\n"
     "• «Maksimal»: eng kichik hajm, sifat biroz pasayishi mumkin.\n"
     "4. «PDF hajmini kichraytirish» tugmasini bosing va tugashini kuting.\n"
     "5. Natijalarni saqlang: birinchi fayl uchun joy tanlanadi, qolganlari o‘sha papkaga yoziladi. "
     "Asl fayllar o‘zgarmaydi.\n"
     "Fayllar tashqi iLovePDF xizmatiga yuboriladi, Internet kerak. Rasmlari ko‘p PDFlarda hajm ancha "
     "kamayadi, faqat matndan iborat PDFlarda farq kichik.",
     rgb(234, 88, 12)},
    {"PDFni Office fayllariga o‘tkazish",
     "PDFni JPG, Word, PowerPoint yoki Excel formatiga aylantirish",
     "1. PDF sahifasida «PDF → Office» vositasini tanlang.\n"
     "2. «+ PDF tanlash» tugmasi bilan bir yoki bir nechta PDF faylni qo‘shing.\n"
     "3. Formatni tanlang: JPG (har bir sahifa alohida rasm), Word, PowerPoint yoki Excel.\n"
     "4. «Word formatiga aylantirish» kabi tugmani bosing va tugashini kuting; katta fayllar "
     "ko‘proq vaqt oladi.\n"
     "5. Natijalarni saqlang. Skaner qilingan PDF matni uchun «PDFdan matn olish» vositasi bor.\n"
     "JPG uchun fayl tashqi iLovePDF xizmatiga yuboriladi, Internet kerak. Word, PowerPoint va Excel "
     "fayllari kompyuterning o‘zida Windows PowerShell va Microsoft Office orqali yaratiladi: Word "
     "uchun Word, PowerPoint uchun PowerPoint, Excel uchun Word va Excel o‘rnatilgan bo‘lishi kerak.",
     rgb(124, 58, 237)},
    {"PDFni tahrirlash",
     "PDF matnini tanlash, almashtirish yoki o‘chirish",
     "1. PDF sahifasida «PDF tahrirlash» vositasini tanlang va «PDF tanlash» bilan PDF oching.\n"
     "2. Matn ustiga bir marta bosing - tanlanadi, ikki marta bosing - tahrirlash oynasi ochiladi.\n"
     "3. Yangi matnni yozib «Saqlash»ni bosing; maydon bo‘sh qolsa yoki × bosilsa, matn o‘chiriladi. "
     "Shrift, o‘lcham va rang matnning o‘zidan olinadi; yangi matn qo‘shish va uslubni o‘zgartirish "
     "imkoni yo‘q.\n"
     "4. Oxirgi tahrirni «Bekor» yoki Ctrl+Z, hammasini «Tozalash» bekor qiladi.\n"
     "5. «O‘zgarishlarni PDFga qo‘llash»ni bosing va PDFni yangi nom bilan saqlang. Asl fayl o‘zgarmaydi.\n"
     "Qo‘llashda PDF tashqi Sejda xizmatiga yuboriladi, Internet kerak. Sahifa rasmi Windows "
     "PowerShell, matni Microsoft Edge yoki Google Chrome orqali kompyuterda tayyorlanadi; rasm "
     "chiqmasa, PDF iLovePDF xizmatiga yuboriladi.",
     rgb(219, 39, 119)},
}};
}  // namespace

// Returns the static table by reference, so callers never copy it.
const std::array<HelpItem, helpItemCount>& helpItems() { return items; }

// The values fill HelpMetrics positionally, in its declared field order; the first return serves
// compact mode.
HelpMetrics helpMetrics(bool compact) {
  if (compact) return {64, 4, 8, 188, 232, 96};
  return {70, 8, 10, 194, 210, 110};
}

// Body text is measured 54 pixels narrower than the item box.
int helpBodyMeasureWidth(int w) { return w - 54; }

int helpBodyHeight(int measured, bool compact) {
  // Adds 62 pixels around the measured text, floored at minBody: 30 measured gives 92, or minBody
  // if that is larger.
  return std::max(helpMetrics(compact).minBody, measured + 62);
}

int helpContentHeightOf(const std::array<int, helpItemCount>& bodies,
                        const std::array<bool, helpItemCount>& open, bool compact) {
  HelpMetrics m = helpMetrics(compact);
  int total = m.margin;
  // Every item adds its header, and open items also add their measured body height.
  for (int i = 0; i < helpItemCount; i++) total += m.header + (open[i] ? bodies[i] : 0);
  // 9 * gap + gap is ten gaps, matching the gap helpLayout adds after each of the ten items; then
  // the contact card and bottom margin.
  return total + 9 * m.gap + m.gap + m.contact + m.margin;
}

int clampHelpScroll(int scroll, int content, int h) {
  // The upper bound is floored at zero, so content shorter than the view gives 0: content 500 in a
  // view of 600 clamps any scroll to 0.
  return std::clamp(scroll, 0, std::max(0, content - h));
}

int helpWheelScroll(int scroll, int delta, int content, int h) {
  // The delta is turned into notches by wheelNotches and moved helpWheelStep per notch, with
  // content - h as the limit.
  return wheelScroll(scroll, wheelNotches(delta), helpWheelStep, content - h);
}

HelpCardWidths helpCardWidths(int w, int ps) {
  // The space left after the photo column decides the widths: at 728 or more they are fixed.
  int dw = w - ps;
  if (dw >= 728) return {310, 330};
  // Otherwise 88 pixels go to spacing and the rest is split: dw 601 gives 256 for the first card
  // and 257 for the second, the odd pixel going to the second.
  int phone = (dw - 88) / 2;
  return {phone, dw - phone - 88};
}

HelpLayout helpLayout(int x, int y, int w, int scroll, const std::array<int, helpItemCount>& bodies,
                      const std::array<bool, helpItemCount>& open, bool compact, bool phone) {
  HelpMetrics m = helpMetrics(compact);
  HelpLayout l;
  // Items start at the top margin and move up by scroll, so scrolling by 100 lifts every rectangle
  // by 100.
  int top = y + m.margin - scroll;
  for (int i = 0; i < helpItemCount; i++) {
    int boxH = m.header + (open[i] ? bodies[i] : 0);
    // The header and the whole box share a top; the box grows by the body only when open. The
    // 14-pixel cut leaves room for the scroll bar 7 pixels from the right edge.
    l.items[i] = {{x + 2, top, w - 14, m.header}, {x + 2, top, w - 14, boxH}};
    top += boxH + m.gap;
  }
  l.contact = {x + 2, top, w - 14, m.contact};
  HelpCardWidths c = helpCardWidths(w, m.photo);
  // The contact links sit 128 pixels below the contact card's top.
  int ct = top + 128;
  if (!phone) {
    // Without the phone card, the Telegram card takes the first slot after the photo.
    l.telegram = {x + m.photo + 44, ct, c.telegram, 42};
    return l;
  }
  l.phone = {x + m.photo + 44, ct, c.phone, 42};
  // With the phone card, Telegram moves right by the phone width plus 12 pixels (56 - 44).
  l.telegram = {x + m.photo + c.phone + 56, ct, c.telegram, 42};
  return l;
}

HelpScrollBar helpScrollBar(int x, int y, int w, int h, int content, int scroll) {
  // No bar when all content fits; the default-constructed value has no track or thumb.
  if (content <= h) return {};
  HelpScrollBar b;
  b.track = {x + w - 7, y + 4, 4, h - 8};
  // The thumb scales with view over content, clamped to 48 and the track height: h 408 and content
  // 1600 give 408 * 400 / 1600 = 102.
  int th = std::clamp(h * (h - 8) / content, 48, h - 8);
  int maxScroll = content - h;
  int top = y + 4;
  // The thumb moves over the track's free length in proportion to scroll: 596 of a 1192 maximum
  // gives 596 * 298 / 1192 = 149. It is skipped when the thumb fills the track; content > h keeps
  // maxScroll positive.
  if (th < h - 8) top += clampHelpScroll(scroll, content, h) * (h - th - 8) / maxScroll;
  b.thumb = {x + w - 7, top, 4, th};
  return b;
}

std::array<Point, 3> accordionArrowPoints(int x, int y, int w, int h, bool open) {
  int cx = x + w / 2, cy = y + h / 2;
  // Open items point the triangle up (apex 4 above centre), closed items point it down.
  if (open) return {{{cx - 6, cy + 3}, {cx + 6, cy + 3}, {cx, cy - 4}}};
  return {{{cx - 6, cy - 3}, {cx + 6, cy - 3}, {cx, cy + 4}}};
}

std::vector<HoverTarget> helpHoverTargets() {
  std::vector<HoverTarget> t;
  // Item i answers to hoverHelpItem + i, so those hover ids must run consecutively.
  for (int i = 0; i < helpItemCount; i++) t.push_back({helpItemRects[i], hoverHelpItem + i});
  t.push_back({helpTelegramRect, hoverHelpTelegram});
  // The phone target is listed even when helpShowsPhone is false, using whatever helpPhoneRect
  // holds.
  t.push_back({helpPhoneRect, hoverHelpPhone});
  return t;
}

// The card shows only when the phone display setting is non-empty.
bool helpShowsPhone() { return !linkSetting("contact.phone_display").empty(); }

std::string helpPhoneCardText() { return "Telefon raqami: " + linkSetting("contact.phone_display"); }

bool helpClickAt(int32_t x, int32_t y) {
  // Points outside the viewport are rejected first, so stored rectangles scrolled out of view
  // cannot be hit.
  if (!helpViewportRect.contains(x, y)) return false;
  for (int i = 0; i < helpItemCount; i++) {
    if (!helpItemRects[size_t(i)].contains(x, y)) continue;
    // The toggle changes content height, but helpContentHeight still holds the value from before
    // this click, so the clamp uses the old height until the next paint.
    helpOpen[size_t(i)] = !helpOpen[size_t(i)];
    helpScroll = clampHelpScroll(helpScroll, helpContentHeight, helpViewportRect.H);
    return true;
  }
  if (helpPhoneRect.contains(x, y)) {
    // Phone is tested before Telegram; each opens its link setting, passing its own failure
    // message.
    openLinkSetting("contact.phone_link", "Telefon havolasini ochib bo‘lmadi.\n\n");
    return true;
  }
  if (helpTelegramRect.contains(x, y)) {
    openLinkSetting("contact.telegram_profile", "Telegram profilini ochib bo‘lmadi.\n\n");
    return true;
  }
  return false;
}
