#include "paint/help.h"

#include <algorithm>

#include "core/base/endpoints.h"
#include "core/hover_ids.h"
#include "paint/links.h"
#include "paint/wheel.h"

namespace {

constexpr Color blueAccent = rgb(37, 99, 235);

const std::array<HelpItem, helpItemCount> items{{
    {"Matn, imlo, grammatika va OCR", "Matnni tekshirish va PDFdan ajratish",
     "Matn sahifasida uch rejim bor: transliteratsiya, imlo va grammatika.\n"
     "Matnni chap maydonga yozing yoki «Qo‘yish» tugmasi bilan qo‘ying. Transliteratsiyada natija "
     "yozish to‘xtagach o‘zi chiqadi; tekshiruvda tekshirish tugmasini bosing, tuzatishlarni ko‘rib "
     "qo‘llang va kerak bo‘lsa qaytaring. «Tozalash» ikkala maydonni bo‘shatadi, qoralama esa "
     "keyingi ochilishda tiklanadi.\n"
     "OCR: PDF sahifasida OCR vositasini tanlang, PDF qo‘shing va matnni ajrating.\n"
     "Onlayn amallar matn yoki faylni tashqi xizmatga yuboradi.\n"
     "Tugmalar: F1 yordam, Ctrl+T matn, Ctrl+Shift+P PDF, Ctrl+O ochish, Ctrl+S saqlash.\n"
     "Matn sahifasida: Ctrl+Enter o‘girish, Ctrl+Shift+C natijani nusxalash, Ctrl+A hammasini "
     "tanlash, Tab maydonlar orasida o‘tish.\n"
     "Global tugmalar: Ctrl+Alt+L buferdagi matnni lotinga, Ctrl+Alt+K kirillga o‘giradi.",
     blueAccent},
    {"Windows Explorer integratsiyasi", "Fayl ustidagi o‘ng tugma menyusi",
     "Sozlamalarning Windows bo‘limida Explorer menyusi kalitini yoqing.\n"
     "Shundan keyin fayl ustida o‘ng tugmani bosganda quyidagilar chiqadi:\n"
     "• DOCX, XLSX, PPTX va TXT: «Dokvela - Lotinga o‘girish» va «Dokvela - Kirillga o‘girish»;\n"
     "• DOCX, XLSX, PPTX, JPG, JPEG, PNG va BMP: «Dokvela bilan PDF qilish»;\n"
     "• PDF: «Dokvela - Siqish».\n"
     "Windows 11 da bu bandlar qo‘shimcha menyuda turadi: «Show more options» bandini tanlang "
     "yoki Shift+F10 ni bosing.\n"
     "Kalitni o‘chirsangiz, bandlar menyudan olib tashlanadi.\n"
     "Dastur faylini boshqa papkaga ko‘chirsangiz, kalitni qayta yoqing: menyu eski joyni "
     "ko‘rsatib qoladi.",
     blueAccent},
    {"Aqlli matn, tarix va yangilanishlar", "Lug‘at, mavzular va yangi versiya",
     "Aqlli rejim matnni kompyuterning o‘zida o‘giradi. U havolalar va elektron pochta "
     "manzillarini o‘zgartirmaydi, qisqartmalar va tutuq belgisini to‘g‘ri yozadi, lug‘atingizdagi "
     "so‘zlarni siz bergan shaklda qoldiradi.\n"
     "Sozlamalar sahifasida:\n"
     "• Lug‘at: o‘z so‘zlaringizni va ularning yozilishini qo‘shing;\n"
     "• Tarix: saqlangan natijalar va ochilgan fayllar ro‘yxati;\n"
     "• Mavzular: yorug‘, qorong‘i yoki ko‘k ko‘rinishni tanlang.\n"
     "Yangilanish: dastur o‘z versiyasini serverdagi eng yangi versiya bilan solishtiradi. "
     "Yangisi chiqqan bo‘lsa, uni yuklab olib o‘rnatishni taklif qiladi.",
     blueAccent},
    {"Lotinchadan Kirillchaga yoki Kirillchadan Lotinchaga o‘girish",
     "TXT, Word, Excel va PowerPoint fayllarini transliteratsiya qilish",
     "1. Bosh sahifani oching.\n"
     "2. Yo‘nalishni tanlang: Lotinchadan Kirillchaga yoki Kirillchadan Lotinchaga.\n"
     "3. Fayl turini belgilang: TXT, Word, Excel yoki PowerPoint.\n"
     "4. Faylni tugma orqali tanlang yoki uni oynaga sudrab tashlang. Fayl hajmi "
     "50 MB dan oshmasligi kerak.\n"
     "5. O‘girish tugmasini bosing va jarayon tugashini kuting, so‘ng natijani saqlang. Asl fayl "
     "o‘zgarmaydi.\n"
     "Ctrl+O bilan ham fayl tanlash, Ctrl+S bilan natijani saqlash mumkin. O‘girish davomida "
     "boshqa fayl tanlanmaydi.",
     blueAccent},
    {"Rasmlarni PDF qilish", "JPG, JPEG, PNG va boshqa rasmlardan bitta yoki alohida PDF yaratish",
     "1. PDF sahifasida rasmlardan PDF vositasini tanlang.\n"
     "2. Rasmlarni qo‘shing: JPG, JPEG, PNG, BMP va boshqa rasm turlari. Bir martada 20 tagacha "
     "rasm qo‘shish mumkin.\n"
     "3. Ro‘yxatdagi tartib PDF sahifalarining tartibi bo‘ladi; keraksiz rasmni ro‘yxatdan olib "
     "tashlang.\n"
     "4. Rejimni tanlang: hamma rasmlar bitta PDFga yoki har bir rasm alohida PDFga.\n"
     "5. Jarayonni boshlang va natijani saqlang: bitta PDF uchun fayl nomini, alohida PDFlar "
     "uchun papkani tanlang.\n"
     "Rasmlarni oynaga sudrab tashlash yoki Ctrl+O bilan qo‘shish ham mumkin.",
     rgb(13, 148, 136)},
    {"Office fayllarini PDF qilish",
     "Word, Excel va PowerPoint fayllarini umumiy yoki alohida PDFga aylantirish",
     "1. PDF sahifasida Office fayllaridan PDF vositasini tanlang.\n"
     "2. Word, Excel yoki PowerPoint fayllarini qo‘shing; ularni oynaga sudrab tashlash ham "
     "mumkin.\n"
     "3. Rejimni tanlang: hamma fayllar bitta umumiy PDFga yoki har bir fayl alohida PDFga.\n"
     "4. Jarayonni boshlang. Aylantirish kompyuteringizdagi Office dasturi orqali bajariladi, "
     "shuning uchun u o‘rnatilgan bo‘lishi kerak.\n"
     "5. Tayyor natijani saqlang: umumiy PDF uchun fayl nomini, alohida PDFlar uchun papkani "
     "tanlang.\n"
     "Ctrl+O bilan ham fayl qo‘shish mumkin.",
     blueAccent},
    {"PDF fayllarini birlashtirish",
     "Bir nechta PDFni qo‘shish, sahifalarni ko‘rish va tartibini o‘zgartirish",
     "1. PDF sahifasida birlashtirish vositasini tanlang.\n"
     "2. Birlashtiriladigan PDF fayllarni qo‘shing yoki oynaga sudrab tashlang.\n"
     "3. Fayllar ko‘rinishida fayllarning tartibini o‘zgartiring yoki keraksiz faylni o‘chiring.\n"
     "4. Sahifalar ko‘rinishiga o‘tib, har bir sahifani ko‘ring: sahifani sichqoncha bilan boshqa "
     "joyga suring yoki o‘chiring.\n"
     "5. Birlashtirish tugmasini bosing va yangi PDF uchun fayl nomini tanlang. Asl fayllar "
     "o‘zgarmaydi.\n"
     "Ctrl+O bilan ham PDF qo‘shish, Ctrl+S bilan natijani saqlash mumkin.",
     rgb(8, 145, 178)},
    {"PDF hajmini kichraytirish", "Bir yoki bir nechta PDFni sifat va hajm muvozanati bilan siqish",
     "1. PDF sahifasida siqish vositasini tanlang.\n"
     "2. Bir yoki bir nechta PDF faylni qo‘shing.\n"
     "3. Siqish darajasini tanlang:\n"
     "• yengil: sifat deyarli o‘zgarmaydi, hajm biroz kamayadi;\n"
     "• tavsiya etilgan: sifat va hajm o‘rtasidagi muvozanat, ko‘p hollarda eng yaxshisi;\n"
     "• kuchli: hajm eng ko‘p kamayadi, rasmlar sifati pasayadi.\n"
     "4. Jarayonni boshlang va tugashini kuting.\n"
     "5. Natijani saqlang. Asl fayllar o‘zgarmaydi.\n"
     "Rasmlari ko‘p PDFlarda hajm ancha kamayadi, faqat matndan iborat PDFlarda farq kichik.",
     rgb(234, 88, 12)},
    {"PDFni Office fayllariga o‘tkazish",
     "PDFni JPG, Word, PowerPoint yoki Excel formatiga aylantirish",
     "1. PDF sahifasida aylantirish vositasini tanlang.\n"
     "2. Bir yoki bir nechta PDF faylni qo‘shing.\n"
     "3. Kerakli formatni tanlang: JPG (har bir sahifa alohida rasm), Word, PowerPoint yoki "
     "Excel.\n"
     "4. Jarayonni boshlang va tugashini kuting; katta fayllar ko‘proq vaqt oladi.\n"
     "5. Natijani saqlash joyini tanlang. Skaner qilingan PDFdagi matnni olish uchun OCR "
     "vositasidan foydalaning.\n"
     "Aylantirishda fayl tashqi xizmatga yuboriladi, shuning uchun internet aloqasi kerak. "
     "Ctrl+O bilan ham PDF qo‘shish mumkin.",
     rgb(124, 58, 237)},
    {"PDFni tahrirlash",
     "PDF matnini tanlash, almashtirish, uslubini o‘zgartirish va yangi matn qo‘shish",
     "1. PDF sahifasida tahrirlash vositasini tanlang va PDF faylni oching.\n"
     "2. Sahifadagi matn bo‘lagini sichqoncha bilan tanlang.\n"
     "3. Tanlangan matnni yangi matn bilan almashtiring yoki uni o‘chiring. Tahrirlovchi "
     "sahifada bor matnni o‘zgartiradi; yangi matn qo‘shish va uslubni o‘zgartirish hozircha "
     "yo‘q.\n"
     "4. Noto‘g‘ri amalni Ctrl+Z bilan qaytaring.\n"
     "5. Tahrirlangan PDFni yangi nom bilan saqlang. Asl fayl o‘zgarmaydi.\n"
     "Ctrl+O bilan ham PDF ochish, Ctrl+S bilan saqlash mumkin.",
     rgb(219, 39, 119)},
}};

}  // namespace

