#include "text/engine/office_bindings.h"

#include <gtest/gtest.h>

#include "core/base/fs.h"
#include "tests/office_zip_fixture.h"
#include "tests/test_env.h"
#include "text/engine/document.h"

namespace {

const std::string coreID = "{6C3C8BC8-F283-45AE-878A-BAB7291924A1}";
const std::string itemID = "{55AF091B-3C7A-41E3-B477-F2FDAA23CFDA}";
const std::string coreMappings =
    "xmlns:ns0=&#39;http://schemas.openxmlformats.org/package/2006/metadata/core-properties&#39; "
    "xmlns:ns1=&#39;http://purl.org/dc/elements/1.1/&#39;";
const std::string itemMappings = "xmlns:ns0='http://schemas.microsoft.com/office/2006/coverPageProps'";

// A run-level control bound at xpath in a store item, showing runs.
std::string control(const std::string& store, const std::string& mappings, const std::string& xpath,
                    const std::string& runs) {
  return "<w:sdt><w:sdtPr><w:alias w:val=\"x\"/><w:dataBinding w:prefixMappings=\"" + mappings + "\" w:xpath=\"" +
         xpath + "\" w:storeItemID=\"" + store + "\"/><w:text/></w:sdtPr><w:sdtContent>" + runs +
         "</w:sdtContent></w:sdt>";
}

std::string run(const std::string& text) { return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>"; }

const std::string wordNS = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

std::string core(const std::string& title, const std::string& subject) {
  return "<?xml version=\"1.0\"?><cp:coreProperties "
         "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>" + title + "</dc:title><dc:subject>" + subject +
         "</dc:subject><dc:creator>Ali</dc:creator></cp:coreProperties>";
}

std::string coverItem(const std::string& abstract) {
  return "<CoverPageProperties xmlns=\"http://schemas.microsoft.com/office/2006/coverPageProps\"><PublishDate/>"
         "<Abstract>" + abstract + "</Abstract><CompanyAddress>Toshkent shahri</CompanyAddress></CoverPageProperties>";
}

// A document whose controls are bound to the core properties and to a custom XML item, with the
// store parts before the document (as some producers order them).
std::vector<ZipFixtureEntry> boundDocument(const std::string& body, const std::string& header, const std::string& coreXML,
                                           const std::string& item) {
  const std::string relsNS = "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"";
  return {
      {"[Content_Types].xml", "<Types/>"},
      {"_rels/.rels",
       "<Relationships " + relsNS +
           "><Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
           "core-properties\" Target=\"docProps/core.xml\"/><Relationship Id=\"rId1\" "
           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
           "Target=\"word/document.xml\"/></Relationships>"},
      {"docProps/core.xml", coreXML},
      {"customXml/item1.xml", item},
      {"customXml/itemProps1.xml",
       "<ds:datastoreItem ds:itemID=\"" + itemID +
           "\" xmlns:ds=\"http://schemas.openxmlformats.org/officeDocument/2006/customXml\"/>"},
      {"customXml/_rels/item1.xml.rels",
       "<Relationships " + relsNS +
           "><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
           "customXmlProps\" Target=\"itemProps1.xml\"/></Relationships>"},
      {"word/document.xml", "<w:document " + wordNS + "><w:body>" + body + "</w:body></w:document>"},
      {"word/header1.xml", "<w:hdr " + wordNS + ">" + header + "</w:hdr>"},
  };
}

std::string entry(const std::vector<ZipFixtureRead>& entries, const std::string& name) {
  for (const auto& e : entries) {
    if (e.Name == name) return e.Content;
  }
  return "(missing)";
}

Result<std::string> convert(const std::vector<ZipFixtureEntry>& entries, Direction direction = Direction::LatToCyr) {
  TempDir dir;
  const std::string path = dir.file("bound.docx");
  if (!writeFile(path, makeZip(entries))) return fail("not written");
  return smartFileChecked(path, direction, SmartOptions{}, [] { return Status{}; });
}

// A bound value that holds the control's text follows it; nothing else in its part changes.
TEST(BoundControls, TheBoundValueFollowsTheConvertedText) {
  const std::string title = "<w:p>" + control(coreID, coreMappings, "/ns0:coreProperties[1]/ns1:title[1]",
                                              run("Yangi ") + run("loyiha")) + "</w:p>";
  const std::string abstract =
      control(itemID, itemMappings, "/ns0:CoverPageProperties[1]/ns0:Abstract[1]",
              "<w:p>" + run("Birinchi qator") + "</w:p><w:p>" + run("ikkinchi") + "<w:r><w:tab/></w:r>" + run("qator") +
                  "</w:p>");
  // The subject's control shows another text than the property holds: both stay as they are.
  const std::string subject = "<w:p>" + control(coreID, coreMappings, "/ns0:coreProperties/ns1:subject", run("Mavzu")) + "</w:p>";
  // The company address is bound by a path that is not a plain chain of steps.
  const std::string address = "<w:p>" + control(itemID, itemMappings, "//ns0:CompanyAddress", run("Toshkent shahri")) + "</w:p>";
  auto out = convert(boundDocument(subject + abstract + address, title, core("Yangi loyiha", "Boshqa mavzu"),
                                   coverItem("Birinchi qator\nikkinchi\tqator")));
  ASSERT_TRUE(out) << out.error().message();
  auto after = readZip(*out);
  ASSERT_TRUE(after);
  EXPECT_EQ(entry(*after, "docProps/core.xml"), core("Янги лойиҳа", "Boshqa mavzu"));
  EXPECT_EQ(entry(*after, "customXml/item1.xml"), coverItem("Биринчи қатор&#xA;иккинчи&#x9;қатор"));
  EXPECT_NE(entry(*after, "word/header1.xml").find("Янги </w:t></w:r><w:r><w:t xml:space=\"preserve\">лойиҳа"),
            std::string::npos);
  EXPECT_NE(entry(*after, "word/document.xml").find("Тошкент шаҳри"), std::string::npos);
}

TEST(BoundControls, WhatIsLeftAsItIs) {
  const std::string path = "/ns0:coreProperties[1]/ns1:title[1]";
  struct Case {
    const char* Name;
    std::string Body;
    std::string Title;  // the core properties' title before; it stays so
  };
  const Case cases[] = {
      // "S" before "hahar" in its paragraph is the start of "Ш", alone it is "С"
      {"two controls that would disagree",
       "<w:p>" + control(coreID, coreMappings, path, run("S")) + run("hahar") + "</w:p><w:p>" +
           control(coreID, coreMappings, path, run("S")) + "</w:p>",
       "S"},
      {"another store item", "<w:p>" + control("{00000000-0000-0000-0000-000000000000}", coreMappings, path, run("Ism")) + "</w:p>",
       "Ism"},
      {"a prefix that is not mapped", "<w:p>" + control(coreID, coreMappings, "/ns0:coreProperties[1]/dc:title[1]", run("Ism")) + "</w:p>",
       "Ism"},
      {"the second title, which is not there", "<w:p>" + control(coreID, coreMappings, "/ns0:coreProperties[1]/ns1:title[2]", run("Ism")) + "</w:p>",
       "Ism"},
      {"a title of elements", "<w:p>" + control(coreID, coreMappings, path, run("Ism")) + "</w:p>", "<b>Ism</b>"},
      {"nothing to convert", "<w:p>" + control(coreID, coreMappings, path, run("ID")) + "</w:p>", "ID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string coreXML = core(c.Title, "");
    auto out = convert(boundDocument(c.Body, "", coreXML, coverItem("")));
    ASSERT_TRUE(out) << out.error().message();
    auto after = readZip(*out);
    ASSERT_TRUE(after);
    EXPECT_EQ(entry(*after, "docProps/core.xml"), coreXML);
  }
}

// The scan reads the part in pieces of any size and finds what it finds whole.
TEST(BoundControls, ScanInPieces) {
  // Before the bound control: a control without a binding, and the names as text.
  const std::string part = "<w:document " + wordNS + "><w:body><w:sdt><w:sdtPr><w:id w:val=\"1\"/></w:sdtPr>"
                           "<w:sdtContent><w:p>" + run("sdt &lt;w:sdt&gt; dataBinding") + "</w:p></w:sdtContent></w:sdt><w:p>" +
                           control(coreID, coreMappings, "/ns0:coreProperties[1]/ns1:title[1]",
                                   run("Tosh") + "<m:r><m:t>x</m:t></m:r>" + run("kent &amp; yer")) +
                           "</w:p><w:p>" + run(std::string(5000, 'q')) + "</w:p></w:body></w:document>";
  for (size_t size : {size_t{1}, size_t{7}, size_t{64}, part.size()}) {
    BoundControlScan scan;
    for (size_t at = 0; at < part.size(); at += size) scan.add(std::string_view(part).substr(at, size));
    std::vector<BoundControl> found = scan.finish();
    ASSERT_EQ(found.size(), 1u) << size;
    EXPECT_EQ(found[0].Text.str(), "Toshkent & yer");
    EXPECT_EQ(found[0].StoreItem, coreID);
    EXPECT_EQ(found[0].XPath, "/ns0:coreProperties[1]/ns1:title[1]");
  }
}

// What a control's text is made of: a paragraph's tab stops are none of it, and what is long or
// cut in many pieces (a start tag, a text, an alias full of "sdt") is read whole.
TEST(BoundControls, TheControlsTextInEveryCut) {
  const std::string path = "/ns0:coreProperties[1]/ns1:title[1]";
  const std::string tabStops = "<w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/><w:tab w:val=\"right\" "
                               "w:pos=\"9000\"/></w:tabs></w:pPr>";
  auto withTag = [&](const std::string& attributes, const std::string& alias, const std::string& content) {
    std::string c = control(coreID, coreMappings, path, content);
    c.replace(0, 6, "<w:sdt" + attributes + ">");
    c.replace(c.find("w:val=\"x\""), 9, "w:val=\"" + alias + "\"");
    return c;
  };
  struct Case {
    const char* Name;
    std::string Control;
    std::string Text;
  };
  const Case cases[] = {
      {"tab stops in the content's paragraph",
       withTag("", "x", "<w:p>" + tabStops + run("Yangi") + "<w:r><w:tab/></w:r>" + run("loyiha") + "</w:p>"),
       "Yangi\tloyiha"},
      {"a break in a run", withTag("", "x", "<w:p>" + run("Bir") + "<w:r><w:br/><w:cr/></w:r></w:p>"), "Bir\n\n"},
      {"a long start tag", withTag(" w:x=\"" + std::string(200'000, 'a') + "\"", "x", run("Uzun")), "Uzun"},
      {"sdt all over the alias", withTag("", [] {
         std::string a;
         while (a.size() < 200'000) a += "sdt ";
         return a;
       }(), run("Nom")), "Nom"},
      {"a long text", withTag("", "x", run(std::string(60'000, 'u'))), std::string(60'000, 'u')},
      {"a long text after a long start tag",
       withTag("", "x", "<w:r><w:t w:x=\"" + std::string(100'000, 'a') + "\">" + std::string(60'000, 'u') + "</w:t></w:r>"),
       std::string(60'000, 'u')},
  };
  for (const Case& c : cases) {
    const std::string part = "<w:document " + wordNS + "><w:body><w:p>" + c.Control + "</w:p></w:body></w:document>";
    for (size_t size : {size_t{1}, size_t{13}, size_t{65536}, part.size()}) {
      SCOPED_TRACE(std::string(c.Name) + ", pieces of " + std::to_string(size));
      BoundControlScan scan;
      for (size_t at = 0; at < part.size(); at += size) scan.add(std::string_view(part).substr(at, size));
      std::vector<BoundControl> found = scan.finish();
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(found[0].Text.str(), c.Text);
    }
  }
  // Where a paragraph has tab stops, the bound value follows its control.
  const std::string body = "<w:p>" + tabStops + control(coreID, coreMappings, path, run("Yangi loyiha")) + "</w:p>";
  auto out = convert(boundDocument(body, "", core("Yangi loyiha", ""), coverItem("")));
  ASSERT_TRUE(out) << out.error().message();
  auto after = readZip(*out);
  ASSERT_TRUE(after);
  EXPECT_EQ(entry(*after, "docProps/core.xml"), core("Янги лойиҳа", ""));
}

std::vector<BoundControl> scanned(const std::string& part, size_t size) {
  BoundControlScan scan;
  for (size_t at = 0; at < part.size(); at += size) scan.add(std::string_view(part).substr(at, size));
  return scan.finish();
}

// Controls inside one another each have their own text: a paragraph that ends before the inner
// control is a line break of the outer one only.
TEST(BoundControls, NestedControlsTexts) {
  const std::string path = "/ns0:coreProperties[1]/ns1:title[1]";
  const std::string inner = control(coreID, coreMappings, path, "<w:p>" + run("Ichki") + "</w:p><w:p>" + run("matn") + "</w:p>");
  const std::string outer = control(coreID, coreMappings, path, "<w:p>" + run("Tashqi") + "</w:p>" + inner + "<w:p>" + run("oxiri") + "</w:p>");
  const std::string part = "<w:document " + wordNS + "><w:body>" + outer + "</w:body></w:document>";
  for (size_t size : {size_t{1}, size_t{29}, part.size()}) {
    SCOPED_TRACE(size);
    std::vector<BoundControl> found = scanned(part, size);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].Text.str(), "Ichki\nmatn");
    EXPECT_EQ(found[1].Text.str(), "Tashqi\nIchki\nmatn\noxiri");
  }
}

// The store part is read once for every control bound to it, and a cancel is seen while it is.
TEST(BoundControls, TheStorePartIsReadOnceAndCancelled) {
  std::string body, converted;
  for (int k = 1; k <= 3; ++k) {
    const std::string path = "/ns0:coreProperties[1]/ns1:title[" + std::to_string(k) + "]";
    body += "<w:p>" + control(coreID, coreMappings, path, run("Yangi loyiha")) + "</w:p>";
    converted += "<w:p>" + control(coreID, coreMappings, path, run("Янги лойиҳа")) + "</w:p>";
  }
  auto document = [&](const std::string& b) { return "<w:document " + wordNS + "><w:body>" + b + "</w:body></w:document>"; };
  std::vector<BoundControl> was = scanned(document(body), 5), became = scanned(document(converted), 7);
  ASSERT_EQ(was.size(), 3u);
  std::vector<BoundChange> changes;
  for (size_t k = 0; k < was.size(); ++k) changes.push_back({was[k], became[k].Text});
  // Three titles after 4 MiB of other properties; the second title holds another text.
  std::string filler;
  while (filler.size() < (4u << 20)) filler += "<dc:subject>x</dc:subject>";
  const std::string part = "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
                           "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">" + filler +
                           "<dc:title>Yangi loyiha</dc:title><dc:title>Boshqa</dc:title><dc:title>Yangi loyiha</dc:title>"
                           "</cp:coreProperties>";
  int checks = 0;
  auto out = followBoundControls(part, changes, [&]() -> Status {
    ++checks;
    return {};
  });
  ASSERT_TRUE(out && *out);
  EXPECT_EQ(out->value(), part.substr(0, part.find("<dc:title>")) +
                              "<dc:title>Янги лойиҳа</dc:title><dc:title>Boshqa</dc:title><dc:title>Янги лойиҳа</dc:title>"
                              "</cp:coreProperties>");
  EXPECT_GE(checks, 3);  // one at least for each MiB read
  EXPECT_LE(checks, 5);  // and the part read once, not once per control
  int calls = 0;
  auto cancelled = followBoundControls(part, changes, [&]() -> Status { return ++calls == 2 ? fail(cancelledError()) : Status{}; });
  ASSERT_FALSE(cancelled);
  EXPECT_TRUE(cancelled.error().is(ErrorKind::Cancelled));
  EXPECT_EQ(calls, 2);
}

// A job cancelled while it reads one long part stops there with the cancellation.
TEST(BoundControls, ACancelIsSeenInsideALongPart) {
  TempDir dir;
  auto withAttribute = [&](size_t size) {
    const std::string body = "<w:p><w:sdt w:x=\"" + std::string(size, 'a') + "\"><w:sdtContent>" + run("x") +
                             "</w:sdtContent></w:sdt></w:p>";
    const std::string file = dir.file(std::to_string(size) + ".docx");
    EXPECT_TRUE(writeFile(file, makeZip(boundDocument(body, "", core("x", ""), coverItem("")))));
    return file;
  };
  auto counted = [](const std::string& file) {
    int checks = 0;
    EXPECT_TRUE(smartFileChecked(file, Direction::LatToCyr, SmartOptions{}, [&]() -> Status {
      ++checks;
      return {};
    }));
    return checks;
  };
  // The checks between parts are those of a short document; one more comes for each MiB read.
  const std::string file = withAttribute(3 << 20);
  const int checks = counted(file);
  EXPECT_GE(checks, counted(withAttribute(1)) + 3);
  // A cancel at the first check inside the long part (the 9th), and at one between the parts after it.
  for (int stopAt : {9, checks - 2}) {
    int calls = 0;
    auto out = smartFileChecked(file, Direction::LatToCyr, SmartOptions{}, [&]() -> Status {
      return ++calls >= stopAt ? fail(cancelledError()) : Status{};
    });
    ASSERT_FALSE(out);
    EXPECT_TRUE(out.error().is(ErrorKind::Cancelled)) << out.error().message();
    EXPECT_EQ(calls, stopAt);
  }
}

}  // namespace
