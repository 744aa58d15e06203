#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/shared/history.h"
#include "core/shared/settings.h"
#include "core/shared/settings_test_env.h"

namespace {
// Rules named by their Latin spelling; the Cyrillic one and the category follow from it.
std::vector<Exception> rules(std::initializer_list<const char*> latin) {
  std::vector<Exception> v;
  for (const char* l : latin) v.push_back({l, std::string("К") + l, "Joy"});
  return v;
}
std::string names(const std::vector<Exception>& v) {
  std::string out;
  for (const auto& e : v) out += (out.empty() ? "" : " ") + e.Latin;
  return out;
}
HistoryItem entry(const char* path, const char* at = "2025-01-31 09:05") { return {path, "Ochilgan", at}; }
std::string paths(const std::vector<HistoryItem>& v) {
  std::string out;
  for (const auto& h : v) out += (out.empty() ? "" : " ") + h.Path + "@" + h.At.substr(11);
  return out;
}
}  // namespace

// base: what this copy read or wrote last; mine: its list now; disk: the file's list now.
TEST(MergeSettings, RulesTakeThisCopysAddedAndRemovedRulesOverTheFile) {
  struct Case {
    const char* what;
    std::vector<Exception> base, mine, disk;
    const char* want;
  } cases[] = {
      {"unchanged here: the file's list", rules({"a", "b"}), rules({"a", "b"}), rules({"a", "x", "b"}), "a x b"},
      {"added here and there: both, this copy's last", rules({"a", "b"}), rules({"a", "b", "m"}), rules({"a", "b", "x"}),
       "a b x m"},
      {"removed here, added there", rules({"a", "b"}), rules({"a"}), rules({"a", "b", "x"}), "a x"},
      {"edited here: in its place", rules({"a", "b", "c"}), rules({"a", "B", "c"}), rules({"a", "b", "c", "x"}),
       "a B c x"},
      {"edited here, its next rule removed there", rules({"a", "b", "c"}), rules({"a", "B", "c"}), rules({"a", "b"}),
       "a B"},
      {"the same rule added on both sides: once", rules({"a"}), rules({"a", "m"}), rules({"a", "m"}), "a m"},
      {"removed on both sides", rules({"a", "b"}), rules({"a"}), rules({"a"}), "a"},
      {"a rule the file holds twice loses one", rules({"a", "a"}), rules({"a"}), rules({"a", "a", "x"}), "a x"},
      {"the file's list emptied there, a rule added here", rules({"a"}), rules({"a", "m"}), {}, "m"},
  };
  for (const Case& c : cases) EXPECT_EQ(names(mergeRules(c.base, c.mine, c.disk)), c.want) << c.what;
}

TEST(MergeSettings, HistoryIsRecordedAgainOverTheFilesList) {
  const HistoryItem a = entry("a"), b = entry("b"), x = entry("x", "2025-01-31 09:06");
  struct Case {
    const char* what;
    std::vector<HistoryItem> base, mine, disk;
    const char* want;
  } cases[] = {
      {"recorded here and there: newest first", {a}, {b, a}, {x, a}, "b@09:05 x@09:06 a@09:05"},
      {"removed here", {a, b}, {b}, {x, a, b}, "x@09:06 b@09:05"},
      {"the same path recorded there later: one entry, this copy's", {a}, {entry("x", "2025-01-31 09:07"), a}, {x, a},
       "x@09:07 a@09:05"},
  };
  for (const Case& c : cases) EXPECT_EQ(paths(mergeHistory(c.base, c.mine, c.disk)), c.want) << c.what;

  // A recording cuts the file's longer list to the limit.
  std::vector<HistoryItem> full;
  for (size_t i = 0; i < historyLimit; ++i) full.push_back({"f" + std::to_string(i), "Ochilgan", "2025-01-31 09:00"});
  auto merged = mergeHistory({}, {entry("new")}, full);
  ASSERT_EQ(merged.size(), historyLimit);
  EXPECT_EQ(merged.front().Path, "new");
}

