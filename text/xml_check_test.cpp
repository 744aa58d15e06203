/*
 * Table-driven test of checkXMLWellFormed. Each case pairs a document with whether it should pass,
 * from a declaration, a byte-order mark, comments, CDATA, processing instructions and prefixed
 * names, to refusals for empty input, mismatched or unclosed tags, two roots, trailing text, bad
 * attribute values, unknown or disallowed references, a stray "]]>", a DOCTYPE, broken UTF-8 and a
 * NUL.
 */
#include "text/xml_check.h"

#include <gtest/gtest.h>

namespace {

TEST(CheckXMLWellFormed, AcceptsAndRefuses) {
  const std::pair<std::string, bool> cases[] = {
      {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<a><b x='1'/><c>t&amp;&#x44B;</c></a>", true},
      {"\xEF\xBB\xBF<a/>", true},
      {"<!-- c --><a><![CDATA[<x> & ]]><?pi x?></a>\n<!-- after -->\n", true},
      {"<w:p xmlns:w=\"u\"><w:r><w:t xml:space=\"preserve\"> \xD1\x88 </w:t></w:r></w:p>", true},
      {"", false},
      {"text", false},
      {"<a>", false},
      {"<a></b>", false},
      {"<a><b></a></b>", false},
      {"<a/><b/>", false},                 // two roots
      {"<a/>x", false},                    // text after the root
      {"<a x=1/>", false},
      {"<a x=\"<\"/>", false},
      {"<a>&nope;</a>", false},
      {"<a>&#1;</a>", false},
      {"<a>]]></a>", false},
      {"<a><!-- open </a>", false},
      {"<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>", false},
      {"<a>\xC3</a>", false},
      {std::string("<a>\0</a>", 8), false},
      {"<a>\xEF\xBF\xBD</a>", true},        // U+FFFD itself is a character
  };
  for (const auto& [doc, ok] : cases) {
    EXPECT_EQ(checkXMLWellFormed(doc).has_value(), ok) << testing::PrintToString(doc);
  }
  // The end tag "</a>" starts at byte 6 while b is still open, so that offset is reported.
  auto bad = checkXMLWellFormed("<a><b></a>");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "XML noto‘g‘ri (6-bayt)");
}

}  // namespace
