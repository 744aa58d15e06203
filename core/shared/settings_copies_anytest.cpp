// Two running copies over one configuration folder: the settings code of this test process is
// one copy, settings_copy_standin processes (tests/standins/) are the others. Each copy loaded
// the files before the other saved, as a window open beside a second start does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

#include "core/base/process.h"
#include "core/shared/history.h"
#include "core/shared/settings_test_env.h"

using namespace std::chrono_literals;

namespace {

// Runs another copy to its end (tests/standins/settings_copy_standin.cpp says what args do).
Result<ProcessResult> runOtherCopy(const std::vector<std::string>& args) {
  return runProcess({programPath("settings_copy_standin"), args, 60s});
}

bool holdsRule(const ProSettings& p, std::string_view latin) {
  return std::ranges::any_of(p.Rules, [&](const Exception& e) { return e.Latin == latin; });
}
bool holdsEntry(const ProSettings& p, std::string_view name) {
  return std::ranges::any_of(p.History, [&](const HistoryItem& h) { return h.Path.ends_with(name); });
}

class TwoCopies : public SettingsFolderTest {
 protected:
  ProSettings proOnDisk() const { return decodePro(read(proPath())); }
  AppSettings settingsOnDisk() const { return decodeSettings(read(settingsPath())); }
};

}  // namespace

// The other copy saves between this copy's start and its own change: both changes are in the
// file, and this copy's records hold the other's too.
TEST_F(TwoCopies, EachKeepsWhatTheOtherSaved) {
  struct Case {
    const char* what;
    std::vector<std::string> other;                                  // the other copy's change
    std::function<Status()> mine;                                    // then this copy's
    std::function<bool(const ProSettings&, const AppSettings&)> both;  // both are there
  };
  bool caps = false;
  const Case cases[] = {
      {"a rule, then a history entry",
       {"rule", "Qorvontepa", "1"},
       [&] {
         std::string failed;
         settingsHooks().historyNotSaved = [&](const Error& e) { failed = e.message(); };
         addHistory(dir_.file("hisobot.docx"), "Ochilgan");
         return failed.empty() ? Status() : Status(fail(failed));
       },
       [](const ProSettings& p, const AppSettings&) {
         return holdsRule(p, "Qorvontepa0") && p.Rules.size() == 8 && holdsEntry(p, "hisobot.docx");
       }},
      {"a history entry, then a switch",
       {"history", "boshqa", "1"},
       [] {
         proSettings.ProtectLinks = false;
         return savePro();
       },
       [](const ProSettings& p, const AppSettings&) { return holdsEntry(p, "boshqa0.docx") && !p.ProtectLinks; }},
      {"a switch, then a rule",
       {"switch", "-", "1"},
       [] {
         proSettings.Rules.push_back({"Zarafshon", "Зарафшон", "Joy"});
         return savePro();
       },
       [&](const ProSettings& p, const AppSettings&) { return p.ProtectCaps == caps && holdsRule(p, "Zarafshon"); }},
      {"a general switch, then the default direction",
       {"general", "-", "1"},
       [] {
         appSettings.DefaultDirection = Direction::CyrToLat;
         return saveSettings();
       },
       [](const ProSettings&, const AppSettings& s) { return s.AutoSave && s.DefaultDirection == Direction::CyrToLat; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    loadSettings();
    loadPro();
    caps = !proSettings.ProtectCaps;  // what the switch becomes in the other copy
    auto ran = runOtherCopy(c.other);
    ASSERT_TRUE(ran) << ran.error().message();
    ASSERT_EQ(ran->ExitCode, 0) << ran->Output;
    const Status saved = c.mine();
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_TRUE(c.both(proOnDisk(), settingsOnDisk())) << read(proPath()) << read(settingsPath());
    EXPECT_TRUE(c.both(proSettings, appSettings)) << "this copy's records take in the other's change";
  }
  settingsHooks().historyNotSaved = nullptr;
}

// Two copies save over and over at the same moment, one rules, one history entries, a save for
// each: they take turns, and every change is in the file.
TEST_F(TwoCopies, SavingAtTheSameTimeLosesNothing) {
  constexpr int each = 25;
  const std::string ready[2] = {dir_.file("ready-rules"), dir_.file("ready-history")}, go = dir_.file("go");
  Result<ProcessResult> ran[2];
  std::thread copies[2];
  for (int i = 0; i < 2; ++i)
    copies[i] = std::thread([&, i] {
      ran[i] = runOtherCopy({i == 0 ? "rule" : "history", i == 0 ? "Alfa" : "hujjat", std::to_string(each), ready[i], go});
    });
  // Both have loaded the (missing) files before either saves.
  bool loaded = false;
  for (int i = 0; i < 60000 && !loaded; ++i) {
    loaded = std::filesystem::exists(toPath(ready[0])) && std::filesystem::exists(toPath(ready[1]));
    if (!loaded) std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(loaded);
  EXPECT_TRUE(writeFile(go, "go"));
  for (auto& t : copies) t.join();
  for (const auto& r : ran) {
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(r->ExitCode, 0) << r->Output;
  }
  const ProSettings p = proOnDisk();
  EXPECT_EQ(p.Rules.size(), defaultRules().size() + each);
  EXPECT_EQ(p.History.size(), size_t(each));
  for (int i = 0; i < each; ++i) {
    EXPECT_TRUE(holdsRule(p, "Alfa" + std::to_string(i))) << i;
    EXPECT_TRUE(holdsEntry(p, "hujjat" + std::to_string(i) + ".docx")) << i;
  }
  for (const auto& e : std::filesystem::directory_iterator(toPath(folder())))
    EXPECT_FALSE(e.path().extension() == ".tmp") << pathString(e.path());
}

// Another process holds the settings folder's lock all along (a copy stuck in its save): the
// first save waits its full time and fails, the next ones fail without waiting, and once the
// lock is free again the next save waits as before and carries every entry recorded meanwhile.
TEST_F(TwoCopies, AfterOneSaveWaitedInVainTheNextOnesDoNotWait) {
  loadSettings();
  loadPro();
  const std::string ready = dir_.file("ready-hold"), go = dir_.file("go-hold");
  Result<ProcessResult> held;
  std::thread holder([&] { held = runOtherCopy({"hold", "-", "0", ready, go}); });
  bool holding = false;
  for (int i = 0; i < 60000 && !holding; ++i) {
    holding = std::filesystem::exists(toPath(ready));
    if (!holding) std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(holding);
  std::vector<std::string> told;
  settingsHooks().historyNotSaved = [&](const Error& e) { told.push_back(e.message()); };
  EXPECT_EQ(settingsLockWaitNow(), settingsLockWait);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 4; ++i) {
    addHistory(dir_.file("kutilgan" + std::to_string(i) + ".docx"), "Ochilgan");
    EXPECT_EQ(settingsLockWaitNow(), 0ms) << i;
  }
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("4 history entries with the lock held elsewhere: %.1f s\n", took);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find(folderLockBusy), std::string::npos) << told[0];
  EXPECT_EQ(proSettings.History.size(), 4u);

  EXPECT_TRUE(writeFile(go, "go"));
  holder.join();
  ASSERT_TRUE(held) << held.error().message();
  EXPECT_EQ(held->ExitCode, 0) << held->Output;
  addHistory(dir_.file("oxirgi.docx"), "Ochilgan");
  EXPECT_EQ(told.size(), 1u);
  EXPECT_EQ(settingsLockWaitNow(), settingsLockWait);
  EXPECT_EQ(proOnDisk().History.size(), 5u);
  settingsHooks().historyNotSaved = nullptr;
}
