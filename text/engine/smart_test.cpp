#include "text/engine/smart.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/base/utf.h"

namespace {

struct Case {
  const char* in;
  const char* out;
};

SmartOptions opts(bool links = true, bool caps = true, std::vector<Exception> rules = {}) {
  SmartOptions o;
  o.ProtectLinks = links;
  o.ProtectCaps = caps;
  o.Rules = std::move(rules);
  return o;
}

std::vector<Exception> defaults() {
  return {{"Tovmir", "Товмир", "Ism-familiya"},       {"Zarvon", "Зарвон", "Ism-familiya"},
          {"Chorvil", "Чорвил", "Ism-familiya"},      {"Bahrivon", "Баҳривон", "Ism-familiya"},
          {"O‘zbekiston", "Ўзбекистон", "Tashkilot / joy"}, {"BMT", "БМТ", "Qisqartma"},
          {"AI", "СИ", "Qisqartma"}};
}

// The chunk list must agree with smartText and hold one entry per input code point.
void expectConsistent(std::string_view in, Direction dir, const SmartOptions& o) {
  SmartChunkList chunks = smartChunks(in, dir, o);
  ASSERT_EQ(chunks.size(), smartPositionCount(in));
  std::string joined;
  for (size_t k = 0; k < chunks.size(); ++k) joined += chunks[k];
  EXPECT_EQ(joined, chunks.Text);
  EXPECT_EQ(chunks.Text, smartText(in, dir, o));
  SmartCompactChunks compact = smartCompactChunks(in, dir, o);
  ASSERT_EQ(compact.size(), chunks.size());
  EXPECT_EQ(compact.Text, chunks.Text);
  SmartEntryCursor cursor(compact);
  for (size_t k = 0; k < chunks.size(); ++k) ASSERT_EQ(cursor.skip(1), chunks.Ends[k]) << in << " position " << k;
}

void runTable(Direction dir, const SmartOptions& o, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(smartText(c.in, dir, o), c.out) << "input: " << c.in;
    expectConsistent(c.in, dir, o);
  }
}

// Latin to Cyrillic with and without links and capitals, with and without the default rules: the
// pair table, the general path and the trial of rule words each see the cases.
void runTableOnEveryPath(const std::vector<Case>& cases) {
  const SmartOptions options[] = {opts(), opts(false, false), opts(true, true, defaults()), opts(true, false, defaults())};
  for (size_t k = 0; k < std::size(options); ++k) {
    SCOPED_TRACE("options " + std::to_string(k));
    runTable(Direction::LatToCyr, options[k], cases);
  }
}

TEST(SmartText, LatinToCyrillicExamples) {
  runTable(Direction::LatToCyr, opts(),
           {
               {"shahar", "шаҳар"},
               {"Toshkent", "Тошкент"},
               {"o'zbek", "ўзбек"},
               {"o‘zbek", "ўзбек"},
               {"oʻzbek", "ўзбек"},
               {"ertaga", "эртага"},
               {"kecha", "кеча"},
               {"yer", "ер"},
               {"Yer", "Ер"},
               {"bog'", "боғ"},
               {"ma'no", "маъно"},
               {"KO'CHA", "КЎЧА"},
               {"TOSHKENT", "ТОШКЕНТ"},
               {"AQSH", "AQSH"},
               {"'salom", "'салом"},
               {"‘salom", "‘салом"},
               {"yoʻl", "йўл"},              // "yo" before an apostrophe: y + oʻ
               {"yo'q", "йўқ"},
               {"Yoʻlchi", "Йўлчи"},
               {"YOʻQ", "ЙЎҚ"},
               {"yoʻ", "йў"},
               {"yosh", "ёш"},
               {"yo", "ё"},
               {"ya'ni", "яъни"},
               {"MAʼNO", "МАЪНО"},            // a hard sign between capitals is a capital
               {"SANʼAT", "САНЪАТ"},
               {"TAʼLIM", "ТАЪЛИМ"},
               {"Maʼno", "Маъно"},
               {"", ""},
           });
  runTable(Direction::LatToCyr, opts(true, false), {{"AQSH", "АҚШ"}, {"YOʻQ", "ЙЎҚ"}, {"MAʼNO", "МАЪНО"}});
}

