/*
 * Checks the Office XML conversion against fixed expectations and against slower references.
 * Whole-part conversion by smartXML is checked on a table of cases. The byte scan of paragraphs
 * and text runs is compared with two local RE2-based references, paragraphsSlowly and
 * regexMatches, on fixed cases and on 20000 random texts. SmartXMLStream is fed the same parts cut
 * at every offset, one byte at a time, or at random places, and must write exactly what smartXML
 * makes of the whole part. Further tests cover bounded output pieces for long paragraphs, a .docx
 * round trip through a zip, and early output of a part without paragraphs.
 */
#include "text/engine/office_xml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/base/fs.h"
#include "core/base/utf.h"
#include "tests/office_zip_fixture.h"
#include "tests/test_env.h"
#include "text/engine/document.h"

namespace {

// One conversion case: In, converted in Direction with default options, must give Out byte for
// byte; What labels the case on failure.
struct XMLCase {
  const char* What;
  ::Direction Direction;
  std::string In;
  std::string Out;
};

// Short names for the two directions, used by the case tables and the streaming tests.
constexpr Direction L = Direction::LatToCyr, C = Direction::CyrToLat;
// Every case is converted whole in ConvertsRunsInPlace. All but the one holding the byte 0xFF are
// also streamed in InPiecesAsWhole, which asserts that exactly one case is dropped. In the digraph
// cases "s" and "h" in two runs become one letter in the first run, leaving the second run empty.
// With a break, tab, carriage return or equation between them, each converts alone.
const XMLCase xmlCases[] = {
    {"one run keeps its attributes", L,
     R"(<w:p w:rsidR="1"><w:pPr><w:jc w:val="both"/></w:pPr><w:r><w:t xml:space="preserve">shahar </w:t></w:r></w:p>)",
     R"(<w:p w:rsidR="1"><w:pPr><w:jc w:val="both"/></w:pPr><w:r><w:t xml:space="preserve">шаҳар </w:t></w:r></w:p>)"},
    {"a word split across runs converts as one word", L,
     "<w:p><w:r><w:t>To</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>shkent</w:t></w:r></w:p>",
     "<w:p><w:r><w:t>То</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>шкент</w:t></w:r></w:p>"},
    {"a digraph across runs: the second share is empty, its tags stay", L,
     "<w:p><w:r><w:t>s</w:t></w:r><w:r><w:t>h</w:t></w:r></w:p>",
     "<w:p><w:r><w:t>ш</w:t></w:r><w:r><w:t></w:t></w:r></w:p>"},
    {"a line break between runs is a word boundary", L,
     "<w:p><w:r><w:t>s</w:t><w:br/><w:t>h</w:t></w:r></w:p>",
     "<w:p><w:r><w:t>с</w:t><w:br/><w:t>ҳ</w:t></w:r></w:p>"},
    {"so is a tab, and a word start follows it", L,
     "<w:p><w:r><w:t>ko</w:t></w:r><w:r><w:tab/></w:r><w:r><w:t>ertaga</w:t></w:r></w:p>",
     "<w:p><w:r><w:t>ко</w:t></w:r><w:r><w:tab/></w:r><w:r><w:t>эртага</w:t></w:r></w:p>"},
    {"a carriage return element", L,
     "<w:p><w:r><w:t>s</w:t><w:cr/><w:t>h</w:t></w:r></w:p>",
     "<w:p><w:r><w:t>с</w:t><w:cr/><w:t>ҳ</w:t></w:r></w:p>"},
    {"a DrawingML break with children", L,
     "<a:p><a:r><a:t>s</a:t></a:r><a:br><a:rPr lang=\"uz\"/></a:br><a:r><a:t>h</a:t></a:r></a:p>",
     "<a:p><a:r><a:t>с</a:t></a:r><a:br><a:rPr lang=\"uz\"/></a:br><a:r><a:t>ҳ</a:t></a:r></a:p>"},
    {"other elements between runs are no boundary", L,
     "<w:p><w:r><w:t>s</w:t></w:r><w:bookmarkStart w:id=\"0\"/><w:r><w:t>h</w:t></w:r></w:p>",
     "<w:p><w:r><w:t>ш</w:t></w:r><w:bookmarkStart w:id=\"0\"/><w:r><w:t></w:t></w:r></w:p>"},
    {"entities are decoded, the output escaped", L,
     "<w:p><w:r><w:t>&apos;salom &amp; shahar&#10;</w:t></w:r></w:p>",
     "<w:p><w:r><w:t>&#39;салом &amp; шаҳар&#xA;</w:t></w:r></w:p>"},
    {"shared-string items with rich runs", L,
     "<sst><si><t>shahar</t></si><si><r><t>Tosh</t></r><r><t>kent</t></r></si></sst>",
     "<sst><si><t>шаҳар</t></si><si><r><t>Тош</t></r><r><t>кент</t></r></si></sst>"},
    {"prefixed shared-string items convert one by one", C,
     "<x:sst><x:si><x:t>Салом</x:t></x:si><x:si><x:t>Ер</x:t></x:si></x:sst>",
     "<x:sst><x:si><x:t>Salom</x:t></x:si><x:si><x:t>Yer</x:t></x:si></x:sst>"},
    {"and so do prefixed inline strings", L,
     "<x:row><x:c t=\"inlineStr\"><x:is><x:t>VIP</x:t></x:is></x:c><x:c t=\"inlineStr\"><x:is><x:t>Erich</x:t>"
     "</x:is></x:c></x:row>",
     "<x:row><x:c t=\"inlineStr\"><x:is><x:t>VIP</x:t></x:is></x:c><x:c t=\"inlineStr\"><x:is><x:t>Эрич</x:t>"
     "</x:is></x:c></x:row>"},
    {"an inline string of a worksheet", C,
     "<row><c t=\"inlineStr\"><is><t>Шаҳар</t></is></c><c><v>12</v></c></row>",
     "<row><c t=\"inlineStr\"><is><t>Shahar</t></is></c><c><v>12</v></c></row>"},
    {"a paragraph inside a paragraph converts as its own, the outer one's runs around it as one", L,
     "<w:p><w:r><w:t>shahar</w:t></w:r><w:p><w:r><w:t>kecha</w:t></w:r></w:p><w:r><w:t>yer</w:t></w:r></w:p>",
     "<w:p><w:r><w:t>шаҳар</w:t></w:r><w:p><w:r><w:t>кеча</w:t></w:r></w:p><w:r><w:t>ер</w:t></w:r></w:p>"},
    {"a run that does not decode leaves its paragraph unchanged", L,
     "<w:p><w:r><w:t>shahar</w:t></w:r><w:r><w:t>a&nbsp;b</w:t></w:r></w:p><w:p><w:r><w:t>yer</w:t></w:r></w:p>",
     "<w:p><w:r><w:t>shahar</w:t></w:r><w:r><w:t>a&nbsp;b</w:t></w:r></w:p><w:p><w:r><w:t>ер</w:t></w:r></w:p>"},
    {"without any paragraph the part is one paragraph", L,
     "<c:chart><c:tx><c:v>x</c:v></c:tx><a:t>shahar</a:t><t>yer</t></c:chart>",
     "<c:chart><c:tx><c:v>x</c:v></c:tx><a:t>шаҳар</a:t><t>ер</t></c:chart>"},
    {"a part with numbers only is unchanged", L,
     "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>42</v></c></row></sheetData></worksheet>",
     "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>42</v></c></row></sheetData></worksheet>"},
    {"paragraph properties are not paragraphs; text outside paragraphs stays", L,
     "<w:body><w:t>yer</w:t><w:p><w:pPr/><w:r><w:t>yer</w:t></w:r></w:p><w:t>yer</w:t></w:body>",
     "<w:body><w:t>yer</w:t><w:p><w:pPr/><w:r><w:t>ер</w:t></w:r></w:p><w:t>yer</w:t></w:body>"},
    {"an empty part", L, "", ""},
    {"runs whose text converts to itself", L, "<w:p><w:r><w:t>12 &amp; 345</w:t></w:r></w:p>",
     "<w:p><w:r><w:t>12 &amp; 345</w:t></w:r></w:p>"},
    {"an equation's runs stay as they are, the text around converts", L,
     "<w:p><w:r><w:t xml:space=\"preserve\">Agar </w:t></w:r><m:oMath><m:r><m:t>k≠j</m:t></m:r></m:oMath>"
     "<w:r><w:t xml:space=\"preserve\"> bo'lsa</w:t></w:r></w:p>",
     "<w:p><w:r><w:t xml:space=\"preserve\">Агар </w:t></w:r><m:oMath><m:r><m:t>k≠j</m:t></m:r></m:oMath>"
     "<w:r><w:t xml:space=\"preserve\"> бўлса</w:t></w:r></w:p>"},
    {"an equation between two runs is a word boundary", L,
     "<w:p><w:r><w:t>s</w:t></w:r><m:oMath><m:r><m:t>x</m:t></m:r></m:oMath><w:r><w:t>h</w:t></w:r></w:p>",
     "<w:p><w:r><w:t>с</w:t></w:r><m:oMath><m:r><m:t>x</m:t></m:r></m:oMath><w:r><w:t>ҳ</w:t></w:r></w:p>"},
    {"an equation alone, also outside any paragraph", L,
     "<m:oMathPara><m:oMath><m:r><m:t xml:space=\"preserve\">A=πr</m:t></m:r></m:oMath></m:oMathPara>",
     "<m:oMathPara><m:oMath><m:r><m:t xml:space=\"preserve\">A=πr</m:t></m:r></m:oMath></m:oMathPara>"},
    {"a run the conversion leaves alone keeps its bytes, literal line ends and references", L,
     "<w:p><w:r><w:t>'1'\r\n2\r3&#xD;&#10;\"4\"</w:t></w:r><w:r><w:t> yer</w:t></w:r></w:p>",
     "<w:p><w:r><w:t>'1'\r\n2\r3&#xD;&#10;\"4\"</w:t></w:r><w:r><w:t> ер</w:t></w:r></w:p>"},
    {"a literal CR LF or CR is one line end in a converted run, a reference to CR a CR", L,
     "<w:p><w:r><w:t>salom\r\ndunyo\rva&#xD;yer</w:t></w:r></w:p>",
     "<w:p><w:r><w:t>салом&#xA;дунё&#xA;ва&#xD;ер</w:t></w:r></w:p>"},
    {"a bad byte: no paragraph spans it, so this part has none and is one paragraph", L,
     "<w:p><w:r><w:t>s</w:t></w:r>\xFF</w:p><w:r><w:t>h</w:t></w:r>",
     "<w:p><w:r><w:t>ш</w:t></w:r>\xFF</w:p><w:r><w:t></w:t></w:r>"},
};

// Default options only; the case label is printed with any mismatch.
TEST(SmartXML, ConvertsRunsInPlace) {
  SmartOptions options;
  for (const auto& c : xmlCases) {
    EXPECT_EQ(smartXML(c.In, c.Direction, options), c.Out) << c.What;
  }
}

TEST(SmartXML, RulesApplyAcrossRuns) {
  SmartOptions options;
  // The rule's Latin side is written with the mark ‘ while the input below has an apostrophe.
  options.Rules.push_back({"O‘zbekiston", "Ўзбекистон", "Istisno"});
  // The word is split over two runs, yet the whole replacement lands in the first run and the
  // second is left empty. So the rule is applied to the paragraph's joined text, not run by run.
  EXPECT_EQ(smartXML("<a:p><a:r><a:t>O'zbek</a:t></a:r><a:r><a:t>iston</a:t></a:r></a:p>", Direction::LatToCyr, options),
            "<a:p><a:r><a:t>Ўзбекистон</a:t></a:r><a:r><a:t></a:t></a:r></a:p>");
}

TEST(SmartXML, TextPatternMatchesItsElements) {
  // A t element with an optional prefix and attributes, holding only character data, matches.
  // "w:tab", "w:instrText" and a t holding a child element do not.
  EXPECT_TRUE(RE2::PartialMatch("<w:t xml:space=\"preserve\">x</w:t>", xmlTextPattern()));
  EXPECT_TRUE(RE2::PartialMatch("<t>x</t>", xmlTextPattern()));
  EXPECT_FALSE(RE2::PartialMatch("<w:tab/><w:instrText>x</w:instrText>", xmlTextPattern()));
  EXPECT_FALSE(RE2::PartialMatch("<w:t><b/></w:t>", xmlTextPattern()));
}

// All non-overlapping RE2 matches, left to right: the reference for the text-run scan. Each search
// starts where the last match ended, as in xmlMatches, and stops at the end of the text or when
// nothing more matches.
std::vector<std::string_view> regexMatches(const RE2& re, std::string_view text) {
  std::vector<std::string_view> out;
  re2::StringPiece m;
  for (size_t pos = 0;
       pos < text.size() && re.Match(re2::StringPiece(text.data(), text.size()), pos, text.size(), RE2::UNANCHORED, &m, 1);
       pos = static_cast<size_t>(m.data() - text.data()) + m.size()) {
    out.emplace_back(m.data(), m.size());
  }
  return out;
}

// The paragraphs as the rule says, found the slow way: RE2 reads the text token by token
// (comments, CDATA sections, instructions, declarations, and the start and end tags of the
// paragraph names); a paragraph ends at the end tag of its name that brings the count of its
// name's open starts back to none. A construct without its close, or a start without its end,
// ends the search.
std::vector<std::string_view> paragraphsSlowly(std::string_view text) {
  // Groups: 1 a construct, 2 one without its close (or cut short), 3 the "/" of an end tag, 4 the
  // name, 6 a declaration.
  static const RE2 re(R"((?s)(<!--.*?-->|<!\[CDATA\[.*?\]\]>|<\?.*?\?>))"
                      R"(|(<!--|<!\[CDATA\[|<\?|<!-?$|<!\[(?:C(?:D(?:A(?:T(?:A)?)?)?)?)?$))"
                      R"(|<(/?)((?:[A-Za-z0-9_]+:)?(?:p|si|is))(\s[^>]*)?>|(<![^>]*>))");
  std::vector<std::string_view> out;
  // Slot 0 is the whole match and slots 1 to 6 are the groups listed above. Group 5, the
  // attributes, is captured only so that later groups keep their numbers.
  re2::StringPiece m[7];
  const re2::StringPiece all(text.data(), text.size());
  size_t pos = 0;
  auto sv = [&](int k) { return std::string_view(m[k].data(), m[k].size()); };
  // A complete comment, CDATA section, instruction or declaration; it is passed over whole and
  // never counts as a tag.
  auto construct = [&] { return !m[1].empty() || !m[6].empty(); };
  // A start tag is not a construct, has no "/" after its "<" and does not end in "/>". So neither
  // "<w:p/>" nor "<w:p />" opens a paragraph: the second's attribute group takes " /".
  auto start = [&] { return !construct() && m[3].empty() && !sv(0).ends_with("/>"); };
  // Finds the next token at or after pos. It returns false at the end of the text, when nothing
  // matches, or when group 2 shows a construct without its close, which ends the whole search as
  // the byte scan does.
  auto next = [&] {
    if (pos >= text.size() || !re.Match(all, pos, text.size(), RE2::UNANCHORED, m, 7) || !m[2].empty()) return false;
    // Constructs are passed whole; a tag only up to its "<" (a tag ends at its first ">", and what
    // lies before that is looked at too).
    const size_t at = static_cast<size_t>(m[0].data() - text.data());
    pos = construct() ? at + m[0].size() : at + 1;
    return true;
  };
  // Each start tag of a paragraph name begins a candidate; end tags and other tokens met outside a
  // candidate are passed over.
  while (next()) {
    if (!start()) continue;
    // Only tags of exactly this qualified name are counted later, so "<x:si>" is not closed by
    // "</si>" or "</y:si>".
    const std::string name(sv(4));
    const size_t from = static_cast<size_t>(m[0].data() - text.data());
    // next() moved only one byte past the start's "<", so the inner search is sent past the whole
    // start tag.
    pos = from + m[0].size();
    size_t depth = 1;
    // depth counts open starts of this name: a nested start raises it and a matching end lowers
    // it.
    while (depth > 0 && next()) {
      if (construct() || sv(4) != name) continue;
      if (!m[3].empty()) {
        // At depth zero pos is moved past this end tag. The paragraph then spans from its start's
        // "<" to there, and the outer search resumes after it.
        if (--depth == 0) pos = static_cast<size_t>(m[0].data() - text.data()) + m[0].size();
      } else if (start()) {
        ++depth;
      }
    }
    // A start whose end is never found stops everything: no later paragraph is reported, as the
    // byte scan also does.
    if (depth > 0) break;
    out.push_back(text.substr(from, pos - from));
  }
  return out;
}

// A text and the paragraphs expected in it, in order; What names the case in traces.
struct ScanCase {
  const char* What;
  std::string Text;
  std::vector<std::string_view> Paragraphs;
};

// In the nesting case, "<w:p>", "<w:p>" and "<w:p >" raise the count to 3, while "<w:p/>" and
// "<a:p>" do not count. "</w:p >" and "</w:p>" bring it to 1, and the last "</w:p>" to 0, ending
// the paragraph. The trailing "<w:p><a:p>" is a start without its end, so the search stops there.
const ScanCase scanCases[] = {
    {"si", "<sst><si><t>yer</t></si><si><r><t>ekran</t></r></si></sst>",
     {"<si><t>yer</t></si>", "<si><r><t>ekran</t></r></si>"}},
    {"x:si", "<x:sst><x:si><x:t>yer</x:t></x:si><x:si><x:r><x:t>ekran</x:t></x:r></x:si></x:sst>",
     {"<x:si><x:t>yer</x:t></x:si>", "<x:si><x:r><x:t>ekran</x:t></x:r></x:si>"}},
    {"is", "<row><c t=\"inlineStr\"><is><t>yer</t></is></c><c t=\"inlineStr\"><is><t>ekran</t></is></c></row>",
     {"<is><t>yer</t></is>", "<is><t>ekran</t></is>"}},
    {"x:is", "<x:row><x:c t=\"inlineStr\"><x:is><x:t>yer</x:t></x:is></x:c><x:c t=\"inlineStr\"><x:is><x:t>ekran"
             "</x:t></x:is></x:c></x:row>",
     {"<x:is><x:t>yer</x:t></x:is>", "<x:is><x:t>ekran</x:t></x:is>"}},
    {"with attributes, on lines of their own", "<x:sst><ns_0:si a=\"1\"\n b='2'><ns_0:t>yer</ns_0:t></ns_0:si>"
                                               "<x:si\tc=\"3\"><x:t>ekran</x:t></x:si></x:sst>",
     {"<ns_0:si a=\"1\"\n b='2'><ns_0:t>yer</ns_0:t></ns_0:si>", "<x:si\tc=\"3\"><x:t>ekran</x:t></x:si>"}},
    {"Word and DrawingML paragraphs under any prefix or none", "<w:p><w:t>yer</w:t></w:p><a:p><a:t>ekran</a:t></a:p>"
                                                                "<p><t>yer</t></p><w14:p><t>ekran</t></w14:p>",
     {"<w:p><w:t>yer</w:t></w:p>", "<a:p><a:t>ekran</a:t></a:p>", "<p><t>yer</t></p>", "<w14:p><t>ekran</t></w14:p>"}},
    {"closed by its own qualified name only", "<x:si><t>yer</t></si></y:si><x:p></x:p><t>ekran</t></x:si>",
     {"<x:si><t>yer</t></si></y:si><x:p></x:p><t>ekran</t></x:si>"}},
    {"names that only begin like ours", "<x:sip><t>yer</t></x:sip><x:si:a><t>ekran</t></x:si><x:pPr></x:pPr><:si>"
                                        "</:si><si/>", {}},
    {"none inside comments, CDATA sections and instructions",
     "<!-- <x:si> --><![CDATA[<si>]]><?x <is>?><si><t>yer</t></si><!--<si>-->", {"<si><t>yer</t></si>"}},
    {"nor does a comment, CDATA section or instruction end one",
     "<w:p><w:r><w:t>yer</w:t></w:r><!-- </w:p> --><![CDATA[</w:p>]]><?x </w:p>?><w:r><w:t>ekran</w:t></w:r></w:p>",
     {"<w:p><w:r><w:t>yer</w:t></w:r><!-- </w:p> --><![CDATA[</w:p>]]><?x </w:p>?><w:r><w:t>ekran</w:t></w:r></w:p>"}},
    {"held paragraphs of the same name are counted, another name is not",
     "<w:p><w:p><w:p/><w:p ><w:t>yer</w:t></w:p ></w:p><a:p></w:p><w:p><a:p>",
     {"<w:p><w:p><w:p/><w:p ><w:t>yer</w:t></w:p ></w:p><a:p></w:p>"}},
    {"a start without its end tag ends them", "<si><t>yer</t></si><x:si><t>ekran</t></si><si><t>yer</t></si>",
     {"<si><t>yer</t></si>"}},
};

// Each case's paragraphs, and the part converted whole and in pieces cut anywhere: each
// paragraph converts as if alone, the bytes between them stay.
TEST(XMLMatches, ParagraphsUnderAnyPrefix) {
  // Both the scan and the slow reference must give the listed paragraphs before the expected
  // conversion is built from them.
  for (const ScanCase& c : scanCases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(xmlMatches(XMLPattern::Paragraph, c.Text), c.Paragraphs);
    EXPECT_EQ(paragraphsSlowly(c.Text), c.Paragraphs);
    std::string want;
    size_t copied = 0;
    for (std::string_view p : c.Paragraphs) {
      // Each paragraph is looked for after the previous one. The bytes before it are copied
      // unchanged, and the paragraph is converted on its own.
      const size_t at = c.Text.find(p, copied);
      want += c.Text.substr(copied, at - copied) + smartXML(p, L, SmartOptions{});
      copied = at + p.size();
    }
    // With no paragraph found, the whole text converts as one paragraph; otherwise the tail after
    // the last paragraph is copied as it is.
    want += c.Paragraphs.empty() ? smartXML(c.Text, L, SmartOptions{}) : c.Text.substr(copied);
    EXPECT_EQ(smartXML(c.Text, L, SmartOptions{}), want);
    // Every cut from 0 to the size is tried, so either piece may be empty. The streamed output
    // must equal the whole conversion.
    for (size_t cut = 0; cut <= c.Text.size(); ++cut) {
      std::string out;
      XMLSink sink = [&](std::string_view piece) { out.append(piece); };
      SmartOptions options;
      SmartXMLStream stream(L, options, sink);
      stream.add(std::string_view(c.Text).substr(0, cut));
      stream.add(std::string_view(c.Text).substr(cut));
      stream.finish();
      // ASSERT stops the test at the first failing cut, which is printed.
      ASSERT_EQ(out, want) << cut;
    }
  }
}

// The byte scan must find exactly what RE2 finds (the paragraphs: what the slow way finds): texts
// made of the pieces where the two could part (names that only begin like ours, prefixes, white
// space, '<' and '>' inside start tags, closing tags of the other kind, nesting, comments, missing
// ends). Form feeds and the like are no XML characters: such text goes to RE2 itself, as does
// text that is not UTF-8.
TEST(XMLMatches, SameAsTheRegularExpressions) {
  // Fragments chosen where the byte scan and RE2 could part: names that only begin like ours,
  // prefixes, white space inside tags, stray '<' and '>', end tags of the other kind, empty
  // elements, and openers and closers of comments, CDATA sections and instructions.
  const char* const pieces[] = {
      "<w:p>", "<a:p>", "<w:p ", "<w:p\t", "<a:p\r\n", "<w:p/>", "<w:p />", "<w:pPr>", "</w:p>", "</a:p>", "</w:p >",
      "<si>", "<si\t", "<sip>", "</si>", "<is>", "<is\n", "</is>", "<w:t>", "<w:t ", "</w:t>", "<t>", "<t\r", "</t>",
      "<x_1:t>", "</x_1:t>", "<t:t>", "</t:t>", "<:t>", "</:t>", "<w:tx>", "</w:t/>", "<w:tab/>", "<w:t/>",
      ">", "<", "</", "/", "a", " ", "\n", "\xD1\x88", "'", "=\"", "\"", "&amp;", "<w:r>", "</w:r>",
      "<x:si>", "</x:si>", "<x:is ", "</x:is>", "<p>", "</p>", "x:", ":", "si", "<!--", "-->", "<![CDATA[", "]]>",
      "<?", "?>", "<!", "<x",
  };
  // A fixed seed keeps the random texts the same on every run, so a failure repeats. Each text
  // joins 1 to 24 pieces.
  std::mt19937 rng(5);
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    for (int k = 1 + static_cast<int>(rng() % 24); k > 0; --k) text += pieces[rng() % std::size(pieces)];
    SCOPED_TRACE(testing::PrintToString(text));
    // Paragraphs are compared on every random text, constructs and unclosed constructs included.
    ASSERT_EQ(xmlMatches(XMLPattern::Paragraph, text), paragraphsSlowly(text));
    // Comments and the like hold no runs, and CDATA may be a run's text: see XMLMatches.TextRuns.
    if (text.find("<!") == std::string::npos && text.find("<?") == std::string::npos) {
      // Runs are compared only on texts without "<!" or "<?": the scan passes over constructs that
      // the RE2 pattern would search through.
      ASSERT_EQ(xmlMatches(XMLPattern::TextRun, text), regexMatches(xmlTextPattern(), text));
    }
  }
  // Not valid UTF-8: RE2's classes skip the bad byte, and no paragraph spans it.
  const std::string bad = "<w:p><w:t>a\xFF</w:t></w:p><w:p><w:t>b</w:t></w:p>";
  // The 0xFF byte makes the text invalid, so paragraphs are scanned only in the stretches between
  // bad characters. The first paragraph spans the bad byte and is dropped; the second is found.
  EXPECT_EQ(xmlMatches(XMLPattern::Paragraph, bad), std::vector<std::string_view>{"<w:p><w:t>b</w:t></w:p>"});
  // Runs go through RE2 here, and its [^<]* does not cross the bad byte, so only the second run
  // matches.
  EXPECT_EQ(xmlMatches(XMLPattern::TextRun, bad), std::vector<std::string_view>{"<w:t>b</w:t>"});
  // \x01 is no XML character and the two 0xFF bytes are no UTF-8, giving three stretches. The
  // middle stretch holds only an unclosed start, which ends only its own stretch, so the third
  // paragraph is still found.
  const std::string stretches = "<x:si><x:t>a</x:t></x:si>\x01<x:si>\xFF\xFF<x:si><x:t>b</x:t></x:si>";
  EXPECT_EQ(xmlMatches(XMLPattern::Paragraph, stretches),
            (std::vector<std::string_view>{"<x:si><x:t>a</x:t></x:si>", "<x:si><x:t>b</x:t></x:si>"}));
}

