/*
 * Tests smartFileChecked end to end on files written into a temporary folder: text files in four
 * encodings, real and damaged Office packages, main parts named by relationships, a part large
 * enough to be read in many pieces, and the order of checkpoint calls. officePartRewritten's name
 * rule is tested on its own. Each test writes bytes, converts them, and checks either the result
 * or the exact error message, and usually also that the source file's bytes are unchanged.
 * Packages are built with makeZip and read back with readZip, and source and result entries are
 * compared index by index, so names must match at each index.
 */
#include "text/engine/document.h"

#include <gtest/gtest.h>

#include "core/base/fs.h"
#include "tests/test_env.h"
#include "text/engine/office_xml.h"
#include "tests/office_zip_fixture.h"
#include "text/engine/txt_encoding.h"
#include "text/engine/xml_check.h"

namespace {

// A checkpoint that always succeeds, so only the file's content can end a conversion.
const Checkpoint never = [] { return Status{}; };

Result<std::string> convertFile(const std::string& path, Direction direction = Direction::LatToCyr) {
  return smartFileChecked(path, direction, SmartOptions{}, never);
}

TEST(SmartFileChecked, TextFilesKeepTheirEncoding) {
  TempDir dir;
  // Each name is both the encoder's input and what decodeTextBytes must report for the output, so
  // the converted file has to keep the source's encoding, byte order mark included.
  for (const char* enc : {"utf8", "utf8bom", "utf16le", "utf16be"}) {
    SCOPED_TRACE(enc);
    // The upper-case ".TXT" checks that the extension is matched in any letter case.
    const std::string path = dir.file(std::string("notes-") + enc + ".TXT");
    const std::string original = encodeTextBytes("shahar,\r\nyer\n\t1 2", enc);
    ASSERT_TRUE(writeFile(path, original));
    auto out = convertFile(path);
    ASSERT_TRUE(out) << out.error().message();
    auto decoded = decodeTextBytes(*out);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Encoding, enc);
    EXPECT_EQ(decoded->Text, "шаҳар,\r\nер\n\t1 2");
    EXPECT_EQ(*readFile(path), original);  // the source is never written
  }
  // A file holding only a byte order mark has no text, and its output must be those same two bytes
  // rather than an empty result.
  const std::string markOnly = dir.file("mark.txt");
  ASSERT_TRUE(writeFile(markOnly, "\xFE\xFF"));
  EXPECT_EQ(*convertFile(markOnly), "\xFE\xFF");
}

TEST(SmartFileChecked, UnreadableOrUndecodableFilesAreErrors) {
  TempDir dir;
  const std::string utf16NoMark = dir.file("a.txt");
  // Bytes that look like UTF-16 without a byte order mark are refused with this message rather
  // than guessed at.
  ASSERT_TRUE(writeFile(utf16NoMark, std::string("s\0h\0", 4)));
  auto r = convertFile(utf16NoMark);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "TXT faylini UTF-8 yoki BOM bilan UTF-16 formatida saqlang");
  EXPECT_FALSE(convertFile(dir.file("missing.txt")));
  EXPECT_FALSE(convertFile(dir.file("missing.docx")));
  EXPECT_FALSE(convertFile(dir.path()));  // a folder
}

// The committed packages were made by LibreOffice (tools/make-document-fixtures.sh).
struct RealPackage {
  std::string Name;
  std::vector<std::string> Expected;  // pieces of converted parts
};

