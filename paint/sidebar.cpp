/*
 * Holds the sidebar's drawing data apart from any drawing: a fixed table of the page items in
 * on-screen order, each pointing at the global rectangle it owns; a layout pass that rewrites
 * those rectangles; and the colours and geometry of an item and of the author card, worked out
 * from selection, hover, height and compact mode. The painter must call layoutSidebarItems before
 * it reads an item's rectangle, because the rectangles hold only what the last layout wrote.
 */
#include "paint/sidebar.h"

#include "core/shared/hover_ids.h"
#include "paint/layout.h"
#include "paint/links.h"

const std::array<SidebarItem, 7>& sidebarItems() {
  // A function-local static is built once on first use, so the table and the Rect pointers in it
  // keep one address for the whole run.
  static const std::array<SidebarItem, 7> items{{
      {"Bosh sahifa", "Tarjima va fayl boshqaruvi", SidebarIcon::Home, Page::Home, hoverNavHome, &navHomeRect},
      {"PDF vositalari", "PDF bilan ishlash", SidebarIcon::PDF, Page::PDF, hoverNavPDF, &navPDFRect},
      {"Matnlarni o‘girish", "Lotin ↔ Kirill", SidebarIcon::Translate, Page::Text, hoverNavText, &navTextRect},
      {"Sozlamalar", "Saqlash va qulayliklar", SidebarIcon::Settings, Page::Settings, hoverNavSettings,
       &navSettingsRect},
      {"Video darslar", "Foydalanish bo‘yicha darslar", SidebarIcon::Video, Page::Video, hoverNavVideo, &navVideoRect},
      {"Yordam", "Foydalanish yo‘riqnomasi", SidebarIcon::Help, Page::Help, hoverNavHelp, &navHelpRect},
      {"Ilova haqida", "Versiya va imkoniyatlar", SidebarIcon::About, Page::About, hoverNavAbout, &navAboutRect},
  }};
  return items;
}

void layoutSidebarItems(int32_t x, int32_t y, int32_t w, bool compact) {
  const auto& items = sidebarItems();
  // Writes through each item's pointer, replacing the global nav rectangles. It indexes the
  // 7-entry table up to sidebarItemCount, so that count must not exceed 7.
  for (int i = 0; i < sidebarItemCount; ++i) *items[size_t(i)].rect = sidebarItemRect(i, x, y, w, compact);
}

SidebarItemLook sidebarItemLook(bool selected, bool hover, int32_t h, bool compact) {
  SidebarItemLook l;
  // Selection is checked before hover, so a selected item under the mouse keeps its white fill.
  if (selected) {
    l.fill = l.border = colorWhite;
  } else if (hover) {
    l.fill = rgb(24, 66, 140);
    l.border = rgb(59, 111, 198);
  } else {
    l.fill = l.border = rgb(18, 56, 125);
  }
  l.badge = compact ? 38 : 42;
  l.badgeColor = selected ? rgb(236, 243, 255) : rgb(35, 84, 173);
  l.titleColor = selected ? rgb(20, 67, 153) : rgb(234, 243, 255);
  l.subtitleColor = selected ? rgb(95, 125, 175) : rgb(163, 196, 246);
  // A height of 50 shows the subtitle; 49 does not.
  l.subtitle = h > 49;
  return l;
}

AuthorCardLayout authorCardLayout(int32_t x, int32_t y, int32_t w, int32_t h, bool compact) {
  const int32_t cardH = compact ? 140 : 148;
  // The card is anchored to the bottom. With y = 0, h = 900 and the normal layout, cardH = 148 and
  // a = 752, so the card runs from 734 to 882, 18 px above the bottom. The phone line sits at y +
  // h − 44 whatever cardH is.
  const int32_t a = y + h - cardH;
  AuthorCardLayout l;
  l.card = {x + 14, a - 18, w - 28, cardH};
  l.accent = {x + 30, a - 4, 36, 3};
  l.version = {x + 30, a + 5, w - 60, 18};
  l.heading = {x + 30, a + 27, w - 60, 16};
  l.firstAuthor = {x + 30, a + 43, w - 60, 22};
  l.secondAuthor = {x + 30, a + 66, w - 60, 22};
  l.phone = {x + 30, y + h - 44, w - 60, 16};
  return l;
}

std::string sidebarPhoneLine() {
  const std::string phone = linkSetting("contact.phone_display");
  // An unset number gives an empty string rather than a bare "Tel: ", so the caller can skip the
  // line.
  return phone.empty() ? std::string() : "Tel: " + phone;
}
