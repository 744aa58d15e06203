#include "text/engine/txt_encoding.h"

#include <cstdint>
#include <cstring>

#include "core/base/utf.h"

namespace {

constexpr size_t block = 32;

// True when the block at p is all ASCII other than NUL, checked a word at a time.
bool asciiWithoutNUL(const char* p) {
  constexpr uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
  uint64_t bad = 0;
  for (size_t k = 0; k < block; k += 8) {
    uint64_t w;
    std::memcpy(&w, p + k, 8);
    bad |= w | ((w - ones) & ~w);  // a high bit: a byte of 0x80 or more, or a NUL
  }
  return (bad & highs) == 0;
}

// Valid UTF-8 without NUL bytes; ASCII (most of a Latin text) is skipped a block at a time.
bool isUTF8Text(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    if (s.size() - i >= block && asciiWithoutNUL(s.data() + i)) {
      i += block;
      continue;
    }
    auto b = static_cast<unsigned char>(s[i]);
    if (b == 0) return false;
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t at = i;
    if (decodeUTF8(s, i) == 0xFFFD && i - at != 3) return false;  // only U+FFFD itself takes 3 bytes
  }
  return true;
}

std::string decodeUTF16(std::string_view body, bool bigEndian) {
  std::u16string units(body.size() / 2, u'\0');
  for (size_t k = 0; k < units.size(); ++k) {
    auto hi = static_cast<unsigned char>(body[2 * k + (bigEndian ? 0 : 1)]);
    auto lo = static_cast<unsigned char>(body[2 * k + (bigEndian ? 1 : 0)]);
    units[k] = static_cast<char16_t>(hi << 8 | lo);
  }
  return fromUTF16(units);  // an unpaired surrogate becomes U+FFFD
}

}  // namespace

Result<DecodedText> decodeTextBytes(std::string bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    if (!isUTF8Text(std::string_view(bytes).substr(3))) return fail("TXT UTF-8 matni noto‘g‘ri");
    bytes.erase(0, 3);
    return DecodedText{std::move(bytes), "utf8bom"};
  }
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    if (bytes.size() % 2 != 0) return fail("UTF-16 fayl uzunligi noto‘g‘ri");
    bool be = bytes[0] == '\xFE';
    return DecodedText{decodeUTF16(std::string_view(bytes).substr(2), be), be ? "utf16be" : "utf16le"};
  }
  if (!isUTF8Text(bytes)) return fail("TXT faylini UTF-8 yoki BOM bilan UTF-16 formatida saqlang");
  return DecodedText{std::move(bytes), "utf8"};
}

std::string encodeTextBytes(std::string text, std::string_view encoding) {
  if (encoding == "utf16le" || encoding == "utf16be") {
    bool be = encoding == "utf16be";
    std::u16string units = toUTF16(text);
    std::string out;
    out.reserve(2 + units.size() * 2);
    out += be ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t u : units) {
      char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
      out += be ? hi : lo;
      out += be ? lo : hi;
    }
    return out;
  }
  if (encoding == "utf8bom") text.insert(0, "\xEF\xBB\xBF");
  return text;
}
