/*
 * Works out which table column names, structured references and pivot cache fields must follow the
 * converted header cells, and which headers must keep their text. Tables and pivot caches with a
 * source range name the header cells to read. Each table's columns then get their would-be names.
 * Renames that cannot be followed safely go into a shared held set. The finish step turns that set
 * into kept paragraphs and converted pivot parts. It runs after the formula reading only when some
 * rename survives the first holds.
 */
#include "text/engine/office_tables.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "text/engine/office_pivots.h"
#include "text/engine/office_tables_cells.h"
#include "text/engine/office_tables_columns.h"
#include "text/engine/office_tables_holds.h"
#include "text/engine/office_tables_pivots.h"
#include "text/engine/office_tables_refs.h"

Result<TableRenames> convertedTableParts(const PackageView& package, std::string_view workbook,
                                         Direction direction, const SmartOptions& options,
                                         const Checkpoint& checkpoint) {
  using namespace xltables;  // in the body only: a unity batch's next files must not see it
  Result<std::vector<Table>> found = findTables(package, checkpoint);
  if (!found) return fail(found.error());
  std::vector<Table> tables;
  std::map<std::string, std::set<Cell>> wanted;  // by sheet
  for (Table& t : *found) {
    if (auto s = passCheckpoint(checkpoint); !s) return fail(s.error());
    if (!readTable(package, t)) continue;
    // With no header row the table wants no cells; otherwise one cell per column along the first
    // row, e.g. First (1,3) with 2 columns wants (1,3) and (1,4).
    for (size_t i = 0; i < t.Columns.size() && t.Header; ++i) {
      wanted[t.Sheet].insert({t.First.first, t.First.second + i});
    }
    tables.push_back(std::move(t));
  }
  Result<std::vector<PivotCache>> caches = readPivotCaches(package, workbook, checkpoint);
  if (!caches) return fail(caches.error());
  for (const PivotCache& p : *caches) {
    // Only caches with a source sheet range are read here; a cache sourced from a table follows
    // that table's columns instead.
    if (p.Sheet.empty() || !p.Table.empty()) continue;
    // Header cells are limited to the fields the cache has, e.g. a range over columns 2 to 5 with
    // 3 fields wants columns 2, 3 and 4.
    const uint64_t columns = std::min<uint64_t>(p.Last.second - p.First.second + 1, p.Fields.size());
    for (uint64_t i = 0; i < columns; ++i) wanted[p.Sheet].insert({p.First.first, p.First.second + i});
  }
  Result<HeaderCells> header = readHeaderCells(package, std::move(wanted), checkpoint);
  if (!header) return fail(header.error());
  std::map<std::string, std::map<Cell, HeaderValue>>& cells = header->Sheets;
  const std::map<uint64_t, SharedItem>& shared = header->Shared;
  HeaderTexts texts;
  for (Table& t : tables) {
    if (auto s = followHeaders(t, cells[t.Sheet], shared, texts, direction, options, checkpoint); !s) {
      return fail(s.error());
    }
  }
  std::set<RenamedColumn> held;
  holdMisreadNames(tables, held);
  holdBreakingRenames(tables, held);
  auto candidates = refTables(tables, held);
  TableRenames out;
  const std::vector<PivotHeader> pivots = pivotHeaders(*caches, tables, cells, shared, texts, direction, options);
  std::set<uint64_t> pivotStrings;
  KeptParagraphs pivotKept;
  holdPivotHeaders(pivots, *caches, tables, held, pivotStrings, pivotKept);
  // What the rest of the conversion gives besides the table parts: the kept header cells, the
  // pivot caches and the pivot tables' captions.
  auto finish = [&]() -> Status {
    // Runs again because the held set may have grown since the first pass, through pivot holds or
    // unsound formulas.
    holdBreakingRenames(tables, held);
    out.Kept = keptHeaders(tables, shared, held);
    for (uint64_t index : pivotStrings) {
      if (auto item = shared.find(index); item != shared.end() && item->second.Paragraph) {
        out.Kept[std::string(sharedStringsPart)].insert(*item->second.Paragraph);
      }
    }
    for (auto& [part, paragraphs] : pivotKept) out.Kept[part].insert(paragraphs.begin(), paragraphs.end());
    KeptTexts keptTexts;
    // The kept shared strings' texts let converted pivot items that show the same text stay as
    // those cells do.
    if (auto kept = out.Kept.find(sharedStringsPart); kept != out.Kept.end()) {
      for (const auto& [index, item] : shared) {
        if (!item.Paragraph || !kept->second.contains(*item.Paragraph)) continue;
        if (std::optional<std::string> text = cellText(item.Element)) keptTexts.insert(std::move(*text));
      }
    }
    if (auto s = convertedCaches(*caches, pivots, held, shared, out.Kept, keptTexts, direction, options, checkpoint, out.Parts); !s) {
      return s;
    }
    auto records = convertedPivotRecords(package, *caches, keptTexts, direction, options, checkpoint);
    if (!records) return fail(records.error());
    out.Parts.merge(*records);
    auto captions = convertedPivotTables(package, direction, options, checkpoint);
    if (!captions) return fail(captions.error());
    out.Parts.merge(*captions);
    return {};
  };
  // With no candidate rename no formula needs reading, so only the kept headers and the pivot
  // parts are produced.
  if (!anyRename(*candidates.Tables)) {
    if (auto s = finish(); !s) return fail(s.error());
    return out;
  }

  // Every formula that may name a renamed column, read once before anything is renamed.
  FormulaLook look;
  for (size_t k = 0; k < tables.size(); ++k) {
    FormulaRenameStream stream(candidates.scope(FormulaPart::Table, k), nullptr);
    stream.add(tables[k].Content);
    look.take(tables[k].Part, stream, true);
  }
  if (auto s = passCheckpoint(checkpoint); !s) return fail(s.error());
  const std::string book = readXMLPart(package, workbook).value_or("");
  {
    FormulaRenameStream stream(candidates.scope(FormulaPart::Workbook), nullptr);
    stream.add(book);
    look.take(std::string(workbook), stream, true);
  }
  for (const std::string& sheet : package.names()) {
    if (!sheet.ends_with(".xml")) continue;
    // The third argument below is false for these sheets, so they are read but not taken as
    // rewritable.
    const bool macros = sheet.starts_with("xl/macrosheets/");  // not rewritten: its references hold renames back
    if (!sheet.starts_with("xl/worksheets/") && !macros) continue;
    if (auto s = passCheckpoint(checkpoint); !s) return fail(s.error());
    FormulaRenameStream stream(sheetScope(candidates, tables, sheet), nullptr);
    // A part that cannot be read fails the rewrite itself.
    package.read(sheet, [&](std::string_view piece) {
      stream.add(piece);
      return true;
    });
    look.take(sheet, stream, !macros);
  }

  // Columns whose references could not be followed keep their names.
  held.insert(look.Unsound.begin(), look.Unsound.end());
  holdByPlainNames(tables, held);
  if (auto s = finish(); !s) return fail(s.error());
  // References are worked out again from the final held set, since candidates predates the later
  // holds.
  auto refs = refTables(tables, held);
  if (!anyRename(*refs.Tables)) return out;
  for (size_t k = 0; k < tables.size(); ++k) {
    // A table part that yields no new content is left out of Parts and stays as it is.
    if (std::optional<std::string> content = renamedTablePart(tables[k], k, refs)) {
      out.Parts[tables[k].Part] = std::move(*content);
    }
  }
  // The workbook part is rewritten only when its defined names refer to a column that is still
  // renamed.
  if (look.changes(workbook, *refs.Tables)) {
    if (std::optional<std::string> content = renamedFormulas(book, refs.scope(FormulaPart::Workbook))) {
      out.Parts[std::string(workbook)] = std::move(*content);
    }
  }
  // Worksheets get only a scope here, so their formulas are rewritten while the sheet is
  // converted; macro sheets never get one.
  for (const auto& [part, named] : look.Named) {
    if (part.starts_with("xl/worksheets/") && look.changes(part, *refs.Tables)) {
      out.Sheets[part] = sheetScope(refs, tables, part);
    }
  }
  return out;
}
