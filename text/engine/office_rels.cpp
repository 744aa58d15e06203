/*
 * Finds end tags, reads start-tag attributes and resolves Office package relationships over raw
 * text, without building a tree. findXMLEndTag and its two wrappers locate where an element
 * closes. xmlAttributes splits a start tag into name and value views, which xmlAttributeSpan,
 * xmlAttribute and xmlAttributeByLocal choose from, and xmlAttributeValue decodes the raw value.
 * parseRelationships walks a .rels part tag by tag through nextXMLTag, while relationshipsPartOf
 * and resolvePartTarget turn part names and targets into package paths.
 */
#include "text/engine/office_rels.h"

#include <algorithm>

#include "text/engine/xml_text.h"

namespace {

constexpr auto npos = std::string_view::npos;

}  // namespace

size_t findXMLEndTag(std::string_view s, size_t from, std::string_view name) {
  const std::string open = "</" + std::string(name);
  for (size_t at = s.find(open, from); at != npos; at = s.find(open, at + 1)) {
    const size_t after = at + open.size();
    // The byte after the name must be '>' or white space, so for name "c" the text "</cx>" is
    // skipped; a match that reaches exactly the end of s is not taken, since its next byte cannot
    // be checked.
    if (after < s.size() && (s[after] == '>' || xmlSpace(s[after]))) return at;
  }
  return npos;
}

size_t findXMLEndTagOn(std::string_view s, size_t& from, std::string_view name) {
  const size_t at = findXMLEndTag(s, from, name);
  // When nothing is found, only the last name.size()+3 bytes ("</", the name and one byte) are
  // kept for the next call: for "p" over 100 bytes, from becomes at least 96. max stops from
  // moving back, and min guards a text shorter than that.
  if (at == npos) from = std::max(from, s.size() - std::min(s.size(), name.size() + 3));
  return at;
}

size_t findXMLElementEnd(std::string_view s, size_t from, std::string_view name) {
  const size_t end = findXMLEndTag(s, from, name);
  const size_t close = end == npos ? npos : s.find('>', end);
  return close == npos ? npos : close + 1;
}

std::vector<std::pair<std::string_view, std::string_view>> xmlAttributes(std::string_view tag) {
  std::vector<std::pair<std::string_view, std::string_view>> out;
  size_t i = 1;
  while (i < tag.size() && xmlNameChar(static_cast<unsigned char>(tag[i]))) ++i;  // the element's name
  for (;;) {
    while (i < tag.size() && xmlSpace(tag[i])) ++i;
    const size_t nameStart = i;
    while (i < tag.size() && xmlNameChar(static_cast<unsigned char>(tag[i]))) ++i;
    if (i == nameStart) return out;  // "/>", ">" or something that is no attribute
    const std::string_view attr = tag.substr(nameStart, i - nameStart);
    while (i < tag.size() && xmlSpace(tag[i])) ++i;
    // Parsing stops at the first attribute that is not a name, '=' and a quoted value, and keeps
    // those read before it.
    if (i >= tag.size() || tag[i] != '=') return out;
    ++i;
    while (i < tag.size() && xmlSpace(tag[i])) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return out;
    const char quote = tag[i++];
    // A '>' inside the quotes belongs to the value, so "a > b" is read whole; the value stays a
    // view into tag.
    const size_t close = tag.find(quote, i);
    if (close == npos) return out;
    out.emplace_back(attr, tag.substr(i, close - i));
    i = close + 1;
  }
}

std::optional<std::pair<size_t, size_t>> xmlAttributeSpan(std::string_view tag, std::string_view name) {
  for (const auto& [attr, value] : xmlAttributes(tag)) {
    // The value is a view into tag, so its offset is the pointer difference; only the first
    // attribute of that name counts.
    if (attr == name) return std::make_pair(static_cast<size_t>(value.data() - tag.data()), value.size());
  }
  return std::nullopt;
}

