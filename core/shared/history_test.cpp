/*
 * Tests the history rules: withHistoryEntry's order, duplicate removal and limit on plain lists,
 * then addHistory against a settings folder, checking the absolute path, the time format, what
 * reaches the pro file, the single message on failed saves and the order of paths recorded
 * together.
 */
#include <gtest/gtest.h>
#include <re2/re2.h>
#include <unistd.h>

#include <filesystem>

#include "core/shared/history.h"
#include "core/shared/settings_test_env.h"

namespace {

// Builds n entries /f/0 to /f/n-1 with one action and one time; /f/0 comes first, so /f/n-1 stands
// where the oldest entry is dropped.
std::vector<HistoryItem> entries(int n, const char* action = "Ochilgan") {
  std::vector<HistoryItem> list;
  for (int i = 0; i < n; ++i) list.push_back({"/f/" + std::to_string(i), action, "2025-01-01 00:00"});
  return list;
}

// Flattens a list to Path|Action|At; per entry, so order and every field are compared as one
// string.
std::string describe(const std::vector<HistoryItem>& list) {
  std::string s;
  for (const auto& h : list) s += h.Path + "|" + h.Action + "|" + h.At + ";";
  return s;
}

}  // namespace

TEST(HistoryRules, NewEntryFirstDuplicatesDroppedListCut) {
  struct Case {
    const char* name;
    std::vector<HistoryItem> old;
    HistoryItem item;
    std::string expected;
  } cases[] = {
      {"into empty", {}, {"/a", "Ochilgan", "t2"}, "/a|Ochilgan|t2;"},
      {"same path and action moves to top with new time",
       {{"/b", "Ochilgan", "t1"}, {"/a", "Ochilgan", "t0"}},
       {"/a", "Ochilgan", "t2"},
       "/a|Ochilgan|t2;/b|Ochilgan|t1;"},
      {"same path, other action is another entry",
       {{"/a", "Ochilgan", "t1"}},
       {"/a", "PDF OCR", "t2"},
       "/a|PDF OCR|t2;/a|Ochilgan|t1;"},
      {"path compared case-sensitively",
       {{"/A", "Ochilgan", "t1"}},
       {"/a", "Ochilgan", "t2"},
       "/a|Ochilgan|t2;/A|Ochilgan|t1;"},
      {"every duplicate goes",
       {{"/a", "Ochilgan", "t1"}, {"/b", "Ochilgan", "t1"}, {"/a", "Ochilgan", "t0"}},
       {"/a", "Ochilgan", "t2"},
       "/a|Ochilgan|t2;/b|Ochilgan|t1;"},
  };
  // The case name is streamed after a failure so that the failing row is named.
  for (const auto& c : cases) EXPECT_EQ(describe(withHistoryEntry(c.old, c.item)), c.expected) << c.name;
}

TEST(HistoryRules, LimitOfTwoHundred) {
  auto full = entries(200);
  auto after = withHistoryEntry(full, {"/new", "Ochilgan", "t"});
  ASSERT_EQ(after.size(), 200u);
  EXPECT_EQ(after.front().Path, "/new");
  EXPECT_EQ(after.back().Path, "/f/198");  // the oldest, /f/199, is dropped

  // A duplicate inside a full list frees its own place: nothing else is dropped.
  after = withHistoryEntry(full, {"/f/50", "Ochilgan", "t"});
  ASSERT_EQ(after.size(), 200u);
  // The old /f/50 is skipped, so 1 new entry plus the 199 others make exactly 200 and /f/199
  // stays.
  EXPECT_EQ(after.back().Path, "/f/199");

  // A list already over the limit is cut to 200 by any recording, not kept at 251.
  EXPECT_EQ(withHistoryEntry(entries(250), {"/new", "Ochilgan", "t"}).size(), 200u);
}

