#pragma once
// The layout rules every painter follows: the two size breakpoints, the frame's margins and
// the page rectangle, the sidebar's item rectangles.
// All pure; the no-argument forms read clientWidth and clientHeight.
#include <cstdint>
#include <vector>

#include "paint/kit/colors.h"
#include "paint/kit/kit.h"

// Compact: height under 820 or width under 1280. Tight: height under 700 or width under 1050
// (tight implies compact).
bool compactUI(int32_t width, int32_t height);
bool veryCompactUI(int32_t width, int32_t height);
bool compactUI();
bool veryCompactUI();
// The gap between the PDF tool tabs and the workspace: 12 compact, else 18.
int32_t contentTopGap();

inline int32_t max32(int32_t a, int32_t b) { return a > b ? a : b; }
inline int32_t min32(int32_t a, int32_t b) { return a < b ? a : b; }

// The sidebar's width; the normal layout's items show a subtitle, which needs more.
inline constexpr int32_t sidebarWidth = 230;
inline constexpr int32_t sidebarNormalWidth = 250;
inline constexpr int32_t cardRadius = 24;

// The frame of one paint: margin m, padding p, the card at (m, m), its shadow offset, and the
// page rectangle handed to the page painters. A card narrower than 760 or lower than 560 at
// the normal margin gets margin 4 instead.
struct FrameGeometry {
  bool compact{false};
  int32_t margin{0};
  int32_t padding{0};
  int32_t cardW{0};
  int32_t cardH{0};
  int32_t shadowDX{0};
  int32_t shadowDY{0};
  int32_t sidebarW{sidebarWidth};
  Rect page;
};
FrameGeometry frameGeometry(int32_t clientW, int32_t clientH);

// The seven sidebar items in on-screen order (home, PDF, text, settings, video, help, about),
// each 210 wide at x+10: 56 high at a pitch of 63 from y+18, or 46 at 51 from y+12 compact.
inline constexpr int sidebarItemCount = 7;
Rect sidebarItemRect(int index, int32_t x, int32_t y, int32_t w, bool compact);