TEST(MergeSettings, AFieldThisCopyChangedTakesItsValueEveryOtherTheFiles) {
  ProSettings base, mine, disk;
  mine.Smart = false;                 // changed here
  disk.ProtectLinks = false;          // changed there
  disk.Theme = "Dark";                // changed there
  mine.Theme = base.Theme = "Light";  // not here
  disk.Explorer = true;
  mine.UpdateURL = "https://updates.example/Dokvela.exe";
  disk.UpdateURL = "https://elsewhere.example/x.exe";
  ProSettings m = mergePro(base, mine, disk);
  EXPECT_FALSE(m.Smart);
  EXPECT_FALSE(m.ProtectLinks);
  EXPECT_EQ(m.Theme, "Dark");
  EXPECT_TRUE(m.Explorer);
  EXPECT_EQ(m.UpdateURL, mine.UpdateURL) << "the build's address";

  // The hotkey switch as stored: a copy that holds the keys but did not touch the switch keeps
  // the other copy's "off"; a copy whose registration failed still stores the user's "on".
  ProSettings held = base;
  held.Hotkeys = held.HotkeysWanted = true;
  ProSettings offThere = disk;
  offThere.Hotkeys = offThere.HotkeysWanted = false;
  EXPECT_FALSE(mergePro(held, held, offThere).HotkeysWanted);
  ProSettings failed = base;
  failed.HotkeysWanted = true;
  EXPECT_TRUE(mergePro(base, failed, offThere).HotkeysWanted);

  AppSettings sb, sm, sd;
  sm.AutoSave = true;
  sd.DefaultDirection = Direction::CyrToLat;
  sd.LastFolder = "C:\\Boshqa";
  sm.LastFolder = sb.LastFolder = "C:\\Eski";
  const AppSettings s = mergeSettings(sb, sm, sd);
  EXPECT_TRUE(s.AutoSave);
  EXPECT_EQ(s.DefaultDirection, Direction::CyrToLat);
  EXPECT_EQ(s.LastFolder, "C:\\Boshqa");
}

namespace {
// The user's own rule and three history entries, as this copy saved them.
ProSettings usersOwn() {
  ProSettings p;
  p.Rules.push_back({"Qarshi", "Қарши", "Tashkilot / joy"});
  p.History = {entry("/d/a.docx"), entry("/d/b.docx"), entry("/d/c.docx")};
  p.HistoryRecorded = true;
  return p;
}
std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }
}  // namespace

