/*
 * Reads page sizes from raw PDF bytes and maps page fractions to client pixels. Sizes come from
 * scanning every /MediaBox with a regex, parsing its four numbers and picking one box by page
 * number. estimatePDFPageDimensions adds a one-entry cache keyed by path, size and modification
 * time, guarded by a mutex. Screen rectangles come from fractions with clamped rounding, and the
 * hit test reuses them in two passes: padded containment, then the nearest block within a reach.
 */
#include "editor/geometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include <re2/re2.h>

#include "core/base/byte_regex.h"
#include "core/base/fs.h"

namespace {

const RE2& mediaBoxPattern() {
  // Numbers may carry a sign and a point but no exponent; a box given by reference, such as "3 0
  // R", does not match and is skipped.
  static const RE2 re(R"(/MediaBox\s*\[\s*([-+0-9.]+)\s+([-+0-9.]+)\s+([-+0-9.]+)\s+([-+0-9.]+)\s*\])",
                      byteRegexOptions());
  return re;
}

// A decimal number as the whole text, or 0: "+612" parses, "1.2.3" and "-" do not.
double parseNumber(std::string_view s) {
  // from_chars accepts a leading minus but not a plus, so a single plus is stripped; "+-5" keeps
  // its plus and parses as 0.
  if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
  double v = 0;
  // The fixed format rejects exponents; "1.2.3" stops at the second point, so the end check fails.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  if (ec != std::errc() || end != s.data() + s.size()) return 0;
  return v;
}

// Width and height of every box in file order, unchecked.
std::vector<PageSize> mediaBoxes(std::string_view bytes) {
  std::vector<PageSize> boxes;
  re2::StringPiece in(bytes.data(), bytes.size());
  re2::StringPiece a, b, c, d;
  // FindAndConsume moves the input past each match, so the loop visits every box once, in file
  // order.
  while (RE2::FindAndConsume(&in, mediaBoxPattern(), &a, &b, &c, &d)) {
    const auto num = [](re2::StringPiece p) { return parseNumber(std::string_view(p.data(), p.size())); };
    // Example: [0 0 612 792] gives 612 × 792, and [612 792 0 0] gives the same through fabs.
    boxes.push_back({std::fabs(num(c) - num(a)), std::fabs(num(d) - num(b))});
  }
  return boxes;
}

PageSize pick(const std::vector<PageSize>& boxes, int page) {
  if (boxes.empty()) return {};
  // Page 0, a negative page, or page 3 of two boxes falls back to the first box.
  const size_t i = page >= 1 && size_t(page) <= boxes.size() ? size_t(page - 1) : 0;
  const PageSize s = boxes[i];
  // Corners far apart (hundreds of digits) make a side infinite.
  if (!std::isfinite(s.width) || !std::isfinite(s.height) || s.width < 10 || s.height < 10) return {};
  return s;
}

struct BoxCache {
  std::string path;
  FileStamp stamp;
  std::vector<PageSize> boxes;
};
std::mutex boxCacheMu;
std::optional<BoxCache> boxCache;  // the last file asked for; the editor has one open

// Whole pixels within ±2^29, so that a rectangle's edge plus a margin still fits in 32 bits
// whatever the fractions (a page drawn with its blocks is a few thousand pixels).
int32_t roundPx(double v) {
  constexpr double limit = 1 << 29;
  // std::clamp passes NaN through unchanged, and lround of NaN is unspecified, so NaN maps to 0
  // first; clamping keeps infinities and huge products within int32_t.
  if (std::isnan(v)) return 0;
  return int32_t(std::lround(std::clamp(v, -limit, limit)));
}

}  // namespace

PageSize estimatePDFPageDimensionsOf(std::string_view bytes, int page) { return pick(mediaBoxes(bytes), page); }

