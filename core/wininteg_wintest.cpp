// Against Wine's real registry, written through reg.exe in the system folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/base/fs.h"
#include "core/base/system_error_win.h"
#include "core/base/utf_win.h"
#include "core/shared/dialogs.h"
#include "core/shared/window_state.h"
#include "tests/registry_win.h"
#include "tests/test_env.h"
#include "core/shared/integration_queue.h"
#include "core/shared/integration_queue_win.h"
#include "core/shared/integration_switches.h"
#include "core/shared/settings.h"
#include "core/wininteg.h"
#include "core/wininteg_win.h"
#include "tests/fake_window.h"

namespace {
// As a child: holds the lock of the integration's changes that every copy shares, sets the event
// named second, and when the event named last is set (20 s at most) writes the text of the third
// argument to the file named fourth (a copy that stored its switch under the lock) and lets go.
const bool integrationLockHolder = [] {
  const std::vector<std::string> args = processArguments();
  if (args.size() < 6 || args[1] != "--hold-integration-lock") return false;
  const std::function<void()> release = sessionIntegrationLock(std::chrono::seconds(20)).value_or(nullptr);
  if (HANDLE held = OpenEventW(EVENT_MODIFY_STATE, FALSE, wideText(args[2]).c_str())) SetEvent(held);
  HANDLE go = OpenEventW(SYNCHRONIZE, FALSE, wideText(args[5]).c_str());
  if (go) WaitForSingleObject(go, 20000);
  (void)writeFile(args[4], args[3]);
  if (release) release();
  ExitProcess(release ? 0 : 2);
}();
}  // namespace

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
  EXPECT_TRUE(refreshExplorer(true));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0][0], "export");

  runs.clear();
  ASSERT_TRUE(writeRegText(explorerKey(explorerEntries()[4]), "", "Dokvela - Lotinga o'girish"));  // another apostrophe
  EXPECT_FALSE(refreshExplorer(true));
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

// At start-up with the switch stored off, verbs that are there (one left half written by a close,
// its label without its command) are removed.
TEST(WinIntegrationOnWine, StartUpRemovesAHalfWrittenVerbWhileTheSwitchIsOff) {
  winIntegrationHooks() = systemWinIntegration();
  const explorerEntry& e = explorerEntries()[2];
  for (const auto& v : explorerEntries()) removeRegTree(explorerKey(v));
  ASSERT_TRUE(writeRegText(explorerKey(e), "", e.Label));
  const Status s = refreshExplorer(false);
  ASSERT_TRUE(s) << s.error().message();
  EXPECT_FALSE(regKeyExists(explorerKey(e)));
}

// Two copies' changes of the verbs are ordered by the lock they share: while another copy holds
// it (a child process of this test), this copy's start-up check waits; that copy stores the
// switch off before it lets go, and the check reads it so and writes no verb back, though this
// copy read it on.
TEST(WinIntegrationOnWine, TheStartUpCheckWaitsForAnotherCopysChangeAndReadsItsSwitch) {
  ScopedConfigFolder config;
  winIntegrationHooks() = systemWinIntegration();
  for (const auto& v : explorerEntries()) removeRegTree(explorerKey(v));
  const std::string pro = proPath();
  ASSERT_TRUE(writeFile(pro, R"({"explorer": true})"));
  proSettings = decodePro(R"({"explorer": true})");
  const std::wstring held = L"dokvela-lock-held-" + std::to_wstring(GetCurrentProcessId());
  const std::wstring go = L"dokvela-lock-go-" + std::to_wstring(GetCurrentProcessId());
  HANDLE heldEvent = CreateEventW(nullptr, TRUE, FALSE, held.c_str());
  HANDLE goEvent = CreateEventW(nullptr, TRUE, FALSE, go.c_str());
  const std::string self = runningExePath().value_or("");
  std::wstring cmd = wideText(windowsCommandLine(self, {"--hold-integration-lock", narrowText(held), R"({"explorer": false})",
                                                        pro, narrowText(go)}));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(wideText(self).c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  ASSERT_EQ(WaitForSingleObject(heldEvent, 20000), WAIT_OBJECT_0) << "the other copy holds the lock";

  FakeWindow window;
  integrationLock() = sessionIntegrationLock;
  std::vector<bool> brought;
  checkRegistrySwitchAtStartup(RegistrySwitch::Explorer, [&](bool stored) {
    brought.push_back(stored);
    return refreshExplorer(stored);
  });
  std::atomic<bool> drained{false};
  std::thread queueThread([&] {
    window.runBackgroundTasks();
    drained = true;
  });
  Sleep(200);
  EXPECT_TRUE(brought.empty()) << "the check waits while the other copy holds the lock";
  SetEvent(goEvent);
  for (int i = 0; i < 4000 && !drained; ++i) {
    window.runUITasks();
    Sleep(5);
  }
  window.runUITasks();
  if (drained) queueThread.join();
  else queueThread.detach();
  integrationLock() = nullptr;
  DWORD code = 99;
  WaitForSingleObject(pi.hProcess, 20000);
  GetExitCodeProcess(pi.hProcess, &code);
  for (HANDLE h : {pi.hProcess, pi.hThread, heldEvent, goEvent}) CloseHandle(h);
  ASSERT_TRUE(drained);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(brought, std::vector<bool>{false}) << "the switch as the other copy stored it";
  EXPECT_FALSE(regKeyExists(explorerKey(explorerEntries()[0]))) << "no verb written back";
  EXPECT_FALSE(explorerChanging);
  proSettings = ProSettings{};
}
