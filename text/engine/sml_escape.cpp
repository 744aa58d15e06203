/*
 * Reads SpreadsheetML "_xHHHH_" escapes. smlEscapeAt finds one, smlEscapeUnit reads its code unit,
 * and smlUnescape walks the text left to right using both, joining surrogate pairs and writing
 * UTF-8.
 */
#include "text/engine/sml_escape.h"

#include "core/base/utf.h"

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

size_t smlEscapeAt(std::string_view s, size_t p) {
  // The first test keeps s.size() - p from wrapping below zero; the second ensures s[p + 6] is in
  // range.
  if (p >= s.size() || s.size() - p < 7) return 0;
  if (s[p] != '_' || s[p + 1] != 'x' || s[p + 6] != '_') return 0;
  for (size_t i = p + 2; i < p + 6; ++i)
    if (hexValue(s[i]) < 0) return 0;
  return 7;
}

char16_t smlEscapeUnit(std::string_view s, size_t p) {
  unsigned unit = 0;
  for (size_t i = p + 2; i < p + 6; ++i) unit = unit * 16 + static_cast<unsigned>(hexValue(s[i]));
  return static_cast<char16_t>(unit);
}

std::string smlUnescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t p = 0;
  while (p < s.size()) {
    // A byte that starts no escape is copied as it is. So in "_x005F_x000D_", reading resumes at
    // "x000D_", which no longer starts an escape.
    if (!smlEscapeAt(s, p)) {
      out += s[p++];
      continue;
    }
    char32_t c = smlEscapeUnit(s, p);
    p += 7;
    if (c >= 0xD800 && c <= 0xDBFF && smlEscapeAt(s, p)) {
      char32_t low = smlEscapeUnit(s, p);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // For example, D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        p += 7;
      }
    }
    // A high surrogate with no low one after it, or a low surrogate alone, becomes U+FFFD. An
    // escape that fails as the low half is not consumed, so it is read again on its own.
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    appendUTF8(out, c);
  }
  return out;
}
