#pragma once
// Reading an XML text tag by tag, without a parser: what every scan of the conversion uses to tell
// markup from text.
//
// The one rule for what is no element tag: at a "<", "<!--" opens a comment up to "-->",
// "<![CDATA[" a CDATA section up to "]]>", "<?" a processing instruction up to "?>", and any other
// "<!" a declaration up to its first ">". Nothing inside one of these is markup: no element starts
// or ends there. An element tag ends at the first ">" outside its quoted attribute values.
#include <cstddef>
#include <string_view>

// One tag, comment, processing instruction, CDATA section or declaration of an XML text.
struct XMLTag {
  std::string_view Text;   // from "<" to ">" inclusive
  std::string_view Name;   // the qualified name ("x:c"); empty for what is not an element tag
  std::string_view Local;  // the name after its prefix ("c")
  bool End{false};         // "</c>"
  bool Empty{false};       // "<c/>"
};

// What closes the comment, CDATA section, instruction or declaration that rest starts with (a
// "<" first): "-->", "]]>", "?>" or ">"; empty when rest starts an element tag.
std::string_view xmlConstructClose(std::string_view rest);

// For the "<" at s[lt]: 0 when it starts an element tag; past the close of the comment, CDATA
// section, instruction or declaration it starts; npos when that close is not in s, or s ends
// before it is known which of these starts there ("<!-"). Inline: every scan asks it at every "<".
size_t xmlConstructEndAfterMark(std::string_view s, size_t lt);
inline size_t xmlConstructEnd(std::string_view s, size_t lt) {
  if (lt + 1 < s.size() && s[lt + 1] != '!' && s[lt + 1] != '?') return 0;
  return xmlConstructEndAfterMark(s, lt);
}

// A qualified name's part after its prefix ("x:c" gives "c").
std::string_view xmlLocalName(std::string_view name);
// A qualified name's prefix ("x:c" gives "x"); empty when it has none.
std::string_view xmlPrefix(std::string_view name);

// The next tag at or after pos, which then points past it. False when no tag starts there or the
// one that starts is not complete in s (pos then points at its "<", to read on from there once
// more text has come).
bool nextXMLTag(std::string_view s, size_t& pos, XMLTag& tag);

// nextXMLTag over a text that grows piece by piece: a tag that is not complete yet is looked at
// again only from where the last call stopped, not from its "<". Call next with the same text
// (more appended) and pos until it gives the tag; shift when the text loses bytes at its front.
class XMLTagReader {
 public:
  bool next(std::string_view s, size_t& pos, XMLTag& tag);
  void shift(size_t n);

 private:
  size_t lt_{std::string_view::npos};  // the "<" of the tag being completed
  size_t at_{0};                       // looked at up to here
  char quote_{0};
};
