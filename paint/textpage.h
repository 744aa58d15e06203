#pragma once
// Geometry and labels of the text page, as pure functions of the page rectangle and the
// workspace state; paint/textpage_win.cpp draws them and places the two edit controls.
// With cw = (w − 20) / 2 (truncated): two direction cards (or one check panel) at y + 50,
// two panels of cw × (h − 204) at y + 160 with their buttons and counters, the status line at
// the bottom; the edit controls lie inside the panels below the titles.
#include <string>
#include <string_view>

#include "core/base/choices.h"
#include "paint/kit/colors.h"
#include "paint/kit/kit.h"

struct TextPageLayout {
  Rect cards[2];      // Latin to Cyrillic, Cyrillic to Latin
  Rect checkPanel;    // the modes "spell" and "grammar" instead of the cards
  Rect checkTitle;
  Rect checkText;
  Rect panels[2];     // input, output
  Rect titles[2];
  Rect lines[2];      // one pixel high
  Rect paste;
  Rect clear;
  Rect copy;
  Rect counters[2];
  Rect status;
};
TextPageLayout textPageLayout(int32_t x, int32_t y, int32_t w, int32_t h);

// The places of the input and the output control: (x + 14, y + 222) and (x + col + 34,
// y + 222), col = (w − 20) / 2, both col − 32 wide and max(70, h − 324) high.
struct TextControlsLayout {
  Rect input;
  Rect output;
};
TextControlsLayout textControlsLayout(int32_t x, int32_t y, int32_t w, int32_t h);

// The direction cards in order: direction, title, subtitle.
struct DirectionCardText {
  Direction direction;
  std::string_view title;
  std::string_view subtitle;
};
inline constexpr DirectionCardText textDirectionCards[2] = {
    {Direction::LatToCyr, "Lotinchadan Kirillchaga", "Lotin → Kirill"},
    {Direction::CyrToLat, "Kirillchadan Lotinchaga", "Kirill → Lotin"},
};

inline constexpr std::string_view inputPanelTitle = "Kiritilgan matn";
// "O‘girilgan matn" in the mode "translate", else "Tekshiruv natijasi".
std::string_view outputPanelTitle(std::string_view mode);
// "Imlo tekshiruvi" for "spell", else "Grammatika tekshiruvi".
std::string_view checkPanelTitle(std::string_view mode);
inline constexpr std::string_view checkPanelText =
    "Matnni kiriting, tekshiring va natijani ko‘rib qo‘llang. Tekshirishda matn tashqi xizmatga yuboriladi.";
// "%d belgi".
std::string counterText(size_t codePoints);

inline constexpr std::string_view pasteLabel = "Qo‘yish";
inline constexpr std::string_view clearLabel = "Tozalash";
inline constexpr std::string_view copyLabel = "Nusxalash";

inline constexpr Color pasteAccent = rgb(13, 148, 136);
inline constexpr Color clearAccent = rgb(220, 38, 38);
inline constexpr Color copyAccent = rgb(124, 58, 237);
inline constexpr Color checkPanelFill = rgb(244, 249, 255);
inline constexpr Color checkPanelBorder = rgb(214, 227, 245);
inline constexpr Color checkTitleColour = rgb(30, 60, 110);
inline constexpr Color pageTextColour = rgb(67, 95, 137);
inline constexpr Color textPanelBorder = rgb(210, 225, 246);
inline constexpr Color textPanelLine = rgb(228, 237, 249);
inline constexpr Color counterColour = rgb(91, 115, 153);
inline constexpr Color editTextColour = rgb(30, 60, 110);
