#pragma once
// The formulas of a workbook's parts, read for their structured references (structured_refs.h)
// and rewritten where they name renamed table columns; every other byte of a part stays.
//
// The formulas are the character data of: in a worksheet, the cells' formulas (f, a shared
// formula's first cell included) and those of conditional formats and validations (formula,
// formula1, formula2, and the f of their extensions); in a table part, its calculated-column and
// totals-row formulas; in the workbook part, its defined names. A specifier without a table's
// name belongs to the table whose range holds the formula's cell (a worksheet's cells) or to the
// table itself (a table part); elsewhere it has none. A formula is decoded as XML reads it and
// only its renamed specifiers are written anew (escaped for XML). One that cannot be decoded
// (markup, a bad reference) stays as it is, and every renamed column whose old name it holds
// counts as one that no rewrite can follow.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/engine/office_rels.h"
#include "text/engine/office_xml.h"
#include "text/engine/structured_refs.h"

using Cell = std::pair<uint64_t, uint64_t>;  // row, column; both from 1

// "B12" (a cell reference without "$"); false for anything else.
bool parseCell(std::string_view s, Cell& out);
// "B2:D9", or "B2" alone for one cell (first and last the same); false for anything else.
bool parseRange(std::string_view s, Cell& first, Cell& last);
// A decimal number of at most 15 digits between XML white space.
std::optional<uint64_t> parseDecimal(std::string_view s);

// Where the cells of a worksheet lie, its tags read in order: a row or a cell without "r" comes
// after the one before it.
struct CellCursor {
  uint64_t Row{0}, Column{0};
  void row(std::string_view startTag);
  Cell cell(std::string_view startTag);
};

enum class FormulaPart { Sheet, Table, Workbook };

struct FormulaScope {
  std::shared_ptr<const std::vector<StructuredRefTable>> Tables;
  FormulaPart Part{FormulaPart::Sheet};
  size_t Table{std::string_view::npos};  // a table part's own table
  struct Range {
    Cell First, Last;
    size_t Table{0};
  };
  std::vector<Range> Ranges;  // a worksheet's tables
  // Made of Tables once for the scopes that share them; the stream makes one when none is given.
  std::shared_ptr<const StructuredRefIndex> Index;
};

// A worksheet's table ranges by position, found in logarithmic time: a segment tree over the
// rows whose nodes hold the ranges that span them, by first column. Ranges that overlap (which
// Excel does not allow) leave no cell a table.
class TableRanges {
 public:
  explicit TableRanges(const std::vector<FormulaScope::Range>& ranges);
  // The table whose range holds the cell; npos for none.
  size_t at(const Cell& cell) const;

 private:
  struct Span {
    uint64_t First, Last;  // columns
    size_t Table;
  };
  std::vector<uint64_t> rows_;  // leaf k covers the rows [rows_[k], rows_[k + 1])
  size_t leaves_{0};
  std::vector<std::vector<Span>> nodes_;
  bool overlap_{false};
};

// A part read piece by piece: add() each piece in order, then finish(). With a sink, the part
// goes to it rewritten; only the bytes from the tag or formula being read on are kept. A formula
// longer than Excel allows (8,192 characters) stays as it is, and every renamed column counts as
// one that no rewrite can follow.
class FormulaRenameStream {
 public:
  FormulaRenameStream(FormulaScope scope, XMLSink sink);
  void add(std::string_view piece);
  void finish();
  bool changed() const { return changed_; }

  // The renamed columns that the formulas name where a rename follows them, and those they may
  // name where none can.
  std::set<RenamedColumn> Named, Unsound;

 private:
  std::optional<std::string> renamed(std::string_view raw, size_t implicit);
  const StructuredRefIndex* index();

  FormulaScope scope_;
  TableRanges ranges_;
  XMLSink sink_;
  std::string buf_;
  XMLTagReader tags_;
  std::string formula_;    // the name of the formula element being read, whose end is still to come
  bool cellFormula_{false};
  size_t endFrom_{0};      // its end tag is looked for from here
  bool allUnsound_{false};
  CellCursor cursor_;
  Cell cell_{0, 0};
  bool inCell_{false};
  bool changed_{false};
};

// A whole part through the stream: the part rewritten, or nullopt when no formula changes.
std::optional<std::string> renamedFormulas(std::string_view part, FormulaScope scope);
