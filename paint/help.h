#pragma once
// The help page as plain values: the ten how-to items, the accordion's geometry, the measured
// content height, the scroll clamp, the wheel step and the scroll bar's thumb. The Win32 painter
// measures the bodies, draws exactly these and stores the hot rectangles below on every paint.
// UI thread only.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/geometry.h"
#include "core/shared/hover_ids.h"
#include "paint/kit/colors.h"

inline constexpr int helpItemCount = 10;

// --- State (process lifetime, not saved) and hot rectangles written on every paint ---
inline std::array<bool, helpItemCount> helpOpen{};
inline int helpScroll = 0;
inline int helpContentHeight = 0;
inline Rect helpViewportRect;
inline std::array<Rect, helpItemCount> helpItemRects{};
inline Rect helpPhoneRect;
inline Rect helpTelegramRect;

struct HelpItem {
  const char* title;
  const char* subtitle;
  const char* body;  // lines separated by line feeds
  Color accent;
};
const std::array<HelpItem, helpItemCount>& helpItems();

// --- Geometry ---
struct HelpMetrics {
  int header{0};     // header row height
  int margin{0};     // top and bottom margin
  int gap{0};        // between items
  int contact{0};    // contact block height
  int minBody{0};    // minimum body height
  int photo{0};      // the author's photo in the contact block
};
HelpMetrics helpMetrics(bool compact);

// The width a body is measured for on a page w wide.
int helpBodyMeasureWidth(int w);
// An open body's height from its measured text height.
int helpBodyHeight(int measured, bool compact);
// The whole content's height; bodies[i] counts only while open[i].
int helpContentHeightOf(const std::array<int, helpItemCount>& bodies,
                        const std::array<bool, helpItemCount>& open, bool compact);
// The scroll offset clamped to 0..max(0, content - h).
int clampHelpScroll(int scroll, int content, int h);
// The offset after a wheel turn of delta (less than one notch does not move), clamped.
int helpWheelScroll(int scroll, int delta, int content, int h);

struct HelpItemBox {
  Rect header;  // also the hover and click rectangle
  Rect box;     // header plus the body while open
};
struct HelpLayout {
  std::array<HelpItemBox, helpItemCount> items{};
  Rect contact;  // the contact block
  Rect phone, telegram;
};
// Without the phone card (phone false) its rectangle is zero and the Telegram card takes its place.
HelpLayout helpLayout(int x, int y, int w, int scroll, const std::array<int, helpItemCount>& bodies,
                      const std::array<bool, helpItemCount>& open, bool compact, bool phone = true);

// The phone and Telegram card widths for the text column beside a photo of size ps.
struct HelpCardWidths {
  int phone{0}, telegram{0};
};
HelpCardWidths helpCardWidths(int w, int ps);

// The scroll bar: the thumb, or a zero rectangle when the content fits (then no bar is drawn).
struct HelpScrollBar {
  Rect track, thumb;
};
HelpScrollBar helpScrollBar(int x, int y, int w, int h, int content, int scroll);

// The accordion arrow's triangle around its box's centre: closed points down, open points up.
std::array<Point, 3> accordionArrowPoints(int x, int y, int w, int h, bool open);

// --- Hover and clicks ---
// A left-button press at (x, y) on the help page, taken only inside the viewport: a header
// toggles its item and clamps the scroll with the last measured content height; a contact card
// opens its link, a failure shown in an error box. True when it hit a target.
bool helpClickAt(int32_t x, int32_t y);
// The phone card is shown only while the maker's phone number is set.
bool helpShowsPhone();
// The text shown on the help page's phone card.
std::string helpPhoneCardText();
// The page's targets in hover order: the items, then the Telegram card, then the phone card.
std::vector<HoverTarget> helpHoverTargets();
