#include "text/engine/xml_text.h"

#include <cstdint>
#include <cstring>

#include "core/base/utf.h"

bool xmlAllowedChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

namespace {

// The character at s[i]: its length as decodeUTF8 reads it, and whether XML allows it (invalid
// UTF-8 never; a literal U+FFFD is allowed). ASCII and two-byte sequences, the bulk of a
// document, are read here without decoding.
struct CharAt {
  size_t Length;
  bool Allowed;
};

[[gnu::noinline]] CharAt decodedCharAt(std::string_view s, size_t i) {
  size_t next = i;
  char32_t c = decodeUTF8(s, next);
  bool valid = c != 0xFFFD || next - i == 3;
  return {next - i, valid && xmlAllowedChar(c)};
}

inline CharAt charAt(std::string_view s, size_t i) {
  auto b = static_cast<unsigned char>(s[i]);
  if ((b >= 0x20 && b < 0x80) || b == '\t' || b == '\n' || b == '\r') return {1, true};
  if (b >= 0xC2 && b <= 0xDF && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
    return {2, true};  // U+0080..U+07FF
  }
  return decodedCharAt(s, i);
}

// True when the 8 bytes at p are all printable ASCII (0x20..0x7F), checked at once.
inline bool printableASCII8(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  constexpr uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
  return ((w | (w - 0x20 * ones)) & highs) == 0;
}

// What xmlEscapeTo writes for an ASCII character it does not copy; nullptr for the others.
const char* escapeOf(unsigned char b) {
  switch (b) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&#34;";
    case '\'': return "&#39;";
    case '\t': return "&#x9;";
    case '\n': return "&#xA;";
    case '\r': return "&#xD;";
    default: return nullptr;
  }
}

}  // namespace

size_t xmlFirstBadChar(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    if (i + 8 <= s.size() && printableASCII8(s.data() + i)) {
      i += 8;
      continue;
    }
    CharAt c = charAt(s, i);
    if (!c.Allowed) return i;
    i += c.Length;
  }
  return std::string_view::npos;
}

// Runs of characters that need nothing are copied at once.
void xmlEscapeTo(std::string& out, std::string_view text) {
  size_t plain = 0;  // text[plain, i) is still to be copied as it is
  for (size_t i = 0; i < text.size();) {
    const char* escaped = escapeOf(static_cast<unsigned char>(text[i]));
    CharAt c{1, false};
    if (!escaped) {
      c = charAt(text, i);
      if (c.Allowed) {
        i += c.Length;
        continue;
      }
    }
    out.append(text.data() + plain, i - plain);
    if (escaped) {
      out += escaped;
    } else {
      appendUTF8(out, 0xFFFD);
    }
    i += c.Length;
    plain = i;
  }
  out.append(text.data() + plain, text.size() - plain);
}

std::string xmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  xmlEscapeTo(out, text);
  return out;
}

bool xmlReadReference(std::string_view s, size_t& i, std::string* out) {
  size_t semi = s.find(';', i);
  if (semi == std::string_view::npos || semi - i > 12) return false;
  std::string_view ref = s.substr(i + 1, semi - i - 1);
  const char* named = nullptr;
  if (ref == "amp") named = "&";
  else if (ref == "lt") named = "<";
  else if (ref == "gt") named = ">";
  else if (ref == "quot") named = "\"";
  else if (ref == "apos") named = "'";
  if (named) {
    if (out) *out += named;
    i = semi + 1;
    return true;
  }
  if (ref.size() < 2 || ref[0] != '#') return false;
  bool hex = ref[1] == 'x';
  std::string_view digits = ref.substr(hex ? 2 : 1);
  if (digits.empty()) return false;
  char32_t cp = 0;
  for (char d : digits) {
    int v;
    if (d >= '0' && d <= '9') v = d - '0';
    else if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
    else if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
    else return false;
    cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(v);
    if (cp > 0x10FFFF) return false;
  }
  if (!xmlAllowedChar(cp)) return false;
  if (out) appendUTF8(*out, cp);
  i = semi + 1;
  return true;
}

