/*
 * Checks target resolution and .rels naming, relationship and attribute parsing, and tag-by-tag
 * reading over text cut short, each against fixed strings.
 */
#include "text/engine/office_rels.h"

#include <gtest/gtest.h>

namespace {

TEST(OfficeRels, TargetsResolveFromTheirPart) {
  struct Case {
    const char* Part;
    const char* Target;
    const char* Want;
  };
  // Each case holds the part that owns the relationship, its target and the expected part name; an
  // empty expected name means the target leads out of the package.
  const Case cases[] = {
      {"", "word/document.xml", "word/document.xml"},
      {"", "/word/trial.xml", "word/trial.xml"},
      {"", "./word/./a.xml", "word/a.xml"},
      {"xl/worksheets/sheet1.xml", "../tables/table1.xml", "xl/tables/table1.xml"},
      {"xl/worksheets/sheet1.xml", "/xl/tables/table2.xml", "xl/tables/table2.xml"},
      {"xl/worksheets/sheet1.xml", "table3.xml", "xl/worksheets/table3.xml"},
      {"xl/worksheets/sheet1.xml", "../../../outside.xml", ""},
      {"", "../x.xml", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(resolvePartTarget(c.Part, c.Target), c.Want) << c.Part << " " << c.Target;
  EXPECT_EQ(relationshipsPartOf(""), "_rels/.rels");
  EXPECT_EQ(relationshipsPartOf("xl/worksheets/sheet1.xml"), "xl/worksheets/_rels/sheet1.xml.rels");
  EXPECT_EQ(relationshipsPartOf("top.xml"), "_rels/top.xml.rels");
}

TEST(OfficeRels, RelationshipsAndAttributes) {
  // Of the four Relationship tags, the one inside the comment is not read and rId3 has no Target;
  // x:Relationship, with spaces around '=', still counts, which leaves three.
  const std::string rels =
      "<?xml version=\"1.0\"?><!-- <Relationship Type=\"no\" Target=\"no\"/> -->"
      "<Relationships xmlns=\"r\"><Relationship Id=\"rId1\" Type='t/table' Target=\"../tables/a&amp;b.xml\"/>"
      "<Relationship Id=\"rId2\" Type=\"t/hyperlink\" Target=\"https://example.uz/?a=1&amp;b=&gt;\" TargetMode=\"External\"/>"
      "<Relationship Id=\"rId3\" Type=\"t/none\"/><x:Relationship Type = \"t/x\" Target=\"x.xml\" /></Relationships>";
  const std::vector<PackageRelationship> got = parseRelationships(rels);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].Type, "t/table");
  EXPECT_EQ(got[0].Target, "../tables/a&b.xml");
  EXPECT_FALSE(got[0].External);
  EXPECT_EQ(got[1].Target, "https://example.uz/?a=1&b=>");
  EXPECT_TRUE(got[1].External);
  EXPECT_EQ(got[2].Target, "x.xml");

  // A '>' inside the quotes belongs to the value, &#10; stays a line feed, and the literal tab
  // becomes a space.
  const std::string tag = "<tableColumn id=\"2\" name=\"a > b&#10;c\td\" dataDxfId='3'/>";
  EXPECT_EQ(xmlAttribute(tag, "name"), "a > b\nc d");
  EXPECT_EQ(xmlAttribute(tag, "dataDxfId"), "3");
  EXPECT_EQ(xmlAttribute(tag, "id"), "2");
  // Names are compared exactly, so "Id" does not match "id".
  EXPECT_EQ(xmlAttribute(tag, "Id"), std::nullopt);
  EXPECT_EQ(xmlAttribute("<a b=\"&bad;\"/>", "b"), std::nullopt);
  // w:xpathx must not match the local name xpath, and prefixMappings is absent.
  const std::string bound = "<w:dataBinding w:xpath=\"/ns0:a[1]\" x:storeItemID='{1}' w:xpathx=\"no\"/>";
  EXPECT_EQ(xmlAttributeByLocal(bound, "xpath"), "/ns0:a[1]");
  EXPECT_EQ(xmlAttributeByLocal(bound, "storeItemID"), "{1}");
  EXPECT_EQ(xmlAttributeByLocal(bound, "prefixMappings"), std::nullopt);
  EXPECT_EQ(xmlPrefix("w:t"), "w");
  EXPECT_EQ(xmlPrefix("t"), "");
  const auto span = xmlAttributeSpan(tag, "name");
  ASSERT_TRUE(span);
  // The span gives the raw value, with the reference and the tab left as written.
  EXPECT_EQ(tag.substr(span->first, span->second), "a > b&#10;c\td");
}

// Text that arrives in pieces: a tag cut short is read again once the rest has come.
TEST(OfficeRels, TagsOneByOne) {
  // The quoted '>' does not end the first tag, and the '<' inside CDATA and the processing
  // instruction starts no tag; those two come back with an empty local name.
  const std::string xml = "<a:b x=\"1>2\"><c/><![CDATA[<d>]]><?pi <e>?></a:b>";
  std::vector<std::string> seen;
  XMLTag tag;
  for (size_t pos = 0; nextXMLTag(xml, pos, tag);) {
    seen.push_back(std::string(tag.Local) + (tag.End ? "/end" : tag.Empty ? "/empty" : "") + ":" + std::string(tag.Text));
  }
  const std::vector<std::string> want = {"b:<a:b x=\"1>2\">", "c/empty:<c/>", ":<![CDATA[<d>]]>", ":<?pi <e>?>",
                                         "b/end:</a:b>"};
  EXPECT_EQ(seen, want);
  // The first tag is 13 bytes long, so every cut from 1 to 12 bytes leaves it incomplete, even a
  // cut just past "1>"; nextXMLTag must then return false and leave pos at 0.
  for (size_t cut = 1; cut < 13; ++cut) {
    size_t pos = 0;
    EXPECT_FALSE(nextXMLTag(std::string_view(xml).substr(0, cut), pos, tag)) << cut;
    EXPECT_EQ(pos, 0u) << cut;
  }
  size_t pos = 0;
  // With no tag at all, pos moves to the end (9), so that text is not scanned again.
  EXPECT_FALSE(nextXMLTag("text only", pos, tag));
  EXPECT_EQ(pos, 9u);
  // The empty "<cc/>" is not an end tag; "</cc " is followed by a space and is found at 8.
  EXPECT_EQ(findXMLEndTag("<c><cc/></cc ></c>", 3, "cc"), 8u);
  // "</cx>" at 3 is not an end tag of c; "</c>" at 8 is.
  EXPECT_EQ(findXMLEndTag("<c></cx></c>", 3, "c"), 8u);
}

}  // namespace