TEST_F(SettingsFolderTest, AddHistoryRecordsAbsolutePathWithTimeAndSaves) {
  // An empty path records nothing and never creates the pro file.
  addHistory("", "Ochilgan");
  EXPECT_TRUE(proSettings.History.empty());
  EXPECT_FALSE(std::filesystem::exists(toPath(proPath())));

  auto cwd = std::filesystem::current_path();
  // The working directory is switched so that the relative name resolves inside the test folder,
  // and it is put back before any assertion can stop the test.
  std::filesystem::current_path(toPath(dir_.path()));
  addHistory("hisobot.docx", "Transliteratsiya");
  std::filesystem::current_path(cwd);

  ASSERT_EQ(proSettings.History.size(), 1u);
  EXPECT_EQ(proSettings.History[0].Path, dir_.file("hisobot.docx"));
  EXPECT_EQ(proSettings.History[0].Action, "Transliteratsiya");
  EXPECT_TRUE(RE2::FullMatch(proSettings.History[0].At, R"(\d{4}-\d\d-\d\d \d\d:\d\d)")) << proSettings.History[0].At;
  // Reads the file back so that the saved list is checked against the one in memory.
  auto file = decodePro(read(proPath()));
  EXPECT_EQ(describe(file.History), describe(proSettings.History));
}

TEST_F(SettingsFolderTest, FileWithMoreThanTheLimitLoadsWhole) {
  ProSettings p;
  p.History = entries(230);
  p.HistoryRecorded = true;
  write(proPath(), encodePro(p));
  // The 230 entries are written straight to the file, so loading keeps them all; only the next
  // recording cuts them.
  loadPro();
  EXPECT_EQ(proSettings.History.size(), 230u);
  addHistory("/x.pdf", "PDF birlashtirish");
  EXPECT_EQ(proSettings.History.size(), 200u);
  EXPECT_EQ(decodePro(read(proPath())).History.size(), 200u);
}

TEST_F(SettingsFolderTest, EveryEntryRemovedIsWrittenAsEmptyList) {
  addHistory("/a.pdf", "PDF OCR");
  proSettings.History.clear();
  savePro();
  // Clearing and saving leaves an empty history array in the file.
  EXPECT_NE(read(proPath()).find("\"history\": []"), std::string::npos);
}

// A failed save says so once; entries recorded meanwhile stay and go with the next save.
TEST_F(SettingsFolderTest, AnEntryThatCannotBeSavedIsToldOnceUntilASaveSucceeds) {
  std::vector<std::string> told;
  settingsHooks().historyNotSaved = [&](const Error& e) { told.push_back(e.message()); };
  addHistory("/a.pdf", "Ochilgan");
  const std::string blocker = ownTempName(proPath());
  std::filesystem::create_directory(toPath(blocker));  // the temporary file cannot be written
  addHistory("/b.pdf", "Ochilgan");
  addHistory("/c.pdf", "Ochilgan");
  ASSERT_EQ(told.size(), 1u);
  // The message is the history prefix followed by the write error, which names the blocking path.
  EXPECT_TRUE(told[0].starts_with("Tarix saqlanmadi: faylni yozib bo‘lmadi: " + blocker)) << told[0];

  std::filesystem::remove(toPath(blocker));
  // With the blocker gone the save succeeds and carries all four entries, the two recorded during
  // failed saves among them, and no new message is told.
  addHistory("/d.pdf", "Ochilgan");
  EXPECT_EQ(told.size(), 1u);
  EXPECT_EQ(decodePro(read(proPath())).History.size(), 4u);
  std::filesystem::create_directory(toPath(blocker));
  // A fresh failure after a successful save is told again.
  addHistory("/e.pdf", "Ochilgan");
  EXPECT_EQ(told.size(), 2u) << "told again after a save that succeeded";
}

// A drop of several files: each recorded in turn, the last one first, and saved together.
TEST_F(SettingsFolderTest, FilesDroppedTogetherAreRecordedInTurn) {
  // Only empty paths: nothing is recorded and no file is written.
  addHistory(std::vector<std::string>{"", ""}, "Ochilgan");
  EXPECT_FALSE(std::filesystem::exists(toPath(proPath())));
  addHistory(std::vector<std::string>{"/d/a.pdf"}, "Ochilgan");
  addHistory(std::vector<std::string>{"/d/b.pdf", "", "/d/c.pdf"}, "Ochilgan");
  ASSERT_EQ(proSettings.History.size(), 3u);
  // c.pdf comes first because each path in turn is put in front of the list.
  EXPECT_EQ(proSettings.History[0].Path, "/d/c.pdf");
  EXPECT_EQ(proSettings.History[1].Path, "/d/b.pdf");
  EXPECT_EQ(proSettings.History[2].Path, "/d/a.pdf");
  EXPECT_EQ(describe(decodePro(read(proPath())).History), describe(proSettings.History));
}