const std::array<HelpItem, helpItemCount>& helpItems() { return items; }

HelpMetrics helpMetrics(bool compact) {
  if (compact) return {64, 4, 8, 188, 232, 96};
  return {70, 8, 10, 194, 210, 110};
}

int helpBodyMeasureWidth(int w) { return w - 54; }

int helpBodyHeight(int measured, bool compact) {
  return std::max(helpMetrics(compact).minBody, measured + 62);
}

int helpContentHeightOf(const std::array<int, helpItemCount>& bodies,
                        const std::array<bool, helpItemCount>& open, bool compact) {
  HelpMetrics m = helpMetrics(compact);
  int total = m.margin;
  for (int i = 0; i < helpItemCount; i++) total += m.header + (open[i] ? bodies[i] : 0);
  return total + 9 * m.gap + m.gap + m.contact + m.margin;
}

int clampHelpScroll(int scroll, int content, int h) {
  return std::clamp(scroll, 0, std::max(0, content - h));
}

int helpWheelScroll(int scroll, int delta, int content, int h) {
  return wheelScroll(scroll, wheelNotches(delta), helpWheelStep, content - h);
}

HelpCardWidths helpCardWidths(int w, int ps) {
  int dw = w - ps;
  if (dw >= 728) return {310, 330};
  int phone = (dw - 88) / 2;
  return {phone, dw - phone - 88};
}

