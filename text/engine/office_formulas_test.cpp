/*
 * Checks the formula rewrite of workbook parts against fixed XML. Each case sends a part through
 * FormulaRenameStream or renamedFormulas and compares the output bytes, changed(), and the Named
 * and Unsound sets. The shared fixture is two tables: the first renames two columns, the second
 * none, and sheet() places them at B2:C4 and E2:E3. Streamed parts are cut into fixed-size pieces,
 * so tags, entities and formulas fall across the cuts. TableRanges is compared with a scan of
 * every range, and CellCursor and the parsers with single values.
 */
#include "text/engine/office_formulas.h"

#include <gtest/gtest.h>

namespace {

// Jadval1 (B2:C4 on the sheet) renames "Ism" and "Familiya"; Boshqa (E2:E3) renames nothing.
std::shared_ptr<const std::vector<StructuredRefTable>> tables() {
  // The table and column names are given in lower case, while the formulas write Jadval1 and Ism
  // and are still renamed, so matching ignores letter case.
  return std::make_shared<std::vector<StructuredRefTable>>(std::vector<StructuredRefTable>{
      {"jadval1", {{"ism", "Исм"}, {"familiya", "Фамилия"}}},
      {"boshqa", {}},
  });
}

FormulaScope sheet() {
  FormulaScope scope{tables()};
  // Table 0 covers rows 2 to 4 and columns 2 to 3; table 1 covers rows 2 to 3 of column 5.
  scope.Ranges = {{{2, 2}, {4, 3}, 0}, {{2, 5}, {3, 5}, 1}};
  return scope;
}

struct Streamed {
  std::string Out;
  bool Changed{false};
  std::set<RenamedColumn> Named, Unsound;
};

// What the stream gives when the part arrives in pieces of size n.
Streamed streamed(std::string_view part, const FormulaScope& scope, size_t n) {
  Streamed s;
  FormulaRenameStream stream(scope, [&](std::string_view piece) { s.Out.append(piece); });
  for (size_t at = 0; at < part.size(); at += n) stream.add(part.substr(at, n));
  stream.finish();
  s.Changed = stream.changed();
  s.Named = stream.Named;
  s.Unsound = stream.Unsound;
  return s;
}

TEST(FormulaParts, SheetFormulasFollowInEveryCut) {
  // Traced: B2 lies in Jadval1, so its [@Ism] is renamed, but the copy inside the quoted string is
  // not. The cell without r becomes C2, and E2 lies in Boshqa, which renames nothing. In D3, &#91;
  // decodes to a bracket yet stays as written, since only the specifier is rewritten. In the x:f,
  // the ' before # escapes it, so that column is #Ism.
  const std::string before =
      "<worksheet><sheetData><row r=\"2\"><c r=\"B2\" t=\"str\"><f>[@Ism]&amp;&quot;[@Ism]&quot;</f><v>x</v></c>"
      "<c><f t=\"shared\" ref=\"C2:C4\" si=\"0\">LEN(Jadval1[[#This Row],[Familiya]])</f><v>3</v></c>"
      "<c r=\"E2\"><f>[@Ism]</f></c></row><row><c r=\"C3\"><f t=\"shared\" si=\"0\"/></c>"
      "<c r=\"D3\"><f>Jadval1&#91;Ism]+Boshqa[Ism]</f></c></row></sheetData>"
      "<conditionalFormatting sqref=\"B2\"><cfRule type=\"expression\"><formula>Jadval1[Ism]&lt;&gt;\"\"</formula>"
      "</cfRule></conditionalFormatting><x:f>'It''s'!A1+Jadval1['#Ism]</x:f></worksheet>";
  const std::string after =
      "<worksheet><sheetData><row r=\"2\"><c r=\"B2\" t=\"str\"><f>[@Исм]&amp;&quot;[@Ism]&quot;</f><v>x</v></c>"
      "<c><f t=\"shared\" ref=\"C2:C4\" si=\"0\">LEN(Jadval1[[#This Row],[Фамилия]])</f><v>3</v></c>"
      "<c r=\"E2\"><f>[@Ism]</f></c></row><row><c r=\"C3\"><f t=\"shared\" si=\"0\"/></c>"
      "<c r=\"D3\"><f>Jadval1&#91;Исм]+Boshqa[Ism]</f></c></row></sheetData>"
      "<conditionalFormatting sqref=\"B2\"><cfRule type=\"expression\"><formula>Jadval1[Исм]&lt;&gt;\"\"</formula>"
      "</cfRule></conditionalFormatting><x:f>'It''s'!A1+Jadval1['#Ism]</x:f></worksheet>";
  // Each size cuts entities, tags and names at other points, and every cut must give the same
  // bytes.
  for (size_t n : {size_t{1}, size_t{2}, size_t{5}, size_t{17}, before.size()}) {
    SCOPED_TRACE(n);
    const Streamed s = streamed(before, sheet(), n);
    EXPECT_EQ(s.Out, after);
    EXPECT_TRUE(s.Changed);
    EXPECT_EQ(s.Named, (std::set<RenamedColumn>{{0, "familiya"}, {0, "ism"}}));
    EXPECT_TRUE(s.Unsound.empty());
  }
  EXPECT_EQ(renamedFormulas(before, sheet()), after);
}

// A reference without a table's name outside every table, or a formula that cannot be decoded,
// is told, and the part is not changed.
TEST(FormulaParts, WhatCannotBeFollowedIsTold) {
  struct Case {
    FormulaPart Part;
    const char* Content;
    std::set<RenamedColumn> Unsound;
  };
  // A9 lies outside both ranges and the x:f outside every cell, so those specifiers have no table
  // and count against table 0, the one that renames the name. &nbsp; is no XML predefined entity,
  // so that formula cannot be decoded, and only Ism, the old name it holds, is marked.
  const Case cases[] = {
      {FormulaPart::Sheet, "<row r=\"9\"><c r=\"A9\"><f>[@Ism]</f></c></row><x:f>[Familiya]</x:f>",
       {{0, "familiya"}, {0, "ism"}}},
      {FormulaPart::Sheet, "<c r=\"B2\"><f>Jadval1[Ism]&nbsp;</f></c>", {{0, "ism"}}},
      {FormulaPart::Workbook, "<definedName name=\"a\">SUM([Familiya])</definedName>", {{0, "familiya"}}},
      {FormulaPart::Workbook, "<definedName name=\"a\">Jadval1[Familiya</definedName>", {{0, "familiya"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Content);
    FormulaScope scope = sheet();
    scope.Part = c.Part;
    const Streamed s = streamed(c.Content, scope, 3);
    EXPECT_EQ(s.Out, c.Content);
    EXPECT_FALSE(s.Changed);
    EXPECT_EQ(s.Unsound, c.Unsound);
  }
}

TEST(FormulaParts, TableAndWorkbookFormulas) {
  FormulaScope table{tables(), FormulaPart::Table, 0};
  EXPECT_EQ(renamedFormulas("<tableColumn name=\"B\"><calculatedColumnFormula>[@Ism]*2</calculatedColumnFormula>"
                            "<totalsRowFormula>SUBTOTAL(109,[Familiya])</totalsRowFormula><f>[Ism]</f></tableColumn>",
                            table),
            "<tableColumn name=\"B\"><calculatedColumnFormula>[@Исм]*2</calculatedColumnFormula>"
            "<totalsRowFormula>SUBTOTAL(109,[Фамилия])</totalsRowFormula><f>[Ism]</f></tableColumn>");
  table.Table = 1;  // Boshqa's own "[@Ism]" is not renamed
  EXPECT_EQ(renamedFormulas("<calculatedColumnFormula>[@Ism]</calculatedColumnFormula>", table), std::nullopt);
  const FormulaScope book{tables(), FormulaPart::Workbook};
  // Only the definedName text is a workbook formula, so the f element and the name attribute keep
  // Ism.
  EXPECT_EQ(renamedFormulas("<definedName name=\"Ism\">Jadval1[Ism]</definedName><f>Jadval1[Ism]</f>", book),
            "<definedName name=\"Ism\">Jadval1[Исм]</definedName><f>Jadval1[Ism]</f>");
  EXPECT_EQ(renamedFormulas("<definedName name=\"Ism\">Ism</definedName>", book), std::nullopt);
}

// A formula longer than Excel allows stays as it is and holds every rename back; one at the limit
// (its XML longer, by its references) is renamed.
TEST(FormulaParts, FormulasLongerThanExcelAllows) {
  auto formula = [](size_t units, const std::string& unit) {
    // Starting from the 12 bytes of Jadval1[Ism] and adding two bytes a step, formula(8190, "+1")
    // is exactly 8,190 bytes.
    std::string f = "Jadval1[Ism]";
    while (f.size() < units) f += unit;
    return f;
  };
  std::string cyrillic = "Jadval1[Ism]+\"";
  while (cyrillic.size() < 10'000) cyrillic += "б";  // 5,007 units in 10,000 bytes
  struct Case {
    std::string Formula;
    bool Renamed;
  };
  const Case cases[] = {
      {formula(8190, "+1") + "1&amp;", true},  // 8,192 units in 8,196 bytes
      {formula(8190, "+1") + "\r\n\r\n", true},  // a line end as XML reads it, one unit
      {formula(8192, "+1") + "+1", false},
      {cyrillic + "\"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Formula.size());
    // A long start tag, read once however the part is cut.
    const std::string part =
        "<row r=\"9\"><c r=\"A9\"><f x=\"" + std::string(20'000, 'x') + "\">" + c.Formula + "</f></c></row>";
    const Streamed s = streamed(part, sheet(), 4096);
    EXPECT_EQ(s.Changed, c.Renamed);
    if (c.Renamed) {
      EXPECT_EQ(s.Out.find("Jadval1[Ism]"), std::string::npos);
      EXPECT_TRUE(s.Unsound.empty());
    } else {
      EXPECT_EQ(s.Out, part);
      // The held-back formula names only Ism, yet both renamed columns of table 0 are marked.
      EXPECT_EQ(s.Unsound, (std::set<RenamedColumn>{{0, "familiya"}, {0, "ism"}}));
    }
  }
}

// Which table's range holds a cell, against every range tried in turn; ranges that overlap give
// none.
TEST(FormulaParts, TableRangesByPosition) {
  std::vector<FormulaScope::Range> ranges;
  // A grid of tables of several sizes, some stacked in the same columns, one empty.
  for (uint64_t r = 0; r < 6; ++r) {
    for (uint64_t c = 0; c < 5; ++c) {
      // Columns step by 4 and a range adds at most 3 of them, and r + c % 3 stays below the row
      // step of 7 for every r but the last, so no two ranges overlap. Overlap would leave no cell
      // a table. For example, r = 1 and c = 2 give rows 10 to 13 and columns 9 to 12.
      const Cell first{1 + r * 7 + c, 1 + c * 4};
      ranges.push_back({first, {first.first + r + c % 3, first.second + (r + c) % 4}, ranges.size()});
    }
  }
  ranges.push_back({{50, 50}, {49, 50}, 99});  // no cell
  const TableRanges index(ranges);
  // Row and column 0 lie in no range, and the loops run past the grid's last row, 46, and last
  // column, 20.
  for (uint64_t row = 0; row < 60; ++row) {
    for (uint64_t col = 0; col < 30; ++col) {
      size_t want = std::string_view::npos;
      for (const auto& r : ranges) {
        if (row >= r.First.first && row <= r.Last.first && col >= r.First.second && col <= r.Last.second) want = r.Table;
      }
      ASSERT_EQ(index.at({row, col}), want) << row << "," << col;
    }
  }
  struct Case {
    std::vector<FormulaScope::Range> Ranges;
    Cell At;
    size_t Table;
  };
  const Case cases[] = {
      {{}, {1, 1}, std::string_view::npos},
      {{{{1, 1}, {1, 1}, 0}}, {1, 1}, 0},
      {{{{1, 1}, {100, 2}, 0}, {{1, 3}, {1, 3}, 1}}, {1, 3}, 1},
      {{{{1, 1}, {100, 2}, 0}, {{1, 3}, {1, 3}, 1}}, {2, 3}, std::string_view::npos},
      {{{{1, 1}, {100, 5}, 0}, {{50, 5}, {60, 9}, 1}}, {1, 1}, std::string_view::npos},  // overlapping
      {{{{1, 1}, {4, 4}, 0}, {{2, 2}, {3, 3}, 1}}, {1, 1}, std::string_view::npos},     // one inside another
  };
  for (const Case& c : cases) EXPECT_EQ(TableRanges(c.Ranges).at(c.At), c.Table);
}

TEST(FormulaParts, CellsLieWhereTheirRowsAndReferencesSay) {
  CellCursor cursor;
  cursor.row("<row r=\"3\">");
  // A cell without r takes the column after the last one, which starts at 0 on each row.
  EXPECT_EQ(cursor.cell("<c>"), (Cell{3, 1}));
  EXPECT_EQ(cursor.cell("<c r=\"D3\">"), (Cell{3, 4}));
  EXPECT_EQ(cursor.cell("<c s=\"1\">"), (Cell{3, 5}));
  // The row without r follows row 3 as row 4 and starts its columns over, so the rejected $A4
  // falls at column 1.
  cursor.row("<row>");
  EXPECT_EQ(cursor.cell("<c r=\"$A4\">"), (Cell{4, 1}));  // not a reference: after the one before
  Cell first, last;
  EXPECT_TRUE(parseRange("B2:D9", first, last));
  EXPECT_EQ(first, (Cell{2, 2}));
  EXPECT_EQ(last, (Cell{9, 4}));
  EXPECT_TRUE(parseRange("C7", first, last));
  EXPECT_EQ(first, last);
  EXPECT_FALSE(parseRange("B2:", first, last));
  EXPECT_FALSE(parseRange("$B$2:D9", first, last));
  // XML white space around the digits is allowed, but white space between them is not.
  EXPECT_EQ(parseDecimal(" 42\n"), 42u);
  EXPECT_EQ(parseDecimal("4 2"), std::nullopt);
}

}  // namespace