TEST(SmartText, CyrillicToLatinExamples) {
  runTable(Direction::CyrToLat, opts(),
           {
               {"шаҳар", "shahar"},
               {"Шаҳар", "Shahar"},
               {"ШАҲАР", "ШАҲАР"},
               {"ер", "yer"},
               {"поезд", "poyezd"},
               {"маъно", "ma’no"},
               {"ўқиш", "o‘qish"},
               {"Ғалаба", "G‘alaba"},
               {"цирк", "tsirk"},
               {"мебель", "mebel"},
               {"эски", "eski"},
               {"йўл", "yo‘l"},
               {"", ""},
           });
  runTable(Direction::CyrToLat, opts(true, false), {{"ШАҲАР", "SHAHAR"}, {"ШАҲАРЛАРИМИЗ", "SHAHARLARIMIZ"}});
}

TEST(SmartText, LetterEdgeCases) {
  runTable(Direction::LatToCyr, opts(),
           {
               {"yeyish", "ейиш"},          // "ye" anywhere is е
               {"metro ekan", "метро экан"},  // "e" is э only at a word start
               {"sinf'", "синф'"},          // word-final apostrophe after f stays as typed
               {"sinf’", "синф’"},
               {"cw", "cw"},                // c and w have no entry
               {"a'", "а'"},                // last position
               {"1'a", "1'а"},              // not between two letters
               {"Sh Ch sH", "Ш Ч ш"},
               {"5 ta", "5 та"},
               {"привет", "привет"},        // the other script passes through
           });
  runTable(Direction::CyrToLat, opts(),
           {
               {"Ер", "Yer"},
               {"ЕР ва", "ЕР va"},           // two capitals: protected
               {"ЕРЛАРИ", "ЕРЛАРИ"},        // 6 capitals: protected
               {"ЕРЛАРИМИЗ", "YERLARIMIZ"},
               {"Шаҳарлар Ў", "Shaharlar O‘"},
               {"ШЎРВАЛАР", "SHO‘RVALAR"},
               {"бульон", "bulon"},
               {"съезд", "s’yezd"},          // е after ъ
               {"ўғил", "o‘g‘il"},
               {"It's", "It's"},
               {"it’s", "it's"},             // no value: the normalised apostrophe
               {"Щ", "Sh"},
           });
}

TEST(SmartText, ApostropheLookAlikesOnEveryPath) {
  // Each look-alike, ASCII or not, through the pair table, the general path, capitals and the
  // trial of words that may start a rule ("b", "t", "a" start default rules).
  const std::vector<Case> cases = {
      {"yo'l", "йўл"},   {"yo‘l", "йўл"},   {"yo’l", "йўл"},   {"yoʻl", "йўл"},
      {"yoʼl", "йўл"},   {"yo`l", "йўл"},   {"yo´l", "йўл"},   {"YO’L", "ЙЎЛ"},
      {"MA'NO", "МАЪНО"}, {"MA‘NO", "МАЪНО"}, {"MA’NO", "МАЪНО"}, {"MAʻNO", "МАЪНО"},
      {"MAʼNO", "МАЪНО"}, {"MA`NO", "МАЪНО"}, {"MA´NO", "МАЪНО"}, {"TA'LIM", "ТАЪЛИМ"},
      {"MAʼno", "МАъно"},                    // only between two capitals
      {"maʼNO", "маъНО"},
      {"Yo‘naltirish", "Йўналтириш"},
      {"toʻgʻri yoʻnalish", "тўғри йўналиш"},
      {"boyoʻgʻli", "бойўғли"},
      {"ayo'", "айў"},
      {"xyo`", "хйў"},
      {"yoʻ'", "йў'"},
      {"yo yo' yoq", "ё йў ёқ"},
      {"BOYO'G'LI SAN'ATI", "БОЙЎҒЛИ САНЪАТИ"},
  };
  runTableOnEveryPath(cases);
}

