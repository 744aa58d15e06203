/*
 * Checks that one XML document is well-formed. xmlFirstBadChar scans the bytes first; when it
 * reports no position, a Checker walks the document once with the cursor i. At each '<' it
 * dispatches to an end tag, comment, CDATA section, processing instruction or start tag, and
 * treats any other byte as the start of character data. A stack of open element names, which are
 * views into the document, matches end tags, and rootSeen refuses a second root. On failure the
 * cursor is left at the offending byte or at the '<' of the bad construct, and that offset goes
 * into the error message.
 */
#include "text/xml_check.h"

#include <cstring>
#include <vector>

#include "text/xml_text.h"

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

struct Checker {
  std::string_view s;
  size_t i{0};
  std::vector<std::string_view> open;
  bool rootSeen{false};

  bool at(std::string_view lit) const { return s.substr(i).starts_with(lit); }
  void skipSpace() { while (i < s.size() && isSpace(s[i])) ++i; }

  std::string_view name() {
    size_t start = i;
    // Returns empty without moving the cursor; callers take an empty name as failure. Any byte
    // from 0x80 up counts as a name byte, so UTF-8 names pass undecoded.
    if (i >= s.size() || !xmlNameStart(static_cast<unsigned char>(s[i]))) return {};
    while (i < s.size() && xmlNameChar(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(start, i - start);
  }

  // Skips to just past `end`; false when it never comes.
  bool skipPast(std::string_view end) {
    size_t k = s.find(end, i);
    if (k == std::string_view::npos) return false;
    i = k + end.size();
    return true;
  }

  // Character data up to the next '<'; outside the root only white space is allowed.
  bool text() {
    const char* base = s.data();
    // The whole run up to the next '<' (or to the end) is checked as one span.
    const void* lt = std::memchr(base + i, '<', s.size() - i);
    size_t end = lt ? static_cast<const char*>(lt) - base : s.size();
    std::string_view t = s.substr(i, end - i);
    // Text outside the root may only be white space; for "<a/>x" the cursor stays at 4, the start
    // of the span.
    if (open.empty()) {
      for (char c : t) if (!isSpace(c)) return false;
      i = end;
      return true;
    }
    for (size_t k = 0; k < t.size();) {
      auto b = static_cast<unsigned char>(t[k]);
      if (b == '&') {
        // On success xmlReadReference moves k past the ';'; on failure the cursor is left on the
        // '&'.
        if (!xmlReadReference(t, k, nullptr)) { i += k; return false; }
      } else if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') {
        i += k;
        return false;
      } else if (b == ']' && t.substr(k).starts_with("]]>")) {
        i += k;
        return false;
      } else {
        ++k;
      }
    }
    i = end;
    return true;
  }

  bool startTag() {
    ++i;  // '<'
    std::string_view n = name();
    if (n.empty()) return false;
    // The stack is empty and a root was already closed, so this element would be a second root.
    if (open.empty() && rootSeen) return false;  // a second root
    while (true) {
      size_t before = i;
      skipSpace();
      if (i >= s.size()) return false;
      if (s[i] == '>') { ++i; break; }
      if (at("/>")) {
        i += 2;
        if (open.empty()) rootSeen = true;
        return true;
      }
      // An attribute must follow white space: in "<a x='1'y='2'>" nothing is skipped before y, so
      // i equals before and the tag is refused.
      if (i == before || name().empty()) return false;
      skipSpace();
      if (i >= s.size() || s[i] != '=') return false;
      ++i;
      skipSpace();
      if (i >= s.size() || (s[i] != '"' && s[i] != '\'')) return false;
      char q = s[i++];
      // The value ends at the first matching quote, so the other quote character may appear inside
      // it.
      size_t close = s.find(q, i);
      if (close == std::string_view::npos) return false;
      std::string_view value = s.substr(i, close - i);
      for (size_t k = 0; k < value.size();) {
        auto b = static_cast<unsigned char>(value[k]);
        if (b == '<' || (b < 0x20 && b != '\t' && b != '\n' && b != '\r')) { i += k; return false; }
        if (b == '&') {
          if (!xmlReadReference(value, k, nullptr)) { i += k; return false; }
        } else {
          ++k;
        }
      }
      i = close + 1;
    }
    open.push_back(n);
    rootSeen = true;
    return true;
  }

  bool endTag() {
    i += 2;  // "</"
    std::string_view n = name();
    if (n.empty() || open.empty() || open.back() != n) return false;
    skipSpace();
    if (i >= s.size() || s[i] != '>') return false;
    ++i;
    open.pop_back();
    return true;
  }

  bool run() {
    // The UTF-8 byte-order mark is skipped only at the very start.
    if (at("\xEF\xBB\xBF")) i = 3;
    while (i < s.size()) {
      if (s[i] != '<') {
        if (!text()) return false;  // text() points at the bad character
        continue;
      }
      size_t start = i;
      bool ok;
      if (at("</")) {
        ok = endTag();
      } else if (at("<!--")) {
        i += 4;
        ok = skipPast("-->");
      } else if (at("<![CDATA[")) {
        i += 9;
        // A CDATA section outside the root element is refused.
        ok = !open.empty() && skipPast("]]>");
      } else if (at("<?")) {
        i += 2;
        // A processing instruction needs a target name, as in "<?xml".
        ok = !name().empty() && skipPast("?>");
      } else if (at("<!")) {
        ok = false;  // a document type declaration, or stray markup
      } else {
        ok = startTag();
      }
      if (!ok) {
        // The cursor goes back to the construct's '<', so the error offset names where it begins.
        i = start;
        return false;
      }
    }
    // An empty document fails because no root was seen; an unclosed element fails with the cursor
    // at the end, so the offset is the document's length.
    return rootSeen && open.empty();
  }
};

}  // namespace

Status checkXMLWellFormed(std::string_view doc) {
  size_t bad = xmlFirstBadChar(doc);
  if (bad == std::string_view::npos) {
    Checker c{doc};
    if (c.run()) return {};
    // For "<a><b></a>", endTag fails at the "</" and the cursor is reset to 6, giving "(6-bayt)".
    bad = c.i;
  }
  return fail("XML noto‘g‘ri (" + std::to_string(bad) + "-bayt)");
}
