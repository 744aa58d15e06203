/*
 * Reads the pivot cache definitions that a workbook's relationships name, and rewrites pivot parts
 * as new bytes. readPivotCaches finds each cache's source (a table name or a sheet range), its
 * fields, whether its calculated-field formulas can be scanned, and its records part; its
 * PivotCache values then feed convertedPivotCache and convertedPivotRecords. convertedPivotTables
 * scans the package's pivot table parts on its own. Every rewrite collects ByteEdits against the
 * original content and splices them in, so bytes outside the edited attribute values stay as they
 * were, and a TextConverter converts each distinct text once per call.
 */
#include "text/engine/office_pivots.h"

#include <algorithm>
#include <functional>
#include <set>
#include <span>
#include <unordered_map>
#include <utility>

#include "text/engine/office_rels.h"
#include "text/engine/office_xml.h"
#include "text/engine/sml_escape.h"
#include "text/engine/structured_refs.h"
#include "text/engine/xml_text.h"

namespace {

// The value of a prefixed "id" attribute (r:id under any prefix): a relationship's Id.
std::optional<std::string> relationshipId(std::string_view tag) {
  // The first attribute whose name ends in ":id" wins; a bare "id" or "sheetId" does not match.
  for (const auto& [name, raw] : xmlAttributes(tag)) {
    if (name.ends_with(":id")) return xmlAttributeValue(raw);
  }
  return std::nullopt;
}

// Bytes from 0x80 up count as name characters, so a UTF-8 name such as a Cyrillic one reads as a
// single bare name.
bool fieldNameStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
bool fieldNameChar(unsigned char c) { return fieldNameStart(c) || (c >= '0' && c <= '9') || c == '.'; }

// Calls visit(at, size, name) for each field a calculated field's formula names: a quoted name
// ('Sales amount', "''" an apostrophe) or a bare one that no "(" follows (a function). Strings
// ("…") are skipped. False when the formula holds what a field formula does not (references,
// brackets) or a quote is not closed: then no rename can be sure to follow it.
bool forEachFieldName(std::string_view f, const std::function<void(size_t, size_t, std::string)>& visit) {
  // Every branch advances i, so the scan always ends; the visited spans come in increasing order
  // and never overlap.
  for (size_t i = 0; i < f.size();) {
    const auto c = static_cast<unsigned char>(f[i]);
    // A doubled quote inside a quoted run is one character of it: 'it''s' gives the name "it's"
    // and a visited size of 7, both outer quotes included.
    if (c == '"' || c == '\'') {
      std::string name;
      size_t j = i + 1;
      for (;; ++j) {
        // A quote with no closing partner makes the whole formula unreadable.
        if (j >= f.size()) return false;
        if (f[j] != static_cast<char>(c)) {
          name += f[j];
        } else if (j + 1 < f.size() && f[j + 1] == static_cast<char>(c)) {
          name += f[++j];
        } else {
          break;
        }
      }
      // Only apostrophe-quoted runs are field names; a double-quoted run is a string constant and
      // is skipped.
      if (c == '\'') visit(i, j + 1 - i, std::move(name));
      i = j + 1;
    } else if (c >= '0' && c <= '9') {
      while (i < f.size() && (fieldNameChar(static_cast<unsigned char>(f[i])) ||
                              ((f[i] == '+' || f[i] == '-') && (f[i - 1] == 'E' || f[i - 1] == 'e')))) {
        ++i;
      }
    } else if (fieldNameStart(c)) {
      size_t j = i;
      while (j < f.size() && fieldNameChar(static_cast<unsigned char>(f[j]))) ++j;
      size_t next = j;
      while (next < f.size() && xmlSpace(f[next])) ++next;
      if (next == f.size() || f[next] != '(') visit(i, j - i, std::string(f.substr(i, j - i)));
      i = j;
    } else if (c == '[' || c == ']' || c == '!' || c == '#' || c == '$') {
      return false;
    } else {
      ++i;
    }
  }
  return true;
}

// The formula with the fields of renamed (by old name, case-folded) named by their new names,
// quoted; nullopt when it names none of them.
std::optional<std::string> renamedFormula(std::string_view f, const std::map<std::string, std::string>& renamed) {
  // Copies the stretches between matched names unchanged and writes each renamed field quoted,
  // with its apostrophes doubled. For example, with Soni renamed Сони, "Soni*2+'Hudud'" becomes
  // "'Сони'*2+..." whether or not the old name was quoted.
  std::string out;
  size_t copied = 0;
  forEachFieldName(f, [&](size_t at, size_t size, std::string name) {
    // Lookup is by the unescaped, case-folded old name, so 'soni' in a formula still matches a
    // field written "Soni".
    auto to = renamed.find(foldName(smlUnescape(name)));
    if (to == renamed.end()) return;
    out.append(f, copied, at - copied);
    out += '\'';
    for (char ch : smlUnescape(to->second)) out.append(ch == '\'' ? 2 : 1, ch);
    out += '\'';
    copied = at + size;
  });
  // Every visited span has a size of at least one, so copied stays 0 only when no name matched.
  if (copied == 0) return std::nullopt;
  out.append(f, copied);
  return out;
}

// Bytes of a part to write anew: [At, At + Size) becomes Text.
struct ByteEdit {
  size_t At{0}, Size{0};
  std::string Text;
};

// Sorts by start so the edits can arrive in any order; the edits must not overlap, or e.At -
// copied would run backwards.
std::string applied(std::string_view content, std::vector<ByteEdit>& edits) {
  std::stable_sort(edits.begin(), edits.end(), [](const ByteEdit& a, const ByteEdit& b) { return a.At < b.At; });
  std::string out;
  size_t copied = 0;
  for (const ByteEdit& e : edits) {
    out.append(content, copied, e.At - copied);
    out += e.Text;
    copied = e.At + e.Size;
  }
  out.append(content, copied);
  return out;
}

// The attribute of a tag at its place in content, converted as text when it converts.
void convertAttribute(std::string_view content, std::string_view tag, std::string_view name, const std::function<std::string(const std::string&)>& convert,
                      std::vector<ByteEdit>& edits) {
  // The span is relative to the tag, and the tag is a view into content, so the tag's offset
  // within content is added to place the edit in the whole part.
  const auto span = xmlAttributeSpan(tag, name);
  if (!span) return;
  const std::optional<std::string> value = xmlAttributeValue(tag.substr(span->first, span->second));
  // Empty or unchanged values add no edit, so a part with nothing to convert ends up with no edits
  // and is not rewritten.
  if (!value || value->empty()) return;
  std::string to = convert(*value);
  if (to == *value) return;
  edits.push_back({static_cast<size_t>(tag.data() - content.data()) + span->first, span->second, xmlEscape(to)});
}

// Converts texts as cells, each distinct text once.
class TextConverter {
 public:
  // options_ is held by reference, so the SmartOptions must outlive the converter.
  TextConverter(Direction direction, const SmartOptions& options, const KeptTexts* kept = nullptr)
      : direction_(direction), options_(options), kept_(kept) {}
  std::string operator()(const std::string& text) {
    // A kept text comes back as it is and is never converted or cached.
    if (kept_ && kept_->contains(text)) return text;
    // try_emplace inserts an empty slot only the first time a text is seen; later calls reuse its
    // converted value.
    auto [at, fresh] = done_.try_emplace(text);
    if (fresh) at->second = convertedSpreadsheetText(text, direction_, options_);
    return at->second;
  }

