#include "text/engine/office_tables.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "text/engine/office_rels.h"
#include "text/engine/office_xml.h"
#include "text/engine/xml_check.h"
#include "text/engine/xml_text.h"

namespace {

constexpr std::string_view sharedStringsPart = "xl/sharedStrings.xml";

// The text a cell shows of a shared-string item or an inline string: its text elements joined,
// those of phonetic runs left out; nullopt when one cannot be read.
std::optional<std::string> cellText(std::string_view element) {
  std::string text;
  int phonetic = 0;
  XMLTag tag;
  for (size_t pos = 0; nextXMLTag(element, pos, tag);) {
    if (tag.Local == "rPh" && !tag.Empty) phonetic += tag.End ? -1 : 1;
    if (tag.Local != "t" || tag.End || tag.Empty || phonetic > 0) continue;
    const size_t start = static_cast<size_t>(tag.Text.data() - element.data());
    const size_t end = findXMLElementEnd(element, pos, tag.Name);
    if (end == std::string_view::npos || !xmlElementTextTo(text, element.substr(start, end - start))) return std::nullopt;
    pos = end;
  }
  return text;
}

// A cell of a header row whose text the conversion changes: a shared string (by index) or an
// inline string (its element).
struct HeaderValue {
  std::optional<uint64_t> Shared;
  std::string Inline;
};

// Reads a worksheet piece by piece up to its last wanted header row and keeps the wanted cells'
// values. Only the bytes from the construct being read on are kept.
class SheetScan {
 public:
  explicit SheetScan(std::set<Cell> wanted) : wanted_(std::move(wanted)) {
    for (const Cell& c : wanted_) lastRow_ = std::max(lastRow_, c.first);
  }

  // False once nothing more is wanted.
  bool add(std::string_view piece) {
    buf_.append(piece);
    size_t pos = 0;
    XMLTag tag;
    while (!done_) {
      const size_t at = pos;
      if (!nextXMLTag(buf_, pos, tag)) break;
      if (tag.Local == "sheetData" && tag.End) done_ = true;
      if (tag.End) continue;
      if (tag.Local == "row") {
        cursor_.row(tag.Text);
        if (cursor_.Row > lastRow_) done_ = true;
      } else if (tag.Local == "c") {
        const CellCursor before = cursor_;
        const Cell cell = cursor_.cell(tag.Text);
        if (!wanted_.contains(cell) || tag.Empty) continue;
        const size_t end = findXMLEndTag(buf_, pos, tag.Name);
        if (end == std::string_view::npos) {  // the rest of the cell is still to come
          cursor_ = before;
          pos = at;
          break;
        }
        keep(cell, xmlAttribute(tag.Text, "t").value_or(""), std::string_view(buf_).substr(pos, end - pos));
        pos = end;
      }
    }
    buf_.erase(0, pos);
    return !done_;
  }

  std::map<Cell, HeaderValue> Values;

 private:
  void keep(const Cell& cell, const std::string& type, std::string_view inner) {
    if (type == "s") {
      XMLTag tag;
      for (size_t pos = 0; nextXMLTag(inner, pos, tag);) {
        if (tag.Local != "v" || tag.End || tag.Empty) continue;
        const size_t end = inner.find('<', pos);
        if (std::optional<uint64_t> index = parseDecimal(inner.substr(pos, end == std::string_view::npos ? 0 : end - pos))) {
          Values[cell].Shared = *index;
        }
        return;
      }
    } else if (type == "inlineStr") {
      for (std::string_view m : xmlMatches(XMLPattern::Paragraph, inner)) {
        XMLTag start;
        size_t at = 0;
        if (nextXMLTag(m, at, start) && start.Local == "is") {
          Values[cell].Inline = std::string(m);
          return;
        }
      }
    }
  }

  std::set<Cell> wanted_;
  uint64_t lastRow_{0};
  CellCursor cursor_;
  bool done_{false};
  std::string buf_;
};

// Reads the shared strings piece by piece up to the last wanted item and keeps the wanted items.
class SharedStringsScan {
 public:
  explicit SharedStringsScan(std::set<uint64_t> wanted) : wanted_(std::move(wanted)) {}

