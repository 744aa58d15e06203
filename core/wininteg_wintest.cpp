// Against Wine's real registry, through reg.exe in the system folder.
#include <windows.h>

#include <gtest/gtest.h>

#include "core/base/fs.h"
#include "core/base/process.h"
#include "core/base/system_error_win.h"
#include "core/shared/dialogs.h"
#include "core/shared/window_state.h"
#include "tests/test_env.h"
#include "core/wininteg.h"
#include "core/wininteg_win.h"

namespace {
Result<ProcessResult> reg(std::vector<std::string> args) {
  return runProcess(ProcessRun{systemToolPath("reg.exe"), std::move(args), std::chrono::seconds(30), {}});
}
std::string query(const std::string& key, const std::string& value) {
  auto r = value.empty() ? reg({"query", key, "/ve"}) : reg({"query", key, "/v", value});
  return r && r->ExitCode == 0 ? r->Output : "";
}
}  // namespace

TEST(WinIntegrationOnWine, ExplorerVerbsAreWrittenAndRemoved) {
  winIntegrationHooks() = systemWinIntegration();
  auto exe = winIntegrationHooks().exePath();
  ASSERT_TRUE(exe);
  ASSERT_TRUE(setExplorer(true));
  const std::string key = "HKCU\\Software\\Classes\\SystemFileAssociations\\.txt\\shell\\DVLatin";
  EXPECT_NE(query(key, "").find("Dokvela - Lotinga o"), std::string::npos);
  EXPECT_NE(query(key, "Icon").find(*exe + ",0"), std::string::npos);
  EXPECT_NE(query(key + "\\command", "").find("\"" + *exe + "\" --action latin \"%1\""), std::string::npos);

  ASSERT_TRUE(setExplorer(false));
  for (const auto& e : explorerEntries()) EXPECT_EQ(query(explorerKey(e), ""), "") << explorerKey(e);
  EXPECT_TRUE(setExplorer(false)) << "removing verbs that are absent succeeds";
}

TEST(WinIntegrationOnWine, RunValueAppearsAndDisappears) {
  winIntegrationHooks() = systemWinIntegration();
  auto exe = winIntegrationHooks().exePath();
  ASSERT_TRUE(exe);
  ASSERT_TRUE(applyWindowsStartup(true));
  EXPECT_NE(query(std::string(runKey), "Dokvela").find("\"" + *exe + "\""), std::string::npos);
  ASSERT_TRUE(applyWindowsStartup(false));
  EXPECT_EQ(query(std::string(runKey), "Dokvela"), "");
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
