// The engine against a plain, position-by-position reading of its rules (every rule tried at
// every position, no index, no prefilter), on random texts and dictionaries drawn from a small
// alphabet so that rules, digraphs, capitals and addresses meet often. Also the simple case
// folding against the Unicode data file, where the machine has it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/utf.h"
#include "text/engine/link.h"
#include "text/engine/smart.h"
#include "text/engine/smart_unicode.h"

namespace {

using namespace smart;

// One element per decodeUTF8 step, so the result has exactly as many code points as the engine has
// positions, and an invalid byte is one position of its own.
std::u32string decode(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) out += decodeUTF8(s, i);
  return out;
}

std::string encode(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) appendUTF8(out, c);
  return out;
}

// Lower-case a to z only; an empty result (c, w or anything outside a to z) means no single-letter
// mapping, and the caller then copies the code point.
std::string lowerLatin(char32_t c) {
  static const char* const t[26] = {"а", "б", "", "д", "е", "ф", "г", "ҳ", "и", "ж", "к", "л", "м",
                                    "н", "о", "п", "қ", "р", "с", "т", "у", "в", "", "х", "й", "з"};
  return c >= 'a' && c <= 'z' ? t[c - 'a'] : "";
}

// Uses "\x01" rather than the empty string as the no-entry mark, because ь legitimately maps to ""
// and must still yield an empty entry rather than a copy.
std::string cyrToLat(char32_t c) {
  static const std::pair<char32_t, const char*> t[] = {
      {U'а', "a"}, {U'б', "b"}, {U'в', "v"}, {U'г', "g"},  {U'д', "d"},  {U'е', "e"},  {U'ё', "yo"}, {U'ж', "j"},
      {U'з', "z"}, {U'и', "i"}, {U'й', "y"}, {U'к', "k"},  {U'л', "l"},  {U'м', "m"},  {U'н', "n"},  {U'о', "o"},
      {U'п', "p"}, {U'р', "r"}, {U'с', "s"}, {U'т', "t"},  {U'у', "u"},  {U'ф', "f"},  {U'х', "x"},  {U'ц', "ts"},
      {U'ч', "ch"}, {U'ш', "sh"}, {U'щ', "sh"}, {U'ъ', "’"}, {U'ы', "i"}, {U'ь', ""},  {U'э', "e"},  {U'ю', "yu"},
      {U'я', "ya"}, {U'ў', "o‘"}, {U'қ', "q"}, {U'ғ', "g‘"}, {U'ҳ', "h"}};
  for (auto& [k, v] : t)
    if (k == c) return v;
  return "\x01";  // no entry
}