HelpLayout helpLayout(int x, int y, int w, int scroll, const std::array<int, helpItemCount>& bodies,
                      const std::array<bool, helpItemCount>& open, bool compact) {
  HelpMetrics m = helpMetrics(compact);
  HelpLayout l;
  int top = y + m.margin - scroll;
  for (int i = 0; i < helpItemCount; i++) {
    int boxH = m.header + (open[i] ? bodies[i] : 0);
    l.items[i] = {{x + 2, top, w - 14, m.header}, {x + 2, top, w - 14, boxH}};
    top += boxH + m.gap;
  }
  l.contact = {x + 2, top, w - 14, m.contact};
  HelpCardWidths c = helpCardWidths(w, m.photo);
  int ct = top + 128;
  l.phone = {x + m.photo + 44, ct, c.phone, 42};
  l.telegram = {x + m.photo + c.phone + 56, ct, c.telegram, 42};
  return l;
}

HelpScrollBar helpScrollBar(int x, int y, int w, int h, int content, int scroll) {
  if (content <= h) return {};
  HelpScrollBar b;
  b.track = {x + w - 7, y + 4, 4, h - 8};
  int th = std::clamp(h * (h - 8) / content, 48, h - 8);
  int maxScroll = content - h;
  int top = y + 4;
  if (th < h - 8) top += clampHelpScroll(scroll, content, h) * (h - th - 8) / maxScroll;
  b.thumb = {x + w - 7, top, 4, th};
  return b;
}

