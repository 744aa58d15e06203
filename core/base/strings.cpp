/*
 * Byte-level text helpers: ASCII case mapping and trimming, Unicode-aware trimming over UTF-8,
 * printf and strftime formatting into strings, reply compaction, base-36 numbers and one-pass
 * replacement. Each function works on its arguments alone, and compact builds on trimSpace.
 */
#include "core/base/strings.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <vector>

#include "core/base/utf.h"

namespace {

char lowerByte(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// White space by code point, covering the ASCII blanks, NEL, the no-break and other Unicode
// spaces, and the separators.
bool isSpace(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

}  // namespace

std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lowerByte(c);
  return out;
}

std::string asciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool asciiEqualFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerByte(a[i]) != lowerByte(b[i])) return false;
  return true;
}

std::string_view asciiTrim(std::string_view s) {
  constexpr std::string_view blanks = " \t\r\n\v\f";
  const size_t b = s.find_first_not_of(blanks);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

std::string_view trimSpace(std::string_view s) {
  // begin starts past the end and end starts at zero, so text with no non-space character gives an
  // empty view. end lands just after the last non-space character's whole sequence.
  size_t i = 0, begin = s.size(), end = 0;
  while (i < s.size()) {
    size_t at = i;
    char32_t c = decodeUTF8(s, i);
    if (!isSpace(c)) {
      if (begin == s.size()) begin = at;
      end = i;
    }
  }
  return begin >= end ? std::string_view{} : s.substr(begin, end - begin);
}

std::string printfText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // The first call only measures, and it runs on a copy because one pass uses up a va_list.
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out(n > 0 ? size_t(n) : 0, '\0');
  // Writing size()+1 bytes is allowed because a std::string keeps room for its terminator at
  // data()[size()].
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, args);
  va_end(args);
  return out;
}

std::string localTimeText(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &now);
#else
  localtime_r(&now, &tm);
#endif
  char buf[32];
  // strftime returns 0 when the text and its terminator do not fit in 32 bytes, or when the text
  // is empty.
  if (std::strftime(buf, sizeof buf, format, &tm) == 0) return {};
  return buf;
}

std::string compact(std::string_view body) {
  std::string out(trimSpace(body));
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  // A 705-byte body becomes its first 700 bytes plus "...", 703 bytes in all.
  if (out.size() > compactLimit) {
    out.resize(compactLimit);
    out += "...";
  }
  return out;
}

std::string base36(uint64_t v, bool upper) {
  const char* digits = upper ? "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ" : "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out;
  // The do loop gives "0" for zero. For 71, the digits are 35 ('z') and then 1, giving "1z".
  do {
    out.insert(out.begin(), digits[v % 36]);
    v /= 36;
  } while (v);
  return out;
}

std::string replaceAll(std::string_view s, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(s);
  // Knuth, Morris and Pratt: border[q] is the longest proper border of from's first q bytes, so
  // that a failed comparison never reads the text back (a plain find over near copies of a long
  // from costs their product).
  std::vector<size_t> border(from.size() + 1, 0);
  // For from "abab", this loop gives the border table 0,0,0,1,2.
  for (size_t q = 1, k = 0; q < from.size(); ++q) {
    while (k > 0 && from[q] != from[k]) k = border[k];
    if (from[q] == from[k]) ++k;
    border[q + 1] = k;
  }
  std::string out;
  out.reserve(s.size());
  size_t copied = 0, matched = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (matched == 0) {
      i = s.find(from[0], i);  // memchr between candidates
      if (i == std::string_view::npos) break;
    }
    while (matched > 0 && s[i] != from[matched]) matched = border[matched];
    if (s[i] == from[matched]) ++matched;
    // matched is reset after each match so that matches never overlap: "aaa" with "aa" replaced by
    // "b" gives "ba".
    if (matched == from.size()) {
      out.append(s.substr(copied, i + 1 - from.size() - copied)).append(to);
      copied = i + 1;
      matched = 0;
    }
  }
  out.append(s.substr(copied));
  return out;
}
