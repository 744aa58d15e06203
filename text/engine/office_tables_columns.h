#pragma once
// The tables of a workbook and the names their columns would take from their header cells
// (office_tables.h gives the rule; office_tables_holds.h holds some back).
//
// A table is a part under "xl/tables/" ending in ".xml" that the relationships of a worksheet
// name, once however many sheets name it. readTable gives false for a part that cannot be read or
// is not well-formed, or holds no table; a table without a readable range has no header row.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "text/engine/office_formulas.h"
#include "text/engine/office_package.h"
#include "text/engine/office_tables_cells.h"
#include "text/engine/smart.h"

namespace xltables {

struct Column {
  size_t At{0}, Size{0};  // the raw value of its name in the part
  std::optional<std::string> Name;
  std::optional<std::string> New;  // the name it takes, when it follows its header cell
  std::string Header;              // then the header cell's converted text
  // Where the header cell's text lies, when New is set: a shared string, or a paragraph of the sheet.
  std::optional<uint64_t> Shared, Paragraph;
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

// A column's name with its escapes resolved, case-folded: a formula may name it so.
std::string plainKey(const Column& c);

// Every table part that a worksheet's relationships name, with its sheet (not read yet).
Result<std::vector<Table>> findTables(const PackageView& package, const Checkpoint& checkpoint);
// The table's name, range, header row and columns; false when it cannot be read.
bool readTable(const PackageView& package, Table& t);

// The names that the table's columns take from their converted header cells.
Status followHeaders(Table& t, const std::map<Cell, HeaderValue>& cells, const std::map<uint64_t, SharedItem>& shared,
                     HeaderTexts& texts, Direction direction, const SmartOptions& options,
                     const Checkpoint& checkpoint);

}  // namespace xltables
