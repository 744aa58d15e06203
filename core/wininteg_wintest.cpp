// Against Wine's real registry, written through reg.exe in the system folder.
#include <windows.h>

#include <gtest/gtest.h>

#include "core/base/fs.h"
#include "core/base/system_error_win.h"
#include "core/base/utf_win.h"
#include "core/shared/dialogs.h"
#include "core/shared/window_state.h"
#include "tests/registry_win.h"
#include "tests/test_env.h"
#include "core/wininteg.h"
#include "core/wininteg_win.h"

// Each reg.exe run starts a Wine process: writing and removing are two tests of about fifty runs.
TEST(WinIntegrationOnWine, ExplorerVerbsAreWritten) {
  winIntegrationHooks() = systemWinIntegration();
  auto exe = winIntegrationHooks().exePath();
  ASSERT_TRUE(exe);
  const Status on = setExplorer(true);
  ASSERT_TRUE(on) << on.error().message();
  const std::string key = "HKCU\\Software\\Classes\\SystemFileAssociations\\.txt\\shell\\DVLatin";
  EXPECT_NE(regText(key, "").find("Dokvela - Lotinga o"), std::string::npos);
  EXPECT_NE(regText(key, "Icon").find(*exe + ",0"), std::string::npos);
  EXPECT_NE(regText(key + "\\command", "").find("\"" + *exe + "\" --action latin \"%1\""), std::string::npos);
  for (const auto& e : explorerEntries()) {
    EXPECT_EQ(regText(explorerKey(e), ""), e.Label) << explorerKey(e);
    removeRegTree(explorerKey(e));
  }
}

TEST(WinIntegrationOnWine, ExplorerVerbsAreRemoved) {
  winIntegrationHooks() = systemWinIntegration();
  for (const auto& e : explorerEntries()) {
    ASSERT_TRUE(writeRegText(explorerKey(e), "", e.Label)) << explorerKey(e);
    ASSERT_TRUE(writeRegText(explorerKey(e) + "\\command", "", "x")) << explorerKey(e);
  }
  const Status off = setExplorer(false);
  ASSERT_TRUE(off) << off.error().message();
  for (const auto& e : explorerEntries()) EXPECT_FALSE(regKeyExists(explorerKey(e))) << explorerKey(e);
  EXPECT_TRUE(setExplorer(false)) << "removing verbs that are absent succeeds";
}

// Wine's reg.exe exports the verbs' folder, and what it wrote is read back exactly: with every
// verb in place the start-up's refresh is that one run; with a value changed it goes on to write.
TEST(WinIntegrationOnWine, StartUpReadsTheVerbsInOneRun) {
  winIntegrationHooks() = systemWinIntegration();
  const auto system = winIntegrationHooks().reg;
  auto exe = winIntegrationHooks().exePath();
  ASSERT_TRUE(exe);
  for (const auto& e : explorerEntries()) {
    ASSERT_TRUE(writeRegText(explorerKey(e), "", e.Label));
    ASSERT_TRUE(writeRegText(explorerKey(e), "Icon", *exe + ",0"));
    ASSERT_TRUE(writeRegText(explorerKey(e) + "\\command", "", explorerCommandLine(*exe, e.Action)));
  }
  std::vector<std::vector<std::string>> runs;
  winIntegrationHooks().reg = [&](const std::vector<std::string>& args) -> Result<ProcessResult> {
    runs.push_back(args);
    if (args[0] == "add") return fail("no write in this test");  // it would write: enough said
    return system(args);
  };
  EXPECT_TRUE(refreshExplorer());
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0][0], "export");

  runs.clear();
  ASSERT_TRUE(writeRegText(explorerKey(explorerEntries()[4]), "", "Dokvela - Lotinga o'girish"));  // another apostrophe
  EXPECT_FALSE(refreshExplorer());
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1][0], "add");
  winIntegrationHooks() = systemWinIntegration();
  for (const auto& e : explorerEntries()) removeRegTree(explorerKey(e));
}

TEST(WinIntegrationOnWine, RunValueAppearsAndDisappears) {
  winIntegrationHooks() = systemWinIntegration();
  auto exe = winIntegrationHooks().exePath();
  ASSERT_TRUE(exe);
  ASSERT_TRUE(applyWindowsStartup(true));
  EXPECT_NE(regText(std::string(runKey), "Dokvela").find("\"" + *exe + "\""), std::string::npos);
  ASSERT_TRUE(applyWindowsStartup(false));
  EXPECT_EQ(regText(std::string(runKey), "Dokvela"), "");
  EXPECT_TRUE(applyWindowsStartup(false)) << "removing an absent value succeeds";
}

TEST(WinIntegrationOnWine, ArgumentsComeBackAsUTF8) {
  auto args = processArguments();
  ASSERT_FALSE(args.empty());
  EXPECT_NE(args[0].find("wintest_core"), std::string::npos);
}

// A command-line path that is not there: the system's error for that path in an error box, and
// nothing else happens.
TEST(WinIntegrationOnWine, ACommandLineActionOnAMissingFileShowsTheSystemsError) {
  TempDir dir;
  const std::string there = dir.file("bor.docx"), missing = dir.file("yo‘q.docx");
  ASSERT_TRUE(writeFile(there, "PK"));
  EXPECT_TRUE(statPath(there));
  auto gone = statPath(missing);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().message(), missing + ": " + systemErrorText(ERROR_FILE_NOT_FOUND));

  const WinIntegrationHooks saved = winIntegrationHooks();
  winIntegrationHooks() = systemWinIntegration();
  std::vector<std::string> boxes;
  currentPage = Page::Settings;
  {
    ScopedDialogSeam seam({.messageBox = [&](const MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return 1;
    }});
    handleExplorerArgs({"Dokvela.exe", "--action", "latin", missing});
  }
  winIntegrationHooks() = saved;
  EXPECT_EQ(currentPage, Page::Settings);  // nothing else happened
  currentPage = Page::Home;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(systemErrorText(ERROR_FILE_NOT_FOUND)), std::string::npos) << boxes[0];
}