 private:
  Direction direction_;
  const SmartOptions& options_;
  const KeptTexts* kept_;
  std::unordered_map<std::string, std::string> done_;
};

// The attributes of a pivot table's element that hold its own captions.
std::span<const std::string_view> pivotCaptions(std::string_view element) {
  // The arrays are static, so the returned span stays valid after the call; any other element gets
  // an empty span and no attribute is converted. The table's own "name" is not listed, so it never
  // converts.
  static constexpr std::string_view table[] = {"rowHeaderCaption", "colHeaderCaption", "dataCaption",
                                               "grandTotalCaption", "errorCaption", "missingCaption"};
  static constexpr std::string_view field[] = {"name", "subtotalCaption"};
  static constexpr std::string_view named[] = {"name"};
  static constexpr std::string_view item[] = {"n"};
  if (element == "pivotTableDefinition") return table;
  if (element == "pivotField") return field;
  if (element == "dataField") return named;
  if (element == "item") return item;
  return {};
}

// A single pass over the definition. The cacheFields flag is set before end tags are skipped, so
// its closing tag clears it and cacheField tags outside that element are ignored.
void readCache(PivotCache& cache, const std::map<std::string, std::string>& sheets) {
  XMLTag tag;
  bool worksheet = false, fields = false;
  for (size_t pos = 0; nextXMLTag(cache.Content, pos, tag);) {
    if (tag.Local == "cacheFields") fields = !tag.End && !tag.Empty;
    if (tag.End) continue;
    if (tag.Local == "cacheSource") {
      // A cacheSource with no type counts as a worksheet source.
      worksheet = xmlAttribute(tag.Text, "type").value_or("worksheet") == "worksheet";
    } else if (tag.Local == "worksheetSource" && worksheet) {
      // A worksheetSource with a relationship id reads another workbook; the cache then keeps no
      // table, sheet or range.
      cache.Internal = !relationshipId(tag.Text);
      if (!cache.Internal) continue;
      if (auto name = xmlAttribute(tag.Text, "name")) {
        cache.Table = foldName(*name);
        continue;
      }
      std::string ref = xmlAttribute(tag.Text, "ref").value_or("");
      // "$A$1:$F$4" becomes "A1:F4" before it is parsed.
      std::erase(ref, '$');
      auto sheet = sheets.find(foldName(xmlAttribute(tag.Text, "sheet").value_or("")));
      // A range is kept only when its sheet name resolves and First is at or above and left of
      // Last; otherwise Sheet stays empty, even though the source is internal.
      if (sheet != sheets.end() && parseRange(ref, cache.First, cache.Last) && cache.First.first <= cache.Last.first &&
          cache.First.second <= cache.Last.second) {
        cache.Sheet = sheet->second;
      }
    } else if (tag.Local == "cacheField" && fields) {
      PivotField& f = cache.Fields.emplace_back(PivotField{xmlAttribute(tag.Text, "name"), false});
      // The attribute's presence alone marks the field as calculated; one formula that cannot be
      // read or scanned marks the whole cache unreadable.
      if (xmlAttributeSpan(tag.Text, "formula")) {
        f.Calculated = true;
        const std::optional<std::string> formula = xmlAttribute(tag.Text, "formula");
        if (!formula || !forEachFieldName(*formula, [](size_t, size_t, std::string) {})) cache.FormulasReadable = false;
      }
    }
  }
}

}  // namespace

