/*
 * XML text helpers: byte classes for names, the XML 1.0 character set, escaping UTF-8 into text
 * usable in content and in either kind of quoted attribute value, reading one entity or character
 * reference, and extracting the resolved text of a single simple element. The well-formedness
 * checker calls xmlReadReference with a null output only to validate and advance, while
 * readCharData passes a string to collect the decoded character. Name tests work on bytes, so
 * every byte from 0x80 up counts as a name byte without decoding.
 */
#include "text/xml_text.h"

#include "core/utf.h"

// The XML 1.0 Char production; surrogates and U+FFFE and U+FFFF are excluded.
bool xmlAllowedChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool xmlNameStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool xmlNameChar(unsigned char c) {
  return xmlNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

void xmlEscapeTo(std::string& out, std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    switch (b) {
      case '&': out += "&amp;"; ++i; continue;
      case '<': out += "&lt;"; ++i; continue;
      case '>': out += "&gt;"; ++i; continue;
      // Quotes become numeric references so the result fits inside either kind of quote. Tab, line
      // feed and carriage return become references too, because attribute-value normalization
      // would otherwise turn them into spaces.
      case '"': out += "&#34;"; ++i; continue;
      case '\'': out += "&#39;"; ++i; continue;
      case '\t': out += "&#x9;"; ++i; continue;
      case '\n': out += "&#xA;"; ++i; continue;
      case '\r': out += "&#xD;"; ++i; continue;
      default: break;
    }
    // Printable ASCII is copied as is; control bytes below 0x20 fall through, are decoded, fail
    // xmlAllowedChar and become U+FFFD.
    if (b >= 0x20 && b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    size_t at = i;
    char32_t c = decodeUTF8(text, i);
    // A disallowed character, or any decoded U+FFFD, is written as U+FFFD; an allowed character
    // keeps its original bytes, the span i moved over.
    if (c == 0xFFFD || !xmlAllowedChar(c)) {
      appendUTF8(out, 0xFFFD);
    } else {
      out.append(text.substr(at, i - at));
    }
  }
}

std::string xmlEscape(std::string_view text) {
  std::string out;
  // The input size is only a lower bound, since references lengthen the output.
  out.reserve(text.size());
  xmlEscapeTo(out, text);
  return out;
}

// i must point at the '&'. On success i ends just past the ';'; on failure i is unchanged.
bool xmlReadReference(std::string_view s, size_t& i, std::string* out) {
  size_t semi = s.find(';', i);
  // The ';' may be at most 12 bytes after the '&': "&#x10FFFF;" has it at 9, while a longer run is
  // refused.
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
  // Only a lowercase 'x' marks a hexadecimal reference.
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
    // The check runs after each digit, so cp cannot overflow: "&#1114112;" is refused at its last
    // digit.
    if (cp > 0x10FFFF) return false;
  }
  // A reference to a disallowed character, such as "&#1;", is refused.
  if (!xmlAllowedChar(cp)) return false;
  if (out) appendUTF8(*out, cp);
  i = semi + 1;
  return true;
}

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Reads a name at s[i]; empty when there is none.
std::string_view readName(std::string_view s, size_t& i) {
  size_t start = i;
  if (i >= s.size() || !xmlNameStart(static_cast<unsigned char>(s[i]))) return {};
  while (i < s.size() && xmlNameChar(static_cast<unsigned char>(s[i]))) ++i;
  return s.substr(start, i - start);
}

// Character data up to end (exclusive), references resolved; false when not well-formed.
bool readCharData(std::string_view s, std::string& out) {
  // The whole span is validated as UTF-8 first, so the decodeUTF8 calls below see only complete
  // sequences.
  if (!isValidUTF8(s)) return false;
  for (size_t i = 0; i < s.size();) {
    char c = s[i];
    if (c == '&') {
      if (!xmlReadReference(s, i, &out)) return false;
      continue;
    }
    // A '<' in the content means a child element or other markup, which this reader refuses.
    if (c == '<') return false;
    size_t at = i;
    char32_t cp = decodeUTF8(s, i);
    if (!xmlAllowedChar(cp)) return false;
    out.append(s.substr(at, i - at));
  }
  // The check runs on the raw span, so "]]&gt;" passes while a literal "]]>" fails.
  return s.find("]]>") == std::string_view::npos;
}

}  // namespace

// e must be exactly one element with text content only. For example, "<w:t xml:space=\"preserve\">
// a&amp;b </w:t>" gives " a&b ". A self-closing "<a/>" gives nothing, because '/' right after the
// name is not white space.
std::optional<std::string> xmlElementText(std::string_view e) {
  size_t i = 1;
  if (e.size() < 2 || e[0] != '<') return std::nullopt;
  std::string_view name = readName(e, i);
  if (name.empty()) return std::nullopt;
  // Attributes: name, '=', a quoted value without '<' or '>' (the tag ends at its first '>').
  while (true) {
    size_t before = i;
    while (i < e.size() && isSpace(e[i])) ++i;
    if (i >= e.size()) return std::nullopt;
    if (e[i] == '>') break;
    if (i == before) return std::nullopt;
    if (readName(e, i).empty()) return std::nullopt;
    while (i < e.size() && isSpace(e[i])) ++i;
    if (i >= e.size() || e[i] != '=') return std::nullopt;
    ++i;
    while (i < e.size() && isSpace(e[i])) ++i;
    if (i >= e.size() || (e[i] != '"' && e[i] != '\'')) return std::nullopt;
    char q = e[i++];
    size_t close = e.find(q, i);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view value = e.substr(i, close - i);
    // Stricter than the checker: '>' is refused in a value too, because the tag is taken to end at
    // its first '>'.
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
  // The last "</" is taken, so any earlier nested end tag lands in the text, where its '<' makes
  // readCharData refuse it.
  size_t endTag = e.rfind("</");
  if (endTag == std::string_view::npos || endTag < textStart) return std::nullopt;
  size_t j = endTag + 2;
  if (readName(e, j) != name) return std::nullopt;
  while (j < e.size() && isSpace(e[j])) ++j;
  // The closing '>' must be the element's last byte; nothing may follow it.
  if (j + 1 != e.size() || e[j] != '>') return std::nullopt;
  std::string text;
  if (!readCharData(e.substr(textStart, endTag - textStart), text)) return std::nullopt;
  return text;
}
