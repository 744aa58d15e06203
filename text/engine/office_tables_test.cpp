#include "text/engine/office_tables.h"

#include <gtest/gtest.h>

#include <set>

#include "core/base/fs.h"
#include "tests/office_zip_fixture.h"
#include "tests/test_env.h"
#include "text/engine/document.h"

namespace {

const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
const std::string relsNS = "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"";
const std::string tableType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/table";

std::string tableRels(const std::string& target) {
  return "<Relationships " + relsNS + "><Relationship Id=\"rId1\" Type=\"" + tableType + "\" Target=\"" + target +
         "\"/></Relationships>";
}

// The shared strings of the header row, after `before` items of filler.
const std::vector<std::string> headerStrings = {
    "<si><t>Ism</t></si>",
    "<si><r><rPr><b/></rPr><t>Fam</t></r><r><t>iliya</t></r></si>",  // one word over two runs
    "<si><t>Yosh</t></si>",
    "<si><t>Ota &amp; ona</t></si>",
    "<si><t>Yil</t><rPh sb=\"0\" eb=\"1\"><t>yi</t></rPh></si>",  // a phonetic run is not the cell's text
};

std::string tablePart(const std::string& ref, const std::string& extra, const std::string& name = "Jadval1") {
  return "<table " + ns + " id=\"1\" name=\"" + name + "\" displayName=\"" + name + "\" ref=\"" + ref + "\"" + extra +
         "><autoFilter ref=\"" + ref +
         "\"/><tableColumns count=\"7\"><tableColumn id=\"1\" name=\"Ism\"/><tableColumn id=\"2\" "
         "name=\"Familiya\" dataDxfId=\"0\"/><tableColumn id=\"3\" name=\"Shahar\"/><tableColumn id=\"4\" "
         "name=\"2024\"/><tableColumn id=\"5\" name=\"Age\"/><tableColumn id=\"6\" name=\"Ota &amp; ona\"/>"
         "<tableColumn id=\"7\" name='Yil'><calculatedColumnFormula>" + name + "[[#This Row],[Ism]]"
         "</calculatedColumnFormula></tableColumn></tableColumns><tableStyleInfo name=\"TableStyleMedium2\"/></table>";
}

// Pads the comment "<!---->" in xml so that the text at lands at the offset want (the parts are
// read in pieces of 64 KiB: a header cell or string then arrives in two).
void moveTo(std::string& xml, const std::string& at, size_t want) {
  const size_t now = xml.find(at);
  ASSERT_LE(now, want);
  xml.insert(xml.find("<!---->") + 4, want - now, ' ');
}

// A workbook with a table whose header row lies after `rowsBefore` rows, its strings after
// `stringsBefore` others, and the pieces in which they are read cut through them when `cut`; a
// second sheet's table without a header row, and a table part that no sheet names.
std::vector<ZipFixtureEntry> workbook(int rowsBefore, int stringsBefore, bool cut) {
  std::string strings = "<sst " + ns + "><!---->";
  for (int k = 0; k < stringsBefore; ++k) strings += "<si><t>satr " + std::to_string(k) + "</t></si>";
  for (const std::string& s : headerStrings) strings += s;
  strings += "</sst>";
  auto shared = [&](int k) { return "<v>" + std::to_string(stringsBefore + k) + "</v>"; };
  std::string sheet = "<worksheet " + ns + "><dimension ref=\"A1:H9\"/><!----><sheetData>";
  for (int r = 1; r <= rowsBefore; ++r) {
    sheet += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\" t=\"s\"><v>" +
             std::to_string(r % (stringsBefore + 1)) + "</v></c><c r=\"B" + std::to_string(r) + "\"><v>" +
             std::to_string(r) + "</v></c></row>";
  }
  const std::string h = std::to_string(rowsBefore + 1);
  // The header row: B shared, C shared over two runs, D an inline string without a reference,
  // E a number, F a text its column's name differs from, G an entity, H with a phonetic run.
  sheet += "<row r=\"" + h + "\" spans=\"2:8\"><c r=\"B" + h + "\" t=\"s\">" + shared(0) + "</c><c r=\"C" + h +
           "\" s=\"1\" t=\"s\">" + shared(1) + "</c><c t=\"inlineStr\"><is><t>Shahar</t></is></c><c r=\"E" + h +
           "\"><v>2024</v></c><c r=\"F" + h + "\" t=\"s\">" + shared(2) + "</c><c r=\"G" + h + "\" t=\"s\">" +
           shared(3) + "</c><c r=\"H" + h + "\" t=\"s\">" + shared(4) + "</c></row>";
  sheet += "<row r=\"" + std::to_string(rowsBefore + 2) + "\"><c r=\"B" + std::to_string(rowsBefore + 2) +
           "\" t=\"s\">" + shared(0) + "</c></row></sheetData></worksheet>";
  const std::string ref = "B" + h + ":H" + std::to_string(rowsBefore + 2);
  if (cut) {
    moveTo(sheet, "<c r=\"C" + h + "\"", 65536 - 10);
    moveTo(strings, headerStrings[1], 65536 - 20);
  }
  const std::string sheet2 = "<worksheet " + ns + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\">" + shared(0) +
                             "</c></row></sheetData></worksheet>";
  return {
      {"[Content_Types].xml", "<Types/>"},
      {"xl/workbook.xml", "<workbook " + ns + "/>"},
      {"xl/worksheets/sheet1.xml", sheet},
      {"xl/worksheets/sheet2.xml", sheet2},
      {"xl/tables/table1.xml", tablePart(ref, "")},
      {"xl/tables/table2.xml", tablePart("A1:G2", " headerRowCount=\"0\"", "Jadval2")},
      {"xl/tables/table3.xml", tablePart("B2:H3", "", "Jadval3")},
      {"xl/sharedStrings.xml", strings},
      {"xl/worksheets/_rels/sheet1.xml.rels", tableRels("../tables/table1.xml")},
      {"xl/worksheets/_rels/sheet2.xml.rels", tableRels("/xl/tables/table2.xml")},
  };
}

std::string entry(const std::vector<ZipFixtureRead>& entries, const std::string& name) {
  for (const auto& e : entries) {
    if (e.Name == name) return e.Content;
  }
  return "(missing)";
}

// A column's name follows its header cell when it equals the cell's text; nothing else changes.
TEST(TableParts, ColumnNamesFollowTheirHeaderCells) {
  struct Case {
    int RowsBefore, StringsBefore;
    bool Cut;
  };
  for (const Case& c : {Case{0, 0, false}, Case{1, 3, false}, Case{800, 2500, true}, Case{6000, 9000, false}}) {
    SCOPED_TRACE(std::to_string(c.RowsBefore) + " rows, " + std::to_string(c.StringsBefore) + " strings before");
    const std::vector<ZipFixtureEntry> in = workbook(c.RowsBefore, c.StringsBefore, c.Cut);
    TempDir dir;
    const std::string path = dir.file("jadval.xlsx");
    ASSERT_TRUE(writeFile(path, makeZip(in)));
    auto out = smartFileChecked(path, Direction::LatToCyr, SmartOptions{}, [] { return Status{}; });
    ASSERT_TRUE(out) << out.error().message();
    auto after = readZip(*out);
    ASSERT_TRUE(after);

    std::string want = in[4].Content;
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"name=\"Ism\"", "name=\"Исм\""},
             {"name=\"Familiya\"", "name=\"Фамилия\""},
             {"name=\"Shahar\"", "name=\"Шаҳар\""},
             {"name=\"Ota &amp; ona\"", "name=\"Ота &amp; она\""},
             {"name='Yil'", "name='Йил'"},
             {"[[#This Row],[Ism]]", "[[#This Row],[Исм]]"}}) {
      want.replace(want.find(from), from.size(), to);
    }
    EXPECT_EQ(entry(*after, "xl/tables/table1.xml"), want);
    EXPECT_EQ(entry(*after, "xl/tables/table2.xml"), in[5].Content);  // no header row
    EXPECT_EQ(entry(*after, "xl/tables/table3.xml"), in[6].Content);  // no sheet names it
    const std::string strings = entry(*after, "xl/sharedStrings.xml");
    for (const char* cell : {"<t>Исм</t>", "<t>Фам</t></r><r><t>илия</t>", "<t>Ота &amp; она</t>", "<t>Йил</t>"}) {
      EXPECT_NE(strings.find(cell), std::string::npos) << cell;
    }
    EXPECT_NE(entry(*after, "xl/worksheets/sheet1.xml").find("<t>Шаҳар</t>"), std::string::npos);
  }
}

