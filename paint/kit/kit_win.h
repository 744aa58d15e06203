#pragma once
// The Win32 half of the drawing kit: the icon and fonts that the painters and dialogs share,
// the drawing primitives and the reusable widgets. Painters pass light-blue colours; fills,
// borders and texts are themed here (paint/kit/theme.h). Circles, lines, polygons, icons and
// bitmaps are never themed. Every primitive makes and deletes its own brushes and pens and
// reports nothing. UI thread only.
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "paint/kit/colors.h"
#include "paint/kit/kit.h"

// --- Globals of the painters, set by start-up ---
// The application's 32-pixel icon (small window icon, the prompt's icon).
inline HICON iconAppSmall = nullptr;
// The ten "Segoe UI" fonts, made once by start-up with `createFont`.
inline HFONT fontBanner = nullptr;       // -25, 700
inline HFONT fontSection = nullptr;      // -18, 650
inline HFONT fontCardTitle = nullptr;    // -16, 650
inline HFONT fontButton = nullptr;       // -16, 650
inline HFONT fontLabel = nullptr;        // -15, 600; also the edit controls' font
inline HFONT fontSidebar = nullptr;      // -15, 650
inline HFONT fontPosterTitle = nullptr;  // -14, 750
inline HFONT fontTileTitle = nullptr;    // -14, 650
inline HFONT fontBody = nullptr;         // -13, 400
inline HFONT fontSmall = nullptr;        // -12, 400

// --- What the primitives drew, for the tests that check whole painted pages ---
// Off (null) in the program. Colours are recorded as themed, the way they reach the screen.
struct KitTrace {
  struct Text {
    int order{0};  // place among the texts and shapes drawn
    Rect box;
    Rect clip;  // what the device context let through at the time
    std::string text;
    HFONT font{};
    Color colour{0};
    unsigned format{0};
  };
  enum class ShapeKind { Fill, Rounded, Circle };
  struct Shape {
    int order{0};
    ShapeKind kind{ShapeKind::Fill};
    Rect r;
    Color fill{0}, border{0};
  };
  std::vector<Text> texts;
  std::vector<Shape> shapes;
  int drawn{0};
  bool hideTexts{false};  // record the texts without drawing them (what lies under them)
};
inline KitTrace* kitTrace = nullptr;

// --- Primitives ---
HFONT createFont(int height, int weight);
void fillRect(HDC hdc, int x, int y, int w, int h, Color c);
void drawRounded(HDC hdc, int x, int y, int w, int h, int radius, Color fill, Color border, int penWidth);
void drawRoundedOutline(HDC hdc, int x, int y, int w, int h, int radius, Color colour, int penWidth);
void drawCircle(HDC hdc, int cx, int cy, int r, Color fill, Color border);
void drawCircleOutline(HDC hdc, int cx, int cy, int r, Color colour, int penWidth);
void drawLine(HDC hdc, int x1, int y1, int x2, int y2, Color colour, int penWidth);
void drawFilledPolygon(HDC hdc, const std::vector<POINT>& points, Color fill, Color border);
void drawText(HDC hdc, std::string_view text, int x, int y, int w, int h, HFONT font, Color colour, unsigned format);
// The height of text wrapped to width w in the font; the width of text on one line in it.
int wrappedTextHeight(HDC hdc, std::string_view text, int w, HFONT font);
int textLineWidth(HDC hdc, std::string_view text, HFONT font);
void drawIcon(HDC hdc, int x, int y, HICON icon, int size);
// `draw` paints a memory bitmap of w × h, which then goes onto `dc` in one copy: the window
// never holds a half-painted picture, which Wine may put on the screen during a long paint.
void paintOffScreen(HDC dc, int w, int h, const std::function<void(HDC)>& draw);
// Bands between the themed two colours (gradientBands of themeSurface(top) and (bottom)).
void drawVerticalGradient(HDC hdc, int x, int y, int w, int h, Color top, Color bottom);
// Twelve dots; dot `active` is white, the others pale blue (all pale when out of 0..11).
void drawSpinner(HDC hdc, int cx, int cy, int active);

// --- Widgets ---
// An empty glyph name draws no glyph. Only an enabled button registers its click target.
void actionButton(HDC hdc, int x, int y, int w, int h, std::string_view label, std::string_view glyph, Color accent,
                  bool primary, bool enabled, std::function<void()> action);
// "copy", "paste", "trash"; any other name draws nothing.
void drawActionGlyph(HDC hdc, int x, int y, int w, int h, std::string_view name, Color colour);
void drawColorTab(HDC hdc, int x, int y, int w, int h, std::string_view label, bool selected, Color accent);
void proLabel(HDC hdc, std::string_view text, int x, int y, int w, int h);
void proButton(HDC hdc, int x, int y, int w, int h, std::string_view label, std::function<void()> action,
               bool enabled = true);
// A switch row; one that cannot act now (enabled false) is drawn off, its words dimmed, and
// takes no click.
void proCheck(HDC hdc, int x, int y, int w, int h, std::string_view label, bool on, std::function<void()> action,
              bool enabled = true);
void drawSettingCard(HDC hdc, int x, int y, int w, int h, bool hover, bool on, std::string_view title,
                     std::string_view subtitle);
void drawToggle(HDC hdc, int x, int y, int w, int h, bool on);
// A radio mark at (cx, cy): a disc of the card's surface ringed in the border colour, with the
// accent's dot when selected (the disc follows the theme, so that the dark look never shows an
// unselected mark as a bright disc).
void drawRadioMark(HDC hdc, int cx, int cy, int r, int dotR, bool selected, Color border, Color accent);
void drawToggleAccent(HDC hdc, int x, int y, int w, int h, bool on, Color accent);
void drawFlatButton(HDC hdc, int x, int y, int w, int h, bool hover, Color fill, Color border, Color textColour,
                    std::string_view label);
// A flat button that cannot act now: the disabled look of `actionButton`, no hover.
void drawDisabledFlatButton(HDC hdc, int x, int y, int w, int h, std::string_view label);
void drawProfessionalButton(HDC hdc, int x, int y, int w, int h, bool hover, Color colour, Color hoverColour,
                            std::string_view label);
// h is not used; the subtitle is left out in the tight layout (`kitLayout`).
void drawBlockTitle(HDC hdc, int x, int y, int w, int h, HICON icon, std::string_view title, std::string_view subtitle);
void drawDirectionCard(HDC hdc, int x, int y, int w, int h, bool selected, HICON icon, std::string_view title,
                       std::string_view subtitle, bool hover);

// An edit control's own parts (its scroll bar) in the current look: the system's dark scroll
// bar (the "DarkMode_Explorer" theme of uxtheme.dll) while the dark theme is active, the
// default theme otherwise. Applied only when the look changed since the last call for that
// control; harmless where the system has no dark theme. `editControlDark` tells what was last
// applied (false before the first call).
void themeEditControl(HWND control);
bool editControlDark(HWND control);
