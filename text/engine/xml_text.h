#pragma once
// XML character data: escaping text for an element's content, and taking the text out of one
// simple element.
//
// xmlEscapeTo writes "&amp;", "&lt;", "&gt;", "&#34;" and "&#39;" for the five special
// characters, "&#x9;", "&#xA;" and "&#xD;" for tab, line feed and carriage return, and U+FFFD
// for every code point that XML does not allow (and for invalid UTF-8); the rest is copied.
//
// xmlElementText reads "<name attributes>character data</name>": the start tag must end at its
// first ">" (no ">" inside an attribute value), the names must match, and the character data
// must be well-formed (no markup but CDATA sections, which stand for their text; the five
// predefined entities and numeric character references of allowed code points are resolved; a
// literal CR LF or CR is read as LF, as XML reads line ends, while a reference to CR gives CR).
// Anything else gives nullopt. xmlElementTextTo appends the text to out instead and returns false
// (out as it was) where xmlElementText gives nullopt.
#include <optional>
#include <string>
#include <string_view>

void xmlEscapeTo(std::string& out, std::string_view text);
std::string xmlEscape(std::string_view text);

std::optional<std::string> xmlElementText(std::string_view element);
bool xmlElementTextTo(std::string& out, std::string_view element);

// A code point that may appear in an XML 1.0 document.
bool xmlAllowedChar(char32_t c);

// The offset of the first byte of s that does not start a valid UTF-8 sequence of an allowed
// code point (a literal U+FFFD is one), or npos when there is none.
size_t xmlFirstBadChar(std::string_view s);

// Resolves the reference at s[i] ('&'), advancing i past its ';'. False when it is not one of
// the predefined entities or a numeric reference of an allowed code point.
bool xmlReadReference(std::string_view s, size_t& i, std::string* out);

// XML white space: these four characters only.
inline bool xmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// XML name characters, ASCII rules; bytes of multi-byte UTF-8 are accepted as name characters.
inline bool xmlNameStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}
inline bool xmlNameChar(unsigned char c) {
  return xmlNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}
