#pragma once
// The fields of pivot caches that name table columns or header cells, and how they follow the
// renames (office_tables.h gives the rule).
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "text/engine/office_formulas.h"
#include "text/engine/office_pivots.h"
#include "text/engine/office_tables_cells.h"
#include "text/engine/office_tables_columns.h"
#include "text/engine/office_tables_holds.h"
#include "text/engine/smart.h"

namespace xltables {

// A header that a field of a pivot cache names and that converts: a table's column, or a header
// cell of a range.
struct PivotHeader {
  size_t Cache{0}, Field{0};
  std::string New;  // the field's new name
  bool Agrees{true};  // the new name stands for the header's converted text
  std::optional<size_t> Table;
  std::string Column;  // the column's old name, case-folded
  std::string Sheet;
  std::optional<uint64_t> Shared, Paragraph;
};

// The fields of the caches whose headers convert, with the names they take.
std::vector<PivotHeader> pivotHeaders(const std::vector<PivotCache>& caches, const std::vector<Table>& tables,
                                      std::map<std::string, std::map<Cell, HeaderValue>>& cells,
                                      const std::map<uint64_t, SharedItem>& shared, HeaderTexts& texts,
                                      Direction direction, const SmartOptions& options);

// Holds back what the caches cannot follow: a field whose new name would not stand for its
// header's text, and every header of a cache whose calculated fields' formulas cannot be read.
// A table's column is held as a table's rename; a range's header cell keeps its text (in kept,
// and for a shared string, in strings, so that the columns whose headers show it are held too).
void holdPivotHeaders(const std::vector<PivotHeader>& headers, const std::vector<PivotCache>& caches,
                      const std::vector<Table>& tables, std::set<RenamedColumn>& held,
                      std::set<uint64_t>& strings, KeptParagraphs& kept);

// The caches that change, with the fields whose headers convert (but those held back and those
// whose header cells keep their text, keptHeaders) renamed, put in parts by name. The checkpoint
// runs before each cache.
Status convertedCaches(const std::vector<PivotCache>& caches, const std::vector<PivotHeader>& headers,
                       const std::set<RenamedColumn>& held, const std::map<uint64_t, SharedItem>& shared,
                       const KeptParagraphs& keptCells, const KeptTexts& kept, Direction direction,
                       const SmartOptions& options, const Checkpoint& checkpoint,
                       std::map<std::string, std::string, std::less<>>& parts);

}  // namespace xltables
