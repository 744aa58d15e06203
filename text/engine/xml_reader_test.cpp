#include "text/engine/xml_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr size_t none = std::string_view::npos;

// The one rule for what is no element tag, as every scan reads it.
TEST(XMLReader, ConstructsEndAtTheirClose) {
  const std::pair<std::string_view, size_t> cases[] = {
      {"<w:p>", 0},
      {"</w:p>", 0},
      {"<!-- </w:p> -->x", 15},
      {"<!-->-->", 8},           // the close never overlaps the opening
      {"<!---->", 7},
      {"<![CDATA[]]>]]>", 12},
      {"<![CDATA[a]]b]]>", 16},
      {"<?x </w:p>?>", 12},
      {"<??>", 4},
      {"<!DOCTYPE x>", 12},
      {"<!-- open", none},
      {"<![CDATA[open", none},
      {"<?open", none},
      {"<!-", none},             // cut short: which construct is not known yet
      {"<![CDA", none},
      {"<!", none},
  };
  for (const auto& [text, end] : cases) EXPECT_EQ(xmlConstructEnd(text, 0), end) << text;
}

std::vector<std::string> tagsOf(std::string_view xml) {
  std::vector<std::string> seen;
  XMLTag tag;
  for (size_t pos = 0; nextXMLTag(xml, pos, tag);) seen.emplace_back(tag.Text);
  return seen;
}

// The reader over a text that grows gives the tags nextXMLTag finds in the whole, however it is
// cut.
TEST(XMLReader, TagsInPiecesAsWhole) {
  const std::string xml = "<a:b x=\"1>2\"><!-- </a:b> --><c/><![CDATA[<d>]]><!-->--><?pi <e>?><!DOCTYPE f></a:b>";
  const std::vector<std::string> whole = tagsOf(xml);
  ASSERT_EQ(whole.size(), 8u);
  for (size_t cut = 0; cut <= xml.size(); ++cut) {
    std::string text = xml.substr(0, cut);
    std::vector<std::string> seen;
    XMLTagReader reader;
    XMLTag tag;
    size_t pos = 0;
    for (bool more = true;;) {
      while (reader.next(text, pos, tag)) seen.emplace_back(tag.Text);
      if (!more) break;
      text = xml;
      more = false;
    }
    ASSERT_EQ(seen, whole) << cut;
  }
}

}  // namespace
