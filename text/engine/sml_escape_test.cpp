#include "text/engine/sml_escape.h"

#include <gtest/gtest.h>

namespace {

TEST(SMLEscape, EscapeAtAndUnescape) {
  struct Case {
    std::string_view in;
    size_t firstEscape;  // smlEscapeAt(in, 0)
    std::string_view out;
  };
  const Case cases[] = {
      {"", 0, ""},
      {"Salom", 0, "Salom"},
      {"_x000D_", 7, "\r"},
      {"Salom_x000D_\ndunyo", 0, "Salom\r\ndunyo"},
      {"_x0009_a_x000a_b", 7, "\ta\nb"},
      {"Room_x000A_area", 0, "Room\narea"},
      {"_x005F_x000D_", 7, "_x000D_"},          // the underscore is escaped: literal text
      {"_x005F__x000D_", 7, "_\r"},
      {"_x000D", 0, "_x000D"},                  // cut short
      {"_x00G0_", 0, "_x00G0_"},                // not hexadecimal
      {"_X000D_", 0, "_X000D_"},                // the x is lower case
      {"__x000D_", 0, "_\r"},
      {"_x0443_", 7, "\xD1\x83"},               // у
      {"_xD83D__xDE00_", 7, "\xF0\x9F\x98\x80"},  // a surrogate pair is one code point
      {"_xD83D_a", 7, "\xEF\xBF\xBD" "a"},      // a lone surrogate
      {"_xDE00_", 7, "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(smlEscapeAt(c.in, 0), c.firstEscape) << c.in;
    EXPECT_EQ(smlUnescape(c.in), c.out) << c.in;
  }
  EXPECT_EQ(smlEscapeAt("ab_x000D_", 2), 7u);
  EXPECT_EQ(smlEscapeAt("ab_x000D_", 3), 0u);
  EXPECT_EQ(smlEscapeAt("ab", 5), 0u);
  EXPECT_EQ(smlEscapeUnit("_x000a_", 0), u'\n');
}

}  // namespace
