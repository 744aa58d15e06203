/*
 * Paints the text page at rectangles from textPageLayout: the check toolbar first, then direction
 * cards in translate mode or the check panel in any other mode, then the input and output panels
 * with their titles, rules and character counters, the paste, clear and copy buttons, and the
 * status line. It also places and themes the two edit controls using textControlsLayout and
 * answers their colour messages. windowCharacters reads both controls once per paint, and those
 * counts feed the counters and the clear and copy buttons.
 */
#include "paint/textpage_win.h"

#include <string>
#include <string_view>

#include "core/shared/assets_win.h"
#include "paint/kit/kit_win.h"
#include "paint/textpage.h"
#include "paint/kit/theme.h"
#include "paint/kit/theme_win.h"
#include "text/check_win.h"
#include "text/workspace.h"
#include "text/workspace_win.h"

// Reads the window's text into a buffer and counts it with shownCharacterCount; a null window, an
// empty text or a failed read gives 0.
size_t windowCharacters(HWND hwnd) {
  if (!hwnd) return 0;
  const int n = GetWindowTextLengthW(hwnd);
  if (n <= 0) return 0;
  // One extra slot for the terminator that GetWindowTextW writes.
  std::wstring buf(size_t(n) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, buf.data(), n + 1);
  if (got <= 0) return 0;
  // The view is bounded by the count actually copied, not the earlier length; wchar_t is 16 bits
  // on Windows, so the cast to char16_t keeps the units.
  return shownCharacterCount({reinterpret_cast<const char16_t*>(buf.data()), size_t(got)});
}

namespace {
void drawDirectionCards(HDC hdc, const TextPageLayout& l) {
  // The icons pair with textDirectionCards by index: card 0 gets the Latin-to-Cyrillic icon.
  const HICON icons[2] = {iconDirLatToCyr, iconDirCyrToLat};
  for (int i = 0; i < 2; ++i) {
    const DirectionCardText& c = textDirectionCards[i];
    const Rect& r = l.cards[i];
    drawDirectionCard(hdc, r.X, r.Y, r.W, r.H, textDirection == c.direction, icons[i], c.title, c.subtitle, proHot(r));
    // The direction is captured by value, so the stored action does not depend on the loop's card
    // reference.
    addProAction(r, [dir = c.direction] { chooseTextDirection(dir); });
  }
}

void drawCheckPanel(HDC hdc, const TextPageLayout& l) {
  const Rect& p = l.checkPanel;
  drawRounded(hdc, p.X, p.Y, p.W, p.H, 14, checkPanelFill, checkPanelBorder, 1);
  const Rect& t = l.checkTitle;
  drawText(hdc, checkPanelTitle(textMode), t.X, t.Y, t.W, t.H, fontSection, checkTitleColour, textLeft);
  const Rect& d = l.checkText;
  drawText(hdc, checkPanelText, d.X, d.Y, d.W, d.H, fontBody, pageTextColour, textWrap);
}
}  // namespace

void drawTextPage(HDC hdc, int x, int y, int w, int h) {
  drawCheckToolbar(hdc, x, y, w, h);
  const TextPageLayout l = textPageLayout(x, y, w, h);
  // Only the exact mode "translate" shows the direction cards; spell, grammar or any other mode
  // shows the check panel in the same area.
  if (textMode == "translate") drawDirectionCards(hdc, l);
  else drawCheckPanel(hdc, l);

  // Both counts are read once and reused for the counters and for the clear and copy buttons
  // below.
  const size_t counts[2] = {windowCharacters(hwndTextInput), windowCharacters(hwndTextOutput)};
  const std::string_view titles[2] = {inputPanelTitle, outputPanelTitle(textMode)};
  for (int i = 0; i < 2; ++i) {
    const Rect& p = l.panels[i];
    drawRounded(hdc, p.X, p.Y, p.W, p.H, 16, colorWhite, textPanelBorder, 1);
    const Rect& t = l.titles[i];
    proLabel(hdc, titles[i], t.X, t.Y, t.W, t.H);
    const Rect& ln = l.lines[i];
    fillRect(hdc, ln.X, ln.Y, ln.W, ln.H, textPanelLine);
    const Rect& c = l.counters[i];
    drawText(hdc, counterText(counts[i]), c.X, c.Y, c.W, c.H, fontBody, counterColour, textLeft);
  }
  const Rect& ps = l.paste;
  actionButton(hdc, ps.X, ps.Y, ps.W, ps.H, pasteLabel, "paste", pasteAccent, false, true, pasteText);
  const Rect& cl = l.clear;
  // Clear gets counts[0] > 0 where paste passes true, and copy gets counts[1] > 0, so these two
  // buttons follow whether the input and the output have text.
  actionButton(hdc, cl.X, cl.Y, cl.W, cl.H, clearLabel, "trash", clearAccent, true, counts[0] > 0, clearText);
  const Rect& cp = l.copy;
  actionButton(hdc, cp.X, cp.Y, cp.W, cp.H, copyLabel, "copy", copyAccent, false, counts[1] > 0, copyText);
  const Rect& s = l.status;
  // The status line is cut with an ellipsis, not wrapped, so it stays within its one row.
  drawText(hdc, textStatus, s.X, s.Y, s.W, s.H, fontBody, pageTextColour, textLeftEllipsis);
}

void layoutTextControls(bool show, int x, int y, int w, int h) {
  // Nothing happens until both edit controls exist.
  if (!hwndTextInput || !hwndTextOutput) return;
  HWND controls[2] = {hwndTextInput, hwndTextOutput};
  if (!show) {
    for (HWND c : controls) ShowWindow(c, SW_HIDE);
    return;
  }
  const TextControlsLayout l = textControlsLayout(x, y, w, h);
  const Rect want[2] = {l.input, l.output};
  for (int i = 0; i < 2; ++i) {
    // textControlRects caches the last placement, so an unchanged control is not moved and
    // repainted on every call.
    if (!(want[i] == textControlRects[i])) {
      MoveWindow(controls[i], want[i].X, want[i].Y, want[i].W, want[i].H, TRUE);
      textControlRects[i] = want[i];
    }
    // Theming and showing run on every call, even when the place is unchanged.
    themeEditControl(controls[i]);  // the scroll bar in the look of the page
    ShowWindow(controls[i], SW_SHOW);
  }
}

HBRUSH textControlColours(HWND control, HDC dc) {
  // A nullptr answer tells the caller this is not one of the page's controls.
  if (!control || (control != hwndTextInput && control != hwndTextOutput)) return nullptr;
  SetBkColor(dc, themeSurface(colorWhite));
  SetTextColor(dc, themeText(editTextColour));
  // applyTheme recreates editBrush, so the brush always matches the current theme's surface
  // colour.
  return editBrush;
}