TEST(SmartFileChecked, RealPackagesStayPackages) {
  const RealPackage packages[] = {
      {"letter.docx", {"<w:t>Тош</w:t>", "<w:t>кент шаҳрида об-ҳаво яхши: қуёш чиқди.</w:t>",
                       "https://example.uz/yangiliklar", "кеча</w:t><w:br/><w:t>шаҳар боғи</w:t>"}},
      {"table.xlsx", {"<t xml:space=\"preserve\">Тошкент</t>", "<t xml:space=\"preserve\">Ўзбекистон, Бухоро вилояти</t>"}},
      {"slides.pptx", {"<a:t>Янги лойиҳа: Тошкент</a:t>", "<a:t>ҳаётини яхшилаш</a:t>"}},
  };
  TempDir dir;
  for (const auto& p : packages) {
    SCOPED_TRACE(p.Name);
    const std::string path = dir.file(p.Name);
    // Each fixture is copied into the temporary folder, so the check that the source is never
    // written is made against a copy and not the committed file.
    auto source = readFile(sourcePath("tests/fixtures/documents/" + p.Name));
    ASSERT_TRUE(source);
    ASSERT_TRUE(writeFile(path, *source));
    auto out = convertFile(path);
    ASSERT_TRUE(out) << out.error().message();
    EXPECT_EQ(*readFile(path), *source);

    auto before = readZip(*source);
    auto after = readZip(*out);
    ASSERT_TRUE(before && after);
    ASSERT_EQ(after->size(), before->size());
    std::string converted;
    for (size_t k = 0; k < before->size(); ++k) {
      const auto& a = (*after)[k];
      const auto& b = (*before)[k];
      ASSERT_EQ(a.Name, b.Name);
      EXPECT_EQ(a.Method, b.Method) << a.Name;
      // Rewritten parts may change length, so they are only checked for well-formed XML and,
      // together, for the expected pieces. Every other entry must keep its bytes and its
      // compressed size, and every entry keeps its compression method.
      if (officePartRewritten(a.Name)) {
        EXPECT_TRUE(checkXMLWellFormed(a.Content)) << a.Name;
        converted += a.Content;
      } else {
        EXPECT_EQ(a.Content, b.Content) << a.Name;
        EXPECT_EQ(a.CompSize, b.CompSize) << a.Name;
      }
    }
    for (const auto& piece : p.Expected) EXPECT_NE(converted.find(piece), std::string::npos) << piece;
  }
}