namespace {

// Reads a name at s[i]; empty when there is none.
std::string_view readName(std::string_view s, size_t& i) {
  size_t start = i;
  if (i >= s.size() || !xmlNameStart(static_cast<unsigned char>(s[i]))) return {};
  while (i < s.size() && xmlNameChar(static_cast<unsigned char>(s[i]))) ++i;
  return s.substr(start, i - start);
}

constexpr std::string_view cdataOpen = "<![CDATA[", cdataClose = "]]>";

// Appends the character data with references resolved, CDATA sections taken as their text and
// line ends read as XML reads them (a literal CR LF or CR is one LF; a reference to CR stays a
// CR); false when it is not well-formed.
bool readCharData(std::string_view s, std::string& out) {
  size_t plain = 0;  // s[plain, i) is still to be copied as it is
  for (size_t i = 0; i < s.size();) {
    char b = s[i];
    if (b == '<') {
      if (!s.substr(i).starts_with(cdataOpen)) return false;
      out.append(s.data() + plain, i - plain);
      const size_t close = s.find(cdataClose, i + cdataOpen.size());
      if (close == std::string_view::npos) return false;
      for (i += cdataOpen.size(); i < close;) {
        if (s[i] == '\r') {
          out += '\n';
          i += i + 1 < close && s[i + 1] == '\n' ? 2 : 1;
          continue;
        }
        const CharAt c = charAt(s, i);
        if (!c.Allowed) return false;
        out.append(s.data() + i, c.Length);
        i += c.Length;
      }
      i = plain = close + cdataClose.size();
      continue;
    }
    if (b == ']' && s.substr(i).starts_with(cdataClose)) return false;
    if (b == '&') {
      out.append(s.data() + plain, i - plain);
      if (!xmlReadReference(s, i, &out)) return false;
      plain = i;
      continue;
    }
    if (b == '\r') {
      out.append(s.data() + plain, i - plain);
      out += '\n';
      i += i + 1 < s.size() && s[i + 1] == '\n' ? 2 : 1;
      plain = i;
      continue;
    }
    CharAt c = charAt(s, i);
    if (!c.Allowed) return false;
    i += c.Length;
  }
  out.append(s.data() + plain, s.size() - plain);
  return true;
}

// The character data of e, still with its references; nullopt when e is no simple element.
std::optional<std::string_view> elementCharData(std::string_view e) {
  size_t i = 1;
  if (e.size() < 2 || e[0] != '<') return std::nullopt;
  std::string_view name = readName(e, i);
  if (name.empty()) return std::nullopt;
  // Attributes: name, '=', a quoted value without '<' or '>' (the tag ends at its first '>').
  while (true) {
    size_t before = i;
    while (i < e.size() && xmlSpace(e[i])) ++i;
    if (i >= e.size()) return std::nullopt;
    if (e[i] == '>') break;
    if (i == before) return std::nullopt;
    if (readName(e, i).empty()) return std::nullopt;
    while (i < e.size() && xmlSpace(e[i])) ++i;
    if (i >= e.size() || e[i] != '=') return std::nullopt;
    ++i;
    while (i < e.size() && xmlSpace(e[i])) ++i;
    if (i >= e.size() || (e[i] != '"' && e[i] != '\'')) return std::nullopt;
    char q = e[i++];
    size_t close = e.find(q, i);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view value = e.substr(i, close - i);
    if (value.find_first_of("<>") != std::string_view::npos) return std::nullopt;
    for (size_t k = 0; k < value.size();) {
      if (value[k] == '&') {
        if (!xmlReadReference(value, k, nullptr)) return std::nullopt;
      } else {
        ++k;
      }
    }
    i = close + 1;
  }
  size_t textStart = i + 1;
  size_t endTag = e.rfind("</");
  if (endTag == std::string_view::npos || endTag < textStart) return std::nullopt;
  size_t j = endTag + 2;
  if (readName(e, j) != name) return std::nullopt;
  while (j < e.size() && xmlSpace(e[j])) ++j;
  if (j + 1 != e.size() || e[j] != '>') return std::nullopt;
  return e.substr(textStart, endTag - textStart);
}

}  // namespace

bool xmlElementTextTo(std::string& out, std::string_view element) {
  std::optional<std::string_view> data = elementCharData(element);
  const size_t before = out.size();
  if (data && readCharData(*data, out)) return true;
  out.resize(before);
  return false;
}

std::optional<std::string> xmlElementText(std::string_view element) {
  std::string text;
  if (!xmlElementTextTo(text, element)) return std::nullopt;
  return text;
}
