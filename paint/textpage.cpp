/*
 * Computes the text page's rectangles from the page rectangle, and picks its labels by mode
 * string. Both columns are cw = (w − 20) / 2 wide with a 20 px gap. For w = 1000, cw = 490 and the
 * right column spans x + 510 to x + 1000. An odd width leaves the right edge one pixel short.
 */
#include "paint/textpage.h"

#include <algorithm>

TextPageLayout textPageLayout(int32_t x, int32_t y, int32_t w, int32_t h) {
  const int32_t cw = (w - 20) / 2;
  TextPageLayout l;
  l.cards[0] = {x, y + 50, cw, 92};
  l.cards[1] = {x + cw + 20, y + 50, cw, 92};
  l.checkPanel = {x, y + 50, w, 92};
  l.checkTitle = {x + 18, y + 62, w - 36, 30};
  l.checkText = {x + 18, y + 99, w - 36, 32};
  for (int i = 0; i < 2; ++i) {
    const int32_t px = i == 0 ? x : x + cw + 20;
    l.panels[i] = {px, y + 160, cw, h - 204};
    l.titles[i] = {px + 18, y + 174, cw - 174, 32};
    l.lines[i] = {px + 16, y + 216, cw - 32, 1};
    l.counters[i] = {px + 18, y + h - 90, cw - 184, 32};
  }
  const int32_t inRight = x + cw;
  const int32_t outRight = x + cw + 20 + cw;
  // Each button's right edge sits 16 px inside its panel: for example, inRight − 142 + 126 =
  // inRight − 16.
  l.paste = {inRight - 142, y + 170, 126, 38};
  l.clear = {inRight - 146, y + h - 92, 130, 36};
  l.copy = {outRight - 150, y + 170, 134, 38};
  l.status = {x + 2, y + h - 32, w - 4, 28};
  return l;
}

TextControlsLayout textControlsLayout(int32_t x, int32_t y, int32_t w, int32_t h) {
  const int32_t col = (w - 20) / 2;
  // The height never drops below 70: h = 380 gives 56, which becomes 70.
  const int32_t ch = std::max<int32_t>(70, h - 324);
  return {{x + 14, y + 222, col - 32, ch}, {x + col + 34, y + 222, col - 32, ch}};
}

std::string_view outputPanelTitle(std::string_view mode) {
  // Every mode other than "translate", including an empty one, gets the check title.
  return mode == "translate" ? "O‘girilgan matn" : "Tekshiruv natijasi";
}

std::string_view checkPanelTitle(std::string_view mode) {
  return mode == "spell" ? "Imlo tekshiruvi" : "Grammatika tekshiruvi";
}

std::string counterText(size_t codePoints) { return std::to_string(codePoints) + " belgi"; }