std::optional<std::string> xmlAttributeValue(std::string_view raw) {
  std::string out;
  for (size_t i = 0; i < raw.size();) {
    const char c = raw[i];
    if (c == '&') {
      // A reference that xmlReadReference cannot read, such as "&bad;", makes the whole value
      // nullopt.
      if (!xmlReadReference(raw, i, &out)) return std::nullopt;
      continue;
    }
    if (c == '<') return std::nullopt;
    if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;  // one line end
    // Literal white space becomes a space, but a character written as a reference does not:
    // "b&#10;c\td" reads "b\nc d".
    out += xmlSpace(c) ? ' ' : c;
    ++i;
  }
  return out;
}

std::optional<std::string> xmlAttribute(std::string_view tag, std::string_view name) {
  const auto span = xmlAttributeSpan(tag, name);
  if (!span) return std::nullopt;
  return xmlAttributeValue(tag.substr(span->first, span->second));
}

std::optional<std::string> xmlAttributeByLocal(std::string_view tag, std::string_view local) {
  for (const auto& [name, raw] : xmlAttributes(tag)) {
    // Only the first match is used, and the whole local name must be equal: "w:xpathx" does not
    // match "xpath".
    if (xmlLocalName(name) == local) return xmlAttributeValue(raw);
  }
  return std::nullopt;
}

std::vector<PackageRelationship> parseRelationships(std::string_view rels) {
  std::vector<PackageRelationship> out;
  XMLTag tag;
  for (size_t pos = 0; nextXMLTag(rels, pos, tag);) {
    // Tags are matched by local name, so a prefixed x:Relationship counts.
    if (tag.End || tag.Local != "Relationship") continue;
    std::optional<std::string> type = xmlAttribute(tag.Text, "Type");
    std::optional<std::string> target = xmlAttribute(tag.Text, "Target");
    // A Type or Target that is missing, empty or unreadable drops the relationship.
    if (!type || !target || type->empty() || target->empty()) continue;
    // External only when TargetMode decodes to exactly "External"; a missing Id becomes empty.
    out.push_back({std::move(*type), std::move(*target), xmlAttribute(tag.Text, "TargetMode") == "External",
                   xmlAttribute(tag.Text, "Id").value_or("")});
  }
  return out;
}

std::string relationshipsPartOf(std::string_view part) {
  const size_t slash = part.rfind('/');
  // folder keeps its trailing slash; a name with no slash has an empty folder, so "top.xml" gives
  // "_rels/top.xml.rels".
  const std::string_view folder = slash == npos ? std::string_view() : part.substr(0, slash + 1);
  const std::string_view file = slash == npos ? part : part.substr(slash + 1);
  return std::string(folder) + "_rels/" + std::string(file) + ".rels";
}

std::string resolvePartTarget(std::string_view part, std::string_view target) {
  std::string path;
  // A target that starts with '/' is taken from the package root; any other target is added to the
  // part's folder.
  if (!target.starts_with('/')) {
    const size_t slash = part.rfind('/');
    if (slash != npos) path = part.substr(0, slash + 1);
  }
  path += target;
  std::vector<std::string_view> segments;
  const std::string_view all = path;
  // Using <= visits the last segment, and an empty path once; empty and "." segments, including
  // the one before a leading '/', are dropped.
  for (size_t at = 0; at <= all.size();) {
    size_t end = all.find('/', at);
    if (end == npos) end = all.size();
    const std::string_view seg = all.substr(at, end - at);
    // For "xl/worksheets/sheet1.xml" and "../tables/table1.xml" the segments go xl, worksheets,
    // back to xl, then tables and table1.xml.
    if (seg == "..") {
      // A ".." above the root makes the result empty: "../x.xml" from the package's own part gives
      // "".
      if (segments.empty()) return {};
      segments.pop_back();
    } else if (!seg.empty() && seg != ".") {
      segments.push_back(seg);
    }
    at = end + 1;
  }
  std::string out;
  for (std::string_view seg : segments) {
    if (!out.empty()) out += '/';
    out += seg;
  }
  return out;
}
