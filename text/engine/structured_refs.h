#pragma once
// Structured references of spreadsheet formulas ("Table1[Name]", "Table1[[#This Row],[Name]]",
// "[@Name]", "Table1[[A]:[B]]"): the column specifiers that name a table's columns, found and
// renamed in a formula's text (the XML already decoded). Only the bracket parts that follow a
// table's name (or stand alone, for a table the formula's place implies) are read; string
// literals ("…") and quoted sheet names ('…') are skipped, and nothing else of the formula is
// parsed. Inside a specifier "'" escapes the next character ("'[", "']", "'#", "''"); a name is
// matched as Excel matches it, without regard to letter case. A bracket that follows "!" belongs
// to another workbook ("[1]Sheet1!A1", "Book.xlsx!Table1[A]") and is left alone, except after
// "[0]!" (this workbook). Offsets are bytes of the formula.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// One column specifier of a structured reference.
struct StructuredRefColumn {
  std::string_view Table;  // the table's name as written; empty when the formula's place implies it
  size_t At{0}, Size{0};   // the specifier as written, escapes included, without its brackets or "@"
  std::string Name;        // the column's name, escapes resolved
  bool Bracketed{false};   // in brackets of its own ("[[A]]", "[@[A]]"), not bare ("[A]", "[@A]")
};

// Calls visit for each column specifier in order (keywords such as "[#This Row]" are none). False
// when a bracket part cannot be read (unbalanced, an unescaped "[" inside a name); the visits
// before it stand.
bool forEachStructuredRefColumn(std::string_view formula, const std::function<void(const StructuredRefColumn&)>& visit);

// A name case-folded, as Excel compares table and column names.
std::string foldName(std::string_view name);

// A table as formulas name it, with the columns whose names change.
struct StructuredRefTable {
  std::string Name;                                        // case-folded
  std::map<std::string, std::string, std::less<>> Renamed;  // the old name case-folded, to the new name
};

// A renamed column by its table's index and its old name case-folded.
using RenamedColumn = std::pair<size_t, std::string>;

// A specifier to rewrite: the bytes [At, At + Size) of the formula become Text, the new name
// escaped (and put in brackets of its own when it has a character the old bare name had not).
struct StructuredRefRename {
  size_t At{0}, Size{0};
  std::string Text;
  RenamedColumn Column;
};

struct StructuredRefScan {
  std::vector<StructuredRefRename> Renames;  // in order, not overlapping
  // Renamed columns that the formula may name where no rename can follow: a specifier without a
  // table's name where the place implies none, or a formula whose bracket parts cannot be read
  // (then every renamed column whose old name occurs in it, and no renames).
  std::vector<RenamedColumn> Unsound;
};

// The tables by name and by the old names of their renamed columns, made once for the formulas of
// a workbook, so that a formula's cost does not grow with the number of tables.
struct StructuredRefIndex {
  explicit StructuredRefIndex(const std::vector<StructuredRefTable>& tables);
  std::unordered_map<std::string, size_t> ByName;                 // the first table of each name
  std::unordered_map<std::string, std::vector<size_t>> ByColumn;  // an old name to the tables that rename it
  // The old names together, so that a text is searched for all of them in one pass.
  struct Names;
  std::shared_ptr<const Names> AllNames;
};

// implicit: the index of the table that a specifier without a table's name belongs to (the table
// that holds the formula's cell, or whose column the formula computes), or npos for none. index:
// made of tables (without it, one is made for the call).
StructuredRefScan scanStructuredRefs(std::string_view formula, const std::vector<StructuredRefTable>& tables,
                                     size_t implicit, const StructuredRefIndex* index = nullptr);

// Every renamed column whose old name occurs in text, letter case aside.
std::vector<RenamedColumn> renamedColumnsIn(std::string_view text, const std::vector<StructuredRefTable>& tables,
                                            const StructuredRefIndex* index = nullptr);
