#pragma once
// The sidebar: its seven page items, their rectangles as last painted, and the looks of an
// item and of the author card at its foot, as plain values. sidebar_win.h draws them.
#include <array>
#include <string>
#include <string_view>

#include "paint/kit/colors.h"
#include "paint/kit/kit.h"

// The sidebar's own colours: its gradient and the line along its right edge.
inline constexpr Color sidebarTop = rgb(20, 73, 162);
inline constexpr Color sidebarBottom = rgb(12, 44, 108);
inline constexpr Color sidebarSeparator = rgb(43, 95, 184);

// The items as last painted (rewritten on every paint).
inline Rect navHomeRect, navPDFRect, navTextRect, navSettingsRect, navVideoRect, navHelpRect, navAboutRect;

enum class SidebarIcon { Home, PDF, Translate, Settings, Video, Help, About };

struct SidebarItem {
  std::string_view title;
  std::string_view subtitle;
  SidebarIcon icon;
  Page page;
  int hoverID;
  Rect* rect;  // where its rectangle is stored
};
// In on-screen order, top to bottom.
const std::array<SidebarItem, 7>& sidebarItems();
// The order in which the items are drawn: text, home, PDF, settings, video, help, about.
inline constexpr std::array<int, 7> sidebarDrawOrder{2, 0, 1, 3, 4, 5, 6};

// Lays out the seven items for a sidebar at (x, y), w wide, into their rectangles.
void layoutSidebarItems(int32_t x, int32_t y, int32_t w, bool compact);

// The look of one item h pixels high.
struct SidebarItemLook {
  Color fill{0}, border{0};
  int badge{0};  // side of the icon badge: 38 compact, else 42
  Color badgeColor{0};
  Color titleColor{0}, subtitleColor{0};
  bool subtitle{false};  // only items higher than 49 (the normal layout) show one
};
SidebarItemLook sidebarItemLook(bool selected, bool hover, int32_t h, bool compact);

inline constexpr std::string_view sidebarVersionText = "Dastur versiyasi  v1.1";
inline constexpr std::string_view sidebarAuthorsHeading = "Dastur mualliflari";
inline constexpr std::string_view sidebarFirstAuthor = "Norvelin";
inline constexpr std::string_view sidebarSecondAuthor = "Dastrova";

// The author card's last line, "Tel: " and the maker's phone number; empty (no line) while the
// number is not set.
std::string sidebarPhoneLine();

// Where the author card's parts go for a sidebar at (x, y, w, h).
struct AuthorCardLayout {
  Rect card;          // radius 16
  Rect accent;        // 36 x 3
  Rect version, heading, firstAuthor, secondAuthor, phone;
};
AuthorCardLayout authorCardLayout(int32_t x, int32_t y, int32_t w, int32_t h, bool compact);
