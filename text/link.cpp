#include "text/link.h"

#include <re2/re2.h>

#include <cstring>

const re2::RE2& linkPattern() {
  static const re2::RE2 pattern = [] {
    re2::RE2::Options o;
    o.set_log_errors(false);
    // Room for the DFA on long link-dense texts, so RE2 never falls back to its slow NFA.
    o.set_max_mem(64 << 20);
    return re2::RE2(R"((?i)(?:https?://|www\.)[^\s<>]+|[\pL\pN._%+\-]+@[\pL\pN.\-]+\.[a-z]{2,})", o);
  }();
  return pattern;
}

bool linkFree(std::string_view text) {
  const char* p = text.data();
  const size_t n = text.size();
  if (std::memchr(p, '@', n)) return false;
  for (size_t i = 0; i < n;) {
    const void* dot = std::memchr(p + i, '.', n - i);
    if (!dot) break;
    size_t d = static_cast<const char*>(dot) - p;
    if (d >= 3 && (p[d - 1] | 0x20) == 'w' && (p[d - 2] | 0x20) == 'w' && (p[d - 3] | 0x20) == 'w') return false;
    i = d + 1;
  }
  for (size_t i = 0; i < n;) {
    const void* colon = std::memchr(p + i, ':', n - i);
    if (!colon) break;
    size_t d = static_cast<const char*>(colon) - p;
    if (d + 2 < n && p[d + 1] == '/' && p[d + 2] == '/') return false;
    i = d + 1;
  }
  return true;
}

std::vector<std::pair<size_t, size_t>> findLinks(std::string_view text) {
  std::vector<std::pair<size_t, size_t>> out;
  const re2::RE2& re = linkPattern();
  size_t pos = 0, bytesSeen = 0, cps = 0;
  // Code points before byte offset b, counted on from the last offset asked for.
  auto cpAt = [&](size_t b) {
    // Continuation bytes (10xxxxxx) are skipped, so "Тош", six bytes long, counts as three code
    // points.
    for (; bytesSeen < b; ++bytesSeen) cps += (static_cast<unsigned char>(text[bytesSeen]) & 0xC0) != 0x80;
    return cps;
  };
  re2::StringPiece m;
  while (pos < text.size() && re.Match(text, pos, text.size(), re2::RE2::UNANCHORED, &m, 1)) {
    size_t a = static_cast<size_t>(m.data() - text.data());
    size_t b = a + m.size();
    size_t ca = cpAt(a);
    out.emplace_back(ca, cpAt(b));
    // An empty match would leave pos where it was, so the search moves one byte past it.
    pos = b > a ? b : b + 1;
  }
  return out;
}
