#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/shared/history.h"
#include "core/shared/settings.h"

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
