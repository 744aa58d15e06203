#pragma once
// The tables of a workbook: a table's column names must equal the texts of its header cells, or
// Excel repairs the file by dropping the table. The header cells are converted with the shared
// strings (or as inline strings) of their worksheet; this gives the table parts whose column
// names must follow them.
//
// A table part is one under "xl/tables/" ending in ".xml" that the relationships of a worksheet
// ("xl/worksheets/….xml") name. The header row is the first row of the table's `ref` (none when
// `headerRowCount` is 0); its i-th `tableColumn` belongs to the i-th column of the range. A
// column's `name` changes exactly when it equals the text of its header cell before conversion
// (a shared string or an inline string; the cell's own text, without phonetic runs) and the
// cell's converted text differs: the name becomes that converted text, the cell converted with
// the same direction and options as the parts that hold it. Nothing else in a table part
// changes. A part that cannot be read or is not well-formed is left as it is.
#include <map>
#include <string>
#include <string_view>

#include "core/base/error.h"
#include "text/engine/office_package.h"
#include "text/engine/smart.h"

// The new content of each table part that changes, by name. The checkpoint runs before each
// part that is read; its error is the only one.
Result<std::map<std::string, std::string, std::less<>>> convertedTableParts(const PackageView& package,
                                                                             Direction direction,
                                                                             const SmartOptions& options,
                                                                             const Checkpoint& checkpoint);
