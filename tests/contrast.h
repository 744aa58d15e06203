#pragma once
// The least contrasts of WCAG 2.1 AA (contrastRatio in paint/kit/colors.h): text, and the edges
// and fills that show a control or its state; and how the other looks are held to the blue one.
#include <algorithm>
#include <cstdlib>

#include "paint/kit/colors.h"

inline constexpr double textContrastLeast = 4.5;
inline constexpr double controlContrastLeast = 3.0;
// The faintest edge the blue look draws around a control (a switch card on the page): seen.
inline constexpr double faintestEdge = 1.2;

// A saturated control on a neutral ground (a violet button on the dark card) stands out by its
// hue, which the luminance ratio does not see: a quarter of a channel's range apart.
inline constexpr int hueApart = 64;
inline int channelDistance(Color a, Color b) {
  return std::max({std::abs(redOf(a) - redOf(b)), std::abs(greenOf(a) - greenOf(b)), std::abs(blueOf(a) - blueOf(b))});
}

// No look shows a text or a control fainter than the WCAG figure or, where the blue look's own
// colours give less, noticeably fainter (nine tenths) than the blue look does; a control's edge
// as clear as faintestEdge is seen.
inline double leastText(double blue) { return std::min(textContrastLeast, 0.9 * blue); }
inline double leastControl(double blue) { return std::min({controlContrastLeast, 0.9 * blue, faintestEdge}); }
