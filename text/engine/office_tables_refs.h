#pragma once
// The structured references to renamed table columns, and the rewrite of the table parts.
//
// The tables as formulas name them carry the renames that are not held back: a column by its name
// as written, and one whose name holds an escape also by the characters it stands for (the name
// as written wins). FormulaLook reads, before anything is renamed, which renamed columns each
// part's formulas name and which no rename can follow.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "text/engine/office_formulas.h"
#include "text/engine/office_tables_columns.h"

namespace xltables {

// The tables as formulas name them, with their index made once for every part's scope.
struct RefTables {
  std::shared_ptr<const std::vector<StructuredRefTable>> Tables;
  std::shared_ptr<const StructuredRefIndex> Index;

  FormulaScope scope(FormulaPart part, size_t table = std::string_view::npos) const {
    return {Tables, part, table, {}, Index};
  }
};

// The tables with the renames that are not held back.
RefTables refTables(const std::vector<Table>& tables, const std::set<RenamedColumn>& held);
// Whether any table has a rename.
bool anyRename(const std::vector<StructuredRefTable>& tables);
// A worksheet's scope: the tables whose range lies on it.
FormulaScope sheetScope(const RefTables& refs, const std::vector<Table>& tables, std::string_view sheet);

// The table part with the names of its columns that follow their headers (but those held back)
// and its formulas' references to renamed columns; nullopt when nothing changes.
std::optional<std::string> renamedTablePart(const Table& t, size_t index, const RefTables& refs);

// What the formulas of the package name: the renamed columns of each part whose formulas a rename
// follows, and those that no rename can follow.
struct FormulaLook {
  std::map<std::string, std::set<RenamedColumn>, std::less<>> Named;
  std::set<RenamedColumn> Unsound;

  // Finishes the stream of part and takes what it found; followed: a rename can follow its
  // formulas (else what they name is held).
  void take(const std::string& part, FormulaRenameStream& stream, bool followed);
  // Whether part names a column whose rename goes ahead.
  bool changes(std::string_view part, const std::vector<StructuredRefTable>& refs) const;
};

}  // namespace xltables