TEST(SmartFileChecked, DamagedPackagesAreErrors) {
  TempDir dir;
  auto letter = readFile(sourcePath("tests/fixtures/documents/letter.docx"));
  ASSERT_TRUE(letter);
  auto entries = readZip(*letter);
  ASSERT_TRUE(entries);
  // Rebuilds the letter without the entry named drop (no entry is dropped when drop is empty),
  // with word/document.xml's content replaced by documentXML.
  auto rebuilt = [&](const std::string& drop, const std::string& documentXML) {
    std::vector<ZipFixtureEntry> out;
    for (const auto& e : *entries) {
      if (e.Name == drop) continue;
      out.push_back({e.Name, e.Name == "word/document.xml" ? documentXML : e.Content});
    }
    return makeZip(out);
  };
  // Index 5 of the fixture archive holds word/document.xml, as the next line asserts.
  const std::string documentXML = (*entries)[5].Content;
  ASSERT_EQ((*entries)[5].Name, "word/document.xml");

  struct Case {
    std::string Name;
    std::string Bytes;
    std::string Message;  // empty: any
  };
  std::string twice = makeZip({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", documentXML},
                                {"word/document.xmm", documentXML}});
  const ZipHeaderAt third = zipHeaders(twice)[2];
  // Local headers are 30 bytes and central directory entries 46 bytes before the name. Byte 16 of
  // "word/document.xmm" is its last 'm', so this edit turns the third entry into a second
  // "word/document.xml", which the ZIP reader rejects as "File already exists".
  twice[third.Local + 30 + 16] = 'l';
  twice[third.Central + 46 + 16] = 'l';
  // A password-protected package and an old binary file are compound files: no damage.
  const std::string encrypted = "Fayl parol bilan himoyalangan yoki eski ikkilik Office formatida (DOC, XLS, PPT) "
                                "saqlangan. Parolni olib tashlang yoki faylni DOCX, XLSX yoki PPTX sifatida qayta saqlang.";
  // The message names the type from the extension in any case ("TEXT.XLSX" gives XLSX), and ".zip"
  // gets the generic wording. Both compound files start with the same eight bytes, one padded to
  // 512 bytes and one only nine bytes long, and get the same sentence. notypes.xlsx reports its
  // missing content types even though its entries are a DOCX's. In badxml, "</w:body>" starts at
  // byte 25, after 12 + 8 + 5 bytes of opening tags.
  const Case cases[] = {
      {"text.docx", "just text", "Fayl DOCX emas yoki buzilgan: Not a zip archive"},
      {"TEXT.XLSX", "just text", "Fayl XLSX emas yoki buzilgan: Not a zip archive"},
      {"empty.pptx", "", "Fayl PPTX emas yoki buzilgan: Not a zip archive"},
      {"text.zip", "just text", "Fayl Office fayli emas yoki buzilgan: Not a zip archive"},
      {"locked.xlsx", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'), encrypted},
      {"old.docx", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x01", 9), encrypted},
      {"twice.docx", twice, "Fayl DOCX emas yoki buzilgan: File already exists"},
      {"cut.docx", letter->substr(0, letter->size() - 100), ""},
      {"nomain.docx", rebuilt("word/document.xml", documentXML), "Office faylida kerakli qism yo‘q: word/document.xml"},
      {"notypes.xlsx", rebuilt("[Content_Types].xml", documentXML), "Office faylida kerakli qism yo‘q: [Content_Types].xml"},
      {"badxml.docx", rebuilt("", "<w:document><w:body><w:p></w:body>"),
       "Office ichki fayli buzilgan (word/document.xml): XML noto‘g‘ri (25-bayt)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = dir.file(c.Name);
    ASSERT_TRUE(writeFile(path, c.Bytes));
    auto r = convertFile(path);
    ASSERT_FALSE(r);
    if (!c.Message.empty()) {
      EXPECT_EQ(r.error().message(), c.Message);
    }
    // Even a failed conversion leaves the source bytes as they were.
    EXPECT_EQ(*readFile(path), c.Bytes);
  }
}

// The main part may have any name: the package's relationships name it.
TEST(SmartFileChecked, MainPartFromTheRelationships) {
  const std::string transitional = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
  // The core-properties relationship comes first, so the main part must be found by its type, not
  // by its position.
  auto rels = [](const std::string& type, const std::string& target) {
    return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/"
           "metadata/core-properties\" Target=\"docProps/core.xml\"/><Relationship Id=\"rId1\" Type=\"" +
           type + "\" Target=\"" + target + "\"/></Relationships>";
  };
  const std::string body = "<w:document xmlns:w=\"w\"><w:body><w:p><w:r><w:t>shahar</w:t></w:r></w:p></w:body></w:document>";
  struct Case {
    const char* Name;
    std::vector<ZipFixtureEntry> Entries;
    std::string Error;  // empty: converted
  };
  // A leading "/" is read from the package root, and the strict relationship type is accepted as
  // well. Without relationships, word/document.xml is used. A named part that is absent is an
  // error even when word/document.xml exists. With no part named and none conventional, the
  // conventional name is reported.
  const Case cases[] = {
      {"another name", {{"_rels/.rels", rels(transitional, "word/trial.xml")}, {"word/trial.xml", body}}, ""},
      {"from the root", {{"_rels/.rels", rels(transitional, "/word/trial.xml")}, {"word/trial.xml", body}}, ""},
      {"strict", {{"_rels/.rels", rels("http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument", "word/trial.xml")},
                  {"word/trial.xml", body}}, ""},
      {"no relationships", {{"word/document.xml", body}}, ""},
      {"named but missing", {{"_rels/.rels", rels(transitional, "word/trial.xml")}, {"word/document.xml", body}},
       "Office faylida kerakli qism yo‘q: word/trial.xml"},
      {"none named, none conventional", {{"word/trial.xml", body}}, "Office faylida kerakli qism yo‘q: word/document.xml"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<ZipFixtureEntry> entries = c.Entries;
    // Content types are inserted first in every case, so only the main part's presence differs
    // between cases.
    entries.insert(entries.begin(), {"[Content_Types].xml", "<Types/>"});
    const std::string path = dir.file("a.docx");
    ASSERT_TRUE(writeFile(path, makeZip(entries)));
    auto out = convertFile(path);
    if (!c.Error.empty()) {
      ASSERT_FALSE(out);
      EXPECT_EQ(out.error().message(), c.Error);
      continue;
    }
    ASSERT_TRUE(out) << out.error().message();
    auto after = readZip(*out);
    ASSERT_TRUE(after);
    // In every successful case the main part is the last entry.
    EXPECT_NE(after->back().Content.find("<w:t>шаҳар</w:t>"), std::string::npos);
  }
}

// A part many read pieces long converts as it would whole, and a fault deep inside it is found
// at its offset.
TEST(SmartFileChecked, LargePartsAsWhole) {
  std::string body;
  // Numbering each paragraph keeps the text from repeating exactly. The loop stops once the body
  // passes 400000 bytes.
  for (int k = 0; body.size() < 400000; ++k) {
    body += "<w:p w:rsidR=\"" + std::to_string(k) + "\"><w:r><w:t xml:space=\"preserve\">shahar " + std::to_string(k) +
            " </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>Tosh</w:t></w:r><w:r><w:t>kent&amp;yer</w:t></w:r></w:p>";
  }
  const std::string document = "<w:document xmlns:w=\"w\"><w:body>" + body + "</w:body></w:document>";
  auto package = [](const std::string& documentXML) {
    return makeZip({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", documentXML}});
  };
  TempDir dir;
  const std::string path = dir.file("big.docx");
  ASSERT_TRUE(writeFile(path, package(document)));
  auto out = convertFile(path);
  ASSERT_TRUE(out) << out.error().message();
  auto entries = readZip(*out);
  ASSERT_TRUE(entries);
  // The part read in pieces must come out byte for byte as smartXML gives for the whole document
  // at once.
  EXPECT_EQ((*entries)[1].Content, smartXML(document, Direction::LatToCyr, SmartOptions{}));

  std::string broken = document;
  // The first "</w:r>" at or after byte 300000 becomes a mismatched close tag. The error must give
  // its offset in the whole part, not in the piece being read.
  const size_t at = broken.find("</w:r>", 300000);
  broken.replace(at, 6, "</w:x>");
  ASSERT_TRUE(writeFile(path, package(broken)));
  auto bad = convertFile(path);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(),
            "Office ichki fayli buzilgan (word/document.xml): XML noto‘g‘ri (" + std::to_string(at) + "-bayt)");
}

TEST(SmartFileChecked, CheckpointStopsTheConversion) {
  TempDir dir;
  const std::string txt = dir.file("a.txt");
  ASSERT_TRUE(writeFile(txt, "shahar"));
  const std::string docx = dir.file("a.docx");
  ASSERT_TRUE(writeFile(docx, *readFile(sourcePath("tests/fixtures/documents/letter.docx"))));
  struct Case {
    std::string Path;
    int StopAt;
  };
  // TXT: before reading and before returning; DOCX: before reading, every entry (10), the end.
  for (const Case& c : {Case{txt, 0}, Case{txt, 1}, Case{docx, 0}, Case{docx, 6}, Case{docx, 11}}) {
    int calls = 0;
    // Checkpoint calls are counted from zero and the call numbered StopAt is cancelled. The count
    // must end at StopAt + 1, so no checkpoint runs after the failing one. For the DOCX, 11 is the
    // final call before the result is returned.
    Checkpoint cp = [&]() -> Status {
      if (calls++ == c.StopAt) return fail(cancelledError());
      return {};
    };
    auto r = smartFileChecked(c.Path, Direction::LatToCyr, SmartOptions{}, cp);
    ASSERT_FALSE(r) << c.Path << " " << c.StopAt;
    EXPECT_TRUE(r.error().is(ErrorKind::Cancelled));
    EXPECT_EQ(calls, c.StopAt + 1);
  }
}

TEST(OfficePartRewritten, NamesComparedExactly) {
  // The prefixes and the ".xml" ending are compared case-sensitively. Relationship parts, slide
  // layouts and masters, styles, charts and document properties are not rewritten.
  const std::pair<std::string, bool> cases[] = {
      {"word/document.xml", true},         {"word/footer1.xml", true},
      {"word/_rels/document.xml.rels", false}, {"Word/document.xml", false},
      {"word/document.XML", false},        {"ppt/slides/slide1.xml", true},
      {"ppt/notesSlides/notesSlide1.xml", true}, {"ppt/slideLayouts/slideLayout1.xml", false},
      {"ppt/slideMasters/slideMaster1.xml", false}, {"xl/worksheets/sheet1.xml", true},
      {"xl/sharedStrings.xml", true},      {"xl/styles.xml", false},
      {"xl/charts/chart1.xml", false},     {"docProps/core.xml", false},
  };
  for (const auto& [name, yes] : cases) EXPECT_EQ(officePartRewritten(name), yes) << name;
}

}  // namespace
