#pragma once
// The embedded icons and pictures: which files are loaded at which size, in which order, and
// the compositing of a picture with transparency over a solid background. Loading itself is
// Windows work (assets_win.h).
#include <array>
#include <string>
#include <string_view>

#include "paint/kit/colors.h"
#include "core/base/picture.h"

struct IconFile {
  std::string_view name;
  int size;
};
inline constexpr int embeddedIconCount = 31;
// The icons in their loading order; the globals of assets_win.h follow the same order.
const std::array<IconFile, embeddedIconCount>& embeddedIconFiles();

inline constexpr std::string_view videoProfileFile = "video_profile.jpg";
inline constexpr int videoProfileMaxWidth = 640;
inline constexpr std::string_view telegramLogoFile = "telegram_logo.png";
inline constexpr int telegramLogoMaxWidth = 96;
inline constexpr Color telegramLogoBackground = rgb(35, 158, 217);

// Lays every pixel over bg: per channel colour·α + bg·(1−α), α = opacity/255, truncated; the
// result is opaque.
void compositeOverBackground(Picture& p, Color bg);
// name with its extension replaced by ".bmp" ("a.jpg" → "a.bmp", "a" → "a.bmp").
std::string bmpFileName(std::string_view name);
