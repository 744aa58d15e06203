/*
 * Tests the lenient field decoding over defaults, the depth- and cost-guarded reply parser, the
 * nested key search and the stored-file parser. A local Record with distinct defaults is decoded
 * key by key, so each case shows whether a key changed its field or left the default. The parser
 * cases run tables of texts and check only whether each parsed, the value that came out and which
 * root keys were named unsound.
 */
#include "core/base/json_decode.h"

#include <gtest/gtest.h>

namespace {

// Item's own defaults differ from the x element Record starts with, so a decoded element shows it
// began from a fresh Item and not from the old list.
struct Item {
  std::string Name;
  bool On{true};
};
// Declared beside Item in the same unnamed namespace, so argument-dependent lookup finds it and
// vector<Item> takes the list-of-records decodeJSON, which skips elements that are not objects.
void decodeRecordJSON(const nlohmann::json& v, Item& it) {
  decodeField(v, "name", it.Name);
  decodeField(v, "on", it.On);
}

struct Record {
  std::string Text{"default"};
  bool Flag{true};
  int64_t Count{7};
  std::vector<std::string> Words{"a", "b"};
  std::vector<Item> Items{{"x", true}};
};

// Uses the library's throwing parse, so every text given here must be JSON; a root that is not an
// object makes each findJSONKey return nullptr.
Record decode(std::string_view text) {
  Record r;
  auto j = nlohmann::json::parse(text);
  decodeField(j, "text", r.Text);
  decodeField(j, "flag", r.Flag);
  decodeField(j, "count", r.Count);
  decodeField(j, "words", r.Words);
  decodeField(j, "items", r.Items);
  return r;
}

}  // namespace

TEST(JsonDecode, WrongTypesKeepTheirDefaultsWhileOtherKeysApply) {
  // A number under text, a string under count and an object under words each fail their decodeJSON
  // and keep the default, while flag still applies.
  auto r = decode(R"({"text": 5, "flag": false, "count": "9", "words": {"a": 1}, "unknown": [1]})");
  EXPECT_EQ(r.Text, "default");
  EXPECT_FALSE(r.Flag);
  EXPECT_EQ(r.Count, 7);
  EXPECT_EQ(r.Words, (std::vector<std::string>{"a", "b"}));

  r = decode(R"({"text": "t", "flag": "false", "count": 2.5})");
  EXPECT_EQ(r.Text, "t");
  EXPECT_TRUE(r.Flag);
  EXPECT_EQ(r.Count, 7);  // a fraction is not a whole number
}

TEST(JsonDecode, KeysMatchWithoutLetterCaseAndExactMatchWins) {
  auto r = decode(R"({"TEXT": "upper", "Flag": false})");
  EXPECT_EQ(r.Text, "upper");
  EXPECT_FALSE(r.Flag);
  // nlohmann::json keeps keys sorted, so TEXT is met first and kept as the folded match, then the
  // loop returns at once on the exact text.
  r = decode(R"({"TEXT": "upper", "text": "exact"})");
  EXPECT_EQ(r.Text, "exact");
}

TEST(JsonDecode, NullKeepsScalarsAndEmptiesLists) {
  // Null fails each scalar type check, so scalars keep their defaults, while decodeJSONList clears
  // a list on null.
  auto r = decode(R"({"text": null, "flag": null, "count": null, "words": null, "items": null})");
  EXPECT_EQ(r.Text, "default");
  EXPECT_TRUE(r.Flag);
  EXPECT_EQ(r.Count, 7);
  EXPECT_TRUE(r.Words.empty());
  EXPECT_TRUE(r.Items.empty());
}

TEST(JsonDecode, ListsReplaceWholeAndBadElementsAreLeftOut) {
  auto r = decode(R"({"words": [], "items": []})");
  EXPECT_TRUE(r.Words.empty());
  EXPECT_TRUE(r.Items.empty());

  // Words drops 1 and null; items drops 3 and s as not objects and keeps three: p, the wrong-typed
  // name decoded over a default Item (empty, not x), and {} as a default Item.
  r = decode(R"({"words": ["c", 1, null, "d"], "items": [{"name": "p", "on": false}, 3, "s", {"name": 4}, {}]})");
  EXPECT_EQ(r.Words, (std::vector<std::string>{"c", "d"}));
  ASSERT_EQ(r.Items.size(), 3u);
  EXPECT_EQ(r.Items[0].Name, "p");
  EXPECT_FALSE(r.Items[0].On);
  EXPECT_EQ(r.Items[1].Name, "");  // wrong-typed field: the element's default
  EXPECT_TRUE(r.Items[1].On);
  EXPECT_TRUE(r.Items[2].On);
}

TEST(JsonDecode, NotAnObjectChangesNothing) {
  // A root null is not a null under a key: no key is found, so words keeps its two defaults rather
  // than being emptied.
  for (auto text : {"[1,2]", "\"text\"", "null", "3"}) {
    auto r = decode(text);
    EXPECT_EQ(r.Text, "default") << text;
    EXPECT_EQ(r.Words.size(), 2u) << text;
  }
}

