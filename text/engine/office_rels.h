#pragma once
// The few pieces of an Office package's structure that the conversion looks up: the tags of an
// XML part one by one, an attribute of a start tag, and the relationships (_rels/*.rels) that
// lead from one part to another.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One tag, comment, processing instruction, CDATA section or declaration of an XML text.
struct XMLTag {
  std::string_view Text;   // from "<" to ">" inclusive
  std::string_view Name;   // the qualified name ("x:c"); empty for what is not an element tag
  std::string_view Local;  // the name after its prefix ("c")
  bool End{false};         // "</c>"
  bool Empty{false};       // "<c/>"
};

// A qualified name's part after its prefix ("x:c" gives "c").
std::string_view xmlLocalName(std::string_view name);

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

// Where the end tag of the element named name starts, at or after from; npos when it is not in s.
size_t findXMLEndTag(std::string_view s, size_t from, std::string_view name);
// findXMLEndTag over a text that grows piece by piece: when the end tag is not in s yet, from
// moves on to where it could still start, so that the next call looks at no byte twice.
size_t findXMLEndTagOn(std::string_view s, size_t& from, std::string_view name);
// Just past the ">" of that end tag; npos when it is not all in s.
size_t findXMLElementEnd(std::string_view s, size_t from, std::string_view name);

// The attributes of a start tag in order, each its name and its raw value (between the quotes).
std::vector<std::pair<std::string_view, std::string_view>> xmlAttributes(std::string_view tag);
// The raw value of an attribute of a start tag: its offset in the tag and its length.
std::optional<std::pair<size_t, size_t>> xmlAttributeSpan(std::string_view tag, std::string_view name);
// A raw attribute value as a parser reads it (see xmlAttribute).
std::optional<std::string> xmlAttributeValue(std::string_view raw);
// The attribute's value as a parser reads it (references resolved, white space characters read as
// spaces); nullopt when it is absent or its references are not well-formed.
std::optional<std::string> xmlAttribute(std::string_view tag, std::string_view name);

struct PackageRelationship {
  std::string Type;
  std::string Target;
  bool External{false};
  std::string Id;
};

// The relationships of a .rels part, in order; those without a type or a target are left out.
std::vector<PackageRelationship> parseRelationships(std::string_view rels);

// The part that holds the relationships of part ("" for the package's own): "a/b.xml" gives
// "a/_rels/b.xml.rels", "" gives "_rels/.rels".
std::string relationshipsPartOf(std::string_view part);

// The part name that a relationship of part ("" for the package's own) leads to: relative to the
// part's folder, or from the package's root when it starts with "/", "." and ".." resolved; empty
// when it leads out of the package.
std::string resolvePartTarget(std::string_view part, std::string_view target);