TEST(SmartText, TsBeforeIAndVowelOnEveryPath) {
  // "ts" is ц before "i" and a vowel, else t + s: on the pair table, the general path (capitals
  // at a word start, a code point beyond ASCII ahead), and in trial words ("o", "a", "t", "b"
  // start default rules).
  const std::vector<Case> cases = {
      {"operatsiya", "операция"},
      {"Animatsiyalarni", "Анимацияларни"},
      {"OPERATSIYA", "ОПЕРАЦИЯ"},
      {"ratsional", "рационал"},
      {"sotsial", "социал"},
      {"Tsiolkovskiy", "Циолковский"},
      {"TSIOLKOVSKIY", "ЦИОЛКОВСКИЙ"},
      {"tsiu tsie", "циу цие"},
      {"OperaTSiya opera-tsIYA", "ОпераЦия опера-цИЯ"},  // the case of the t, as for the digraphs
      {"TSiya", "Ция"},                                  // two capitals, no whole word: converted
      {"TSIYAlar", "ЦИЯлар"},
      {"ketsa otsiz ketsin litsenziya", "кетса отсиз кетсин литсензия"},
      {"tsi ts tsia", "тси тс циа"},
      {"tsix atsi.", "тсих атси."},
      {"tsʻiya ts-iya tsi'a", "тсъия тс-ия тсиъа"},  // nothing may stand between
      {"tsİya", "цИя"},                              // İ lower-cases to i
      {"tsiё tsiя", "тсиё тсия"},
      {"Bahrivon operatsiyasi, Tovmir natsiya", "Баҳривон операцияси, Товмир нация"},
  };
  runTableOnEveryPath(cases);
  runTable(Direction::LatToCyr, opts(), {{"TSIYA TSİYA", "TSIYA TSİYA"}, {"operatsiya: www.operatsiya.uz", "операция: www.operatsiya.uz"}});
  runTable(Direction::LatToCyr, opts(false, false), {{"TSIYA TSİYA", "ЦИЯ ЦИЯ"}, {"www.operatsiya.uz", "www.операция.уз"}});
  // A rule still wins as a whole word; its suffixed forms go letter by letter.
  const std::vector<Exception> rules = {{"Natsiya", "НАТСИЯ", ""}, {"operatsiya markazi", "ОМ", ""}};
  runTable(Direction::LatToCyr, opts(true, true, rules),
           {{"Natsiya natsiyalar", "НАТСИЯ нациялар"},
            {"operatsiya markazi", "ОМ"},
            {"operatsiya markazida", "операция марказида"}});
  runTable(Direction::CyrToLat, opts(), {{"операция Циолковский", "operatsiya Tsiolkovskiy"}, {"ЦИОЛКОВСКИЙ", "TSIOLKOVSKIY"}});
}

TEST(SmartText, CapitalsProtection) {
  runTable(Direction::LatToCyr, opts(),
           {
               {"A4 format", "A4 формат"},       // capital and digit: protected
               {"X", "Х"},                       // a single capital is converted
               {"ABCDEFG", "АБCДЕФГ"},           // 7 capitals are converted
               {"ABCDEF", "ABCDEF"},
               {"1AQSH", "1АҚШ"},                // no word start: converted
               {"_AQSH", "_АҚШ"},
               {"'AQSH", "'АҚШ"},
               {"AQSHda", "АҚШда"},              // the run ends before a letter
               {"AQSH_", "АҚШ_"},
               {"(AQSH)", "(AQSH)"},
           });
}

TEST(SmartText, Rules) {
  auto rules = defaults();
  runTable(Direction::LatToCyr, opts(true, true, rules),
           {
               {"O'zbekiston", "Ўзбекистон"},
               {"o'zbekiston", "Ўзбекистон"},
               {"Oʻzbekiston", "Ўзбекистон"},
               {"O'ZBEKISTON", "ЎЗБЕКИСТОН"},
               {"O'zbekistonda", "Ўзбекистонда"},
               {"BMT va AI", "БМТ ва СИ"},        // a rule beats the capitals protection
               {"Tovmir'", "Товмир'"},            // an apostrophe after it: no whole word
               {"Tovmir1", "Товмир1"},
               {"_Tovmir", "_Товмир"},
               {"xTovmir", "хТовмир"},
               {"Tovmir, Zarvon!", "Товмир, Зарвон!"},
               {"TOVMIR", "ТОВМИР"},
           });
  runTable(Direction::CyrToLat, opts(true, true, rules),
           {
               {"Ўзбекистон", "O‘zbekiston"},
               {"ўзбекистон", "O‘zbekiston"},
               {"ЎЗБЕКИСТОН", "O‘ZBEKISTON"},
               {"БМТ", "BMT"},
               {"СИ", "AI"},
           });
}