// What the stream wrote, and whether it reported a change.
struct Streamed {
  std::string Out;
  bool Changed;
};

// Feeds part to a SmartXMLStream cut at the given offsets, which must ascend and may repeat, so
// some pieces are empty. It then finishes the stream and reads what was written.
Streamed streamInPieces(std::string_view part, Direction direction, const std::vector<size_t>& cuts) {
  std::string out;
  XMLSink sink = [&](std::string_view piece) { out.append(piece); };
  SmartOptions options;
  SmartXMLStream stream(direction, options, sink);
  size_t from = 0;
  for (size_t cut : cuts) {
    stream.add(part.substr(from, cut - from));
    from = cut;
  }
  stream.add(part.substr(from));
  stream.finish();
  return {out, stream.changed()};
}

// However a valid part is cut into pieces, the stream writes what smartXML makes of it whole.
TEST(SmartXMLStream, InPiecesAsWhole) {
  std::vector<std::pair<Direction, std::string>> parts;  // direction, part
  for (const auto& c : xmlCases) {
    if (c.In.find('\xFF') == std::string::npos) parts.emplace_back(c.Direction, c.In);  // the check refuses the other
  }
  // Exactly one case holds 0xFF; adding another such case fails here until the count is changed.
  ASSERT_EQ(parts.size(), std::size(xmlCases) - 1);
  // Extra parts: a Word body with a table, an empty paragraph and text placed directly in w:p;
  // then a shared-string table whose word is split across runs at its apostrophes.
  parts.emplace_back(L, "<w:document><w:body><w:p w:rsidR=\"1\"><w:r><w:t>shahar</w:t></w:r></w:p>\n<w:tbl><w:p>"
                        "<w:r><w:t>Tosh</w:t></w:r><w:r><w:t>kent</w:t></w:r></w:p></w:tbl><w:p/><w:p>yer</w:p>"
                        "<w:sectPr/></w:body></w:document>");
  parts.emplace_back(L, "<sst count=\"2\"><si><t>ko'l</t></si><si><r><t>o</t></r><r><t>'g'il</t></r></si></sst>");
  // No paragraph: converted whole, the text elements (and names that only begin like them) late.
  parts.emplace_back(L, "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData>"
                        "<table/><tx/><t:x/><x:tab/><x:t>sha</x:t><c/><t a=\"1\">har</t></worksheet>");
  std::mt19937 rng(9);
  for (const auto& [direction, part] : parts) {
    SCOPED_TRACE(part);
    const std::string whole = smartXML(part, direction, SmartOptions{});
    // Single cuts at every offset come first, then one byte per piece, then 30 random cut sets.
    for (size_t cut = 0; cut <= part.size(); ++cut) {
      Streamed s = streamInPieces(part, direction, {cut});
      ASSERT_EQ(s.Out, whole) << cut;
      // changed() must be true exactly when the whole conversion differs from the input.
      ASSERT_EQ(s.Changed, whole != part);
    }
    std::vector<size_t> bytes(part.size());
    for (size_t k = 0; k < part.size(); ++k) bytes[k] = k;
    ASSERT_EQ(streamInPieces(part, direction, bytes).Out, whole);
    for (int n = 0; n < 30; ++n) {
      std::vector<size_t> cuts;
      // Random cuts start within the first 5 bytes and lie 1 to 40 bytes apart.
      for (size_t at = rng() % 5; at < part.size(); at += 1 + rng() % 40) cuts.push_back(at);
      ASSERT_EQ(streamInPieces(part, direction, cuts).Out, whole);
    }
  }
}