// Wraps the text as a shared-string item, so smartXML converts it exactly as it would a cell. The
// substring drops "<si>" (4 bytes) and "</si>" (5 bytes), leaving the <t> element, whose text is
// read back; if it cannot be read, the input is returned unchanged.
std::string convertedSpreadsheetText(std::string_view text, Direction direction, const SmartOptions& options) {
  if (text.empty()) return {};
  static constexpr std::string_view open = "<si><t xml:space=\"preserve\">", close = "</t></si>";
  std::string xml(open);
  xmlEscapeTo(xml, text);
  xml += close;
  const std::string out = smartXML(xml, direction, options, XMLForm::SpreadsheetML);  // its tags stay byte for byte
  std::optional<std::string> converted = xmlElementText(std::string_view(out).substr(4, out.size() - 4 - 5));
  return converted ? std::move(*converted) : std::string(text);
}

// For example, a 30-byte a against a 3-byte b gives 30 / 7 = 4 > 3, so the answer is false without
// unescaping either one.
bool sameSpreadsheetText(std::string_view a, std::string_view b) {
  if (a == b) return true;
  // A text stands for at most its own bytes and at least a seventh of them (an escape of 7 bytes
  // for one character): a long header is not read again for every short name held against it.
  if (a.size() / 7 > b.size() || b.size() / 7 > a.size()) return false;
  return smlUnescape(a) == smlUnescape(b);
}

