#include "text/engine/link.h"

#include <re2/re2.h>

#include <algorithm>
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

namespace {

constexpr size_t kNone = SIZE_MAX;

bool isAsciiLocal(unsigned char b) {
  if (static_cast<unsigned>((b | 0x20) - 'a') < 26u || static_cast<unsigned>(b - '0') < 10u) return true;
  return b == '.' || b == '_' || b == '%' || b == '+' || b == '-';
}

bool lowerIs(const char* p, const char* word, size_t n) {
  for (size_t k = 0; k < n; ++k)
    if ((p[k] | 0x20) != word[k]) return false;
  return true;
}

// Where a match of linkPattern may begin, from left to right. Every match holds an anchor: a
// web address begins with "http://", "https://" or "www.", and an e-mail address begins where
// the run of local-part characters before its "@" begins. Non-ASCII bytes count as such
// characters, so a start found here is never later than the real one.
class LinkStarts {
 public:
  explicit LinkStarts(std::string_view t) : t_(t) {}

  // The first possible start at or after pos, or kNone; pos never goes back.
  size_t next(size_t pos) {
    const char* p = t_.data();
    size_t www = find(www_, '.', 3, pos, [&](size_t d) {
      return lowerIs(p + d - 3, "www", 3) ? d - 3 : kNone;
    });
    size_t scheme = find(scheme_, ':', 4, pos, [&](size_t d) {
      if (d + 2 >= t_.size() || p[d + 1] != '/' || p[d + 2] != '/') return kNone;
      if (lowerIs(p + d - 4, "http", 4)) return d - 4;
      if (d >= pos + 5 && lowerIs(p + d - 5, "https", 5)) return d - 5;
      // Case-insensitive, "s" also matches its long form U+017F.
      if (d >= pos + 6 && lowerIs(p + d - 6, "http", 4) && p[d - 2] == '\xC5' && p[d - 1] == '\xBF')
        return d - 6;
      return kNone;
    });
    size_t mail = find(mail_, '@', 1, pos, [&](size_t d) {
      size_t b = d;
      while (b > pos && (static_cast<unsigned char>(p[b - 1]) >= 0x80 || isAsciiLocal(p[b - 1]))) --b;
      return b < d ? b : kNone;
    });
    return std::min({www, scheme, mail});
  }

 private:
  struct Anchor {
    size_t at{0};  // the anchor byte that gave the last start; the search goes on from here
    size_t start{kNone};
    bool done{false};  // no anchor byte left
  };

  // The start that the first anchor byte c at d >= pos + before gives, by start(d): kNone where
  // that byte begins nothing. The last anchor is looked at again, since its start may move on
  // with pos.
  template <class Start>
  size_t find(Anchor& a, char c, size_t before, size_t pos, Start start) {
    if (a.start != kNone && a.start >= pos) return a.start;
    for (size_t d = std::max(a.at, pos + before); !a.done;) {
      const void* hit = d < t_.size() ? std::memchr(t_.data() + d, c, t_.size() - d) : nullptr;
      if (!hit) {
        a.done = true;
        break;
      }
      d = static_cast<size_t>(static_cast<const char*>(hit) - t_.data());
      a.at = d;
      if ((a.start = start(d)) != kNone) return a.start;
      ++d;
    }
    a.start = kNone;
    return kNone;
  }

  std::string_view t_;
  Anchor www_, scheme_, mail_;
};

}  // namespace

std::vector<std::pair<size_t, size_t>> findLinks(std::string_view text) {
  std::vector<std::pair<size_t, size_t>> out;
  const re2::RE2& re = linkPattern();
  size_t pos = 0, bytesSeen = 0, cps = 0;
  // Code points before byte offset b, counted on from the last offset asked for.
  auto cpAt = [&](size_t b) {
    for (; bytesSeen < b; ++bytesSeen) cps += (static_cast<unsigned char>(text[bytesSeen]) & 0xC0) != 0x80;
    return cps;
  };
  re2::StringPiece m;
  LinkStarts starts(text);
  while (pos < text.size()) {
    // No match begins before the first possible start, so a match anchored there is the
    // leftmost one; where there is none, the search goes on from that start.
    const size_t from = starts.next(pos);
    if (from == kNone) break;
    if (!re.Match(text, from, text.size(), re2::RE2::ANCHOR_START, &m, 1) &&
        !re.Match(text, from, text.size(), re2::RE2::UNANCHORED, &m, 1))
      break;
    size_t a = static_cast<size_t>(m.data() - text.data());
    size_t b = a + m.size();
    size_t ca = cpAt(a);
    out.emplace_back(ca, cpAt(b));
    pos = b > a ? b : b + 1;
  }
  return out;
}