  bool add(std::string_view piece) {
    buf_.append(piece);
    size_t pos = 0;
    XMLTag tag;
    while (!wanted_.empty() && count_ <= *wanted_.rbegin()) {
      const size_t at = pos;
      if (!nextXMLTag(buf_, pos, tag)) break;
      if (tag.Local != "si" || tag.End) continue;
      if (wanted_.contains(count_) && !tag.Empty) {
        const size_t end = findXMLElementEnd(buf_, pos, tag.Name);
        if (end == std::string_view::npos) {
          pos = at;
          break;
        }
        Items[count_] = buf_.substr(at, end - at);
        pos = end;
      }
      ++count_;
    }
    buf_.erase(0, pos);
    return !wanted_.empty() && count_ <= *wanted_.rbegin();
  }

  std::map<uint64_t, std::string> Items;

 private:
  std::set<uint64_t> wanted_;
  uint64_t count_{0};
  std::string buf_;
};

struct Column {
  size_t At{0}, Size{0};  // the raw value of its name in the part
  std::optional<std::string> Name;
  std::optional<std::string> New;  // the name it takes, when it follows its header cell
};

struct Table {
  std::string Part;
  std::string Sheet;
  std::string Content;
  std::string Name;  // as formulas name it (its display name), case-folded
  bool Ranged{false}, Header{false};
  Cell First, Last;
  std::vector<Column> Columns;
};

// The table's name, range, header row and columns; false when it cannot be read.
bool readTable(const PackageView& package, Table& t) {
  std::optional<std::string> content = package.readAll(t.Part);
  if (!content || !checkXMLWellFormed(*content)) return false;
  t.Content = std::move(*content);
  bool table = false;
  XMLTag tag;
  for (size_t pos = 0; nextXMLTag(t.Content, pos, tag);) {
    if (tag.End) continue;
    if (tag.Local == "table" && !table) {
      table = true;
      t.Name = foldName(xmlAttribute(tag.Text, "displayName").value_or(xmlAttribute(tag.Text, "name").value_or("")));
      const std::string ref = xmlAttribute(tag.Text, "ref").value_or("");
      const size_t colon = ref.find(':');
      t.Ranged = parseCell(ref.substr(0, colon), t.First) &&
                 parseCell(colon == std::string::npos ? ref : ref.substr(colon + 1), t.Last);
      t.Header = t.Ranged && xmlAttribute(tag.Text, "headerRowCount").value_or("1") != "0";
    } else if (tag.Local == "tableColumn" && table) {
      Column c;
      if (auto span = xmlAttributeSpan(tag.Text, "name")) {
        c.At = static_cast<size_t>(tag.Text.data() - t.Content.data()) + span->first;
        c.Size = span->second;
        c.Name = xmlAttribute(tag.Text, "name");
      }
      t.Columns.push_back(std::move(c));
    }
  }
  return table;
}

// Every table part that a worksheet's relationships name, with its sheet.
Result<std::vector<Table>> findTables(const PackageView& package, const Checkpoint& checkpoint) {
  std::vector<Table> tables;
  std::set<std::string, std::less<>> seen;
  for (const std::string& sheet : package.names()) {
    if (!sheet.starts_with("xl/worksheets/") || !sheet.ends_with(".xml")) continue;
    const std::string relsPart = relationshipsPartOf(sheet);
    if (!package.has(relsPart)) continue;
    if (checkpoint) {
      if (auto s = checkpoint(); !s) return fail(s.error());
    }
    const std::optional<std::string> rels = package.readAll(relsPart);
    if (!rels) continue;
    for (const PackageRelationship& r : parseRelationships(*rels)) {
      if (r.External || !r.Type.ends_with("/table")) continue;
      std::string part = resolvePartTarget(sheet, r.Target);
      if (!part.starts_with("xl/tables/") || !part.ends_with(".xml") || !package.has(part) || seen.contains(part)) continue;
      seen.insert(part);
      tables.push_back(Table{std::move(part), sheet});
    }
  }
  return tables;
}

// The names that the table's columns take from their converted header cells.
void followHeaders(Table& t, const std::map<Cell, HeaderValue>& cells, const std::map<uint64_t, std::string>& shared,
                   Direction direction, const SmartOptions& options) {
  for (size_t i = 0; i < t.Columns.size() && t.Header; ++i) {
    Column& c = t.Columns[i];
    auto cell = cells.find({t.First.first, t.First.second + i});
    if (!c.Name || cell == cells.end()) continue;
    std::string_view element = cell->second.Inline;
    if (cell->second.Shared) {
      auto item = shared.find(*cell->second.Shared);
      if (item == shared.end()) continue;
      element = item->second;
    }
    std::optional<std::string> before = cellText(element);
    if (!before || *before != *c.Name) continue;
    std::optional<std::string> after = cellText(smartXML(element, direction, options));
    if (after && *after != *before) c.New = std::move(after);
  }
}

// The tables as formulas name them, with the renames that are not held back.
std::shared_ptr<const std::vector<StructuredRefTable>> refTables(const std::vector<Table>& tables,
                                                                 const std::set<RenamedColumn>& held) {
  auto out = std::make_shared<std::vector<StructuredRefTable>>();
  for (size_t k = 0; k < tables.size(); ++k) {
    StructuredRefTable& r = out->emplace_back(StructuredRefTable{tables[k].Name, {}});
    for (const Column& c : tables[k].Columns) {
      if (!c.New) continue;
      std::string key = foldName(*c.Name);
      if (!held.contains({k, key})) r.Renamed.emplace(std::move(key), *c.New);
    }
  }
  return out;
}

bool anyRename(const std::vector<StructuredRefTable>& tables) {
  for (const StructuredRefTable& t : tables) {
    if (!t.Renamed.empty()) return true;
  }
  return false;
}

FormulaScope sheetScope(std::shared_ptr<const std::vector<StructuredRefTable>> refs, const std::vector<Table>& tables,
                        std::string_view sheet) {
  FormulaScope scope{std::move(refs)};
  for (size_t k = 0; k < tables.size(); ++k) {
    if (tables[k].Ranged && tables[k].Sheet == sheet) scope.Ranges.push_back({tables[k].First, tables[k].Last, k});
  }
  return scope;
}

// The table part with the names of its columns that follow their headers (but those held back)
// and its formulas' references to renamed columns; nullopt when nothing changes.
std::optional<std::string> renamed(const Table& t, size_t index,
                                   const std::shared_ptr<const std::vector<StructuredRefTable>>& refs) {
  std::string out;
  size_t copied = 0;
  const StructuredRefTable& mine = (*refs)[index];
  for (const Column& c : t.Columns) {
    if (!c.New || !mine.Renamed.contains(foldName(*c.Name))) continue;
    out.append(t.Content, copied, c.At - copied);
    xmlEscapeTo(out, *c.New);
    copied = c.At + c.Size;
  }
  out.append(t.Content, copied);
  std::optional<std::string> formulas = renamedFormulas(out, FormulaScope{refs, FormulaPart::Table, index});
  if (formulas) return formulas;
  if (copied == 0) return std::nullopt;
  return out;
}

// What the formulas of the package name: the renamed columns of each part whose formulas a rename
// follows, and those that no rename can follow.
struct FormulaLook {
  std::map<std::string, std::set<RenamedColumn>, std::less<>> Named;
  std::set<RenamedColumn> Unsound;

