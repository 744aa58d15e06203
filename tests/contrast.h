#pragma once
// How the other looks are held to the blue one, with the least contrasts of WCAG 2.1 AA that
// the painters use (paint/kit/colors.h): text, and the edges and fills that show a control or
// its state.
#include <algorithm>

#include "paint/kit/colors.h"

// No look shows a text fainter than the WCAG figure or, where the blue look's own colours give
// less, noticeably fainter (nine tenths) than the blue look does; a control as
// leastControlContrast says.
inline double leastText(double blue) { return std::min(textContrastLeast, 0.9 * blue); }
inline double leastControl(double blue) { return leastControlContrast(blue); }
