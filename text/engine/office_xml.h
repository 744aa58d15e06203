#pragma once
// One Office XML part converted with the engine, its structure kept byte for byte: only the
// character data of text elements (w:t, a:t, t) changes.
//
// Paragraphs (the elements p, si and is under any prefix or none: Word and DrawingML paragraphs,
// shared-string items, inline strings) are converted one at a time; a part without any is
// converted as one paragraph. A paragraph ends at the end tag of its own qualified name that
// matches its start ("<x:si>" at "</x:si>"), the starts and ends of that name between them
// counted, so that a paragraph may hold paragraphs (Word's text boxes): each held paragraph is
// converted as its own, and the outer paragraph's own runs as one. Nothing inside comments, CDATA
// sections, processing instructions and declarations starts or ends a paragraph or a run
// (xml_reader.h). In a paragraph the texts of its text elements (xmlTextPattern, whose
// character data may also be CDATA) are joined and converted at once, so a word split across
// runs converts as one word, and each run gets back its own share of the output, escaped; a run
// whose share is its own text keeps its bytes. The runs of equations (m:t) are no text and stay
// as they are. A tab, a line break, a non-breaking hyphen, a positional tab or a symbol element
// (<w:tab/>, <w:br/>, <w:cr/>, <a:br/>, <w:noBreakHyphen/>, <w:ptab/>, <w:sym/>), an equation or
// a held paragraph between two runs counts as a word boundary in the joined text; a soft hyphen
// does not. In SpreadsheetML text (XMLForm::SpreadsheetML) each escape "_xHHHH_"
// (sml_escape.h) is the one character it stands for: not converted, a word boundary where that
// character is one, and written back as it was. A paragraph with a text element that cannot be
// decoded is copied unchanged. Input that is not UTF-8 XML is not refused here (see xml_check).
// A paragraph costs a few times its own size in memory, whatever its nesting, and its output
// reaches the sink in pieces of bounded size.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <re2/re2.h>

#include "text/engine/smart.h"

// The text elements' pattern; compiled once, shared read-only by every thread.
const RE2& xmlTextPattern();

// Every paragraph (the outermost) or text element in text, left to right and without overlap. In
// text that is valid UTF-8 of allowed characters (every part that passed the well-formedness
// check) both are found by a scan of the bytes, many times faster than RE2: the text elements are
// the matches of xmlTextPattern outside comments, CDATA sections, instructions and declarations,
// and those whose character data holds CDATA sections. In other text, the text elements go
// through RE2 itself, whose "." and classes never match a bad byte, and no paragraph spans a
// character that XML does not allow. A paragraph start whose end tag is not there (so not a well-formed part)
// ends the paragraphs found.
enum class XMLPattern { Paragraph, TextRun };
std::vector<std::string_view> xmlMatches(XMLPattern pattern, std::string_view text);
// Whether an element of this qualified name is a paragraph.
bool xmlParagraphName(std::string_view name);

// Receives the converted part piece by piece, in order.
using XMLSink = std::function<void(std::string_view)>;

// Whether the text elements' character data holds SpreadsheetML escapes.
enum class XMLForm { Office, SpreadsheetML };
// The form of a package's part by its name: shared strings and worksheets (inline strings) are
// SpreadsheetML.
XMLForm xmlFormOf(std::string_view partName);

std::string smartXML(std::string_view part, Direction direction, const SmartOptions& options,
                     XMLForm form = XMLForm::Office);
void smartXMLTo(std::string_view part, Direction direction, const SmartOptions& options,
                const XMLSink& sink, XMLForm form = XMLForm::Office);

// smartXMLTo for a part that arrives in pieces: add() each piece in order, then finish(). The
// sink gets what smartXMLTo gives for the whole part when the part is valid UTF-8 of XML
// characters, as every part that passes the well-formedness check is; for other bytes its output
// is to be dropped. Only the bytes from the paragraph being read on are kept (before the first
// paragraph, those from the first text element on: a part without any is converted whole). The
// options and the sink must outlive the stream. changed() tells whether the output differs from
// the part; when the sink gets a piece, it counts every paragraph before that piece and the
// paragraph the piece belongs to, so while it is false, all output so far is the part's own
// bytes, in order. The paragraphs numbered in `kept` (from 0, in the part's order, outermost
// only) are copied as they are.
class SmartXMLStream {
 public:
  SmartXMLStream(Direction direction, const SmartOptions& options, const XMLSink& sink,
                 std::set<uint64_t> kept = {}, XMLForm form = XMLForm::Office);
  ~SmartXMLStream();
  SmartXMLStream(const SmartXMLStream&) = delete;
  SmartXMLStream& operator=(const SmartXMLStream&) = delete;

  void add(std::string_view piece);
  void finish();
  bool changed() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
