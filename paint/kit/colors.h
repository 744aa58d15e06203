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

// Per channel the integer part (towards zero) of b*t + a*(1-t), low 8 bits kept: t = 0 gives a,
// t = 1 gives b. t is not clamped here.
Color blendColor(Color a, Color b, double t);
// blendColor(c, black, t) with t clamped to 0..1.
Color darkenColor(Color c, double t);
// Error, success and working have their colours; normal and info the neutral grey-blue.
Color statusColor(StatusKind kind);
// ".docx", ".pptx", ".xlsx" (compared exactly: lower case, with the dot); else slate.
Color formatAccent(std::string_view extension);
