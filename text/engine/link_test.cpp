/*
 * Checks findLinks against a plain search. searchedLinks restarts linkPattern's search at each
 * match's end and turns byte offsets into code-point indexes, and findLinks must give the same
 * ranges. The listed texts are checked against known answers, and 20,000 random texts built from
 * link-like pieces are checked against the plain search.
 */
#include "text/engine/link.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <random>
#include <string>

namespace {

// Every match found by searching from each match's end: what findLinks must give.
std::vector<std::pair<size_t, size_t>> searchedLinks(std::string_view text) {
  std::vector<std::pair<size_t, size_t>> out;
  // Counts the code points before byte b by counting the bytes that are not UTF-8 continuation
  // bytes (10xxxxxx); for "ўa", b = 2 gives 1.
  auto cps = [&](size_t b) {
    size_t n = 0;
    for (size_t i = 0; i < b; ++i) n += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    return n;
  };
  re2::StringPiece m;
  size_t pos = 0;
  // The search stops at the end of text, so an empty match there is never recorded.
  while (pos < text.size() && linkPattern().Match(text, pos, text.size(), re2::RE2::UNANCHORED, &m, 1)) {
    // The match's byte offsets are taken from its data pointer.
    size_t a = static_cast<size_t>(m.data() - text.data()), b = a + m.size();
    out.emplace_back(cps(a), cps(b));
    // An empty match would leave pos where it is and loop forever, so the search steps one byte
    // past it.
    pos = b > a ? b : b + 1;
  }
  return out;
}

TEST(Links, FoundAsBySearching) {
  const std::vector<std::pair<std::string, std::vector<std::pair<size_t, size_t>>>> cases = {
      {"", {}},
      {"salom dunyo", {}},
      {"https://kun.uz/news", {{0, 19}}},
      {"Sayt: WWW.Gov.uz, pochta: info@gov.uz.", {{6, 17}, {26, 37}}},  // the comma too
      {"x.www.a@b.uz", {{0, 12}}},           // the e-mail begins before the "www."
      {"a@b.cc.d@e.uz", {{0, 6}, {6, 13}}},  // the second begins where the first ended
      {"@user yoki ali@", {}},
      {"httpſ://a.uz", {{0, 12}}},           // case-insensitive "s" matches the long s
      {"ўзб@мисол.uz", {{0, 12}}},
  };
  for (const auto& [text, want] : cases) {
    // Both findLinks and the plain search are held to the written answer, so a wrong expectation
    // fails as well.
    EXPECT_EQ(findLinks(text), want) << text;
    EXPECT_EQ(searchedLinks(text), want) << text;
  }
}

TEST(Links, RandomTextsAgreeWithSearching) {
  const char* const pieces[] = {"http://", "https://", "HTTPS://", "httpſ://", "http:/", "www.", "WwW.", "ww.",
                                "@", "@@", "a", "b.", ".uz", ".c", ".org", " ", "\n", "<", ">", "%", "+", "-",
                                "_", "ў", "ſ", "\xE2\x84\xAA", "ш", "1", ":", "/", "//", "mail", "x@y.uz",
                                "\xC2\xA0", "—", "'", "\t", "Q"};
  // A fixed seed gives the same texts on every run, so a failing text can be reproduced.
  std::mt19937 rng(17);
  for (int round = 0; round < 20000; ++round) {
    std::string t;
    // Each text has up to 23 pieces.
    int n = static_cast<int>(rng() % 24);
    for (int k = 0; k < n; ++k) t += pieces[rng() % std::size(pieces)];
    // ASSERT stops the round at the first disagreeing text and prints it.
    ASSERT_EQ(findLinks(t), searchedLinks(t)) << t;
  }
}

}  // namespace