// A rule goes the way the letters go: its source is the spelling in the script being converted,
// and its other spelling, left to the letters, is of the other script and stays.
TEST(SmartText, RulesGoTheLettersWay) {
  const SmartOptions o = opts(true, true, {{"Tovmir", "Зарвон", ""}});
  struct DirCase {
    Direction dir;
    const char* in;
    const char* out;
  };
  for (const DirCase& c : {DirCase{Direction::LatToCyr, "Tovmir va Зарвон", "Зарвон ва Зарвон"},
                           DirCase{Direction::CyrToLat, "Зарвон ва Tovmir", "Tovmir va Tovmir"}}) {
    SCOPED_TRACE(std::string(codeOf(c.dir)));
    runTable(c.dir, o, {{c.in, c.out}});
  }
}

TEST(SmartText, RuleOrderAndEdges) {
  // Longer (both spellings together) wins; equal length: the earlier rule.
  std::vector<Exception> rules = {
      {"", "", ""},            // never matches
      {"ab", "ХХ", ""},
      {"ab", "ЁЁ", ""},
      {"ab cd", "ЖЖ", ""},
      {"abc", "Ц", ""},
  };
  runTable(Direction::LatToCyr, opts(true, true, rules),
           {
               {"ab", "ХХ"},
               {"ab cd", "ЖЖ"},
               {"ab cde", "ХХ cде"},
               {"abc", "Ц"},
               {"Ab", "ХХ"},
               {"x", "х"},
           });
  // Equal length, different sources: the longer Latin+Cyrillic ranks first even if its source
  // is shorter than a later rule's.
  std::vector<Exception> rules2 = {{"ab", "ШШ", ""}, {"ab ab", "Ы", ""}};
  runTable(Direction::LatToCyr, opts(true, true, rules2), {{"ab ab", "Ы"}});
  std::vector<Exception> rules3 = {{"ab ab", "Ы", ""}, {"ab", "ШШШШШ", ""}};
  runTable(Direction::LatToCyr, opts(true, true, rules3), {{"ab ab", "ШШШШШ ШШШШШ"}});
  // Simple case folding, not lower-casing: the Kelvin sign folds to k, the sign İ to itself.
  std::vector<Exception> rules4 = {{"ok", "ОК", ""}, {"İx", "ИКС", ""}};
  runTable(Direction::LatToCyr, opts(true, true, rules4),
           {{"o\u212A", "ОК"}, {"ix", "их"}, {"İx", "ИКС"}});
  // U+0345 is no word character but folds to the letter ι: rules still match across it.
  runTable(Direction::LatToCyr, opts(true, true, {{"ιx", "Y", ""}}), {{"\u0345x", "Y"}, {"ιx", "Y"}});
  runTable(Direction::LatToCyr, opts(true, true, {{"\u0345x", "Y", ""}}), {{"ιx", "Y"}});
}

