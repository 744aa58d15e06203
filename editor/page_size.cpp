/*
 * Finds a page's size by scanning raw PDF bytes for /MediaBox arrays. boxAt parses one array of
 * four numbers. pdfPageDimensionsIn collects every array that parses, in file order, and picks the
 * page's box. estimatePDFPageDimensions adds only the file read. Any failure returns PDFPageSize's
 * 595 x 842 default.
 */
#include "editor/page_size.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "core/base/fs.h"

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.'; }

// A decimal number as a whole; anything else counts as 0.
double parseNumber(std::string_view s) {
  if (s.starts_with('+')) {
    s.remove_prefix(1);
    // A second sign after '+' is refused, so "+-3" reads as 0; otherwise from_chars would accept
    // the "-3" left behind.
    if (s.starts_with('+') || s.starts_with('-')) return 0;
  }
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return 0;
  return v;
}

struct Box {
  double n[4];
  size_t end;
};

// "/MediaBox" at `at`, then blanks, "[", four numbers separated by blanks, "]".
std::optional<Box> boxAt(std::string_view b, size_t at) {
  size_t i = at + std::string_view("/MediaBox").size();
  auto blanks = [&] {
    size_t from = i;
    while (i < b.size() && isSpace(b[i])) ++i;
    return i - from;
  };
  blanks();
  if (i >= b.size() || b[i] != '[') return std::nullopt;
  ++i;
  blanks();
  Box box{};
  for (int k = 0; k < 4; ++k) {
    // Numbers must be separated by at least one blank; "[0 0 595 842]" parses, but "[0 0 595-842]"
    // does not, because '-' continues the same number run.
    if (k > 0 && blanks() == 0) return std::nullopt;
    size_t from = i;
    while (i < b.size() && isNumberChar(b[i])) ++i;
    if (i == from) return std::nullopt;
    box.n[k] = parseNumber(b.substr(from, i - from));
  }
  blanks();
  if (i >= b.size() || b[i] != ']') return std::nullopt;
  box.end = i + 1;
  return box;
}

}  // namespace

PDFPageSize pdfPageDimensionsIn(std::string_view bytes, int page) {
  std::vector<Box> boxes;
  // After a box parses, the search resumes past its ']'; after a failed one it moves one byte on,
  // so a malformed entry is skipped rather than found again.
  for (size_t at = bytes.find("/MediaBox"); at != std::string_view::npos; at = bytes.find("/MediaBox", at)) {
    if (auto box = boxAt(bytes, at)) {
      boxes.push_back(*box);
      at = box->end;
    } else {
      at += 1;
    }
  }
  if (boxes.empty()) return {};
  // A page outside 1..count falls back to the first box: page 0 and page 7 of a file with five
  // boxes both use the first one.
  const Box& box = page >= 1 && size_t(page) <= boxes.size() ? boxes[size_t(page) - 1] : boxes.front();
  const double w = std::fabs(box.n[2] - box.n[0]), h = std::fabs(box.n[3] - box.n[1]);
  // Boxes under 10 points on either side count as unreadable; "[0 0 5 842]" returns the default.
  if (w < 10 || h < 10) return {};
  return {w, h};
}

PDFPageSize estimatePDFPageDimensions(const std::string& path, int page) {
  auto bytes = readFile(path);
  if (!bytes) return {};
  return pdfPageDimensionsIn(*bytes, page);
}