PageSize estimatePDFPageDimensions(const std::string& path, int page) {
  // Without a stamp the file is treated as unreadable and gets the default size.
  const std::optional<FileStamp> stamp = fileStamp(path);
  if (!stamp) return {};
  {
    std::lock_guard lock(boxCacheMu);
    // A hit needs the same path, size and modification time; the answer is then picked from the
    // cached boxes under the lock.
    if (boxCache && boxCache->path == path && boxCache->stamp.size == stamp->size &&
        boxCache->stamp.modifiedUnixNanos == stamp->modifiedUnixNanos)
      return pick(boxCache->boxes, page);
  }
  const Result<std::string> bytes = readFile(path);
  if (!bytes) return {};
  // Reading and parsing happen outside the lock, so two threads may read the same file; the last
  // one to finish fills the cache.
  std::vector<PageSize> boxes = mediaBoxes(*bytes);
  const PageSize s = pick(boxes, page);
  // A file rewritten while it was read keeps its new stamp out of the cache.
  const std::optional<FileStamp> after = fileStamp(path);
  if (after && after->size == stamp->size && after->modifiedUnixNanos == stamp->modifiedUnixNanos &&
      int64_t(bytes->size()) == stamp->size) {
    std::lock_guard lock(boxCacheMu);
    boxCache = BoxCache{path, *stamp, std::move(boxes)};
  }
  return s;
}

Rect textBlockScreenRect(const Rect& p, const pdfEditorTextBlock& b) {
  // Example: a page at (100, 50) sized 600 × 800 and a block with X 0.1, Y 0.25, W 0.5, H 0.001
  // give (160, 250, 300, 2); the height 0.8 rounds to 1 and is raised to 2.
  return {p.X + roundPx(p.W * b.X), p.Y + roundPx(p.H * b.Y), std::max(2, roundPx(p.W * b.W)),
          std::max(2, roundPx(p.H * b.H))};
}

Rect editorTextBlockScreenRect(const pdfEditorTextBlock& b) { return textBlockScreenRect(editorPageRect, b); }

int textBlockAtPoint(const Rect& p, const Rect& canvas, const std::vector<pdfEditorTextBlock>& blocks, int32_t x,
                     int32_t y) {
  if (p.W <= 0 || p.H <= 0) return -1;
  if (!canvas.contains(x, y)) return -1;
  if (blocks.empty()) return -1;
  // Example: a page 900 × 1800 pixels pads 10 and 10; a page 450 × 600 keeps the minimums 8 and 5.
  const int32_t padX = std::max(8, p.W / 90);
  const int32_t padY = std::max(5, p.H / 180);
  int best = -1;
  int64_t bestArea = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const Rect r = textBlockScreenRect(p, blocks[i]);
    // The padded right and bottom edges are exclusive.
    if (x < r.X - padX || x >= r.X + r.W + padX || y < r.Y - padY || y >= r.Y + r.H + padY) continue;
    // Areas are multiplied in 64 bits, because two sides near 2^29 would overflow 32 bits. The
    // strict < keeps the earlier block on a tie, and a small block inside a larger one wins.
    const int64_t area = int64_t(std::max(1, r.W)) * std::max(1, r.H);
    if (best < 0 || area < bestArea) {
      best = int(i);
      bestArea = area;
    }
  }
  if (best >= 0) return best;
  // Reached only when no padded rectangle holds the point. Example: a page 1100 pixels wide gives
  // a reach of 20, so a point 12 right of and 16 below a block is at squared distance 400 = 20²
  // and still counts.
  const int64_t reach = std::max(18, p.W / 55);
  int64_t bestDist = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const Rect r = textBlockScreenRect(p, blocks[i]);
    // dx is 0 when x lies within the block's horizontal span, so the distance is measured to the
    // nearest edge or corner.
    const int64_t dx = x < r.X ? int64_t(r.X) - x : x > r.X + r.W ? int64_t(x) - (r.X + r.W) : 0;
    const int64_t dy = y < r.Y ? int64_t(r.Y) - y : y > r.Y + r.H ? int64_t(y) - (r.Y + r.H) : 0;
    const int64_t d = dx * dx + dy * dy;
    if (d > reach * reach) continue;
    if (best < 0 || d < bestDist) {
      best = int(i);
      bestDist = d;
    }
  }
  return best;
}
