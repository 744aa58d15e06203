/*
 * Finds the table parts that worksheets' relationships name, reads each part's name, range and
 * columns, and works out which column names follow their converted header cells. findTables fills
 * only Part and Sheet. readTable must run before followHeaders, which needs Columns, First and
 * Header. Content, At and Size are kept so that renamedTablePart can later splice new names into
 * the raw part.
 */
#include "text/engine/office_tables_columns.h"

#include <set>
#include <utility>

#include "text/engine/office_pivots.h"
#include "text/engine/office_rels.h"
#include "text/engine/sml_escape.h"

namespace xltables {

std::string plainKey(const Column& c) { return foldName(smlUnescape(*c.Name)); }

bool readTable(const PackageView& package, Table& t) {
  std::optional<std::string> content = readXMLPart(package, t.Part);
  if (!content) return false;
  t.Content = std::move(*content);
  // Only the first table element counts: a tableColumn seen before it is skipped, and any later
  // table element is ignored.
  bool table = false;
  XMLTag tag;
  for (size_t pos = 0; nextXMLTag(t.Content, pos, tag);) {
    if (tag.End) continue;
    if (tag.Local == "table" && !table) {
      table = true;
      // displayName wins over name, and the result is folded so that formulas naming the table in
      // any case match it.
      t.Name = foldName(xmlAttribute(tag.Text, "displayName").value_or(xmlAttribute(tag.Text, "name").value_or("")));
      const std::string ref = xmlAttribute(tag.Text, "ref").value_or("");
      t.Ranged = parseRange(ref, t.First, t.Last);
      // Without a parsable ref there is no header row, whatever headerRowCount says; a missing
      // headerRowCount counts as one row.
      t.Header = t.Ranged && xmlAttribute(tag.Text, "headerRowCount").value_or("1") != "0";
    } else if (tag.Local == "tableColumn" && table) {
      Column c;
      if (auto span = xmlAttributeSpan(tag.Text, "name")) {
        // tag.Text views into Content, so this pointer difference plus the span's start gives the
        // raw name value's offset for the later splice.
        c.At = static_cast<size_t>(tag.Text.data() - t.Content.data()) + span->first;
        c.Size = span->second;
        c.Name = xmlAttribute(tag.Text, "name");
      }
      // A column without a name is still pushed, so that column i keeps lining up with the i-th
      // header cell.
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
    // Only parts under xl/worksheets/ ending in .xml that have a rels part are read, and the
    // checkpoint runs once for each of them.
    if (!sheet.starts_with("xl/worksheets/") || !sheet.ends_with(".xml")) continue;
    const std::string relsPart = relationshipsPartOf(sheet);
    if (!package.has(relsPart)) continue;
    if (auto s = passCheckpoint(checkpoint); !s) return fail(s.error());
    const std::optional<std::string> rels = package.readAll(relsPart);
    if (!rels) continue;
    for (const PackageRelationship& r : parseRelationships(*rels)) {
      if (r.External || !r.Type.ends_with("/table")) continue;
      std::string part = resolvePartTarget(sheet, r.Target);
      // The seen set keeps a part named by several sheets once, with the first sheet found in
      // package order.
      if (!part.starts_with("xl/tables/") || !part.ends_with(".xml") || !package.has(part) || seen.contains(part)) continue;
      seen.insert(part);
      tables.push_back(Table{std::move(part), sheet});
    }
  }
  return tables;
}

Status followHeaders(Table& t, const std::map<Cell, HeaderValue>& cells, const std::map<uint64_t, SharedItem>& shared,
                     HeaderTexts& texts, Direction direction, const SmartOptions& options,
                     const Checkpoint& checkpoint) {
  // The t.Header test ends the loop at once for a table without a header row.
  for (size_t i = 0; i < t.Columns.size() && t.Header; ++i) {
    if (auto s = passCheckpoint(checkpoint); !s) return s;
    Column& c = t.Columns[i];
    // Column i's header is looked up at the range's first cell with its second coordinate moved by
    // i.
    auto cell = cells.find({t.First.first, t.First.second + i});
    if (!c.Name || cell == cells.end()) continue;
    const HeaderText* text = convertingHeader(t.Sheet, *cell, *c.Name, shared, texts, direction, options);
    if (!text) continue;
    const std::string& after = **text->After;
    // When the name equals the cell's text before conversion, it takes the converted text.
    // Otherwise the name itself is converted with its escapes kept: "Xona_x000a_maydoni" beside
    // the text "Xona\nmaydoni" gives "Хона_x000a_майдони".
    c.New = *c.Name == *text->Before ? after : convertedSpreadsheetText(*c.Name, direction, options);
    c.Header = after;
    c.Shared = cell->second.Shared;
    c.Paragraph = cell->second.Paragraph;
  }
  return {};
}

}  // namespace xltables