// Returns one string per position; a position taken in by a rule or a two-position match keeps the
// empty string that out(n) starts with. Matching reads the apostrophe-normalised t, while
// protected text and lone apostrophes copy from the original in.
std::vector<std::string> reference(std::string_view textUTF8, bool lat, const SmartOptions& o) {
  std::u32string in = decode(textUTF8), t = in;
  for (char32_t& c : t) c = normApostrophe(c);
  const size_t n = t.size();
  std::vector<bool> prot(n, false);
  if (o.ProtectLinks)
    for (auto [a, b] : findLinks(encode(t)))
      for (size_t k = a; k < b; ++k) prot[k] = true;
  // Each rule decoded once: the longest first (both sides counted), in their order otherwise.
  struct Rule {
    std::u32string From;
    std::string To;
    size_t Length;
  };
  std::vector<Rule> rules;
  for (const Exception& r : o.Rules) {
    std::u32string from = decode(lat ? r.Latin : r.Cyrillic);
    for (char32_t& c : from) c = normApostrophe(c);
    // The replacement goes through decode and encode so that invalid bytes in it come out as
    // U+FFFD, as the engine's valid UTF-8 output requires.
    rules.push_back({std::move(from), encode(decode(lat ? r.Cyrillic : r.Latin)),
                     decode(r.Latin).size() + decode(r.Cyrillic).size()});
  }
  std::vector<const Rule*> order;
  for (const Rule& r : rules) order.push_back(&r);
  // stable_sort keeps the user's order among rules of equal Length, so the earlier of two such
  // rules wins.
  std::stable_sort(order.begin(), order.end(), [](const Rule* a, const Rule* b) { return a->Length > b->Length; });
  auto w = [&](size_t k) { return isWord(t[k]); };
  std::vector<std::string> out(n);
  for (size_t i = 0; i < n;) {
    // Protected positions also block matches that start before them: the rule loop checks prot for
    // each covered position, and the two-position match checks prot[i + 1].
    if (prot[i]) {
      out[i] = encode(std::u32string(1, in[i]));
      ++i;
      continue;
    }
    // Rules and kept capitals apply only here; a rule also needs a non-word code point or the end
    // right after it, so rule "ab" does not fire in "abc".
    bool start = i == 0 || !w(i - 1);
    bool done = false;
    for (const Rule* r : order) {
      const std::u32string& src = r->From;
      size_t m = src.size();
      // An empty spelling never matches.
      if (m == 0 || i + m > n || !start || (i + m < n && w(i + m))) continue;
      bool eq = true;
      for (size_t k = 0; k < m && eq; ++k) eq = foldCase(t[i + k]) == foldCase(src[k]) && !prot[i + k];
      if (!eq) continue;
      // The whole replacement goes in the first position's entry; the next m - 1 entries stay
      // empty.
      out[i] = matchCase(encode(t.substr(i, m)), r->To);
      i += m;
      done = true;
      break;
    }
    if (done) continue;
    // The run may hold digits after a capital start: "BMT" or "A1" is copied unchanged, but a
    // seven-long run or one followed by a word character falls through to letter-by-letter
    // conversion.
    if (o.ProtectCaps && start && isUpper(t[i])) {
      size_t j = i;
      while (j < n && (isUpper(t[j]) || (charFlags(t[j]) & kDigit))) ++j;
      if (j - i >= 2 && j - i <= 6 && (j == n || !w(j))) {
        for (size_t k = i; k < j; ++k) out[k] = encode(std::u32string(1, t[k]));
        i = j;
        continue;
      }
    }
    // value "\x01" means nothing found yet; width is how many positions the match consumes.
    char32_t c = toLower(t[i]);
    std::string value = "\x01";
    size_t width = 1;
    if (lat) {
      static const std::pair<std::u32string, const char*> di[] = {{U"sh", "ш"}, {U"ch", "ч"}, {U"yo", "ё"},
                                                                 {U"yu", "ю"}, {U"ya", "я"}, {U"ye", "е"},
                                                                 {U"o'", "ў"}, {U"g'", "ғ"}};
      // Each key is a distinct pair, so at most one assignment happens even though the loop does
      // not stop.
      if (i + 1 < n && !prot[i + 1])
        for (auto& [k, v] : di)
          if (k[0] == c && k[1] == toLower(t[i + 1])) value = v, width = 2;
      // "yo" before an apostrophe: y alone, then "o'".
      if (value == "ё" && i + 2 < n && t[i + 2] == U'\'') value = "\x01", width = 1;
      // "ts" before "i" and a vowel: ц.
      if (c == U't' && i + 3 < n && !prot[i + 1] && toLower(t[i + 1]) == U's' && toLower(t[i + 2]) == U'i' &&
          std::u32string_view(U"aeouy").find(toLower(t[i + 3])) != std::u32string_view::npos)
        value = "ц", width = 2;
      if (width == 1) {
        // "ma'no" gives ъ, "MA'NO" gives Ъ; an apostrophe not between letters is copied as typed,
        // curly or not.
        if (c == U'\'') {
          bool between = i > 0 && i + 1 < n && isLetter(t[i - 1]) && isLetter(t[i + 1]);
          bool capitals = between && isUpper(t[i - 1]) && isUpper(t[i + 1]);
          value = capitals ? "Ъ" : between ? "ъ" : encode(std::u32string(1, in[i]));
        } else if (c == U'e' && start) {
          value = "э";
        } else if (!lowerLatin(c).empty()) {
          value = lowerLatin(c);
        }
      }
    } else {
      value = cyrToLat(c);
      auto vowel = [](char32_t v) { return std::u32string_view(U"аеёиоуыэюяъь").find(v) != std::u32string_view::npos; };
      // t[i - 1] is read only when start is false, which means i > 0.
      if (c == U'е' && (start || vowel(toLower(t[i - 1])))) value = "ye";
    }
    // Copies from the normalised t, so in Cyrillic to Latin a typed ‘ comes out as the ASCII
    // apostrophe.
    if (value == "\x01") {
      out[i] = encode(std::u32string(1, t[i]));
    } else {
      std::string e = matchCase(encode(t.substr(i, width)), value);
      // A capital next to another capital is upper-cased whole, so "ШО" gives "SHO" where
      // matchCase alone gives "ShO".
      if (!lat && isUpper(t[i]) && ((i + 1 < n && isUpper(t[i + 1])) || (i > 0 && isUpper(t[i - 1]))))
        e = encode([&] { auto u = decode(e); for (char32_t& x : u) x = toUpper(x); return u; }());
      out[i] = e;
    }
    i += width;
  }
  return out;
}

