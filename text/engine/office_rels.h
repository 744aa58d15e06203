#pragma once
// The few pieces of an Office package's structure that the conversion looks up: the end tag of
// an element, an attribute of a start tag, and the relationships (_rels/*.rels) that lead from
// one part to another. The tags of a part one by one: xml_reader.h.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/engine/xml_reader.h"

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
// The same for the first attribute whose name after its prefix is local ("w:xpath" for "xpath").
std::optional<std::string> xmlAttributeByLocal(std::string_view tag, std::string_view local);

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