TEST(TableParts, BothDirectionsAndNothingToChange) {
  auto book = [](const std::string& header) {
    return makeZip({{"[Content_Types].xml", "<Types/>"},
                    {"xl/workbook.xml", "<workbook " + ns + "/>"},
                    {"xl/sharedStrings.xml", "<sst " + ns + "><si><t>" + header + "</t></si></sst>"},
                    {"xl/tables/table1.xml", "<table " + ns + " ref=\"A1:A2\"><tableColumns count=\"1\">"
                                             "<tableColumn id=\"1\" name=\"" + header + "\"/></tableColumns></table>"},
                    {"xl/worksheets/sheet1.xml", "<worksheet " + ns + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\">"
                                                 "<v>0</v></c></row></sheetData></worksheet>"},
                    {"xl/worksheets/_rels/sheet1.xml.rels", tableRels("../tables/table1.xml")}});
  };
  struct Case {
    std::string Header;
    ::Direction Dir;
    std::string Name;  // the column's name after the conversion
  };
  const Case cases[] = {
      {"Шаҳар номи", Direction::CyrToLat, "Shahar nomi"},
      {"Shahar nomi", Direction::LatToCyr, "Шаҳар номи"},
      {"ID", Direction::LatToCyr, "ID"},  // capitals are kept: the cell is not changed either
      {"Шаҳар", Direction::LatToCyr, "Шаҳар"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Header);
    const std::string path = dir.file("a.xlsx");
    const std::string bytes = book(c.Header);
    ASSERT_TRUE(writeFile(path, bytes));
    auto out = smartFileChecked(path, c.Dir, SmartOptions{}, [] { return Status{}; });
    ASSERT_TRUE(out) << out.error().message();
    if (c.Name == c.Header) {
      EXPECT_EQ(*out, bytes);  // nothing changed anywhere
      continue;
    }
    auto after = readZip(*out);
    ASSERT_TRUE(after);
    EXPECT_NE(entry(*after, "xl/tables/table1.xml").find("name=\"" + c.Name + "\""), std::string::npos);
    EXPECT_NE(entry(*after, "xl/sharedStrings.xml").find("<t>" + c.Name + "</t>"), std::string::npos);
  }
}

