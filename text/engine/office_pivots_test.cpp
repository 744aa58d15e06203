/*
 * Builds a small xlsx in memory, converts it through the whole-file path, and reads the zip back.
 * The workbook has a data sheet, shared strings, a pivot cache whose source is either the table
 * "Savdo" or a sheet range, a records part and a pivot table. The tests check that cache fields
 * follow their headers, that text items follow their cells, that formulas are renamed, that table
 * captions convert, and that a round trip restores the cache byte for byte. They also check that
 * an unreadable formula holds renames back, that spreadsheet escapes survive, and that every
 * checkpoint can stop the conversion.
 */
#include "text/engine/office_pivots.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/base/fs.h"
#include "tests/office_zip_fixture.h"
#include "tests/test_env.h"
#include "text/engine/document.h"
#include "text/engine/office_rels.h"
#include "text/engine/office_xml.h"
#include "text/engine/sml_escape.h"
#include "text/engine/xml_check.h"
#include "text/engine/xml_text.h"

namespace {

// The r prefix binds r:id, the attribute that sheets and cache sources use to name relationships.
const std::string pivotNS = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
const std::string relType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Ids are numbered from rId1 in list order, so the workbook's r:id values depend on the order of
// targets: rId1 is sheet1, rId2 is sheet2 and rId3 is the cache.
std::string rels(const std::vector<std::pair<std::string, std::string>>& targets) {
  std::string out = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (size_t k = 0; k < targets.size(); ++k) {
    out += "<Relationship Id=\"rId" + std::to_string(k + 1) + "\" Type=\"" + relType + targets[k].first +
           "\" Target=\"" + targets[k].second + "\"/>";
  }
  return out + "</Relationships>";
}

// A value starting with "#" becomes a shared-string index, one starting with "=" an inline string,
// and anything else a number.
std::string cell(const std::string& ref, const std::string& value) {
  if (value.starts_with("#")) return "<c r=\"" + ref + "\" t=\"s\"><v>" + value.substr(1) + "</v></c>";
  if (value.starts_with("=")) return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + value.substr(1) + "</t></is></c>";
  return "<c r=\"" + ref + "\"><v>" + value + "</v></c>";
}

// A worksheet of rows of cells: "#3" the shared string 3, "=text" an inline string, else a number.
std::string sheet(const std::vector<std::vector<std::string>>& rows) {
  std::string out = "<worksheet " + pivotNS + "><sheetData>";
  for (size_t r = 0; r < rows.size(); ++r) {
    out += "<row r=\"" + std::to_string(r + 1) + "\">";
    for (size_t c = 0; c < rows[r].size(); ++c) {
      // Column letters come from 'A' + c, so a row may hold at most 26 cells; the fixtures use
      // six.
      out += cell(std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 1), rows[r][c]);
    }
    out += "</row>";
  }
  return out + "</sheetData></worksheet>";
}

std::string sharedStrings(const std::vector<std::string>& texts) {
  std::string out = "<sst " + pivotNS + ">";
  // Texts are only XML-escaped, so "Xona\nmaydoni" is written with a raw line break inside its
  // <t>.
  for (const std::string& t : texts) out += "<si><t xml:space=\"preserve\">" + xmlEscape(t) + "</t></si>";
  return out + "</sst>";
}

// A field of a cache: its name and its text items, or a formula for a calculated field.
struct Field {
  std::string Name;
  std::vector<std::string> Items;
  std::string Formula;
};

std::string cacheDefinition(const std::string& source, const std::vector<Field>& fields) {
  // The r:id sits on the root element, not on worksheetSource, so readCache still treats the
  // source as this workbook's cells.
  std::string out = "<pivotCacheDefinition " + pivotNS + " r:id=\"rId1\" refreshOnLoad=\"0\"><cacheSource type=\"worksheet\">" +
                    source + "</cacheSource><cacheFields count=\"" + std::to_string(fields.size()) + "\">";
  for (const Field& f : fields) {
    out += "<cacheField name=\"" + xmlEscape(f.Name) + "\" numFmtId=\"0\"";
    if (!f.Formula.empty()) {
      out += " formula=\"" + xmlEscape(f.Formula) + "\" databaseField=\"0\"/>";
      continue;
    }
    if (f.Items.empty()) {
      out += "><sharedItems containsSemiMixedTypes=\"0\" containsString=\"0\" containsNumber=\"1\"/></cacheField>";
      continue;
    }
    out += "><sharedItems count=\"" + std::to_string(f.Items.size()) + "\">";
    for (const std::string& item : f.Items) out += "<s v=\"" + xmlEscape(item) + "\"/>";
    out += "</sharedItems></cacheField>";
  }
  return out + "</cacheFields></pivotCacheDefinition>";
}