TEST(SmartText, ChangedRulesTakeEffectAtOnce) {
  // Indexes are kept between calls: each call must still see exactly its own dictionary.
  std::vector<Exception> a = {{"ab", "ХХ", ""}}, b = {{"ab", "ЁЁ", ""}}, c = {{"ab", "Ц", ""}, {"cd", "Ж", ""}};
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(smartText("ab cd", Direction::LatToCyr, opts(true, true, a)), "ХХ cд");
    EXPECT_EQ(smartText("ab cd", Direction::LatToCyr, opts(true, true, b)), "ЁЁ cд");
    EXPECT_EQ(smartText("ab cd", Direction::LatToCyr, opts(true, true, c)), "Ц Ж");
    EXPECT_EQ(smartText("хх", Direction::CyrToLat, opts(true, true, a)), "ab");
    EXPECT_EQ(smartText("ab", Direction::LatToCyr, opts()), "аб");
  }
  // Many threads, each with its own dictionary, at the same time.
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &wrong] {
      std::string name = "x" + std::to_string(t);
      SmartOptions o = opts(true, true, {{name, "Ш" + std::to_string(t), ""}});
      for (int k = 0; k < 200; ++k)
        if (smartText(name + " " + name, Direction::LatToCyr, o) != "Ш" + std::to_string(t) + " Ш" + std::to_string(t)) ++wrong;
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(SmartText, LinksAreCopiedAsTyped) {
  std::vector<Exception> rules = {{"www", "ВВВ", ""}, {"salom", "САЛОМ", ""}};
  runTable(Direction::LatToCyr, opts(true, true, rules),
           {
               {"sayt: https://o‘zbek.uz/sh?a=1 ok", "сайт: https://o‘zbek.uz/sh?a=1 ок"},
               {"www.kun.uz da", "www.kun.uz да"},
               {"WWW.KUN.UZ", "WWW.KUN.UZ"},
               {"pochta: ali.valiyev@mail.UZ.", "почта: ali.valiyev@mail.UZ."},
               {"salom@x.uz", "salom@x.uz"},
               {"ashttp://x.uz", "асhttp://x.uz"},   // a digraph never takes in a link
               {"<http://a.b>", "<http://a.b>"},
           });
  runTable(Direction::LatToCyr, opts(false, true, rules), {{"www.kun.uz", "ВВВ.кун.уз"}});
  runTable(Direction::CyrToLat, opts(), {{"сайт http://шаҳар.уз", "sayt http://шаҳар.уз"}});
  // A rule that would run into an address stops short of it.
  std::vector<Exception> into = {{"see www", "СМ", ""}};
  runTable(Direction::LatToCyr, opts(true, true, into), {{"see www.a.uz", "сее www.a.uz"}});
}

TEST(SmartChunks, PositionsAndConsumedEntries) {
  SmartChunkList c = smartChunks("shahar", Direction::LatToCyr, opts());
  ASSERT_EQ(c.size(), 6u);
  std::vector<std::string> want = {"ш", "", "а", "ҳ", "а", "р"};
  for (size_t k = 0; k < 6; ++k) EXPECT_EQ(c[k], want[k]) << k;
  EXPECT_EQ(c.span(2, 6), "аҳар");
  EXPECT_EQ(c.span(3, 3), "");

  SmartChunkList r = smartChunks("O‘zbekiston bor", Direction::LatToCyr, opts(true, true, defaults()));
  ASSERT_EQ(r.size(), 15u);
  EXPECT_EQ(r[0], "Ўзбекистон");
  for (size_t k = 1; k < 11; ++k) EXPECT_EQ(r[k], "") << k;
  EXPECT_EQ(r.span(11, 15), " бор");

  // y stands alone before "oʻ"; the hard sign between capitals is a position of its own.
  const std::pair<const char*, std::vector<std::string>> entries[] = {
      {"yoʻl", {"й", "ў", "", "л"}},
      {"Yo‘", {"Й", "ў", ""}},
      {"MAʼNO", {"М", "А", "Ъ", "Н", "О"}},
      {"Tsia", {"Ц", "", "и", "а"}},
      {"ketsa", {"к", "е", "т", "с", "а"}},
  };
  for (const auto& [in, want] : entries) {
    SmartChunkList got = smartChunks(in, Direction::LatToCyr, opts());
    ASSERT_EQ(got.size(), want.size()) << in;
    for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(got[k], want[k]) << in << " position " << k;
  }

  // Split into runs anywhere around "ts", each share still reads as ц: the s holds nothing.
  SmartChunkList ts = smartChunks("operatsiya", Direction::LatToCyr, opts());
  ASSERT_EQ(ts.size(), 10u);
  EXPECT_EQ(ts.span(0, 6), "операц");
  EXPECT_EQ(ts.span(6, 7), "");
  EXPECT_EQ(ts.span(7, 10), "ия");

  SmartChunkList e = smartChunks("", Direction::CyrToLat, opts());
  EXPECT_TRUE(e.empty());
  EXPECT_EQ(e.Text, "");
}

// The compact form keeps an entry's length in one byte: a replacement of 256 bytes or more
// (exactly 256 and 512 leave the byte as it was) is listed apart, whether the rule stage or the
// trial of a word in the pair loop wrote it, and a cursor may pass many entries at once.
TEST(SmartChunks, CompactFormKeepsLongEntries) {
  std::vector<Exception> rules;
  for (size_t n : {128, 256, 300, 512}) {
    std::string cyr;
    for (size_t k = 0; k < n / 2; ++k) cyr += "ш";
    rules.push_back({"so" + std::to_string(n), cyr, ""});
    rules.push_back({"Qo‘" + std::to_string(n), cyr, ""});  // beyond ASCII: the rule stage
  }
  std::vector<Exception> many = rules;  // enough for the prefilter and the trial of words
  for (int k = 0; k < 40; ++k) many.push_back({"q" + std::to_string(k), "к" + std::to_string(k), ""});
  const std::string in = "so256 bor so512, Qo‘300 so300 va SO128 so512so Qo‘512 so256";
  for (const auto& list : {rules, many}) {
    for (bool caps : {true, false}) {
      const SmartOptions o = opts(true, caps, list);
      expectConsistent(in, Direction::LatToCyr, o);
      SmartChunkList dense = smartChunks(in, Direction::LatToCyr, o);
      SmartCompactChunks compact = smartCompactChunks(in, Direction::LatToCyr, o);
      EXPECT_GE(compact.Long.size(), 5u);
      SmartEntryCursor cursor(compact);
      for (size_t k = 0, step = 1; k < dense.size(); k += step, step = step * 2 + 1) {
        const size_t to = std::min(dense.size(), k + step);
        EXPECT_EQ(cursor.skip(step), dense.Ends[to - 1]) << "to " << to;
      }
      EXPECT_EQ(cursor.skip(1000), compact.Text.size());
    }
  }
}

TEST(SmartText, InvalidUTF8) {
  const std::string bad[] = {"\xff", "sh\xc3", "a\xe2\x80x", "\xed\xa0\x80", "\xc3\xa9\x80\x80", "o\xe2\x80\x98"};
  for (const std::string& in : bad) {
    for (auto dir : {Direction::LatToCyr, Direction::CyrToLat}) {
      std::string out = smartText(in, dir, opts(true, true, defaults()));
      EXPECT_TRUE(isValidUTF8(out)) << in;
      expectConsistent(in, dir, opts(true, true, defaults()));
    }
  }
  EXPECT_EQ(smartPositionCount("a\xff\xfe"), 3u);
  EXPECT_EQ(smartText("\xffsh", Direction::LatToCyr, opts()), "\xEF\xBF\xBDш");
}

TEST(SmartHelpers, NormalizeApostrophes) {
  EXPECT_EQ(normalizeApostrophes("o‘g’ʻʼ`´x"), "o'g'''''x");
  EXPECT_EQ(normalizeApostrophes("\xff plain"), "\xff plain");
  EXPECT_EQ(normalizeApostrophes(""), "");
}

TEST(SmartHelpers, MatchCase) {
  const Case cases[] = {
      {"AB", "ш"}, {"Ab", "ш"}, {"aB", "ш"}, {"A", "sh"}, {"", "sh"}, {"1A", "sh"}, {"A1", "sh"},
  };
  const char* want[] = {"Ш", "Ш", "ш", "Sh", "sh", "sh", "Sh"};
  for (size_t k = 0; k < std::size(cases); ++k)
    EXPECT_EQ(matchCase(cases[k].in, cases[k].out), want[k]) << cases[k].in;
  EXPECT_EQ(matchCase("O'ZB", "o‘zb"), "O‘ZB");
  EXPECT_EQ(matchCase("A", ""), "");
  EXPECT_EQ(matchCase("ab", "SH"), "SH");  // never lowers
}

TEST(SmartHelpers, WordRune) {
  for (char32_t c : {U'a', U'Z', U'ш', U'Ў', U'5', U'٣', U'_', U'\'', U'ʻ'}) EXPECT_TRUE(wordRune(c)) << static_cast<uint32_t>(c);
  for (char32_t c : {U' ', U'-', U'’', U'‘', U'.', U'@', U'²', U'Ⅻ'}) EXPECT_FALSE(wordRune(c)) << static_cast<uint32_t>(c);
}

}  // namespace
