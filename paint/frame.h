#pragma once
// The frame painted around every page: the colours of the background and the card, and the
// one state change the frame makes, sanitising the two status lines before they are shown.
#include "paint/kit/colors.h"

inline constexpr Color backgroundTop = rgb(238, 245, 255);
inline constexpr Color backgroundBottom = rgb(226, 237, 252);
inline constexpr Color backgroundTopLine = rgb(207, 221, 245);
inline constexpr Color cardShadow = rgb(211, 223, 242);
inline constexpr Color cardBorder = rgb(216, 228, 245);

// A status line of the kind "error" that mentions a web address or a service is replaced by
// the friendly wording, for homeStatus and pdfStatus, and stored back.
void sanitizeStatusLines();