// {Ism}, {Familiya} and {Yosh} in a part: the column's name after the conversion when it is
// renamed, its old name when it is not.
std::string fill(std::string part, const std::set<std::string>& renamed) {
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"Ism", "Исм"}, {"Familiya", "Фамилия"}, {"Yosh", "Ёш"}}) {
    const std::string mark = "{" + from + "}";
    for (size_t at; (at = part.find(mark)) != std::string::npos;) part.replace(at, mark.size(), renamed.contains(from) ? to : from);
  }
  return part;
}

// The structured references to a renamed column follow it in every formula that names it: the
// sheets' cells (also those of another sheet, a shared formula, the table's own "[@...]"), the
// tables' calculated columns and the workbook's defined names; a column that a formula names
// where no rename can follow keeps its name, and every reference to it too.
TEST(TableParts, ReferencesFollowRenamedColumns) {
  const std::string sheet1 =
      "<worksheet " + ns + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
      "<c r=\"C1\" t=\"s\"><v>2</v></c></row><row r=\"2\"><c r=\"A2\" t=\"s\"><v>3</v></c><c r=\"B2\" t=\"str\">"
      "<f>[@{Ism}]&amp;&quot; [Ism] &quot;&amp;Jadval1[[#This Row],[{Familiya}]]</f><v>x</v></c>"
      "<c r=\"C2\"><f t=\"shared\" ref=\"C2:C3\" si=\"0\">LEN(Jadval1[@{Ism}])</f><v>3</v></c></row><row r=\"3\">"
      "<c r=\"C3\"><f t=\"shared\" si=\"0\"/><v>0</v></c></row><row r=\"5\"><c r=\"E5\">"
      "<f>SUM(Jadval1[{Yosh}])+COUNTA(JADVAL1[[{Ism}]:[{Familiya}]])</f><v>0</v></c></row></sheetData></worksheet>";
  const std::string sheet2 =
      "<worksheet " + ns + "><sheetData><row r=\"1\"><c r=\"A1\"><f>Jadval1[{Ism}]</f></c><c r=\"B1\" t=\"str\">"
      "<f>\"Jadval1[Ism]\"</f></c></row><row r=\"5\"><c r=\"A5\"><f>[@Ism]</f></c></row></sheetData></worksheet>";
  const std::string table1 =
      "<table " + ns + " id=\"1\" name=\"Jadval1\" displayName=\"Jadval1\" ref=\"A1:C3\"><tableColumns count=\"3\">"
      "<tableColumn id=\"1\" name=\"{Ism}\"/><tableColumn id=\"2\" name=\"{Familiya}\"/><tableColumn id=\"3\" "
      "name=\"{Yosh}\"><calculatedColumnFormula>LEN(Jadval1[[#This Row],[{Ism}]])</calculatedColumnFormula>"
      "</tableColumn></tableColumns></table>";
  // Another table with a column "Ism" that is not renamed (it has no header row).
  const std::string table2 =
      "<table " + ns + " id=\"2\" name=\"Boshqa\" displayName=\"Boshqa\" ref=\"A5:A6\" headerRowCount=\"0\">"
      "<tableColumns count=\"1\"><tableColumn id=\"1\" name=\"Ism\"><calculatedColumnFormula>Boshqa[Ism]&amp;"
      "Jadval1[{Ism}]</calculatedColumnFormula></tableColumn></tableColumns></table>";
  const std::string strings = "<sst " + ns + "><si><t>Ism</t></si><si><t>Familiya</t></si><si><t>Yosh</t></si>"
                              "<si><t>Ali</t></si></sst>";
  struct Case {
    std::string Names;  // more defined names
    std::string Macros;  // a macro sheet, when not empty
    std::string Sheet2;  // more of sheet2's cells
    std::set<std::string> Renamed;
  };
  const Case cases[] = {
      {"", "", "", {"Ism", "Familiya", "Yosh"}},
      {"<definedName name=\"b\">SUM([{Familiya}])</definedName>", "", "", {"Ism", "Yosh"}},  // which table?
      {"", "<f>Jadval1[{Yosh}]</f>", "", {"Ism", "Familiya"}},                             // not rewritten
      {"", "", "<row r=\"9\"><c r=\"A9\"><f>Jadval1[[{Ism}]</f></c></row>", {"Familiya", "Yosh"}},  // unreadable
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Names + c.Macros + c.Sheet2);
    std::string second = sheet2;
    second.insert(second.find("</sheetData>"), c.Sheet2);
    const std::string workbook = "<workbook " + ns + "><definedNames><definedName name=\"a\">Jadval1[{Familiya}]"
                                 "</definedName>" + c.Names + "</definedNames></workbook>";
    std::vector<ZipFixtureEntry> in = {
        {"[Content_Types].xml", "<Types/>"},
        {"xl/workbook.xml", fill(workbook, {})},
        {"xl/worksheets/sheet1.xml", fill(sheet1, {})},
        {"xl/worksheets/sheet2.xml", fill(second, {})},
        {"xl/tables/table1.xml", fill(table1, {})},
        {"xl/tables/table2.xml", fill(table2, {})},
        {"xl/sharedStrings.xml", strings},
        {"xl/worksheets/_rels/sheet1.xml.rels", tableRels("../tables/table1.xml")},
        {"xl/worksheets/_rels/sheet2.xml.rels", tableRels("../tables/table2.xml")},
    };
    if (!c.Macros.empty()) {
      in.push_back({"xl/macrosheets/sheet1.xml", fill("<xm:macrosheet><sheetData><row><c>" + c.Macros +
                                                      "</c></row></sheetData></xm:macrosheet>", {})});
    }
    TempDir dir;
    const std::string path = dir.file("havola.xlsx");
    ASSERT_TRUE(writeFile(path, makeZip(in)));
    auto out = smartFileChecked(path, Direction::LatToCyr, SmartOptions{}, [] { return Status{}; });
    ASSERT_TRUE(out) << out.error().message();
    auto after = readZip(*out);
    ASSERT_TRUE(after);
    EXPECT_EQ(entry(*after, "xl/workbook.xml"), fill(workbook, c.Renamed));
    EXPECT_EQ(entry(*after, "xl/worksheets/sheet1.xml"), fill(sheet1, c.Renamed));
    EXPECT_EQ(entry(*after, "xl/worksheets/sheet2.xml"), fill(second, c.Renamed));
    EXPECT_EQ(entry(*after, "xl/tables/table1.xml"), fill(table1, c.Renamed));
    EXPECT_EQ(entry(*after, "xl/tables/table2.xml"), fill(table2, c.Renamed));
    // A header whose column keeps its name keeps its text.
    EXPECT_EQ(entry(*after, "xl/sharedStrings.xml"),
              fill("<sst " + ns + "><si><t>{Ism}</t></si><si><t>{Familiya}</t></si><si><t>{Yosh}</t></si>"
                   "<si><t>Али</t></si></sst>", c.Renamed));
  }
}