TEST(JsonDecode, RepliesNestingTooDeepAreRefusedLikeMalformedOnes) {
  auto nested = [](size_t n, std::string_view inner = "1") {
    return std::string(n, '[') + std::string(inner) + std::string(n, ']');
  };
  struct Case {
    const char* name;
    std::string text;
    bool parsed;
  };
  // An object inside 256 arrays is level 257; after the escaped backslash the string ends, so the
  // 256 arrays that follow sit inside the outer one at 257; siblings do not add up, as depth
  // counts one path.
  const Case cases[] = {
      {"at the bound", nested(maxReplyJSONDepth), true},
      {"one level more", nested(maxReplyJSONDepth + 1), false},
      {"objects count as levels", std::string(maxReplyJSONDepth, '[') + "{\"a\":1}" + std::string(maxReplyJSONDepth, ']'), false},
      {"far too deep", nested(100000), false},
      {"brackets inside strings do not count", "[\"" + std::string(1000, '[') + "\"]", true},
      {"an escaped quote does not end the string", "[\"\\\"" + std::string(1000, '{') + "\"]", true},
      {"an escaped backslash does", "[\"\\\\\"," + nested(maxReplyJSONDepth) + "]", false},
      {"many siblings at the bound", "[" + nested(maxReplyJSONDepth - 1) + "," + nested(maxReplyJSONDepth - 1) + "]", true},
      {"not JSON", "{\"a\":", false},
  };
  for (const auto& c : cases) {
    auto j = parseReplyJSON(c.text);
    EXPECT_EQ(!j.is_discarded(), c.parsed) << c.name;
  }
  EXPECT_EQ(parseReplyJSON(R"({"Key": ["v"]})"), nlohmann::json({{"Key", {"v"}}}));
}

TEST(JsonDecode, RepliesThatWouldCostFarMoreMemoryThanTheirSizeAreRefused) {
  // Small values cost some 30 bytes a byte once parsed: past the floor such a reply is refused;
  // a reply of long texts (a file in base64, words of a checked text) costs about its size.
  const auto repeated = [](std::string_view open, std::string_view unit, std::string_view close, size_t size) {
    std::string s(open);
    while (s.size() < size) s += unit;
    return s + std::string(close);
  };
  constexpr size_t KiB = 1024, MiB = 1024 * KiB;
  // Past the real floor (16 MiB) a reply of 1 MiB of small values is refused; the other cases
  // show the same shapes against a floor lowered to a sixteenth, at a sixteenth of the sizes.
  constexpr size_t real = replyJSONCostFloor, low = replyJSONCostFloor / 16;
  struct Case {
    const char* name;
    std::string text;
    size_t floor;
    bool parsed;
  };
  // The floor here is 1 MiB; the 1.5 MiB text is above it and still parses, as its cost stays
  // within the multiple of its size.
  const Case cases[] = {
      {"empty objects, 256 KiB", repeated("[", "{},", "{}]", 256 * KiB), real, true},
      {"empty objects, 1 MiB", repeated("[", "{},", "{}]", MiB), real, false},
      {"empty objects, 16 KiB", repeated("[", "{},", "{}]", 16 * KiB), low, true},
      {"empty lists, 128 KiB", repeated("[", "[],", "[]]", 128 * KiB), low, false},
      {"short words, 128 KiB", repeated("[", "\"w\",", "\"w\"]", 128 * KiB), low, false},
      {"zeros, 128 KiB", repeated("[", "0,", "0]", 128 * KiB), low, false},
      {"many keys, 128 KiB", repeated("{\"k\":0", ",\"k\":0", "}", 128 * KiB), low, false},
      {"short values, 16 KiB pretty", repeated("[\n", "  {\"so‘z\": \"xato\", \"o‘rni\": 12},\n", "  {}\n]", 16 * KiB), low, true},
      {"one long text, 1.5 MiB", "{\"MergedPdf\":\"" + std::string(1536 * KiB, 'A') + "\",\"Error\":\"\"}", low, true},
      {"long words, 512 KiB", repeated("[", "\"" + std::string(100, 'x') + "\",", "\"\"]", 512 * KiB), low, true},
      {"long keys, 512 KiB", repeated("{\"k0\":0", ",\"" + std::string(60, 'k') + "\":0", "}", 512 * KiB), low, true},
  };
  for (const auto& c : cases) {
    auto j = parseReplyJSON(c.text, c.floor);
    EXPECT_EQ(!j.is_discarded(), c.parsed) << c.name;
    // Refused only for its cost: each is JSON.
    if (!c.parsed) EXPECT_TRUE(nlohmann::json::accept(c.text)) << c.name;
  }
}