  void take(const std::string& part, FormulaRenameStream& stream, bool followed) {
    stream.finish();
    Unsound.insert(stream.Unsound.begin(), stream.Unsound.end());
    (followed ? Named[part] : Unsound).insert(stream.Named.begin(), stream.Named.end());
  }
  // Whether part names a column whose rename goes ahead.
  bool changes(std::string_view part, const std::vector<StructuredRefTable>& refs) const {
    auto named = Named.find(part);
    if (named == Named.end()) return false;
    for (const auto& [table, key] : named->second) {
      if (refs[table].Renamed.contains(key)) return true;
    }
    return false;
  }
};

std::string readWhole(const PackageView& package, std::string_view part) {
  std::optional<std::string> content = package.readAll(part);
  if (!content || !checkXMLWellFormed(*content)) return {};
  return std::move(*content);
}

}  // namespace

Result<TableRenames> convertedTableParts(const PackageView& package, std::string_view workbook,
                                         Direction direction, const SmartOptions& options,
                                         const Checkpoint& checkpoint) {
  auto check = [&]() -> Status { return checkpoint ? checkpoint() : Status{}; };
  Result<std::vector<Table>> found = findTables(package, checkpoint);
  if (!found) return fail(found.error());
  std::vector<Table> tables;
  std::map<std::string, std::set<Cell>> wanted;  // by sheet
  for (Table& t : *found) {
    if (auto s = check(); !s) return fail(s.error());
    if (!readTable(package, t)) continue;
    for (size_t i = 0; i < t.Columns.size() && t.Header; ++i) {
      wanted[t.Sheet].insert({t.First.first, t.First.second + i});
    }
    tables.push_back(std::move(t));
  }
  std::map<std::string, std::map<Cell, HeaderValue>> cells;
  std::set<uint64_t> strings;
  for (auto& [sheet, want] : wanted) {
    if (auto s = check(); !s) return fail(s.error());
    SheetScan scan(std::move(want));
    if (!package.read(sheet, [&](std::string_view piece) { return scan.add(piece); })) continue;
    for (const auto& [cell, value] : scan.Values) {
      if (value.Shared) strings.insert(*value.Shared);
    }
    cells[sheet] = std::move(scan.Values);
  }
  std::map<uint64_t, std::string> shared;
  if (!strings.empty()) {
    if (auto s = check(); !s) return fail(s.error());
    SharedStringsScan scan(std::move(strings));
    if (package.read(sharedStringsPart, [&](std::string_view piece) { return scan.add(piece); })) {
      shared = std::move(scan.Items);
    }
  }
  for (Table& t : tables) followHeaders(t, cells[t.Sheet], shared, direction, options);
  auto candidates = refTables(tables, {});
  if (!anyRename(*candidates)) return TableRenames{};

  // Every formula that may name a renamed column, read once before anything is renamed.
  FormulaLook look;
  for (size_t k = 0; k < tables.size(); ++k) {
    FormulaRenameStream stream(FormulaScope{candidates, FormulaPart::Table, k}, nullptr);
    stream.add(tables[k].Content);
    look.take(tables[k].Part, stream, true);
  }
  if (auto s = check(); !s) return fail(s.error());
  const std::string book = readWhole(package, workbook);
  {
    FormulaRenameStream stream(FormulaScope{candidates, FormulaPart::Workbook}, nullptr);
    stream.add(book);
    look.take(std::string(workbook), stream, true);
  }
  for (const std::string& sheet : package.names()) {
    if (!sheet.ends_with(".xml")) continue;
    const bool macros = sheet.starts_with("xl/macrosheets/");  // not rewritten: its references hold renames back
    if (!sheet.starts_with("xl/worksheets/") && !macros) continue;
    if (auto s = check(); !s) return fail(s.error());
    FormulaRenameStream stream(sheetScope(candidates, tables, sheet), nullptr);
    // A part that cannot be read fails the rewrite itself.
    package.read(sheet, [&](std::string_view piece) {
      stream.add(piece);
      return true;
    });
    look.take(sheet, stream, !macros);
  }

  TableRenames out;
  auto refs = refTables(tables, look.Unsound);
  if (!anyRename(*refs)) return out;
  for (size_t k = 0; k < tables.size(); ++k) {
    if (std::optional<std::string> content = renamed(tables[k], k, refs)) {
      out.Parts[tables[k].Part] = std::move(*content);
    }
  }
  if (look.changes(workbook, *refs)) {
    if (std::optional<std::string> content = renamedFormulas(book, FormulaScope{refs, FormulaPart::Workbook})) {
      out.Parts[std::string(workbook)] = std::move(*content);
    }
  }
  for (const auto& [part, named] : look.Named) {
    if (part.starts_with("xl/worksheets/") && look.changes(part, *refs)) {
      out.Sheets[part] = sheetScope(refs, tables, part);
    }
  }
  return out;
}
