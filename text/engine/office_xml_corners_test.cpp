// Format corners of real files: Word's text boxes, comments inside a paragraph, text written as
// CDATA, SpreadsheetML escapes, and the marks Word draws between runs.
#include <gtest/gtest.h>

#include "core/base/fs.h"
#include "tests/office_zip_fixture.h"
#include "tests/test_env.h"
#include "text/engine/document.h"
#include "text/engine/office_xml.h"

namespace {

// Shorthand for the two directions the cases below run in.
constexpr Direction toCyr = Direction::LatToCyr, toLat = Direction::CyrToLat;

// Word writes a text box inside a run of the paragraph that anchors it, twice: for DrawingML and
// again in VML.
std::string textBox(std::string_view text) {
  // The held paragraph has its own w:pPr before its run. The same string p goes in twice, so the
  // expected output must hold the box's converted text in both places.
  const std::string p = "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p>";
  // The box sits inside a w:r of the anchoring paragraph, between that paragraph's own runs.
  // mc:Choice and mc:Fallback each hold a w:txbxContent with p, so a converted part carries two
  // converted copies of the box's paragraph.
  return "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor><a:graphic><a:graphicData>"
         "<wps:wsp><wps:txbx><w:txbxContent>" + p + "</w:txbxContent></wps:txbx></wps:wsp></a:graphicData>"
         "</a:graphic></wp:anchor></w:drawing></mc:Choice><mc:Fallback><w:pict><v:shape><v:textbox><w:txbxContent>" +
         p + "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>";
}

// One w:r with one w:t. Cases build both In and Out with it, so the run's attribute and tags must
// come back byte for byte and only the character data may differ.
std::string wordRun(std::string_view text) {
  return "<w:r><w:t xml:space=\"preserve\">" + std::string(text) + "</w:t></w:r>";
}

// One row of the table: the part, its form and direction, and the exact bytes expected back. What
// labels the row in SCOPED_TRACE.
struct CornerCase {
  const char* What;
  XMLForm Form;
  ::Direction Direction;
  std::string In;
  // Out equal to In means the case expects nothing changed, and the streamed run must then report
  // changed() as false.
  std::string Out;
};

// Worked example from the second row: "Shartnoma s" and "h matni" join into one text, but the box
// between them is a boundary, so "s" and "h" convert alone to "с" and "ҳ". In the soft hyphen row
// the runs "s" and "hahar" join into "shahar", and the first run's share is "ш", the second's
// "аҳар".
const CornerCase cornerCases[] = {
    // Text boxes: the box is a paragraph of its own, the runs after it still the outer paragraph's.
    {"a text box at the start of a paragraph", XMLForm::Office, toCyr,
     "<w:p>" + textBox("Quti") + wordRun("Shartnoma matni shu yerda davom etadi") + "</w:p>",
     "<w:p>" + textBox("Қути") + wordRun("Шартнома матни шу ерда давом этади") + "</w:p>"},
    {"a text box in the middle: the outer runs are one text, the box between them a boundary", XMLForm::Office,
     toCyr, "<w:p>" + wordRun("Shartnoma s") + textBox("Quti") + wordRun("h matni") + "</w:p><w:p>" + wordRun("yer") + "</w:p>",
     "<w:p>" + wordRun("Шартнома с") + textBox("Қути") + wordRun("ҳ матни") + "</w:p><w:p>" + wordRun("ер") + "</w:p>"},
    {"boxes nested in boxes", XMLForm::Office, toLat,
     "<w:p>" + wordRun("Ер") + "<w:r><w:txbxContent><w:p>" + wordRun("Шаҳар") + textBox("Қути") + "</w:p></w:txbxContent></w:r>" +
         wordRun("ва") + "</w:p>",
     "<w:p>" + wordRun("Yer") + "<w:r><w:txbxContent><w:p>" + wordRun("Shahar") + textBox("Quti") + "</w:p></w:txbxContent></w:r>" +
         wordRun("va") + "</w:p>"},
    // Comments, CDATA sections and instructions never end a paragraph, nor hold runs.
    {"a comment holding the paragraph's end tag", XMLForm::Office, toCyr,
     "<w:p>" + wordRun("salom") + "<!-- </w:p> <w:t>yer</w:t> -->" + wordRun(" dunyo") + "</w:p>",
     "<w:p>" + wordRun("салом") + "<!-- </w:p> <w:t>yer</w:t> -->" + wordRun(" дунё") + "</w:p>"},
    {"an instruction and a CDATA section between runs", XMLForm::Office, toCyr,
     "<a:p><a:r><a:t>salom</a:t></a:r><?x </a:p>?><![CDATA[</a:p>]]><a:r><a:t> dunyo</a:t></a:r></a:p>",
     "<a:p><a:r><a:t>салом</a:t></a:r><?x </a:p>?><![CDATA[</a:p>]]><a:r><a:t> дунё</a:t></a:r></a:p>"},
    // Text written as CDATA converts as if written plainly and goes back escaped.
    {"a CDATA run of a slide", XMLForm::Office, toCyr, "<a:p><a:r><a:t><![CDATA[Salom dunyo]]></a:t></a:r></a:p>",
     "<a:p><a:r><a:t>Салом дунё</a:t></a:r></a:p>"},
    {"a CDATA run of a document, with markup characters and a line end", XMLForm::Office, toCyr,
     "<w:p><w:r><w:t><![CDATA[a<b & \"yer\"\r\n]]]></w:t></w:r></w:p>",
     "<w:p><w:r><w:t>а&lt;б &amp; &#34;ер&#34;&#xA;]</w:t></w:r></w:p>"},
    {"CDATA beside plain text and across runs", XMLForm::Office, toCyr,
     "<w:p><w:r><w:t>To<![CDATA[sh]]></w:t></w:r><w:r><w:t><![CDATA[k]]>ent</w:t></w:r></w:p>",
     "<w:p><w:r><w:t>Тош</w:t></w:r><w:r><w:t>кент</w:t></w:r></w:p>"},
    {"a CDATA run that converts to itself keeps its bytes", XMLForm::Office, toCyr,
     "<w:p><w:r><w:t><![CDATA[12 & 3]]></w:t></w:r></w:p>", "<w:p><w:r><w:t><![CDATA[12 & 3]]></w:t></w:r></w:p>"},
    {"a CDATA shared string", XMLForm::SpreadsheetML, toCyr, "<sst><si><t><![CDATA[Shahar]]></t></si></sst>",
     "<sst><si><t>Шаҳар</t></si></sst>"},
    // The marks Word draws between runs are boundaries; a soft hyphen is not.
    {"a non-breaking hyphen", XMLForm::Office, toCyr,
     "<w:p>" + wordRun("ilmiy") + "<w:r><w:noBreakHyphen/></w:r>" + wordRun("ekspert") + "</w:p>",
     "<w:p>" + wordRun("илмий") + "<w:r><w:noBreakHyphen/></w:r>" + wordRun("эксперт") + "</w:p>"},
    {"its plain twin", XMLForm::Office, toCyr, "<w:p>" + wordRun("ilmiy-ekspert") + "</w:p>",
     "<w:p>" + wordRun("илмий-эксперт") + "</w:p>"},
    {"a positional tab", XMLForm::Office, toCyr,
     "<w:p>" + wordRun("Bosh") + "<w:r><w:ptab w:relativeTo=\"margin\" w:alignment=\"right\" w:leader=\"none\"/></w:r>" +
         wordRun("ekran") + "</w:p>",
     "<w:p>" + wordRun("Бош") + "<w:r><w:ptab w:relativeTo=\"margin\" w:alignment=\"right\" w:leader=\"none\"/></w:r>" +
         wordRun("экран") + "</w:p>"},
    {"a symbol", XMLForm::Office, toCyr,
     "<w:p>" + wordRun("s") + "<w:r><w:sym w:font=\"Symbol\" w:char=\"F0B7\"/></w:r>" + wordRun("ekran") + "</w:p>",
     "<w:p>" + wordRun("с") + "<w:r><w:sym w:font=\"Symbol\" w:char=\"F0B7\"/></w:r>" + wordRun("экран") + "</w:p>"},
    {"a soft hyphen joins", XMLForm::Office, toCyr,
     "<w:p>" + wordRun("s") + "<w:r><w:softHyphen/></w:r>" + wordRun("hahar") + "</w:p>",
     "<w:p>" + wordRun("ш") + "<w:r><w:softHyphen/></w:r>" + wordRun("аҳар") + "</w:p>"},
    // SpreadsheetML escapes: one character each, not converted, written back as they were.
    {"a CR written as an escape, a line feed after it", XMLForm::SpreadsheetML, toCyr,
     "<sst><si><t>Salom_x000D_\ndunyo</t></si></sst>", "<sst><si><t>Салом_x000D_&#xA;дунё</t></si></sst>"},
    {"a tab ends a word, so a word starts after it", XMLForm::SpreadsheetML, toCyr,
     "<sst><si><t>ko_x0009_ertaga s_x000a_h</t></si></sst>", "<sst><si><t>ко_x0009_эртага с_x000a_ҳ</t></si></sst>"},
    {"an escaped underscore: the rest is text", XMLForm::SpreadsheetML, toCyr,
     "<sst><si><t>_x005F_x000D_ va</t></si></sst>", "<sst><si><t>_x005F_х000Д_ ва</t></si></sst>"},
    {"escapes in rich runs and an inline string", XMLForm::SpreadsheetML, toCyr,
     "<sst><si><r><t>Xona_x000D_</t></r><r><t>maydoni</t></r></si></sst><c t=\"inlineStr\"><is><t>shu_x000D_</t></is></c>",
     "<sst><si><r><t>Хона_x000D_</t></r><r><t>майдони</t></r></si></sst><c t=\"inlineStr\"><is><t>шу_x000D_</t></is></c>"},
    {"Cyrillic to Latin", XMLForm::SpreadsheetML, toLat, "<si><t>Салом_x000D_дунё</t></si>",
     "<si><t>Salom_x000D_dunyo</t></si>"},
    {"an escape alone stays as it is", XMLForm::SpreadsheetML, toCyr, "<si><t>_x000D_</t></si>", "<si><t>_x000D_</t></si>"},
    {"outside SpreadsheetML there are no escapes", XMLForm::Office, toCyr, "<w:p>" + wordRun("Salom_x000D_") + "</w:p>",
     "<w:p>" + wordRun("Салом_х000Д_") + "</w:p>"},
};

// What a streamed run gives back: the sink's concatenated output and changed() read after
// finish().
struct CornerStream {
  std::string Out;
  bool Changed;
};

// Feeds c.In split at each cut in order; cuts must be ascending and at most In.size(). A cut of 0
// makes the first add() an empty piece, so empty pieces are exercised too.
CornerStream streamCorner(const CornerCase& c, const std::vector<size_t>& cuts) {
  std::string out;
  // The sink appends into out, which is captured by reference. out, sink and options are declared
  // before the stream, so they outlive it, as the stream requires.
  XMLSink sink = [&](std::string_view piece) { out.append(piece); };
  SmartOptions options;
  SmartXMLStream stream(c.Direction, options, sink, {}, c.Form);
  size_t from = 0;
  for (size_t cut : cuts) {
    stream.add(std::string_view(c.In).substr(from, cut - from));
    from = cut;
  }
  // The tail from the last cut to the end. It is empty when the last cut is In.size().
  stream.add(std::string_view(c.In).substr(from));
  // finish() must come before changed() is read and before out is complete.
  stream.finish();
  return {out, stream.changed()};
}

// Each case whole, and streamed cut at every byte and in pieces of one byte.
TEST(SmartXMLCorners, WholeAndCutAtEveryByte) {
  // Each case three ways: whole through smartXML, streamed with one cut at every position, and
  // streamed one byte at a time.
  for (const CornerCase& c : cornerCases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(smartXML(c.In, c.Direction, SmartOptions{}, c.Form), c.Out);
    for (size_t cut = 0; cut <= c.In.size(); ++cut) {
      const CornerStream s = streamCorner(c, {cut});
      ASSERT_EQ(s.Out, c.Out) << cut;
      // changed() must match whether the expected output differs from the input, at every cut.
      ASSERT_EQ(s.Changed, c.In != c.Out) << cut;
    }
    // Cuts 0..n-1 give an empty first piece, then one piece per byte; the last byte arrives as the
    // tail.
    std::vector<size_t> bytes(c.In.size());
    for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = k;
    EXPECT_EQ(streamCorner(c, bytes).Out, c.Out);
  }
}

// The text runs of a part: none inside a comment, CDATA section or instruction; a run's text may
// be CDATA.
TEST(SmartXMLCorners, TextRunsOutsideConstructs) {
  // Text paired with the runs xmlMatches must find, compared by content. The fourth row shows that
  // a t whose CDATA is followed by an element is not a run. The last two rows show that an
  // unterminated comment or CDATA section ends the runs found.
  const std::pair<std::string, std::vector<std::string_view>> cases[] = {
      {"<!-- <t>a</t> --><t>b</t>", {"<t>b</t>"}},
      {"<?x <t>a</t>?><![CDATA[<t>a</t>]]><!DOCTYPE t><t>b</t>", {"<t>b</t>"}},
      {"<t><![CDATA[a]]></t><t>b<![CDATA[<c>]]>d</t>", {"<t><![CDATA[a]]></t>", "<t>b<![CDATA[<c>]]>d</t>"}},
      {"<t><![CDATA[a]]><b/></t><t>c</t>", {"<t>c</t>"}},
      {"<t>a</t><!-- <t>b</t>", {"<t>a</t>"}},  // a comment without its end ends them
      {"<t><![CDATA[a</t>", {}},
  };
  for (const auto& [text, runs] : cases) EXPECT_EQ(xmlMatches(XMLPattern::TextRun, text), runs) << text;
}

// Paragraphs nested as deep as a sender likes: each converts as its own, with no recursion, and
// the stream writes the same.
TEST(SmartXMLCorners, DeepNesting) {
  // 100,000 paragraphs each opened inside the last. Each outer paragraph's own runs, "yer" and
  // then "s" after its held paragraph, are one text with a boundary between them, so "s" becomes
  // "с" alone.
  constexpr int depth = 100'000;
  std::string in, out;
  // The input is every start with its first run, then every closing run with its end tag, so the
  // nesting is as deep as depth.
  for (int k = 0; k < depth; ++k) in += "<w:p><w:r><w:t>yer</w:t></w:r>";
  for (int k = 0; k < depth; ++k) in += "<w:r><w:t>s</w:t></w:r></w:p>";
  for (int k = 0; k < depth; ++k) out += "<w:p><w:r><w:t>ер</w:t></w:r>";
  for (int k = 0; k < depth; ++k) out += "<w:r><w:t>с</w:t></w:r></w:p>";
  EXPECT_EQ(smartXML(in, toCyr, SmartOptions{}), out);
  std::string streamed;
  XMLSink sink = [&](std::string_view piece) { streamed.append(piece); };
  SmartOptions options;
  SmartXMLStream stream(toCyr, options, sink);
  // Pieces of 4096 bytes; substr clamps the last one to what remains.
  for (size_t at = 0; at < in.size(); at += 4096) stream.add(std::string_view(in).substr(at, 4096));
  stream.finish();
  EXPECT_EQ(streamed, out);
}

// The package tells the engine which parts are SpreadsheetML: escapes in shared strings and in a
// sheet's inline strings stay; CDATA runs convert in each kind of file; a DOCX's text box and the
// text after it both convert.
TEST(SmartXMLCorners, FilesOfEachKind) {
  // A package to write and convert. Name is the file written, whose extension tells the package
  // kind. Entries that are empty reuse the previous row's entries. Part is the entry read back,
  // and an empty Want asks for the computed sheet below.
  struct FileCase {
    const char* Name;
    std::vector<ZipFixtureEntry> Entries;
    std::string Part, Want;
  };
  // A1 holds a shared-string index (0) and must stay as it is. B1 holds an inline string whose
  // _x000a_ escape must survive while the text around it converts.
  const std::string sheet = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\">"
                            "<is><t>Xona_x000a_maydoni</t></is></c></row></sheetData></worksheet>";
  // The docx puts a text box between two runs of one paragraph and follows it with a paragraph
  // whose only run is CDATA.
  const std::string docx = "<w:document><w:body><w:p>" + wordRun("Shartnoma ") + textBox("Quti") +
                           wordRun("matni") + "</w:p><w:p><w:r><w:t><![CDATA[yer]]></w:t></w:r></w:p></w:body></w:document>";
  const FileCase files[] = {
      {"book.xlsx",
       {{"[Content_Types].xml", "<Types/>"}, {"xl/workbook.xml", "<workbook/>"},
        {"xl/sharedStrings.xml", "<sst><si><t>Salom_x000D_\ndunyo</t></si><si><t><![CDATA[yer]]></t></si></sst>"},
        {"xl/worksheets/sheet1.xml", sheet}},
       "xl/sharedStrings.xml", "<sst><si><t>Салом_x000D_&#xA;дунё</t></si><si><t>ер</t></si></sst>"},
      {"book.xlsx", {}, "xl/worksheets/sheet1.xml", ""},
      {"doc.docx", {{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", docx}}, "word/document.xml",
       "<w:document><w:body><w:p>" + wordRun("Шартнома ") + textBox("Қути") + wordRun("матни") +
           "</w:p><w:p><w:r><w:t>ер</w:t></w:r></w:p></w:body></w:document>"},
      {"deck.pptx",
       {{"[Content_Types].xml", "<Types/>"}, {"ppt/presentation.xml", "<p:presentation/>"},
        {"ppt/slides/slide1.xml", "<p:sld><a:p><a:r><a:t><![CDATA[Salom dunyo]]></a:t></a:r></a:p></p:sld>"}},
       "ppt/slides/slide1.xml", "<p:sld><a:p><a:r><a:t>Салом дунё</a:t></a:r></a:p></p:sld>"},
  };
  TempDir dir;
  std::vector<ZipFixtureEntry> entries;
  for (const FileCase& f : files) {
    SCOPED_TRACE(f.Part);
    // entries persists across iterations, which is what lets the second row reuse the first row's
    // package.
    if (!f.Entries.empty()) entries = f.Entries;
    const std::string path = dir.file(f.Name);
    // The zip is rewritten for each row, since the path and entries may differ.
    ASSERT_TRUE(writeFile(path, makeZip(entries)));
    // The callback returns a default Status on each call it gets.
    auto out = smartFileChecked(path, toCyr, SmartOptions{}, [] { return Status{}; });
    ASSERT_TRUE(out) << out.error().message();
    // The converted file is read back as a zip to pull out the one part under test.
    auto read = readZip(*out);
    ASSERT_TRUE(read);
    std::string got;
    // got is the content of the entry named Part. It stays empty if no such entry exists, and then
    // the comparison fails.
    for (const auto& e : *read) {
      if (e.Name == f.Part) got = e.Content;
    }
    // With Want empty the expected part is the sheet with only the text between "<is>" and "</is>"
    // replaced; 5 is the length of "</is>". Everything else, A1's "<v>0</v>" included, stays byte
    // for byte.
    const std::string want = f.Want.empty() ? sheet.substr(0, sheet.find("<is>")) + "<is><t>Хона_x000a_майдони</t></is>" +
                                                  sheet.substr(sheet.find("</is>") + 5)
                                            : f.Want;
    EXPECT_EQ(got, want);
  }
}

}  // namespace
