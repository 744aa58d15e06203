#pragma once
// The about page as plain values: the feature cards' texts, the page's geometry, the four
// contact cards and their clicks. The painter (about_win.h) draws these and stores the contact
// cards' rectangles on every paint. UI thread only.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/geometry.h"
#include "core/shared/hover_ids.h"
#include "paint/kit/colors.h"

struct AboutFeature {
  const char* title;
  const char* text;
  Color accent;
};
const std::array<AboutFeature, 6>& aboutFeatures();

struct AboutContact {
  const char* title;     // on the card
  const char* linkName;  // in the failure box
  const char* key;       // the endpoint setting of its link
  Color accent;
};
const std::array<AboutContact, 4>& aboutContacts();
// The value shown on card i: the phone number and the web site are settings, and a card
// whose setting is empty says that it is not set (linkNotSetValue).
std::string aboutContactValue(int i);

inline std::array<Rect, 4> aboutContactRects{};

struct AboutLayout {
  Rect banner;
  Rect heading;
  std::array<Rect, 6> features{};
  Rect offer;
  std::array<Rect, 4> contacts{};
};
// textH: the tallest feature text as wrapped to the cards' text width (aboutFeatureTextWidth),
// with its title's lines past the first; a card grows past its normal height (102, compact 94)
// only when that text would be cut.
AboutLayout aboutLayout(int x, int y, int w, int h, bool compact, int textH = 0);
int aboutFeatureTextWidth(int w, bool compact);
// A feature card's title on as many lines as it wraps to (titleH, measured to the text width;
// one line keeps 22) and its text below it.
struct AboutFeatureParts {
  Rect title, text;
};
AboutFeatureParts aboutFeatureParts(const Rect& card, int titleH);

std::vector<HoverTarget> aboutHoverTargets();
// A left-button press: a contact card opens its link (a failure in an error box). True on a hit.
bool aboutClickAt(int32_t x, int32_t y);