// A long paragraph goes to the sink in pieces of bounded size, cut between code points, and
// each run still gets its own share.
TEST(SmartXMLStream, ALongParagraphGoesOutInPieces) {
  std::string text;
  while (text.size() < 300'000) text += "shahar o'g'il yo'l ";
  // The text holds no markup and ends with a space. So the two runs meet at a word boundary, and
  // each converts just as the plain text does.
  const std::string converted = smartText(text, L, SmartOptions{});
  const std::pair<std::string, std::string> parts[] = {
      {"<w:p><w:r><w:t>" + text + "</w:t></w:r><w:r><w:t>" + text + "</w:t></w:r></w:p>",
       "<w:p><w:r><w:t>" + converted + "</w:t></w:r><w:r><w:t>" + converted + "</w:t></w:r></w:p>"},
      {"<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>", "<w:p><w:r><w:t>" + converted + "</w:t></w:r></w:p>"},
  };
  for (const auto& [part, want] : parts) {
    std::vector<std::string> pieces;
    XMLSink sink = [&](std::string_view piece) { pieces.emplace_back(piece); };
    smartXMLTo(part, L, SmartOptions{}, sink);
    std::string out;
    size_t largest = 0;
    for (const std::string& p : pieces) {
      out += p;
      largest = std::max(largest, p.size());
      // Each piece must be valid UTF-8 by itself, so no cut falls inside a code point.
      EXPECT_TRUE(isValidUTF8(p));
    }
    EXPECT_EQ(out, want);
    // More than four pieces, none as large as 200,000 bytes, shows the paragraph was not written
    // out at once.
    EXPECT_GT(pieces.size(), 4u);
    EXPECT_LT(largest, 200'000u);
  }
}

// A document with an equation and text in one paragraph, as Word writes it: the text converts,
// the equation's variables keep their script.
TEST(SmartFileChecked, EquationsKeepTheirVariables) {
  // The math runs hold k≠j, A=π, r and 2 and must keep their script; only the two w:t texts are
  // expected to change.
  const std::string paragraph =
      "<w:p><w:r><w:t xml:space=\"preserve\">Agar </w:t></w:r><m:oMath><m:r><w:rPr><w:rFonts "
      "w:ascii=\"Cambria Math\" w:hAnsi=\"Cambria Math\"/></w:rPr><m:t>k≠j</m:t></m:r></m:oMath><w:r><w:t "
      "xml:space=\"preserve\"> bo‘lsa, doira yuzi </w:t></w:r><m:oMath><m:r><m:t>A=π</m:t></m:r><m:sSup><m:e><m:r>"
      "<m:t>r</m:t></m:r></m:e><m:sup><m:r><m:t>2</m:t></m:r></m:sup></m:sSup></m:oMath></w:p>";
  const auto document = [](const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document "
           "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
           "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"><w:body>" +
           body + "</w:body></w:document>";
  };
  TempDir dir;
  const std::string path = dir.file("formula.docx");
  // The zip has a content-types entry and the document, and the output is checked to have both,
  // the document second.
  ASSERT_TRUE(writeFile(path, makeZip({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", document(paragraph)}})));
  auto out = smartFileChecked(path, Direction::LatToCyr, SmartOptions{}, [] { return Status{}; });
  // On failure the error's message is printed.
  ASSERT_TRUE(out) << out.error().message();
  auto entries = readZip(*out);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 2u);
  std::string want = paragraph;
  // Expected output: the same paragraph with only its two Latin texts replaced in place.
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"Agar ", "Агар "},
                                 {" bo‘lsa, doira yuzi ", " бўлса, доира юзи "}}) {
    want.replace(want.find(from), from.size(), to);
  }
  EXPECT_EQ((*entries)[1].Content, document(want));
}

// A part without paragraphs goes out as it comes up to its first text element: a sheet of
// numbers is not held whole.
TEST(SmartXMLStream, APartWithoutParagraphsStreamsUpToItsFirstText) {
  std::string sheet = "<worksheet><sheetData>";
  // 2000 rows of numbers with no text element, tens of kilobytes in all, fed in 1000-byte pieces.
  for (int k = 0; k < 2000; ++k) sheet += "<row r=\"" + std::to_string(k + 1) + "\"><c t=\"s\"><v>" + std::to_string(k) + "</v></c></row>";
  const std::string tail = "</sheetData><x:t>shahar</x:t></worksheet>";
  std::string out;
  XMLSink sink = [&](std::string_view piece) { out.append(piece); };
  SmartOptions options;
  SmartXMLStream stream(L, options, sink);
  for (size_t at = 0; at < sheet.size(); at += 1000) stream.add(std::string_view(sheet).substr(at, 1000));
  // Before the tail arrives, all but under 100 bytes must already be out, and what is out is the
  // sheet's own prefix, unchanged.
  EXPECT_GT(out.size(), sheet.size() - 100);
  EXPECT_EQ(out, sheet.substr(0, out.size()));
  // The tail brings the part's first text element, x:t, whose text converts. The final output then
  // equals the whole conversion and the stream reports a change.
  stream.add(tail);
  stream.finish();
  EXPECT_EQ(out, smartXML(sheet + tail, L, options));
  EXPECT_TRUE(stream.changed());
}

}  // namespace
