#include "core/base/strings.h"

#include <gtest/gtest.h>

TEST(Strings, AsciiCase) {
  EXPECT_EQ(asciiLower("Content-TYPE: Ҳисобот"), "content-type: Ҳисобот");  // only A-Z change
  EXPECT_EQ(asciiLower(""), "");
  EXPECT_EQ(asciiUpper("{6c3c8bc8-f283}: ҳ"), "{6C3C8BC8-F283}: ҳ");
  EXPECT_EQ(asciiUpper(""), "");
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

TEST(ReplaceAll, OnePassLeftToRight) {
  struct Case {
    std::string s, from, to, out;
  } cases[] = {
      {R"(https:\/\/x\/y)", R"(\/)", "/", "https://x/y"},
      {"a&amp;b&amp;", "&amp;", "&", "a&b&"},
      {"aaaa", "aa", "b", "bb"},
      {"aaa", "aa", "", "a"},
      {"aabb", "ab", "", "ab"},  // what the removal joins stays
      {"ababcabab", "abab", "X", "XcX"},
      {"abacabab", "abab", "!", "abac!"},
      {"aaab aaaab", "aaab", "-", "- a-"},
      {"abc", "", "x", "abc"},
      {"", "a", "b", ""},
      {"xyz", "xyzw", "!", "xyz"},
  };
  for (const auto& c : cases) EXPECT_EQ(replaceAll(c.s, c.from, c.to), c.out) << c.s << " / " << c.from;

  // Against the plain search, over every text and pattern of a small alphabet.
  auto plain = [](const std::string& s, const std::string& from, const std::string& to) {
    std::string out;
    size_t at = 0;
    for (size_t hit = s.find(from); hit != std::string::npos; hit = s.find(from, at)) {
      out += s.substr(at, hit - at) + to;
      at = hit + from.size();
    }
    return out + s.substr(at);
  };
  auto word = [](unsigned bits, size_t n) {
    std::string w;
    for (size_t i = 0; i < n; ++i) w += (bits >> i) & 1 ? 'b' : 'a';
    return w;
  };
  for (size_t n = 0; n <= 9; ++n)
    for (unsigned sb = 0; sb < (1u << n); ++sb)
      for (size_t m = 1; m <= 4; ++m)
        for (unsigned fb = 0; fb < (1u << m); ++fb) {
          const std::string s = word(sb, n), from = word(fb, m);
          ASSERT_EQ(replaceAll(s, from, "<>"), plain(s, from, "<>")) << s << " / " << from;
        }

  // A long pattern over its near copies, and then over itself.
  const std::string from = std::string(4095, 'a') + "b";
  EXPECT_EQ(replaceAll(std::string(1 << 16, 'a'), from, ""), std::string(1 << 16, 'a'));
  EXPECT_EQ(replaceAll(std::string(1 << 16, 'a') + "b", from, "!"), std::string((1 << 16) - 4095, 'a') + "!");
}
