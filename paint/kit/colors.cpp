/*
 * Does colour arithmetic on 0x00BBGGRR values: per-channel blending and darkening, WCAG luminance
 * and contrast, and the largest channel difference. It also maps a status kind or a file extension
 * to a fixed colour.
 */
#include "paint/kit/colors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

Color blendColor(Color a, Color b, double t) {
  // Truncates each channel: blending 255 with 0 at t = 0.5 gives 127.
  auto mix = [t](int ca, int cb) { return int(double(cb) * t + double(ca) * (1 - t)) & 0xFF; };
  return rgb(mix(redOf(a), redOf(b)), mix(greenOf(a), greenOf(b)), mix(blueOf(a), blueOf(b)));
}

Color darkenColor(Color c, double t) {
  if (t < 0) t = 0;
  if (t > 1) t = 1;
  return blendColor(c, colorBlack, t);
}

double relativeLuminance(Color c) {
  auto lin = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(redOf(c)) + 0.7152 * lin(greenOf(c)) + 0.0722 * lin(blueOf(c));
}

double contrastRatio(Color a, Color b) {
  const double la = relativeLuminance(a), lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

int channelDistance(Color a, Color b) {
  // Takes the largest of the three channel differences, not their sum; (255, 0, 0) against (200,
  // 10, 0) gives 55.
  return std::max({std::abs(redOf(a) - redOf(b)), std::abs(greenOf(a) - greenOf(b)), std::abs(blueOf(a) - blueOf(b))});
}

double leastControlContrast(double blue) {
  // For blue = 2.0 the result is max(1.2, min(3, 1.8)) = 1.8; for blue = 4 it is 3. For blue =
  // 1.0, which is below the faintest edge, the result is 0.9 with no floor.
  const double nineTenths = std::min(controlContrastLeast, 0.9 * blue);
  return blue < faintestEdge ? nineTenths : std::max(faintestEdge, nineTenths);
}

Color statusColor(StatusKind kind) {
  if (kind == StatusKind::Error) return rgb(191, 73, 73);
  if (kind == StatusKind::Success) return rgb(26, 122, 78);
  if (kind == StatusKind::Working) return rgb(26, 103, 221);
  // Any kind without its own colour, such as normal or info, gets the neutral grey-blue.
  return rgb(106, 128, 164);
}

Color formatAccent(std::string_view extension) {
  if (extension == ".docx") return rgb(45, 101, 202);
  if (extension == ".pptx") return rgb(211, 84, 52);
  if (extension == ".xlsx") return rgb(27, 123, 75);
  return rgb(95, 122, 150);
}