// One small workbook of four parts: the shared strings, one sheet with a table over A1:C<rows>,
// and the table's columns.
std::vector<ZipFixtureEntry> smallBook(const std::string& strings, const std::string& sheet, const std::string& table) {
  return {{"[Content_Types].xml", "<Types/>"},
          {"xl/workbook.xml", "<workbook " + ns + "/>"},
          {"xl/sharedStrings.xml", strings},
          {"xl/worksheets/sheet1.xml", sheet},
          {"xl/worksheets/_rels/sheet1.xml.rels", tableRels("../tables/table1.xml")},
          {"xl/tables/table1.xml", table}};
}

std::vector<ZipFixtureRead> converted(const std::vector<ZipFixtureEntry>& in, Direction direction) {
  TempDir dir;
  const std::string path = dir.file("kitob.xlsx");
  if (!writeFile(path, makeZip(in))) return {};
  auto out = smartFileChecked(path, direction, SmartOptions{}, [] { return Status{}; });
  if (!out) return {{"(error)", out.error().message()}};
  auto after = readZip(*out);
  return after ? *after : std::vector<ZipFixtureRead>{};
}

// A workbook whose every element has a prefix: each shared string and inline string converts as
// a cell of its own (a word's first letter and an abbreviation judged in their own cell), and the
// columns' names follow their header cells.
TEST(TableParts, APrefixedWorkbook) {
  const std::string x = "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  const std::string strings = "<x:sst " + x + " count=\"6\"><x:si><x:t>Ism</x:t></x:si><x:si><x:r><x:rPr><x:b/>"
                              "</x:rPr><x:t>Fam</x:t></x:r><x:r><x:t>iliya</x:t></x:r></x:si><x:si><x:t>Erich</x:t>"
                              "</x:si><x:si><x:t>COD</x:t></x:si><x:si><x:t>yer</x:t></x:si></x:sst>";
  auto cell = [](const std::string& ref, const std::string& value) {
    return value[0] == '<' ? "<x:c r=\"" + ref + "\" t=\"inlineStr\">" + value + "</x:c>"
                           : "<x:c r=\"" + ref + "\" t=\"s\"><x:v>" + value + "</x:v></x:c>";
  };
  const std::string sheet = "<x:worksheet " + x + "><x:sheetData><x:row r=\"1\">" + cell("A1", "0") + cell("B1", "1") +
                            cell("C1", "<x:is><x:t>Shahar</x:t></x:is>") + "</x:row><x:row r=\"2\">" + cell("A2", "2") +
                            cell("B2", "3") + cell("C2", "<x:is><x:t>ekran</x:t></x:is>") + "</x:row><x:row r=\"3\">" +
                            cell("A3", "4") + "</x:row></x:sheetData></x:worksheet>";
  const std::string table = "<x:table " + x + " id=\"1\" name=\"T\" displayName=\"T\" ref=\"A1:C3\"><x:tableColumns "
                            "count=\"3\"><x:tableColumn id=\"1\" name=\"Ism\"/><x:tableColumn id=\"2\" name=\"Familiya\"/>"
                            "<x:tableColumn id=\"3\" name=\"Shahar\"/></x:tableColumns></x:table>";
  const auto after = converted(smallBook(strings, sheet, table), Direction::LatToCyr);
  EXPECT_EQ(entry(after, "xl/sharedStrings.xml"),
            "<x:sst " + x + " count=\"6\"><x:si><x:t>Исм</x:t></x:si><x:si><x:r><x:rPr><x:b/></x:rPr><x:t>Фам</x:t>"
            "</x:r><x:r><x:t>илия</x:t></x:r></x:si><x:si><x:t>Эрич</x:t></x:si><x:si><x:t>COD</x:t></x:si><x:si>"
            "<x:t>ер</x:t></x:si></x:sst>");
  std::string wantSheet = sheet;
  wantSheet.replace(wantSheet.find("Shahar"), 6, "Шаҳар");
  wantSheet.replace(wantSheet.find("ekran"), 5, "экран");
  EXPECT_EQ(entry(after, "xl/worksheets/sheet1.xml"), wantSheet);
  EXPECT_EQ(entry(after, "xl/tables/table1.xml"),
            "<x:table " + x + " id=\"1\" name=\"T\" displayName=\"T\" ref=\"A1:C3\"><x:tableColumns count=\"3\">"
            "<x:tableColumn id=\"1\" name=\"Исм\"/><x:tableColumn id=\"2\" name=\"Фамилия\"/><x:tableColumn "
            "id=\"3\" name=\"Шаҳар\"/></x:tableColumns></x:table>");
}

