#include "core/base/strings.h"

#include <gtest/gtest.h>

TEST(Strings, AsciiCase) {
  EXPECT_EQ(asciiLower("Content-TYPE: Ҳисобот"), "content-type: Ҳисобот");  // only A-Z change
  EXPECT_EQ(asciiLower(""), "");
  EXPECT_TRUE(asciiEqualFold("Retry-After", "retry-after"));
  EXPECT_FALSE(asciiEqualFold("Ҳ", "ҳ"));
  EXPECT_FALSE(asciiEqualFold("abc", "abcd"));
  EXPECT_FALSE(asciiEqualFold("a[", "A{"));  // '[' is not a lower-case letter of '{'
}

TEST(Strings, Trims) {
  EXPECT_EQ(asciiTrim(" \t\r\n\v\fso‘z \n"), "so‘z");
  EXPECT_EQ(asciiTrim(" \t "), "");
  EXPECT_EQ(asciiTrim("\xC2\xA0x\xC2\xA0"), "\xC2\xA0x\xC2\xA0");  // NBSP is not ASCII
  EXPECT_EQ(trimSpace("\xC2\xA0\xE2\x80\x83 x y\xE3\x80\x80"), "x y");
  EXPECT_EQ(trimSpace("\xE2\x80\xA8"), "");
  EXPECT_EQ(trimSpace("\xFF "), "\xFF");  // invalid UTF-8 stays
}

TEST(Compact, OneLineCutAtSevenHundredBytes) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"  {\"error\":\n\"bad\"}\r\n", "{\"error\": \"bad\"}"},
      {"a\r\nb", "a  b"},
      {"\xC2\xA0 xato \xE3\x80\x80", "xato"},
      {"", ""},
      {std::string(700, 'x'), std::string(700, 'x')},
      {std::string(701, 'x'), std::string(700, 'x') + "..."},
      {" " + std::string(700, 'y') + "\n", std::string(700, 'y')},
      // bytes, not characters: a two-byte letter may be cut
      {std::string(698, 'z') + "ў", std::string(698, 'z') + "ў"},
      {std::string(699, 'z') + "ў", std::string(699, 'z') + "\xD1" + "..."},
  };
  for (const auto& c : cases) EXPECT_EQ(compact(c.in), c.out) << c.in.substr(0, 40);
}
