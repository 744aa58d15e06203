#pragma once
// The looks of the reusable widgets as plain values: which fill, border, text colour and pen a
// widget takes in each state, and where its parts go. The Win32 widgets (kit_win.h) draw
// exactly these; the colours are light-blue ones, themed later by the primitives.
#include <string_view>

#include "paint/kit/colors.h"
#include "paint/kit/kit.h"

struct WidgetLook {
  Color fill{0};
  Color border{0};
  Color text{0};
  int pen{1};
  bool operator==(const WidgetLook&) const = default;
};

// `actionButton`: primary (filled with the accent) or secondary, hot when `proHot`; a disabled
// button has one grey look whatever the other flags.
WidgetLook actionButtonLook(Color accent, bool primary, bool enabled, bool hot);
// Where its glyph (18 x 18) and label go.
Rect actionButtonGlyphRect(int x, int y, int w, int h);
Rect actionButtonLabelRect(int x, int y, int w, int h, bool withGlyph);

// A red "Tozalash" that has nothing to clear: a faded red with a paler label in every look (the
// dark look keeps a red whose green channel is this low).
inline constexpr Color clearDisabledFill = rgb(235, 180, 180), clearDisabledLabel = rgb(255, 245, 245);

// `drawColorTab`.
WidgetLook colorTabLook(Color accent, bool selected, bool hot);

// `drawToggle` / `drawToggleAccent`: the track's colour (fill and border) and the knob's
// centre; the knob is a white circle of radius 9.
struct ToggleLook {
  Color track{0};
  Point knob;
  bool operator==(const ToggleLook&) const = default;
};
inline constexpr Color toggleOnColor = rgb(42, 113, 223);
ToggleLook toggleLook(int x, int y, int w, int h, bool on, Color accent = toggleOnColor);

// `drawSettingCard` (text colours are fixed: title and subtitle).
WidgetLook settingCardLook(bool hover);
// A switch card's title and subtitle left of its toggle, centred together: a line each, or
// as measured (titleH, subtitleH, wrapped to settingCardTextW) where that is more and the
// card is tall enough for them.
struct SettingCardText {
  Rect title, subtitle;
  bool wrap{false};
};
int settingCardTextW(int w);
SettingCardText settingCardText(const Rect& card, int titleH = 0, int subtitleH = 0);
// `drawFlatButton`: the given fill and border unless hovered.
WidgetLook flatButtonLook(bool hover, Color fill, Color border, Color text);
// `drawProfessionalButton`.
WidgetLook professionalButtonLook(bool hover, Color colour, Color hoverColour);

// `drawDirectionCard`: the accent follows the title ("Kirillchadan" means Cyrillic to Latin).
struct DirectionCardLook {
  Color accent{0};
  WidgetLook card;  // card.text is the title colour
  Color subtitle{0};
  bool operator==(const DirectionCardLook&) const = default;
};
DirectionCardLook directionCardLook(std::string_view title, bool selected, bool hover);
// Where the card's icon goes in the compact or normal layout.
Rect directionCardIconRect(int x, int y, int w, int h, bool compact);
// Left edge offset of the title and subtitle (t + 20) and their width.
Rect directionCardTitleRect(int x, int y, int w, int h, bool compact);
// The card's icon and title for a title titleW wide (measured). While it does not fit beside
// the normal icon, a smaller icon leaves it more room and the title wraps (wrap).
struct DirectionCardParts {
  Rect icon, title;
  bool wrap{false};
};
DirectionCardParts directionCardParts(int x, int y, int w, int h, bool compact, int titleW);

// `drawBlockTitle`: the icon block is 44 pixels in the compact layout, else 52.
int blockTitleIconSize(bool compact);

// A one-line label led by a drawn sign (paint/kit/signs_win.h): the sign's square and the
// label's room (to the right edge), the two centred together in (x, y, w, h) with a third of
// the sign between them; a label too wide for the room starts right of the sign at the left.
struct SignedLabelLayout {
  Rect sign, label;
  bool operator==(const SignedLabelLayout&) const = default;
};
SignedLabelLayout signedLabelLayout(int x, int y, int w, int h, int signSize, int labelW);
// The room a sign takes before the text it leads: the sign and a third of it.
int signedTextIndent(int signSize);