// Checkpoints run before the workbook's relationships, the workbook part, each cache definition
// and each cache's own relationships are read. A failing checkpoint ends the call with its error,
// and unreadable parts are skipped silently. The seen set dedupes cache parts and also records
// parts across all caches.
Result<std::vector<PivotCache>> readPivotCaches(const PackageView& package, std::string_view workbook,
                                                const Checkpoint& checkpoint) {
  std::vector<PivotCache> out;
  const std::string relsPart = relationshipsPartOf(workbook);
  // With no workbook or no relationships part, the result is empty and no checkpoint runs.
  if (workbook.empty() || !package.has(relsPart)) return out;
  if (auto s = passCheckpoint(checkpoint); !s) return fail(s.error());
  const std::optional<std::string> rels = package.readAll(relsPart);
  if (!rels) return out;
  std::vector<std::string> parts;
  std::set<std::string, std::less<>> seen;
  std::map<std::string, std::string> sheetById;
  for (const PackageRelationship& r : parseRelationships(*rels)) {
    if (r.External) continue;
    std::string part = resolvePartTarget(workbook, r.Target);
    if (r.Type.ends_with("/pivotCacheDefinition") && part.ends_with(".xml") && !seen.contains(part) &&
        package.has(part)) {
      seen.insert(part);
      parts.push_back(std::move(part));
    } else if (r.Type.ends_with("/worksheet")) {
      sheetById[r.Id] = std::move(part);
    }
  }
  // With no caches, the workbook part is never read.
  if (parts.empty()) return out;
  std::map<std::string, std::string> sheets;  // by name, case-folded
  if (auto s = passCheckpoint(checkpoint); !s) return fail(s.error());
  if (const std::optional<std::string> book = readXMLPart(package, workbook)) {
    XMLTag tag;
    for (size_t pos = 0; nextXMLTag(*book, pos, tag);) {
      if (tag.End || tag.Local != "sheet") continue;
      auto name = xmlAttribute(tag.Text, "name");
      auto id = relationshipId(tag.Text);
      // A sheet counts only when it has a name and a relationship to a worksheet; try_emplace
      // keeps the first of two sheets whose names fold alike.
      if (auto part = id ? sheetById.find(*id) : sheetById.end(); name && part != sheetById.end()) {
        sheets.try_emplace(foldName(*name), part->second);
      }
    }
  }
  for (std::string& part : parts) {
    if (auto s = passCheckpoint(checkpoint); !s) return fail(s.error());
    std::optional<std::string> content = readXMLPart(package, part);
    if (!content) continue;
    PivotCache& cache = out.emplace_back(PivotCache{std::move(part), std::move(*content)});
    readCache(cache, sheets);
    const std::string own = relationshipsPartOf(cache.Part);
    // Only a cache of this workbook's cells gets a records part, since only its items copy cells.
    if (!cache.Internal || !package.has(own)) continue;
    if (auto s = passCheckpoint(checkpoint); !s) return fail(s.error());
    for (const PackageRelationship& r : parseRelationships(package.readAll(own).value_or(""))) {
      std::string records = resolvePartTarget(cache.Part, r.Target);
      // The first records relationship not already claimed wins, so a records part shared by two
      // caches goes to the first one only.
      if (r.External || !r.Type.ends_with("/pivotCacheRecords") || !records.ends_with(".xml") || seen.contains(records)) continue;
      seen.insert(records);
      cache.Records = std::move(records);
      break;
    }
  }
  return out;
}

