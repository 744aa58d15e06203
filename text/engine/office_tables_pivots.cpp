/*
 * Matches pivot cache fields to the headers their names come from, decides which of those renames
 * must be held, and writes the caches that change. A field names either a column of a table found
 * by its folded display name, or the header cell in the first row of the cache's sheet range.
 * pivotHeaders runs first. holdPivotHeaders then adds to held, strings and kept. convertedCaches
 * finally renames only the fields whose column or header cell still converts.
 */
#include "text/engine/office_tables_pivots.h"

#include <utility>

#include "text/engine/sml_escape.h"

namespace xltables {
namespace {

bool keptIn(const KeptParagraphs& kept, std::string_view part, std::optional<uint64_t> paragraph) {
  auto in = kept.find(part);
  // False when there is no paragraph or when its part keeps nothing.
  return paragraph && in != kept.end() && in->second.contains(*paragraph);
}

}  // namespace

std::vector<PivotHeader> pivotHeaders(const std::vector<PivotCache>& caches, const std::vector<Table>& tables,
                                      std::map<std::string, std::map<Cell, HeaderValue>>& cells,
                                      const std::map<uint64_t, SharedItem>& shared, HeaderTexts& texts,
                                      Direction direction, const SmartOptions& options) {
  std::map<std::string, size_t> tableByName;
  // When two tables share a name, the first one is used.
  for (size_t k = 0; k < tables.size(); ++k) tableByName.try_emplace(tables[k].Name, k);
  std::map<size_t, std::map<std::string, size_t>> columnsByText;  // by table, made when a cache reads it
  std::vector<PivotHeader> out;
  for (size_t p = 0; p < caches.size(); ++p) {
    const PivotCache& cache = caches[p];
    auto table = cache.Table.empty() ? tableByName.end() : tableByName.find(cache.Table);
    // A cache is skipped when its table is unknown and it has no sheet. An unknown table name with
    // a sheet falls through to the range branch.
    if (table == tableByName.end() && cache.Sheet.empty()) continue;
    for (size_t i = 0; i < cache.Fields.size(); ++i) {
      const PivotField& f = cache.Fields[i];
      // Unnamed and calculated fields get no header here and are never renamed.
      if (!f.Name || f.Calculated) continue;
      PivotHeader h{p, i};
      std::string after;
      if (table != tableByName.end()) {
        const size_t k = table->second;
        // Each table's lookup is built only once, from its renamed columns keyed by unescaped
        // name; the first column with a given text wins.
        auto [byText, fresh] = columnsByText.try_emplace(k);
        for (size_t c = 0; fresh && c < tables[k].Columns.size(); ++c) {
          if (tables[k].Columns[c].New) byText->second.try_emplace(smlUnescape(*tables[k].Columns[c].Name), c);
        }
        auto column = byText->second.find(smlUnescape(*f.Name));
        // A field whose name matches no renamed column has no converting header, so it is left
        // out.
        if (column == byText->second.end()) continue;
        const Column& c = tables[k].Columns[column->second];
        h.Table = k;
        h.Column = foldName(*c.Name);
        after = c.Header;
      } else {
        // Fields past the range's width have no header cell. With a range whose second coordinate
        // runs from 2 to 4, fields 0 to 2 are checked and field 3 ends the loop.
        if (i > cache.Last.second - cache.First.second) break;
        // operator[] adds an empty map for a sheet with no cells, which is why cells is not const.
        const std::map<Cell, HeaderValue>& sheet = cells[cache.Sheet];
        auto cell = sheet.find({cache.First.first, cache.First.second + i});
        if (cell == sheet.end()) continue;
        const HeaderText* text = convertingHeader(cache.Sheet, *cell, *f.Name, shared, texts, direction, options);
        if (!text) continue;
        after = **text->After;
        h.Sheet = cache.Sheet;
        h.Shared = cell->second.Shared;
        h.Paragraph = cell->second.Paragraph;
      }
      // The field's own name is converted and then compared with the header's converted text to
      // set Agrees.
      h.New = convertedSpreadsheetText(*f.Name, direction, options);
      h.Agrees = sameSpreadsheetText(h.New, after);
      out.push_back(std::move(h));
    }
  }
  return out;
}

void holdPivotHeaders(const std::vector<PivotHeader>& headers, const std::vector<PivotCache>& caches,
                      const std::vector<Table>& tables, std::set<RenamedColumn>& held,
                      std::set<uint64_t>& strings, KeptParagraphs& kept) {
  for (const PivotHeader& h : headers) {
    // Only headers that agree, in a cache whose formulas can be read, go ahead without a hold.
    if (h.Agrees && caches[h.Cache].FormulasReadable) continue;
    if (h.Table) {
      held.insert({*h.Table, h.Column});
    } else if (h.Shared) {
      // A range header on a shared string goes into strings rather than kept, so that the table
      // columns showing the same string are held below.
      strings.insert(*h.Shared);
    } else if (h.Paragraph) {
      kept[h.Sheet].insert(*h.Paragraph);
    }
  }
  for (size_t k = 0; k < tables.size(); ++k) {
    for (const Column& c : tables[k].Columns) {
      // Every table column whose header shows such a string is held, because that string stays as
      // it was.
      if (c.New && c.Shared && strings.contains(*c.Shared)) held.insert({k, foldName(*c.Name)});
    }
  }
}

Status convertedCaches(const std::vector<PivotCache>& caches, const std::vector<PivotHeader>& headers,
                       const std::set<RenamedColumn>& held, const std::map<uint64_t, SharedItem>& shared,
                       const KeptParagraphs& keptCells, const KeptTexts& kept, Direction direction,
                       const SmartOptions& options, const Checkpoint& checkpoint,
                       std::map<std::string, std::string, std::less<>>& parts) {
  std::vector<std::map<size_t, std::string>> renames(caches.size());
  for (const PivotHeader& h : headers) {
    // A table field follows unless its column's rename is held. A range field follows unless its
    // header paragraph keeps its text; for a shared string, that paragraph is looked up in the
    // shared strings part.
    bool follows = h.Table && !held.contains({*h.Table, h.Column});
    if (!h.Table && h.Shared) {
      auto item = shared.find(*h.Shared);
      // A shared string missing from shared gives no rename.
      follows = item != shared.end() && !keptIn(keptCells, sharedStringsPart, item->second.Paragraph);
    } else if (!h.Table) {
      follows = !keptIn(keptCells, h.Sheet, h.Paragraph);
    }
    if (follows) renames[h.Cache][h.Field] = h.New;
  }
  for (size_t p = 0; p < caches.size(); ++p) {
    if (auto s = passCheckpoint(checkpoint); !s) return s;
    // When convertedPivotCache gives nullopt the cache does not change, and it is left out of
    // parts.
    if (std::optional<std::string> content = convertedPivotCache(caches[p], renames[p], kept, direction, options)) {
      parts[caches[p].Part] = std::move(*content);
    }
  }
  return {};
}

}  // namespace xltables
