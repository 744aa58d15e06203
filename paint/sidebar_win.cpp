/*
 * Paints the sidebar with GDI. It draws the gradient and a separator along the right edge, lays
 * out the items, and then draws them in sidebarDrawOrder. Selection comes from currentPage and
 * hover from hoverID, and the author card is drawn last at the foot. The layout must run before
 * the item loop, because each item is drawn at the rectangle that layout just stored, and those
 * rectangles stay in place after the paint.
 */
#include "paint/sidebar_win.h"

#include <string>

#include "core/shared/assets_win.h"
#include "core/shared/window_state.h"
#include "paint/kit/kit_win.h"
#include "paint/layout.h"
#include "paint/sidebar.h"

namespace {
// A value outside the enum falls through to null, and drawSidebarItem then draws the badge without
// an icon.
HICON sidebarIcon(SidebarIcon i) {
  switch (i) {
    case SidebarIcon::Home: return iconMenuHome;
    case SidebarIcon::PDF: return iconPDF;
    case SidebarIcon::Translate: return iconTranslate;
    case SidebarIcon::Settings: return iconMenuSettings;
    case SidebarIcon::Video: return iconMenuVideo;
    case SidebarIcon::Help: return iconMenuHelp;
    case SidebarIcon::About: return iconMenuAbout;
  }
  return nullptr;
}

void drawAuthorCard(HDC hdc, int x, int y, int w, int h, bool compact) {
  const AuthorCardLayout l = authorCardLayout(x, y, w, h, compact);
  drawRounded(hdc, l.card.X, l.card.Y, l.card.W, l.card.H, 16, rgb(33, 84, 173), rgb(63, 117, 208), 1);
  fillRect(hdc, l.accent.X, l.accent.Y, l.accent.W, l.accent.H, rgb(160, 204, 255));
  auto text = [&](std::string_view s, const Rect& r, HFONT f, Color c, unsigned fmt) {
    drawText(hdc, s, r.X, r.Y, r.W, r.H, f, c, fmt);
  };
  text(sidebarVersionText, l.version, fontSmall, rgb(232, 242, 255), textLeftEllipsis);
  text(sidebarAuthorsHeading, l.heading, fontSmall, rgb(192, 219, 255), textLeftEllipsis);
  text(sidebarFirstAuthor, l.firstAuthor, fontSidebar, colorWhite, textLeftEllipsis);
  text(sidebarSecondAuthor, l.secondAuthor, fontBody, colorWhite, textLeft);
  // The same number as on the help and about pages (a setting); no line while it is not set.
  if (const std::string phone = sidebarPhoneLine(); !phone.empty())
    text(phone, l.phone, fontSmall, rgb(183, 214, 255), textLeftEllipsis);
}
}  // namespace

// The badge is centred vertically: with h = 60 and b = 42, it starts at y + 9, and the icon is
// inset 4 px at 34 px. The text starts 10 px right of the badge and ends 10 px before the right
// edge, at x + w − 10.
void drawSidebarItem(HDC hdc, int x, int y, int w, int h, bool selected, bool hover, HICON icon,
                     std::string_view title, std::string_view subtitle) {
  const bool compact = kitLayout.compact;
  const SidebarItemLook l = sidebarItemLook(selected, hover, h, compact);
  drawRounded(hdc, x, y, w, h, 16, l.fill, l.border, 1);
  const int b = l.badge;
  const int badgeTop = y + (h - b) / 2;
  drawRounded(hdc, x + 12, badgeTop, b, b, 12, l.badgeColor, l.badgeColor, 1);
  if (icon) drawIcon(hdc, x + 16, badgeTop + 4, icon, b - 8);
  drawText(hdc, title, x + b + 22, y + 8, w - b - 32, 22, fontSidebar, l.titleColor, textLeftEllipsis);
  if (l.subtitle)
    drawText(hdc, subtitle, x + b + 22, y + 31, w - b - 32, 17, fontSmall, l.subtitleColor, textLeftEllipsis);
}

void drawSidebar(HDC hdc, int x, int y, int w, int h) {
  const bool compact = kitLayout.compact;
  drawVerticalGradient(hdc, x, y, w, h, sidebarTop, sidebarBottom);
  // The separator is one pixel wide in the last column, stopping 18 px short of the top and of the
  // bottom.
  fillRect(hdc, x + w - 1, y + 18, 1, h - 36, sidebarSeparator);
  layoutSidebarItems(x, y, w, compact);
  const auto& items = sidebarItems();
  // Draw order and table order differ, so i indexes the table, and each item's rectangle is read
  // through its own pointer.
  for (int i : sidebarDrawOrder) {
    const SidebarItem& it = items[size_t(i)];
    const Rect& r = *it.rect;
    drawSidebarItem(hdc, r.X, r.Y, r.W, r.H, currentPage == it.page, hoverID == it.hoverID, sidebarIcon(it.icon),
                    it.title, it.subtitle);
  }
  // Drawn after the items, so the card covers any item that reaches into the bottom area.
  drawAuthorCard(hdc, x, y, w, h, compact);
}
