#pragma once
// The pivot caches and pivot tables of a workbook. A pivot cache definition names each column of
// its source by the column's header (`cacheField name`) and keeps copies of the source's cells
// (`<s v="…"/>`, also in its records part); a refresh matches fields to columns by name and drops a field whose column it
// no longer finds. The table code (office_tables.h) decides which fields follow their columns'
// headers; this module reads the caches and writes them back.
//
// A cache is a part that a relationship of the workbook part names as a pivot cache definition.
// Its source is `cacheSource/worksheetSource` of this workbook: a table (`name`) or a range
// (`ref` on `sheet`, whose first row holds the headers and whose i-th column is the i-th field);
// a source in another workbook (`r:id`) or of another kind is none, and its cache stays as it
// is. Field names and text items are SpreadsheetML strings: `_xHHHH_` is the one character it
// stands for (see convertedSpreadsheetText). A part that cannot be read or is not well-formed is
// left as it is.
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"
#include "text/engine/office_formulas.h"
#include "text/engine/office_package.h"
#include "text/engine/smart.h"

struct PivotField {
  std::optional<std::string> Name;  // as XML reads it, escapes not resolved
  bool Calculated{false};           // it has a formula of other fields, and no column
};

struct PivotCache {
  std::string Part;
  std::string Content;
  std::string Records;    // its records part, when its relationships name one
  bool Internal{false};   // its source is cells of this workbook (its text items copy them)
  std::string Table;      // the source table's name, case-folded; empty when it reads a range
  std::string Sheet;      // the worksheet part of a range source; empty when none is known
  Cell First, Last;       // the range
  std::vector<PivotField> Fields;
  bool FormulasReadable{true};  // every calculated field's formula can be followed by a rename
};

// Every pivot cache that the workbook part's relationships name. The checkpoint runs before each
// part that is read; its error is the only one.
Result<std::vector<PivotCache>> readPivotCaches(const PackageView& package, std::string_view workbook,
                                                const Checkpoint& checkpoint);

// The texts of cells that keep their text (header strings held back, and every cell that shows
// them): a cached item of such a text stays as it is.
using KeptTexts = std::set<std::string, std::less<>>;

// The cache with the fields of `renames` (by index) named anew (the name as it is written, its
// escapes kept), the calculated fields' formulas naming them by their new names, and, for a cache
// of this workbook's cells, its text items converted as cells with those texts; nullopt when
// nothing changes.
std::optional<std::string> convertedPivotCache(const PivotCache& cache, const std::map<size_t, std::string>& renames,
                                               const KeptTexts& kept, Direction direction, const SmartOptions& options);

// The records parts of the caches of this workbook's cells, by name, with their text items
// converted as cells with those texts; only those that change.
Result<std::map<std::string, std::string, std::less<>>> convertedPivotRecords(const PackageView& package,
                                                                              const std::vector<PivotCache>& caches,
                                                                              const KeptTexts& kept, Direction direction,
                                                                              const SmartOptions& options,
                                                                              const Checkpoint& checkpoint);

// The pivot table parts (under "xl/pivotTables/") whose captions convert, by name, with them
// converted as text: the table's header, total, value, error and empty captions, and the names of
// its fields, data fields and items that the table itself gives.
Result<std::map<std::string, std::string, std::less<>>> convertedPivotTables(const PackageView& package,
                                                                             Direction direction,
                                                                             const SmartOptions& options,
                                                                             const Checkpoint& checkpoint);

// A SpreadsheetML string (a cell's text, a column's or field's name, as XML reads it) converted as
// a cell of that text converts: escapes kept as they are written.
std::string convertedSpreadsheetText(std::string_view text, Direction direction, const SmartOptions& options);

// Whether two SpreadsheetML strings stand for the same characters.
bool sameSpreadsheetText(std::string_view a, std::string_view b);