// Whatever damaged the file since this copy wrote it (a hand edit, a sync tool, another
// version), a field of it that does not decode as its type keeps this copy's value: the next
// save (here a history entry's) neither drops the user's rule nor their history.
TEST_F(SettingsFolderTest, AFieldOnDiskThatDoesNotDecodeKeepsThisCopysValue) {
  using ojson = nlohmann::ordered_json;
  const auto edited = [](auto edit) {
    ojson j = ojson::parse(encodePro(usersOwn()));
    edit(j);
    return j.dump(2);
  };
  const std::string sound = encodePro(usersOwn());
  const std::string head = sound.substr(0, sound.rfind('}'));
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"rules a text", edited([](ojson& j) { j["rules"] = "Qarshi"; })},
      {"rules an object", edited([](ojson& j) { j["rules"] = ojson{{"latin", "Qarshi"}, {"cyrillic", "Қарши"}}; })},
      {"rules missing", edited([](ojson& j) { j.erase("rules"); })},
      {"a rule not an object", edited([](ojson& j) { j["rules"] = ojson::array({1}); })},
      {"a rule's spelling a number", edited([](ojson& j) { j["rules"][0]["latin"] = 5; })},
      {"history a number", edited([](ojson& j) { j["history"] = 3; })},
      {"an entry's path a list", edited([](ojson& j) { j["history"][1]["path"] = ojson::array(); })},
      {"rules and history missing, 100,000 deep beside them", R"({"smart": true, "x": )" + nested(100'000) + "}"},
      {"keys given twice", head + R"(, "rules": [], "history": null})"},
      {"keys given twice in another letter case", head + R"(, "Rules": "x", "HISTORY": 1})"},
      {"nested 100,000 deep before other keys", R"({"smart": true, "rules": )" + nested(100'000) + R"(, "theme": "Blue"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    proSettings = usersOwn();
    ASSERT_TRUE(savePro());
    write(proPath(), c.file);
    addHistory("/d/yangi.docx", "Ochilgan");
    const ProSettings disk = decodePro(read(proPath()));
    for (const ProSettings* p : {&disk, static_cast<const ProSettings*>(&proSettings)}) {
      EXPECT_EQ(names(p->Rules), names(usersOwn().Rules)) << (p == &disk ? "on disk" : "in memory");
      EXPECT_EQ(p->History.size(), 4u) << (p == &disk ? "on disk" : "in memory");
    }
  }
}

namespace {
using ojson = nlohmann::ordered_json;

// Walks every key that encode writes for the record's defaults. For each it finds another value
// that decodes as itself (one that decode keeps, re-encoded), then checks that the value
// survives a merge both ways: changed here over the file, and changed in the file under a copy
// that did not change it; and that a value of another type in the file keeps this copy's.
template <class R>
void everyKeySurvivesAMerge(std::string (*encode)(const R&), R (*decode)(std::string_view),
                            R (*mergeFile)(const R&, const R&, std::string_view),
                            const std::set<std::string>& alwaysThisCopys, const std::set<std::string>& fixed) {
  const R defaults = decode("");
  const ojson plain = ojson::parse(encode(defaults));
  const ojson rule = {{"latin", "Qarshi"}, {"cyrillic", "Қарши"}, {"category", "Joy"}};
  const ojson item = {{"path", "/d/a.docx"}, {"action", "Ochilgan"}, {"at", "2025-01-31 09:05"}};
  for (const auto& kv : plain.items()) {
    const std::string key = kv.key();
    const ojson& was = kv.value();
    SCOPED_TRACE(key);
    std::vector<ojson> candidates;
    if (was.is_boolean()) candidates = {ojson(!was.template get<bool>())};
    else if (was.is_string()) candidates = {"cyrtolat", "office", "separate", "low", "word"};
    else candidates = {ojson::array({rule}), ojson::array({item})};
    std::optional<R> changed;
    ojson value;
    for (const ojson& c : candidates) {
      ojson file = plain;
      file[key] = c;
      R r = decode(file.dump());
      if (ojson v = ojson::parse(encode(r))[key]; v != was) {
        changed = r;
        value = v;
        break;
      }
    }
    if (fixed.contains(key)) {
      EXPECT_FALSE(changed) << "written always the same";
      continue;
    }
    ASSERT_TRUE(changed) << "no other value decodes";
    const auto merged = [&](const R& base, const R& mine, const ojson& file) {
      return ojson::parse(encode(mergeFile(base, mine, file.dump())))[key];
    };
    EXPECT_EQ(merged(defaults, *changed, plain), value) << "changed here";
    ojson there = ojson::parse(encode(*changed));
    if (!alwaysThisCopys.contains(key)) EXPECT_EQ(merged(defaults, defaults, there), value) << "changed there";
    ojson damaged = plain;
    damaged[key] = ojson{{"x", ojson::object()}};
    EXPECT_EQ(merged(defaults, *changed, damaged), value) << "another type there";
    damaged.erase(key);
    EXPECT_EQ(merged(defaults, *changed, damaged), value) << "missing there";
  }
}

ProSettings decodeProBytes(std::string_view b) { return decodePro(b); }
}  // namespace

TEST(MergeSettings, EveryKeyTheEncoderWritesSurvivesAMergeBothWays) {
  everyKeySurvivesAMerge<ProSettings>(encodePro, decodeProBytes, mergeProFile, {"update_url"}, {});
  everyKeySurvivesAMerge<AppSettings>(encodeSettings, decodeSettings, mergeSettingsFile, {}, {"add_telegram_suffix"});
}
