#include "paint/layout.h"

#include <gtest/gtest.h>

#include "paint/sidebar.h"

TEST(Layout, Breakpoints) {
  struct Case {
    int w, h;
    bool compact, tight;
  } cases[] = {
      {1279, 900, true, false}, {1280, 820, false, false}, {1280, 819, true, false},
      {1049, 900, true, true},  {1050, 700, true, false},  {1400, 699, true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compactUI(c.w, c.h), c.compact) << c.w << "x" << c.h;
    EXPECT_EQ(veryCompactUI(c.w, c.h), c.tight) << c.w << "x" << c.h;
  }
}

TEST(Layout, FrameGeometry) {
  struct Case {
    int w, h;
    int margin, padding, cardW, cardH, shadowDY;
    Rect page;
  } cases[] = {
      {1920, 1080, 18, 18, 1884, 1044, 8, {266, 36, 1618, 1008}},
      {1279, 900, 10, 12, 1259, 880, 4, {252, 22, 1005, 856}},
      {790, 600, 10, 12, 770, 580, 4, {252, 22, 516, 556}},
      {770, 600, 4, 12, 762, 592, 4, {246, 16, 508, 568}},  // card under 760 wide: margin 4
      {1300, 575, 4, 12, 1292, 567, 4, {246, 16, 1038, 543}},
  };
  for (const auto& c : cases) {
    FrameGeometry g = frameGeometry(c.w, c.h);
    EXPECT_EQ(g.margin, c.margin) << c.w << "x" << c.h;
    EXPECT_EQ(g.padding, c.padding) << c.w << "x" << c.h;
    EXPECT_EQ(g.cardW, c.cardW) << c.w << "x" << c.h;
    EXPECT_EQ(g.cardH, c.cardH) << c.w << "x" << c.h;
    EXPECT_EQ(g.shadowDX, 5);
    EXPECT_EQ(g.shadowDY, c.shadowDY) << c.w << "x" << c.h;
    EXPECT_EQ(g.page, c.page) << c.w << "x" << c.h;
  }
}

TEST(Layout, SidebarItemsFollowTheTableOfOffsets) {
  const int normal[] = {18, 81, 144, 207, 270, 333, 396};
  const int compact[] = {12, 63, 114, 165, 216, 267, 318};
  for (int i = 0; i < sidebarItemCount; ++i) {
    EXPECT_EQ(sidebarItemRect(i, 18, 18, 230, false), (Rect{28, 18 + normal[i], 210, 56}));
    EXPECT_EQ(sidebarItemRect(i, 10, 10, 230, true), (Rect{20, 10 + compact[i], 210, 46}));
  }
  layoutSidebarItems(18, 18, 230, false);
  EXPECT_EQ(navHomeRect.Y, 36);
  EXPECT_EQ(navPDFRect.Y, 99);
  EXPECT_EQ(navTextRect.Y, 162);
  EXPECT_EQ(navAboutRect.Y, 414);
}

TEST(Sidebar, ItemLooksAndAuthorCard) {
  auto sel = sidebarItemLook(true, true, 56, false);
  EXPECT_EQ(sel.fill, colorWhite);
  EXPECT_EQ(sel.titleColor, rgb(20, 67, 153));
  EXPECT_TRUE(sel.subtitle);
  EXPECT_EQ(sel.badge, 42);
  auto hot = sidebarItemLook(false, true, 46, true);
  EXPECT_EQ(hot.fill, rgb(24, 66, 140));
  EXPECT_EQ(hot.border, rgb(59, 111, 198));
  EXPECT_FALSE(hot.subtitle);
  EXPECT_EQ(hot.badge, 38);
  EXPECT_EQ(sidebarItemLook(false, false, 56, false).fill, rgb(18, 56, 125));

  for (bool compact : {false, true}) {
    auto a = authorCardLayout(18, 18, 230, 1044, compact);
    EXPECT_EQ(a.card.Y + a.card.H, 18 + 1044 - 18) << compact;  // 18 above the bottom
    EXPECT_EQ(a.phone.Y, 18 + 1044 - 44);
  }
}