TEST(FindString, KeysIgnoreCaseNestingAndTypes) {
  auto j = nlohmann::json::parse(R"({
    "status": "ok",
    "data": [ {"other": 1}, {"meta": {"JOBID": "  job-42 \n"}} ]
  })");
  // JOBID two levels down, inside an array element, matches jobId, and its text comes back
  // trimmed.
  EXPECT_EQ(findString(j, {"jobId"}), "job-42");
  EXPECT_EQ(findString(j, {"missing"}), "");
  EXPECT_EQ(findString(j, {"STATUS"}), "ok");

  // A blank text or a non-text under the key is not an answer, but a non-text is searched.
  j = nlohmann::json::parse(R"({"url": "  ", "URL": {"url": "https://d/x.pdf"}})");
  // The url entry is blank, so no entry answers directly; the object under URL is then searched
  // and its url answers.
  EXPECT_EQ(findString(j, {"url"}), "https://d/x.pdf");
  j = nlohmann::json::parse(R"({"a": {"id": 5}, "b": [null, true, {"id": ["x", {"Id": "y"}]}]})");
  // Both id values are not texts; the array under the second is searched, where x stands under no
  // key, so y under Id answers.
  EXPECT_EQ(findString(j, {"id"}), "y");
  // The first of several names that holds a text, in array order.
  j = nlohmann::json::parse(R"([{"file": "f1"}, {"name": "n2"}])");
  // Array order comes before the order of names: the first element answers through file though
  // name is listed first.
  EXPECT_EQ(findString(j, {"name", "file"}), "f1");
  for (auto text : {R"("jobId")", "null", "3", "[]", "{}"})
    EXPECT_EQ(findString(nlohmann::json::parse(text), {"jobId"}), "") << text;

  auto oj = nlohmann::ordered_json::parse(R"({"Task": {"Server": "s1"}})");
  EXPECT_EQ(findString(oj, {"server"}), "s1");
}

// A stored file reads as nlohmann's ordered parse reads it, whatever it holds; a key given twice
// and a value nested too deep are named, for the root object's keys.
TEST(ParseStoredJSON, ReadsAsTheLibraryReadsAndNamesTheKeysNotToTrust) {
  // Twenty keys, then k3 and k19 again: the expected value keeps twenty places, k3 and k19 taking
  // their last values.
  std::string many = "{";
  for (int k = 0; k < 20; ++k) many += "\"k" + std::to_string(k) + "\":" + std::to_string(k) + ",";
  many += "\"k3\":\"again\",\"k19\":null}";
  struct Case {
    const char* Name;
    std::string Text;
    std::string Value;  // compact; "discarded" when it does not parse
    std::set<std::string> Unsound;
  };
  // With maxDepth 8, in b the object is level 1 and c's array level 2, so the object inside the
  // seventh array is level 9 and left out; x keeps eight levels and y still parses.
  const Case cases[] = {
      {"keys in the text's order", R"({"b": 1, "a": [true, null, 2.5, "x"], "c": {"z": {}, "y": []}})",
       R"({"b":1,"a":[true,null,2.5,"x"],"c":{"z":{},"y":[]}})", {}},
      {"a key given twice: first place, last value", R"({"a": 1, "b": 2, "a": [3]})", R"({"a":[3],"b":2})", {"a"}},
      {"again in another letter case: both kept", R"({"Rules": 1, "RULES": 2})", R"({"Rules":1,"RULES":2})", {"rules"}},
      {"twice inside a record: not named", R"({"r": [{"x": 1, "x": 2}]})", R"({"r":[{"x":2}]})", {}},
      {"twice in an object of many keys", many,
       R"({"k0":0,"k1":1,"k2":2,"k3":"again","k4":4,"k5":5,"k6":6,"k7":7,"k8":8,"k9":9,"k10":10,"k11":11,)"
       R"("k12":12,"k13":13,"k14":14,"k15":15,"k16":16,"k17":17,"k18":18,"k19":null})",
       {"k3", "k19"}},
      {"eight levels below the root", R"({"a": [[[[[[[[1]]]]]]]]})", R"({"a":[[[[[[[[1]]]]]]]]})", {}},
      {"nine: the ninth is left out", R"({"a": [[[[[[[[[1]]]]]]]], 2], "b": {"c": [[[[[[[{"d": 1}]]]]]]]}})",
       R"({"a":[[[[[[[[]]]]]]],2],"b":{"c":[[[[[[[]]]]]]]}})", {"a", "b"}},
      {"100,000 deep", "{\"x\": " + std::string(100'000, '[') + std::string(100'000, ']') + ", \"y\": 1}",
       R"({"x":[[[[[[[[]]]]]]]],"y":1})", {"x"}},
      {"not an object", "[1, {\"a\": 2}]", R"([1,{"a":2}])", {}},
      {"cut short", R"({"a": 1, "b": [)", "discarded", {}},
      {"something after it", R"({"a": 1} {})", "discarded", {}},
      {"a key twice, then malformed", R"({"a": 1, "a": 2)", "discarded", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const StoredJSON got = parseStoredJSON(c.Text, 8);
    EXPECT_EQ(got.value.is_discarded() ? "discarded" : got.value.dump(), c.Value);
    EXPECT_EQ(got.unsound, c.Unsound);
    if (c.Unsound.empty() && !got.value.is_discarded())
      EXPECT_EQ(got.value, nlohmann::ordered_json::parse(c.Text));
  }
}