// Of these attributes, only the captions, the item's n and the dataField's name are listed for
// conversion, so the test expects "PivotTable1" unchanged.
const std::string pivotTable =
    "<pivotTableDefinition " + pivotNS + " name=\"PivotTable1\" cacheId=\"1\" dataCaption=\"Qiymatlar\" "
    "rowHeaderCaption=\"Hududlar\"><location ref=\"A3:B6\" firstHeaderRow=\"1\" firstDataRow=\"1\" firstDataCol=\"1\"/>"
    "<pivotFields count=\"2\"><pivotField axis=\"axisRow\" showAll=\"0\"><items count=\"3\"><item n=\"Boshqa joy\" x=\"0\"/>"
    "<item x=\"1\"/><item t=\"default\"/></items></pivotField><pivotField dataField=\"1\" showAll=\"0\"/></pivotFields>"
    "<dataFields count=\"1\"><dataField name=\"Soni jami\" fld=\"1\" baseField=\"0\" baseItem=\"0\"/></dataFields>"
    "</pivotTableDefinition>";

// A workbook whose pivot cache reads the table "Savdo" on its first sheet by name, or the range
// A1:D4 of that sheet: a header holds a line break (its column's name the escape), two headers
// become one name and are held back, and a calculated field reads two fields.
std::vector<ZipFixtureEntry> pivotWorkbook(bool table, const std::string& formula) {
  // By index: 0 Hudud, 1 Mahsulot, 2 Xona\nmaydoni, 3 Samarqand, 4 Buxoro, 5 Olma, 6 Uzum, 7 Ism,
  // 8 Исм, 9 Bosh xona, 10 Oshxona, 11 Ali, 12 Vali.
  const std::vector<std::string> strings = {"Hudud", "Mahsulot", "Xona\nmaydoni", "Samarqand", "Buxoro", "Olma",
                                            "Uzum", "Ism", "Исм", "Bosh xona", "Oshxona", "Ali", "Vali"};
  // Row 1 holds the headers, with D1 as an inline string; E4 shows shared string 7, the header
  // "Ism", as a data cell.
  const std::string data = sheet({{"#0", "#1", "#2", "=Soni", "#7", "#8"},
                                  {"#3", "#5", "#9", "5", "#11", "#12"},
                                  {"#4", "#6", "#10", "7", "#12", "#11"},
                                  {"#3", "#6", "#9", "2", "#7", "#11"}});
  // The third name is written with the _x000a_ escape while its shared string holds a raw line
  // break. The sixth name is already Cyrillic, so converting "Ism" would give two fields the same
  // name.
  const std::vector<Field> fields = {{"Hudud", {"Samarqand", "Buxoro"}},
                                     {"Mahsulot", {"Olma", "Uzum"}},
                                     {"Xona_x000a_maydoni", {"Bosh xona", "Oshxona"}},
                                     {"Soni", {}},
                                     {"Ism", {"Ali", "Vali", "Ism"}},
                                     {"Исм", {"Vali", "Ali"}},
                                     {"Ikki baravar", {}, formula}};
  // The records hold the first field's texts themselves, the others by their items' numbers.
  std::string records;
  // Only these <s> values are texts in the records; the <x> and <n> entries are item numbers and
  // numbers, which never convert.
  for (const char* region : {"Samarqand", "Buxoro", "Samarqand"}) {
    records += std::string("<r><s v=\"") + region + "\"/><x v=\"0\"/><x v=\"1\"/><n v=\"5\"/><x v=\"0\"/><x v=\"1\"/></r>";
  }
  const std::string source = table ? "<worksheetSource name=\"Savdo\"/>"
                                   : "<worksheetSource ref=\"$A$1:$F$4\" sheet=\"Ma&apos;lumot\"/>";
  std::vector<ZipFixtureEntry> out = {
      {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {"_rels/.rels", rels({{"officeDocument", "xl/workbook.xml"}})},
      {"xl/workbook.xml", "<workbook " + pivotNS + "><sheets><sheet name=\"Hisobot\" sheetId=\"2\" r:id=\"rId2\"/>"
                          "<sheet name=\"Ma'lumot\" sheetId=\"1\" r:id=\"rId1\"/></sheets><pivotCaches>"
                          "<pivotCache cacheId=\"1\" r:id=\"rId3\"/></pivotCaches></workbook>"},
      {"xl/_rels/workbook.xml.rels", rels({{"worksheet", "worksheets/sheet1.xml"},
                                           {"worksheet", "worksheets/sheet2.xml"},
                                           {"pivotCacheDefinition", "pivotCache/pivotCacheDefinition1.xml"}})},
      {"xl/worksheets/sheet1.xml", data},
      {"xl/worksheets/sheet2.xml", sheet({{"#0"}})},
      {"xl/worksheets/_rels/sheet2.xml.rels", rels({{"pivotTable", "../pivotTables/pivotTable1.xml"}})},
      {"xl/sharedStrings.xml", sharedStrings(strings)},
      {"xl/pivotCache/pivotCacheDefinition1.xml", cacheDefinition(source, fields)},
      {"xl/pivotCache/_rels/pivotCacheDefinition1.xml.rels", rels({{"pivotCacheRecords", "pivotCacheRecords1.xml"}})},
      {"xl/pivotCache/pivotCacheRecords1.xml", "<pivotCacheRecords " + pivotNS + " count=\"3\">" + records + "</pivotCacheRecords>"},
      {"xl/pivotTables/pivotTable1.xml", pivotTable},
  };
  // The table's name matches the cache's table source, and its columns name the same headers, with
  // the line break escaped as in the cache.
  if (table) {
    out.push_back({"xl/worksheets/_rels/sheet1.xml.rels", rels({{"table", "../tables/table1.xml"}})});
    out.push_back({"xl/tables/table1.xml",
                   "<table " + pivotNS + " id=\"1\" name=\"Savdo\" displayName=\"Savdo\" ref=\"A1:F4\"><tableColumns "
                   "count=\"6\"><tableColumn id=\"1\" name=\"Hudud\"/><tableColumn id=\"2\" name=\"Mahsulot\"/>"
                   "<tableColumn id=\"3\" name=\"Xona_x000a_maydoni\"/><tableColumn id=\"4\" name=\"Soni\"/>"
                   "<tableColumn id=\"5\" name=\"Ism\"/><tableColumn id=\"6\" name=\"Исм\"/></tableColumns></table>"});
  }
  return out;
}

std::string partOf(const std::vector<ZipFixtureRead>& entries, const std::string& name) {
  for (const auto& e : entries) {
    if (e.Name == name) return e.Content;
  }
  // A missing part yields a marker text, so a later comparison fails visibly instead of reading
  // past the end.
  return "(missing)";
}

// The values of an attribute in the order of the tags that hold it.
std::vector<std::string> attributes(const std::string& part, const std::string& element, const std::string& name) {
  std::vector<std::string> out;
  XMLTag tag;
  for (size_t pos = 0; nextXMLTag(part, pos, tag);) {
    // Tags are matched by local name, and a tag without the attribute adds nothing, so the result
    // counts only the tags that hold it.
    if (tag.End || tag.Local != element) continue;
    if (auto value = xmlAttribute(tag.Text, name)) out.push_back(*value);
  }
  return out;
}

// The texts of the shared strings, in order.
std::vector<std::string> stringTexts(const std::string& part) {
  std::vector<std::string> out;
  for (std::string_view si : xmlMatches(XMLPattern::Paragraph, part)) {
    std::string text;
    // An unreadable run shows as "?", making a broken text visible in a comparison.
    for (std::string_view t : xmlMatches(XMLPattern::TextRun, si)) text += xmlElementText(t).value_or("?");
    out.push_back(text);
  }
  return out;
}

std::vector<ZipFixtureRead> convert(const std::string& zip, Direction direction) {
  TempDir dir;
  const std::string path = dir.file("pivot.xlsx");
  EXPECT_TRUE(writeFile(path, zip));
  // The checkpoint always passes, so only a real conversion error can fail here.
  auto out = smartFileChecked(path, direction, SmartOptions{}, [] { return Status{}; });
  EXPECT_TRUE(out) << (out ? "" : out.error().message());
  // On failure an empty list comes back after the failure has been recorded, so later lookups give
  // the missing marker.
  if (!out) return {};
  auto read = readZip(*out);
  EXPECT_TRUE(read);
  return read ? *read : std::vector<ZipFixtureRead>{};
}

// After the conversion each field is named as its column's header reads, each text item is what
// its cell became, and every XML part is well-formed.
void expectCacheFollowsSource(const std::vector<ZipFixtureRead>& entries, bool table) {
  // Every XML and relationships part must stay well-formed after the byte splicing.
  for (const ZipFixtureRead& e : entries) {
    if (e.Name.ends_with(".xml") || e.Name.ends_with(".rels")) {
      EXPECT_TRUE(checkXMLWellFormed(e.Content)) << e.Name;
    }
  }
  const std::vector<std::string> strings = stringTexts(partOf(entries, "xl/sharedStrings.xml"));
  ASSERT_EQ(strings.size(), 13u);
  const std::string cache = partOf(entries, "xl/pivotCache/pivotCacheDefinition1.xml");
  const std::vector<std::string> names = attributes(cache, "cacheField", "name");
  ASSERT_EQ(names.size(), 7u);
  // The headers: shared strings 0, 1, 2, the inline string of D1, shared strings 7 and 8.
  const std::string inlineHeader = stringTexts(partOf(entries, "xl/worksheets/sheet1.xml")).at(0);
  const std::vector<std::string> headers = {strings[0], strings[1], strings[2], inlineHeader, strings[7], strings[8]};
  // Field names are compared unescaped, since a name may keep its _x000a_ escape while the header
  // holds a raw line break.
  for (size_t k = 0; k < headers.size(); ++k) EXPECT_EQ(smlUnescape(names[k]), headers[k]) << k;
  if (table) {
    const std::vector<std::string> columns = attributes(partOf(entries, "xl/tables/table1.xml"), "tableColumn", "name");
    ASSERT_EQ(columns.size(), 6u);
    // With a table, the names must match the table's columns byte for byte, escapes included.
    for (size_t k = 0; k < columns.size(); ++k) EXPECT_EQ(names[k], columns[k]) << k;
  }
  const std::vector<std::string> items = attributes(cache, "s", "v");
  // E4 shows the header string "Ism", which stays whole where its table holds it back.
  const std::vector<std::string> copied = {strings[3],  strings[4],  strings[5], strings[6],  strings[9], strings[10],
                                           strings[11], strings[12], strings[7], strings[12], strings[11]};
  EXPECT_EQ(items, copied);
  // In the records, only the first field's texts are copies: Samarqand, Buxoro, Samarqand.
  EXPECT_EQ(attributes(partOf(entries, "xl/pivotCache/pivotCacheRecords1.xml"), "s", "v"),
            (std::vector<std::string>{strings[3], strings[4], strings[3]}));
}

TEST(PivotCaches, FieldsFollowTheirHeadersAndItemsTheirCells) {
  for (bool table : {true, false}) {
    SCOPED_TRACE(table ? "a table by name" : "a sheet range");
    const std::string before = makeZip(pivotWorkbook(table, "Soni*2+'Hudud'"));
    const std::vector<ZipFixtureRead> cyr = convert(before, Direction::LatToCyr);
    expectCacheFollowsSource(cyr, table);
    const std::string cache = partOf(cyr, "xl/pivotCache/pivotCacheDefinition1.xml");
    // A table holds back the two headers that would become one name; a range has no such rule.
    const std::string ism = table ? "Ism" : "Исм";
    EXPECT_EQ(attributes(cache, "cacheField", "name"),
              (std::vector<std::string>{"Ҳудуд", "Маҳсулот", "Хона_x000a_майдони", "Сони", ism, "Исм", "Ikki baravar"}));
    // The bare Soni is renamed and quoted, and the quoted 'Hudud' keeps its quotes under the new
    // name.
    EXPECT_EQ(attributes(cache, "cacheField", "formula"), std::vector<std::string>{"'Сони'*2+'Ҳудуд'"});
    const std::string pivot = partOf(cyr, "xl/pivotTables/pivotTable1.xml");
    EXPECT_EQ(attributes(pivot, "pivotTableDefinition", "rowHeaderCaption"), std::vector<std::string>{"Ҳудудлар"});
    EXPECT_EQ(attributes(pivot, "pivotTableDefinition", "dataCaption"), std::vector<std::string>{"Қийматлар"});
    EXPECT_EQ(attributes(pivot, "pivotTableDefinition", "name"), std::vector<std::string>{"PivotTable1"});
    EXPECT_EQ(attributes(pivot, "item", "n"), std::vector<std::string>{"Бошқа жой"});
    EXPECT_EQ(attributes(pivot, "dataField", "name"), std::vector<std::string>{"Сони жами"});

    // Feeds the Cyrillic output back in. After the reverse pass the cache must equal a fresh
    // definition except that Soni in the formula stays quoted, and, for a range, both fields named
    // "Исм" come back as "Ism".
    std::vector<ZipFixtureEntry> again;
    for (const ZipFixtureRead& e : cyr) again.push_back({e.Name, e.Content});
    const std::vector<ZipFixtureRead> lat = convert(makeZip(again), Direction::CyrToLat);
    expectCacheFollowsSource(lat, table);
    EXPECT_EQ(partOf(lat, "xl/pivotCache/pivotCacheDefinition1.xml"),
              cacheDefinition(table ? "<worksheetSource name=\"Savdo\"/>"
                                    : "<worksheetSource ref=\"$A$1:$F$4\" sheet=\"Ma&apos;lumot\"/>",
                              {{"Hudud", {"Samarqand", "Buxoro"}},
                               {"Mahsulot", {"Olma", "Uzum"}},
                               {"Xona_x000a_maydoni", {"Bosh xona", "Oshxona"}},
                               {"Soni", {}},
                               {"Ism", {"Ali", "Vali", "Ism"}},
                               {table ? "Исм" : "Ism", {"Vali", "Ali"}},
                               {"Ikki baravar", {}, "'Soni'*2+'Hudud'"}}));
  }
}

// A formula that no rename can be sure to follow holds back every rename of its cache: the
// headers and the fields keep their names, and still agree.
TEST(PivotCaches, AnUnreadableFormulaHoldsTheRenamesBack) {
  for (bool table : {true, false}) {
    SCOPED_TRACE(table ? "a table by name" : "a sheet range");
    // The formula's quote never closes, so the scan fails and no field of this cache is renamed.
    const std::vector<ZipFixtureRead> cyr = convert(makeZip(pivotWorkbook(table, "Soni*'Hudud")), Direction::LatToCyr);
    expectCacheFollowsSource(cyr, table);
    const std::string cache = partOf(cyr, "xl/pivotCache/pivotCacheDefinition1.xml");
    EXPECT_EQ(attributes(cache, "cacheField", "name"),
              (std::vector<std::string>{"Hudud", "Mahsulot", "Xona_x000a_maydoni", "Soni", "Ism", "Исм", "Ikki baravar"}));
    EXPECT_EQ(attributes(cache, "cacheField", "formula"), std::vector<std::string>{"Soni*'Hudud"});
    // Renames are held back, but the text items still convert as their cells do.
    EXPECT_EQ(attributes(cache, "s", "v").front(), "Самарқанд");
  }
}

TEST(PivotCaches, SpreadsheetTextKeepsItsEscapes) {
  struct Case {
    const char* Text;
    const char* Converted;
  };
  // The escape is kept as written, next to a raw line break; empty text stays empty.
  for (const Case& c : {Case{"Hudud", "Ҳудуд"}, Case{"Xona_x000a_maydoni", "Хона_x000a_майдони"},
                        Case{"Salom_x000D_\ndunyo", "Салом_x000D_\nдунё"}, Case{"", ""}}) {
    EXPECT_EQ(convertedSpreadsheetText(c.Text, Direction::LatToCyr, SmartOptions{}), c.Converted) << c.Text;
  }
  EXPECT_TRUE(sameSpreadsheetText("Xona_x000a_maydoni", "Xona\nmaydoni"));
  EXPECT_FALSE(sameSpreadsheetText("Xona_x000a_maydoni", "Xona maydoni"));
}

// A conversion stopped at any of its checkpoints ends with the checkpoint's error.
TEST(PivotCaches, EveryCheckpointStops) {
  TempDir dir;
  const std::string path = dir.file("pivot.xlsx");
  ASSERT_TRUE(writeFile(path, makeZip(pivotWorkbook(true, "Soni*2"))));
  int calls = 0;
  // A first run counts how many checkpoints a full conversion passes.
  ASSERT_TRUE(smartFileChecked(path, Direction::LatToCyr, SmartOptions{}, [&] {
    ++calls;
    return Status{};
  }));
  // Each later run fails at checkpoint number stopAt, so every checkpoint from the first to the
  // last is shown to end the conversion.
  for (int stopAt = 1; stopAt <= calls; ++stopAt) {
    int n = 0;
    auto out = smartFileChecked(path, Direction::LatToCyr, SmartOptions{}, [&]() -> Status {
      if (++n >= stopAt) return fail("to‘xtatildi");
      return {};
    });
    ASSERT_FALSE(out) << stopAt;
    EXPECT_EQ(out.error().message(), "to‘xtatildi");
  }
}

}  // namespace
