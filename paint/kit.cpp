/*
 * Provides the hover test against the last mouse position, the click-target registry filled while
 * painting, the size text for a file, and the positions of the spinner's dots.
 */
#include "paint/kit.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>

#include "core/base/fs.h"

bool proHot(const Rect& r) { return r.contains(mousePos.X, mousePos.Y); }

void addProAction(const Rect& r, std::function<void()> f) { proActions.push_back({r, std::move(f)}); }

bool runProActionAt(int32_t x, int32_t y) {
  // Targets are searched in registration order, so where two overlap, the one registered first
  // takes the click.
  for (const proAction& a : proActions) {
    if (!a.r.contains(x, y)) continue;
    // note: the action may repaint, which clears and refills proActions under us.
    std::function<void()> f = a.f;
    if (f) f();
    // Returns true even when the stored action is empty, so the click still counts as handled.
    return true;
  }
  return false;
}

std::string fileSizeWords(uint64_t bytes) {
  char buf[64];
  // 1,048,576 is 1024 × 1024. For example, 2,097,152 bytes give "2.0 MB", 1,500,000 give "1465 KB"
  // and 1023 give "1023 B".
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