// A table with the columns in `names` in row 2, their headers the shared strings 0, 1, ... and in
// C2 an inline string, with inline strings before and after it; `more` are more rows of the
// sheet, after the table. A second sheet's table has one column over shared string 0.
std::vector<ZipFixtureEntry> headedBook(const std::vector<std::string>& names, const std::string& strings,
                                        const std::string& more) {
  std::string sheet = "<worksheet " + ns + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>yer</t></is>"
                      "</c><c r=\"B1\" t=\"inlineStr\"><is><t>yer</t></is></c></row><row r=\"2\">", columns;
  for (size_t k = 0; k < names.size(); ++k) {
    const std::string ref = std::string(1, static_cast<char>('A' + k)) + "2";
    sheet += k == 2 ? "<c r=\"C2\" t=\"inlineStr\"><is><t>" + names[k] + "</t></is></c>"
                    : "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(k) + "</v></c>";
    columns += "<tableColumn id=\"" + std::to_string(k + 1) + "\" name=\"" + names[k] + "\"/>";
  }
  sheet += "</row><row r=\"3\"><c r=\"A3\" t=\"s\"><v>0</v></c><c r=\"B3\" t=\"inlineStr\"><is><t>ekran</t></is></c>"
           "</row>" + more + "</sheetData></worksheet>";
  const std::string last(1, static_cast<char>('A' + names.size() - 1));
  std::vector<ZipFixtureEntry> book =
      smallBook(strings, sheet,
                "<table " + ns + " id=\"1\" name=\"T\" displayName=\"T\" ref=\"A2:" + last + "3\"><tableColumns count=\"" +
                    std::to_string(names.size()) + "\">" + columns + "</tableColumns></table>");
  book.push_back({"xl/worksheets/sheet2.xml", "<worksheet " + ns + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0"
                                              "</v></c></row></sheetData></worksheet>"});
  book.push_back({"xl/worksheets/_rels/sheet2.xml.rels", tableRels("../tables/table2.xml")});
  book.push_back({"xl/tables/table2.xml", "<table " + ns + " id=\"2\" name=\"U\" displayName=\"U\" ref=\"A1:A2\">"
                                          "<tableColumns count=\"1\"><tableColumn id=\"1\" name=\"" + names[0] +
                                          "\"/></tableColumns></table>"});
  return book;
}