// The renamed fields are keyed by their unescaped, case-folded old names for formula lookup, and
// their new names are written as given. Renames whose index is past the fields, or whose field has
// no name, are dropped.
std::optional<std::string> convertedPivotCache(const PivotCache& cache, const std::map<size_t, std::string>& renames,
                                               const KeptTexts& kept, Direction direction, const SmartOptions& options) {
  std::map<std::string, std::string> byOld;  // the renamed fields by their old names, case-folded
  for (const auto& [index, name] : renames) {
    if (index < cache.Fields.size() && cache.Fields[index].Name) byOld[foldName(smlUnescape(*cache.Fields[index].Name))] = name;
  }
  TextConverter convert(direction, options, &kept);
  std::vector<ByteEdit> edits;
  const std::string_view content = cache.Content;
  XMLTag tag;
  bool fields = false;
  size_t field = 0;  // the index of the next field
  for (size_t pos = 0; nextXMLTag(content, pos, tag);) {
    if (tag.Local == "cacheFields") fields = !tag.End && !tag.Empty;
    // Only tags inside cacheFields are edited, so shared items elsewhere in the part are left
    // alone.
    if (tag.End || !fields) continue;
    const size_t at = static_cast<size_t>(tag.Text.data() - content.data());
    if (tag.Local == "cacheField") {
      // The index advances on every cacheField, calculated ones included, so it matches the order
      // of the fields readCache collected.
      auto to = renames.find(field++);
      if (auto span = xmlAttributeSpan(tag.Text, "name"); span && to != renames.end()) {
        edits.push_back({at + span->first, span->second, xmlEscape(to->second)});
      }
      auto span = xmlAttributeSpan(tag.Text, "formula");
      std::optional<std::string> formula = xmlAttribute(tag.Text, "formula");
      if (span && formula && !byOld.empty()) {
        if (std::optional<std::string> f = renamedFormula(*formula, byOld)) edits.push_back({at + span->first, span->second, xmlEscape(*f)});
      }
    } else if (tag.Local == "s" && cache.Internal) {
      convertAttribute(content, tag.Text, "v", convert, edits);
    }
  }
  if (edits.empty()) return std::nullopt;
  return applied(content, edits);
}

// A single converter serves every cache, so a text shared by several records parts converts once.
// Only caches that found a records part are read, and a part appears in the result only when
// something in it changed.
Result<std::map<std::string, std::string, std::less<>>> convertedPivotRecords(const PackageView& package,
                                                                              const std::vector<PivotCache>& caches,
                                                                              const KeptTexts& kept, Direction direction,
                                                                              const SmartOptions& options,
                                                                              const Checkpoint& checkpoint) {
  std::map<std::string, std::string, std::less<>> out;
  TextConverter convert(direction, options, &kept);
  for (const PivotCache& cache : caches) {
    if (cache.Records.empty()) continue;
    if (auto s = passCheckpoint(checkpoint); !s) return fail(s.error());
    const std::optional<std::string> content = readXMLPart(package, cache.Records);
    if (!content) continue;
    std::vector<ByteEdit> edits;
    XMLTag tag;
    for (size_t pos = 0; nextXMLTag(*content, pos, tag);) {
      if (!tag.End && tag.Local == "s") convertAttribute(*content, tag.Text, "v", convert, edits);
    }
    if (!edits.empty()) out[cache.Records] = applied(*content, edits);
  }
  return out;
}

// Finds pivot tables by path rather than through relationships. It has no kept set, so every
// listed caption converts.
Result<std::map<std::string, std::string, std::less<>>> convertedPivotTables(const PackageView& package,
                                                                             Direction direction,
                                                                             const SmartOptions& options,
                                                                             const Checkpoint& checkpoint) {
  std::map<std::string, std::string, std::less<>> out;
  TextConverter convert(direction, options);
  for (const std::string& part : package.names()) {
    // Skips anything inside a _rels folder even when its name ends in ".xml".
    if (!part.starts_with("xl/pivotTables/") || !part.ends_with(".xml") || part.find("/_rels/") != std::string::npos) continue;
    if (auto s = passCheckpoint(checkpoint); !s) return fail(s.error());
    const std::optional<std::string> content = readXMLPart(package, part);
    if (!content) continue;
    std::vector<ByteEdit> edits;
    XMLTag tag;
    for (size_t pos = 0; nextXMLTag(*content, pos, tag);) {
      if (tag.End) continue;
      for (std::string_view name : pivotCaptions(tag.Local)) convertAttribute(*content, tag.Text, name, convert, edits);
    }
    if (!edits.empty()) out[part] = applied(*content, edits);
  }
  return out;
}
