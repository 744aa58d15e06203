/*
 * Converts the text of an Office XML part between scripts while leaving every byte of its markup
 * in place. smartXMLTo finds each paragraph and streams the markup between paragraphs to the sink
 * unchanged. For each paragraph, convertParagraph joins the text of its runs so that a word split
 * across runs converts as one word, then cuts the converted result back into the same runs by
 * their position counts. A paragraph whose text cannot be decoded, or whose chunk count does not
 * match, is passed on as it was. smartXML collects the sink's pieces into one string.
 */
#include "text/office_xml.h"

#include <vector>

#include "text/xml_text.h"

const RE2& xmlParagraphPattern() {
  // Matches one whole paragraph, from its opening tag to the first closing tag of that kind: a w:p
  // or a:p paragraph, or an si or is string item. (?s) lets the match span lines.
  static const RE2 re(
      R"((?s)<(?:w|a):p(?:\s[^>]*)?>.*?</(?:w|a):p>|<si(?:\s[^>]*)?>.*?</si>|<is(?:\s[^>]*)?>.*?</is>)");
  return re;
}

const RE2& xmlTextPattern() {
  // Matches a t element with any prefix or none, as long as its content holds no markup. The name
  // must be followed by a space or '>', so tab elements and self-closed t elements do not match.
  static const RE2 re(R"((?s)<(?:[A-Za-z0-9_]+:)?t(?:\s[^>]*)?>[^<]*</(?:[A-Za-z0-9_]+:)?t>)");
  return re;
}

namespace {

// Marks a word boundary in the joined text of a paragraph; its own entry is dropped.
constexpr char boundary = '\n';

// True when the markup between two runs holds a tab or line-break element.
bool hasBreakElement(std::string_view gap) {
  static constexpr std::string_view names[] = {"<w:tab", "<w:br", "<w:cr", "<a:br"};
  for (std::string_view n : names) {
    for (size_t at = gap.find(n); at != std::string_view::npos; at = gap.find(n, at + 1)) {
      size_t after = at + n.size();
      // A name counts only when the next character ends it, so a longer element name that begins
      // the same way is skipped. A name at the very end of the gap has no such character and is
      // not counted.
      if (after >= gap.size()) continue;
      char c = gap[after];
      if (c == '/' || c == '>' || c == ' ' || c == '\t' || c == '\n' || c == '\r') return true;
    }
  }
  return false;
}

struct Run {
  std::string_view Element;  // the whole text element
  size_t Offset{0};          // its offset in the paragraph
  size_t Positions{0};       // code points of its decoded text
  bool AfterBreak{false};    // a boundary was put before it in the joined text
};

void convertParagraph(std::string_view para, std::string_view direction, const SmartOptions& options,
                      const XMLSink& sink) {
  const RE2& textRe = xmlTextPattern();
  std::vector<Run> runs;
  std::string joined;
  size_t pos = 0;
  re2::StringPiece found;
  // Each search starts past the previous element, so runs come in document order and never
  // overlap.
  while (pos < para.size() &&
         textRe.Match(re2::StringPiece(para.data(), para.size()), pos, para.size(), RE2::UNANCHORED, &found, 1)) {
    std::string_view m(found.data(), found.size());
    Run r;
    r.Element = m;
    r.Offset = static_cast<size_t>(m.data() - para.data());
    std::optional<std::string> text = xmlElementText(m);
    // If any run's text cannot be decoded, the whole paragraph is left untouched, so it is never
    // only partly converted.
    if (!text) {
      sink(para);
      return;
    }
    if (!runs.empty()) {
      const Run& prev = runs.back();
      size_t prevEnd = prev.Offset + prev.Element.size();
      // Only a tab or a break between two runs adds a boundary. Other markup between runs, such as
      // run properties, joins their text.
      if (hasBreakElement(para.substr(prevEnd, r.Offset - prevEnd))) {
        r.AfterBreak = true;
        joined += boundary;
      }
    }
    r.Positions = smartPositionCount(*text);
    joined += *text;
    runs.push_back(r);
    pos = r.Offset + m.size();
  }
  if (runs.empty()) {
    sink(para);
    return;
  }
  SmartChunkList chunks = smartChunks(joined, direction, options);
  size_t expected = 0;
  // smartChunks gives one chunk per position of the joined text, boundaries included. Runs of 3
  // and 4 positions with a break between them expect 3 + 1 + 4 = 8 chunks.
  for (const Run& r : runs) expected += r.Positions + (r.AfterBreak ? 1 : 0);
  if (chunks.size() != expected) {  // cannot happen for valid UTF-8; never misplace text
    sink(para);
    return;
  }
  std::string out;
  out.reserve(para.size() + para.size() / 4);
  size_t copied = 0, k = 0;
  for (const Run& r : runs) {
    // Steps over the boundary's chunk so it never reaches the output. With the 8 chunks above, the
    // first run takes chunks 0 to 3, chunk 3 is the boundary, and the second run takes chunks 4 to
    // 8.
    if (r.AfterBreak) ++k;
    // The pattern allows no '>' inside the opening tag and no '<' in the content. So the first '>'
    // ends the opening tag, and the last '</' starts the closing tag.
    size_t openEnd = r.Element.find('>') + 1;
    size_t closeStart = r.Element.rfind("</");
    out.append(para.substr(copied, r.Offset - copied));
    out.append(r.Element.substr(0, openEnd));
    // The converted text is escaped again, because xmlElementText returned it decoded.
    xmlEscapeTo(out, chunks.span(k, k + r.Positions));
    out.append(r.Element.substr(closeStart));
    k += r.Positions;
    copied = r.Offset + r.Element.size();
  }
  out.append(para.substr(copied));
  sink(out);
}

}  // namespace

void smartXMLTo(std::string_view part, std::string_view direction, const SmartOptions& options,
                const XMLSink& sink) {
  const RE2& paraRe = xmlParagraphPattern();
  size_t pos = 0;
  bool any = false;
  re2::StringPiece found;
  while (pos < part.size() &&
         paraRe.Match(re2::StringPiece(part.data(), part.size()), pos, part.size(), RE2::UNANCHORED, &found, 1)) {
    std::string_view m(found.data(), found.size());
    size_t start = static_cast<size_t>(m.data() - part.data());
    if (start > pos) sink(part.substr(pos, start - pos));
    convertParagraph(m, direction, options, sink);
    pos = start + m.size();
    any = true;
  }
  // A part with no paragraph element is handled as one paragraph, so all of its text elements are
  // joined together.
  if (!any) {
    convertParagraph(part, direction, options, sink);
    return;
  }
  if (pos < part.size()) sink(part.substr(pos));
}

std::string smartXML(std::string_view part, std::string_view direction, const SmartOptions& options) {
  std::string out;
  out.reserve(part.size() + part.size() / 4);
  smartXMLTo(part, direction, options, [&](std::string_view piece) { out.append(piece); });
  return out;
}