// Compares entry by entry, so an output with the right total text but a wrong split across
// positions still fails. The fixed seed makes every run draw the same texts.
TEST(SmartReference, RandomTextsAgree) {
  const std::vector<std::string> alphabet = {"a", "o", "s", "h", "c", "g", "y", "e", "i", "k", "A", "O", "S", "H", "E",
                                             "'", "‘", "ʻ", " ", " ", "-", "1", "_", "ш", "е", "Е", "ъ", "ў", "Ў",
                                             "а", "я", "ь", "@", ".", "www.", "http://", "uz", "\u212A", "\xff",
                                             "yo", "Yo", "YO", "’", "ʼ", "`", "´", "t", "T", "ts", "Ts",
                                             "TS", "tS", "tsi", "TSI", "I", "İ", "u", "U"};
  std::mt19937 rng(3);
  auto randomText = [&](size_t len) {
    std::string s;
    for (size_t k = 0; k < len; ++k) s += alphabet[rng() % alphabet.size()];
    return s;
  };
  // Small dictionaries, and large ones, where most words start some rule.
  for (int round = 0; round < 3300; ++round) {
    SmartOptions o;
    o.ProtectLinks = rng() % 4 != 0;
    o.ProtectCaps = rng() % 3 != 0;
    // Rounds from 3000 on use 32 to 95 rules, where most words start some rule.
    int rules = static_cast<int>(round < 3000 ? rng() % 6 : 32 + rng() % 64);
    // Either spelling may be empty, which the reference never matches.
    for (int r = 0; r < rules; ++r) o.Rules.push_back({randomText(rng() % 4), randomText(rng() % 4), ""});
    std::string text = randomText(rng() % 24);
    for (bool lat : {true, false}) {
      std::vector<std::string> want = reference(text, lat, o);
      SmartChunkList got = smartChunks(text, lat ? Direction::LatToCyr : Direction::CyrToLat, o);
      ASSERT_EQ(got.size(), want.size()) << text;
      for (size_t k = 0; k < want.size(); ++k)
        ASSERT_EQ(got[k], want[k]) << "text \"" << text << "\" position " << k << (lat ? " lattocyr" : " cyrtolat");
    }
  }
}

// Skips when the file is absent; otherwise every code point is checked.
TEST(SmartReference, SimpleCaseFoldingMatchesUnicodeData) {
  std::ifstream f("/usr/share/unicode/CaseFolding.txt");
  if (!f) GTEST_SKIP() << "no CaseFolding.txt on this machine";
  std::vector<char32_t> want(0x110000);
  // Code points the file does not list fold to themselves.
  for (char32_t c = 0; c < want.size(); ++c) want[c] = c;
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string code, status, mapping;
    std::getline(in, code, ';');
    std::getline(in >> std::ws, status, ';');
    std::getline(in >> std::ws, mapping, ';');
    // Only statuses C and S make up simple folding; F and T lines are skipped.
    if (status != "C" && status != "S") continue;
    want[std::stoul(code, nullptr, 16)] = static_cast<char32_t>(std::stoul(mapping, nullptr, 16));
  }
  for (char32_t c = 0; c < 0x110000; ++c) {
    // Surrogates are not scalar values and have no folding to compare.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    ASSERT_EQ(static_cast<uint32_t>(foldCase(c)), static_cast<uint32_t>(want[c])) << std::hex << static_cast<uint32_t>(c);
  }
}

}  // namespace
