#pragma once
// Colour values and the colour helpers every painter shares. A colour is a Windows colour
// value, 0x00BBGGRR; painters always pass the colours of the light-blue look.
#include <cstdint>
#include <string_view>

#include "core/base/choices.h"

using Color = uint32_t;

constexpr Color rgb(int r, int g, int b) {
  return Color(r & 0xFF) | (Color(g & 0xFF) << 8) | (Color(b & 0xFF) << 16);
}
constexpr int redOf(Color c) { return int(c & 0xFF); }
constexpr int greenOf(Color c) { return int((c >> 8) & 0xFF); }
constexpr int blueOf(Color c) { return int((c >> 16) & 0xFF); }

inline constexpr Color colorWhite = rgb(255, 255, 255);
inline constexpr Color colorBlack = rgb(0, 0, 0);
// The label of a control that cannot be used now.
inline constexpr Color disabledTextColor = rgb(155, 169, 188);

// Per channel the integer part (towards zero) of b*t + a*(1-t), low 8 bits kept: t = 0 gives a,
// t = 1 gives b. t is not clamped here.
Color blendColor(Color a, Color b, double t);
// blendColor(c, black, t) with t clamped to 0..1.
Color darkenColor(Color c, double t);
// Contrast as WCAG 2.1 defines it: the relative luminance of a colour (sRGB channels
// linearised, weighted 0.2126, 0.7152, 0.0722), and the ratio (L1 + 0.05) / (L2 + 0.05) of the
// lighter to the darker: 1 for equal colours up to 21 for black on white.
double relativeLuminance(Color c);
double contrastRatio(Color a, Color b);
// The least contrasts of WCAG 2.1 AA: a text on its surface, and the edge or fill that shows a
// control or its state against what lies around it.
inline constexpr double textContrastLeast = 4.5;
inline constexpr double controlContrastLeast = 3.0;
// The faintest edge the blue look draws around a control (a switch card on the page): seen.
inline constexpr double faintestEdge = 1.2;
// A saturated colour on a neutral ground (a violet button on the dark card) stands out by its
// hue, which the luminance ratio does not see: a quarter of a channel's range apart.
inline constexpr int hueApart = 64;
int channelDistance(Color a, Color b);
// How clear the Light and Dark looks draw a control whose edge or fill stands out at `blue` in
// the blue look: the WCAG figure, or where the blue colours give less, nine tenths of theirs;
// never fainter than the faintest edge, unless the blue look's is fainter still (a control that
// its words show).
double leastControlContrast(double blue);
// Error, success and working have their colours; normal and info the neutral grey-blue.
Color statusColor(StatusKind kind);
// ".docx", ".pptx", ".xlsx" (compared exactly: lower case, with the dot); else slate.
Color formatAccent(std::string_view extension);
