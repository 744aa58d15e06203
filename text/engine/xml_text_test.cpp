#include "text/engine/xml_text.h"

#include <gtest/gtest.h>

namespace {

TEST(XMLEscape, SpecialCharactersAndDisallowedCodePoints) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&#34;e&#39;f"},
      {"\t\n\r", "&#x9;&#xA;&#xD;"},
      {"\xD1\x88\xF0\x9F\x98\x80", "\xD1\x88\xF0\x9F\x98\x80"},
      {std::string("a\0b\x01", 4), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
      {"\xEF\xBF\xBE", "\xEF\xBF\xBD"},  // U+FFFE
      {"x\xFFy", "x\xEF\xBF\xBDy"},      // invalid UTF-8
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(xmlEscape(in), out) << in;
}

TEST(XMLElementText, DecodesOrRefuses) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"<w:t>salom</w:t>", "salom"},
      {"<t></t>", ""},
      {"<w:t xml:space=\"preserve\"> a </w:t>", " a "},
      {"<a:t a='1' b=\"&amp;\">x</a:t >", "x"},
      {"<w:t>a&amp;b&lt;&gt;&quot;&apos;&#39;&#x0443;&#1096;</w:t>", "a&b<>\"''\xD1\x83\xD1\x88"},
      {"<w:t>a&nbsp;b</w:t>", std::nullopt},    // not a predefined entity
      {"<w:t>a & b</w:t>", std::nullopt},
      {"<w:t>&#0;</w:t>", std::nullopt},
      {"<w:t>&#x110000;</w:t>", std::nullopt},
      {"<w:t>x</a:t>", std::nullopt},           // names differ
      {"<w:t a=\"x>y\">z</w:t>", std::nullopt},  // '>' inside an attribute
      {"<w:t a=x>z</w:t>", std::nullopt},
      {"<w:t>a\xFF</w:t>", std::nullopt},
      {"<w:t>a]]>b</w:t>", std::nullopt},
      {std::string("<w:t>a\x01</w:t>"), std::nullopt},
      // Line ends as XML reads them: a literal CR LF or CR is one LF, a reference keeps its CR.
      {"<w:t>a\r\nb\rc\n\r</w:t>", "a\nb\nc\n\n"},
      {"<w:t>a\r\r\nb</w:t>", "a\n\nb"},
      {"<w:t>a&#xD;&#xA;b&#13;\r</w:t>", "a\r\nb\r\n"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(xmlElementText(in), out) << in;
}

}  // namespace