std::array<Point, 3> accordionArrowPoints(int x, int y, int w, int h, bool open) {
  int cx = x + w / 2, cy = y + h / 2;
  if (open) return {{{cx - 6, cy + 3}, {cx + 6, cy + 3}, {cx, cy - 4}}};
  return {{{cx - 6, cy - 3}, {cx + 6, cy - 3}, {cx, cy + 4}}};
}

std::vector<HoverTarget> helpHoverTargets() {
  std::vector<HoverTarget> t;
  for (int i = 0; i < helpItemCount; i++) t.push_back({helpItemRects[i], hoverHelpItem + i});
  t.push_back({helpTelegramRect, hoverHelpTelegram});
  t.push_back({helpPhoneRect, hoverHelpPhone});
  return t;
}

std::string helpPhoneCardText() { return "Telefon raqami: " + endpoint("contact.phone_display"); }

bool helpClickAt(int32_t x, int32_t y) {
  if (!helpViewportRect.contains(x, y)) return false;
  for (int i = 0; i < helpItemCount; i++) {
    if (!helpItemRects[size_t(i)].contains(x, y)) continue;
    helpOpen[size_t(i)] = !helpOpen[size_t(i)];
    helpScroll = clampHelpScroll(helpScroll, helpContentHeight, helpViewportRect.H);
    return true;
  }
  if (helpPhoneRect.contains(x, y)) {
    openLinkSetting("contact.phone_link", "Telefon havolasini ochib bo‘lmadi.\n\n");
    return true;
  }
  if (helpTelegramRect.contains(x, y)) {
    openLinkSetting("contact.telegram_profile", "Telegram profilini ochib bo‘lmadi.\n\n");
    return true;
  }
  return false;
}
