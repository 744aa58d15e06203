#pragma once
// The renames of table columns that are held back so that no table breaks (office_tables.h gives
// the rule), and the header cells that then keep their text. A rename held is named by its
// table's index and the column's old name, case-folded (RenamedColumn).
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "text/engine/office_formulas.h"
#include "text/engine/office_tables_cells.h"
#include "text/engine/office_tables_columns.h"

namespace xltables {

// The paragraphs that keep their text, by part.
using KeptParagraphs = std::map<std::string, std::set<uint64_t>, std::less<>>;

// Holds the renames whose new name would not stand for the converted header (its escapes read
// otherwise).
void holdMisreadNames(const std::vector<Table>& tables, std::set<RenamedColumn>& held);
// Holds the renames of the columns held by the characters their names stand for.
void holdByPlainNames(const std::vector<Table>& tables, std::set<RenamedColumn>& held);

// Holds back the renames that would break a table, beside those already held: a column keeps its
// name where another column of its table would have the same (compared as Excel does, without
// regard to case), and where its header is a shared string that the header of a column held
// back also shows, since that string then stays as it was for every cell.
void holdBreakingRenames(const std::vector<Table>& tables, std::set<RenamedColumn>& held);

// The header cells that keep their text, by part: those of the columns with a rename held back.
KeptParagraphs keptHeaders(const std::vector<Table>& tables, const std::map<uint64_t, SharedItem>& shared,
                           const std::set<RenamedColumn>& held);

}  // namespace xltables
