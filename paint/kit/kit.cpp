/*
 * Provides the hover test, the click targets registered during painting, the size text for a file
 * and the spinner's dots. It also splits a vertical gradient into solid bands that a painter fills
 * one by one, at most 64 of them whatever the height.
 */
#include "paint/kit/kit.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>

#include "core/base/fs.h"

bool proHot(const Rect& r) { return r.contains(mousePos.X, mousePos.Y); }

void addProAction(const Rect& r, std::function<void()> f) { proActions.push_back({r, std::move(f)}); }

bool runProActionAt(int32_t x, int32_t y) {
  // Targets are searched in registration order, so of two overlapping targets the one registered
  // first wins.
  for (const proAction& a : proActions) {
    if (!a.r.contains(x, y)) continue;
    // note: the action may repaint, which clears and refills proActions under us.
    std::function<void()> f = a.f;
    if (f) f();
    return true;
  }
  return false;
}

std::string fileSizeWords(uint64_t bytes) {
  char buf[64];
  if (bytes >= 1048576) {
    std::snprintf(buf, sizeof buf, "%.1f MB", double(bytes) / 1048576.0);
  } else if (bytes < 1024) {
    std::snprintf(buf, sizeof buf, "%d B", int(bytes));
  } else {
    std::snprintf(buf, sizeof buf, "%.0f KB", double(bytes) / 1024.0);
  }
  return buf;
}

std::string fileMeta(std::string_view path) {
  std::error_code ec;
  auto p = toPath(path);
  if (path.empty() || !std::filesystem::is_regular_file(p, ec)) return "";
  uint64_t size = std::filesystem::file_size(p, ec);
  if (ec) return "";
  return fileSizeWords(size);
}

Point spinnerDot(int i, int cx, int cy) {
  double a = double(i) * 2 * std::numbers::pi / 12;
  return {cx + int(10 * std::cos(a)), cy + int(10 * std::sin(a))};
}

std::vector<GradientBand> gradientBands(int32_t y, int32_t h, Color top, Color bottom) {
  std::vector<GradientBand> bands;
  if (h < 1) return bands;
  // Caps the number of bands at 64. Since n never exceeds h, each band gets at least one pixel
  // row.
  const int32_t n = h < 64 ? h : 64;
  bands.reserve(size_t(n));
  const auto channel = [](int a, int b, double t) { return int(a + (b - a) * t); };
  for (int32_t i = 0; i < n; ++i) {
    // The products use 64-bit values so that h · i cannot overflow for tall areas. For h = 100 and
    // n = 64, band 1 covers rows 1 to 3.
    const int32_t y0 = int32_t(int64_t(h) * i / n);
    const int32_t y1 = int32_t(int64_t(h) * (i + 1) / n);
    // Divides by n − 1 so that the last band takes exactly the bottom colour. With a single band,
    // t stays 0 and only the top colour is used.
    const double t = double(i) / double(n - 1 > 1 ? n - 1 : 1);
    const Color c = rgb(channel(redOf(top), redOf(bottom), t), channel(greenOf(top), greenOf(bottom), t),
                        channel(blueOf(top), blueOf(bottom), t));
    bands.push_back({y + y0, y1 - y0 > 1 ? y1 - y0 : 1, c});
  }
  return bands;
}
