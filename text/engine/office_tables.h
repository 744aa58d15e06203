#pragma once
// The tables of a workbook: a table's column names must equal the texts of its header cells, or
// Excel repairs the file by dropping the table. The header cells are converted with the shared
// strings (or as inline strings) of their worksheet; this gives the table parts whose column
// names must follow them, and the formulas that name those columns.
//
// A table part is one under "xl/tables/" ending in ".xml" that the relationships of a worksheet
// ("xl/worksheets/….xml") name. The header row is the first row of the table's `ref` (none when
// `headerRowCount` is 0); its i-th `tableColumn` belongs to the i-th column of the range. A
// column's `name` changes exactly when it equals the text of its header cell before conversion
// (a shared string or an inline string; the cell's own text, without phonetic runs) and the
// cell's converted text differs: the name becomes that converted text, the cell converted with
// the same direction and options as the parts that hold it. Nothing else in a table part
// changes, but for its formulas that name a renamed column. A part that cannot be read or is not
// well-formed is left as it is.
//
// The structured references to a renamed column follow it: in the table parts, the workbook part
// (its defined names) and every worksheet, a specifier that names the column becomes its new
// name. A column that some formula may name where no rename can follow (a specifier without a
// table's name where none is implied, a formula that cannot be read, a macro sheet's formula)
// keeps its name, so that no reference is left to a column that is gone; so does a column whose
// new name another column of its table would have (compared without regard to case), and one
// whose header shows a shared string that the header of a column kept so shows. The header cell
// of a column that keeps its name keeps its text: a shared string stays whole, for every cell
// that shows it, and an inline string stays in its sheet (Kept).
//
// A name and its header cell are compared by the characters they stand for (SpreadsheetML's
// "_xHHHH_" escapes resolved: a header with a line break is named "…_x000a_…"), and the new name
// is the old one converted with its escapes as they are written; where that would not read as
// the converted header, the rename is held back.
//
// Pivot caches (office_pivots.h) follow the headers they name: a field named as a renamed
// column of its source table, or as a converted header cell of its source range, takes the new
// name; a header held back keeps its field's name. A calculated field's formula follows the
// renames; a cache with a formula that cannot be read holds every rename of its headers back
// (a range's header cell then keeps its text, and so does every column whose header shows that
// shared string). The caches' text items and the pivot tables' captions are converted as text;
// an item whose text is that of a header string kept whole stays, as the cells that show it do.
//
// The steps, in namespace xltables (read them only for that): the header cells and their texts
// (office_tables_cells.h), the tables and the names their columns would take
// (office_tables_columns.h), the renames held back (office_tables_holds.h), the pivot fields that
// follow (office_tables_pivots.h), and the references and the table parts' rewrite
// (office_tables_refs.h).
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "core/base/error.h"
#include "text/engine/office_formulas.h"
#include "text/engine/office_package.h"
#include "text/engine/smart.h"

struct TableRenames {
  // The new content of each table part, the workbook part, each pivot cache definition and each
  // pivot table part that changes, by name.
  std::map<std::string, std::string, std::less<>> Parts;
  // The worksheets whose formulas change, each with what its formulas' references become (to
  // rewrite it with a FormulaRenameStream as it is converted).
  std::map<std::string, FormulaScope, std::less<>> Sheets;
  // The paragraphs, by number (from 0, in the part's order), that keep their text in each part
  // that is converted: the header cells of the columns whose renames are held back.
  std::map<std::string, std::set<uint64_t>, std::less<>> Kept;
};

// workbook: the workbook part's name. The checkpoint runs before each part that is read; its
// error is the only one.
Result<TableRenames> convertedTableParts(const PackageView& package, std::string_view workbook,
                                         Direction direction, const SmartOptions& options,
                                         const Checkpoint& checkpoint);