// Where a rename cannot keep the table whole (two headers that become one name, also one that
// differs only in case; a reference outside the table that no rename can follow), that column's
// header cell and name keep their text, and so does every reference to it; the other columns
// follow their headers. A shared string that such a header shows stays whole, for every cell
// that shows it (here A3 too), and the column of another table whose header shows it keeps its
// name as well.
TEST(TableParts, ARenameThatWouldBreakTheTableIsHeldBack) {
  struct Case {
    const char* What;
    std::vector<std::string> Names;  // B1 and D1 on are shared strings 1, 3, ...; C1 is inline
    std::string More;                // cells after the table
    std::vector<bool> Renamed;
  };
  const Case cases[] = {
      {"two headers that become one name", {"Ism", "Исм", "Yosh"}, "", {false, false, true}},
      {"a case-only collision", {"ISM", "Yosh", "Исм"}, "", {false, true, false}},
      {"each against a column so named already", {"Yosh", "Ism", "Исм", "Ёш"}, "", {false, false, false, false}},
      {"two renames into one name", {"Yosh", "Ism", "Ko'l", "Ko‘l"}, "", {true, true, false, false}},
      {"a reference outside the table", {"Ism", "Yosh", "Shahar"},
       "<row r=\"5\"><c r=\"E5\"><f>SUBTOTAL(109,[Ism])+SUBTOTAL(109,[Shahar])</f></c></row>", {false, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::string strings = "<sst " + ns + ">";
    for (const std::string& n : c.Names) strings += "<si><t>" + n + "</t></si>";
    strings += "</sst>";
    const std::string formula = "<row r=\"4\"><c r=\"E4\"><f>SUM(T[" + c.Names[0] + "])*10+SUM(T[" + c.Names[1] +
                                "])</f></c></row>";
    const std::vector<ZipFixtureEntry> in = headedBook(c.Names, strings, formula + c.More);
    const auto after = converted(in, Direction::LatToCyr);
    std::string wantStrings = strings, wantSheet = in[3].Content, wantTable = in[5].Content, wantOther = in[8].Content;
    auto replace = [&](std::string& s, const std::string& from, const std::string& by) {
      ASSERT_NE(s.find(from), std::string::npos) << from;
      s.replace(s.find(from), from.size(), by);
    };
    for (int n = 0; n < 2; ++n) replace(wantSheet, "<t>yer</t>", "<t>ер</t>");
    replace(wantSheet, "<t>ekran</t>", "<t>экран</t>");
    for (size_t k = 0; k < c.Names.size(); ++k) {
      const std::string to = smartText(c.Names[k], Direction::LatToCyr, SmartOptions{});
      if (k == 2) replace(wantStrings, "<si><t>" + c.Names[k] + "</t></si>", "<si><t>" + to + "</t></si>");  // no cell's
      if (!c.Renamed[k]) continue;
      replace(wantTable, "name=\"" + c.Names[k] + "\"", "name=\"" + to + "\"");
      if (k == 2) {
        replace(wantSheet, "<t>" + c.Names[k] + "</t>", "<t>" + to + "</t>");
      } else {
        replace(wantStrings, "<si><t>" + c.Names[k] + "</t></si>", "<si><t>" + to + "</t></si>");
      }
      if (k < 2) replace(wantSheet, "T[" + c.Names[k] + "]", "T[" + to + "]");
      if (k == 0) replace(wantOther, "name=\"" + c.Names[k] + "\"", "name=\"" + to + "\"");
    }
    EXPECT_EQ(entry(after, "xl/tables/table1.xml"), wantTable);
    EXPECT_EQ(entry(after, "xl/sharedStrings.xml"), wantStrings);
    EXPECT_EQ(entry(after, "xl/worksheets/sheet1.xml"), wantSheet);
    EXPECT_EQ(entry(after, "xl/tables/table2.xml"), wantOther);
  }
}

// A header with a line break has its column named with the escape (Excel writes "_x000a_"): the
// two are compared by the characters they stand for, and the name is converted with its escape
// kept. A name whose escape stands for a letter would not read as its converted header: that
// column keeps its name and its header. A formula may name the column as its name is written or
// by the characters it stands for; either follows. (Texts as written in their parts.)
TEST(TableParts, AnEscapedNameFollowsItsHeader) {
  struct Case {
    const char *Header, *Name, *Formula, *NewHeader, *NewName, *NewFormula;
  };
  for (const Case& c : {Case{"Xona\nmaydoni", "Xona_x000a_maydoni", "T[Xona_x000a_maydoni]+T[Xona&#10;maydoni]",
                             "Хона&#xA;майдони", "Хона_x000a_майдони", "T[Хона_x000a_майдони]+T[Хона&#xA;майдони]"},
                        Case{"Soat_x000D_\nvaqti", "Soat_x000D_&#10;vaqti", "T[Soat_x000D_&#10;vaqti]",
                             "Соат_x000D_&#xA;вақти", "Соат_x000D_&#xA;вақти", "T[Соат_x000D_&#xA;вақти]"},
                        Case{"Ali", "_x0041_li", "T[Ali]", "Ali", "_x0041_li", "T[Ali]"}}) {
    SCOPED_TRACE(c.Name);
    auto sheet = [&](const std::string& formula) {
      return "<worksheet " + ns + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row><row r=\"2\">"
             "<c r=\"A2\"><v>1</v></c></row><row r=\"4\"><c r=\"B4\"><f>" + formula + "</f></c></row></sheetData></worksheet>";
    };
    auto table = [&](const std::string& name) {
      return "<table " + ns + " id=\"1\" name=\"T\" displayName=\"T\" ref=\"A1:A2\"><tableColumns count=\"1\">"
             "<tableColumn id=\"1\" name=\"" + name + "\"/></tableColumns></table>";
    };
    auto strings = [&](const std::string& header) { return "<sst " + ns + "><si><t>" + header + "</t></si></sst>"; };
    const auto after = converted(smallBook(strings(c.Header), sheet(c.Formula), table(c.Name)), Direction::LatToCyr);
    EXPECT_EQ(entry(after, "xl/tables/table1.xml"), table(c.NewName));
    EXPECT_EQ(entry(after, "xl/sharedStrings.xml"), strings(c.NewHeader));
    EXPECT_EQ(entry(after, "xl/worksheets/sheet1.xml"), sheet(c.NewFormula));
  }
}

}  // namespace
