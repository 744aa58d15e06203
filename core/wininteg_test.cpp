#include "core/wininteg.h"

#include <gtest/gtest.h>

#include "core/shared/dialogs.h"
#include "tests/fake_window.h"

namespace {
using Args = std::vector<std::string>;

// Records every reg.exe run and answers from a script: by default success with no output.
struct FakeSystem {
  std::vector<Args> regRuns;
  std::vector<Args> rundllRuns;
  int notifications = 0;
  std::function<ProcessResult(const Args&)> answer = [](const Args&) { return ProcessResult{0, ""}; };

  FakeSystem() {
    auto& h = winIntegrationHooks();
    h.exePath = [] { return Result<std::string>("C:\\Program Files\\Dokvela\\Dokvela.exe"); };
    h.reg = [this](const Args& a) {
      regRuns.push_back(a);
      return Result<ProcessResult>(answer(a));
    };
    h.startRundll = [this](const Args& a) {
      rundllRuns.push_back(a);
      return Status{};
    };
    h.notifyAssociations = [this] { ++notifications; };
  }
};
}  // namespace

TEST(WindowsStartup, WritesAndRemovesTheQuotedRunValue) {
  FakeSystem sys;
  ASSERT_TRUE(applyWindowsStartup(true));
  ASSERT_TRUE(applyWindowsStartup(false));
  ASSERT_EQ(sys.regRuns.size(), 2u);
  EXPECT_EQ(sys.regRuns[0], (Args{"add", "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "/v", "Dokvela", "/t",
                                  "REG_SZ", "/d", "\"C:\\Program Files\\Dokvela\\Dokvela.exe\"", "/f"}));
  EXPECT_EQ(sys.regRuns[1],
            (Args{"delete", "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "/v", "Dokvela", "/f"}));
}

TEST(WindowsStartup, MissingValueWhileRemovingIsSuccessInEitherLanguage) {
  struct Case {
    bool enable;
    std::string output;
    bool ok;
  };
  for (const auto& c : std::vector<Case>{
           {false, "ERROR: The system was unable to find the specified registry key or value.", true},
           {false, "reg: Unable to find the specified registry key", true},
           {false, "XATO: Ko‘rsatilgan kalit topilmadi", true},
           {false, "ERROR: Access is denied.", false},
           {true, "reg: Unable to find the specified registry key", false},
       }) {
    FakeSystem sys;
    sys.answer = [&](const Args&) { return ProcessResult{1, c.output}; };
    EXPECT_EQ(applyWindowsStartup(c.enable).has_value(), c.ok) << c.output;
  }
}

TEST(ExplorerVerbs, EnablingWritesEveryEntryInTableOrder) {
  FakeSystem sys;
  ASSERT_TRUE(setExplorer(true));
  ASSERT_EQ(sys.regRuns.size(), 48u);
  EXPECT_EQ(sys.notifications, 1);
  const std::string key = "HKCU\\Software\\Classes\\SystemFileAssociations\\.txt\\shell\\DVLatin";
  EXPECT_EQ(sys.regRuns[18], (Args{"add", key, "/ve", "/t", "REG_SZ", "/d", "Dokvela - Lotinga o‘girish", "/f"}));
  EXPECT_EQ(sys.regRuns[19],
            (Args{"add", key, "/v", "Icon", "/t", "REG_SZ", "/d", "C:\\Program Files\\Dokvela\\Dokvela.exe,0", "/f"}));
  EXPECT_EQ(sys.regRuns[20], (Args{"add", key + "\\command", "/ve", "/t", "REG_SZ", "/d",
                                   "\"C:\\Program Files\\Dokvela\\Dokvela.exe\" --action latin \"%1\"", "/f"}));
  EXPECT_EQ(sys.regRuns[47][1], "HKCU\\Software\\Classes\\SystemFileAssociations\\.pdf\\shell\\DVCompress\\command");
  EXPECT_EQ(explorerEntries().size(), 16u);
}

TEST(ExplorerVerbs, EnablingStopsAtTheFirstFailureWithoutNotifying) {
  FakeSystem sys;
  sys.answer = [&](const Args&) {
    return sys.regRuns.size() == 5 ? ProcessResult{1, "  ERROR: Access is denied.\r\n"} : ProcessResult{0, ""};
  };
  auto r = setExplorer(true);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "Explorer sozlamasi: ERROR: Access is denied.: exit status 1");
  EXPECT_EQ(sys.regRuns.size(), 5u);
  EXPECT_EQ(sys.notifications, 0);
}

TEST(ExplorerVerbs, DisablingDeletesOnlyExistingKeysAndKeepsTheFirstError) {
  FakeSystem sys;
  // Only the .docx keys exist; deleting DVCyrillic fails.
  sys.answer = [](const Args& a) {
    bool docx = a[1].find("\\.docx\\") != std::string::npos;
    if (a[0] == "query") return docx ? ProcessResult{0, "found"} : ProcessResult{1, "reg: Unable to find"};
    if (a[1].ends_with("DVCyrillic")) return ProcessResult{1, "denied"};
    return ProcessResult{0, ""};
  };
  auto r = setExplorer(false);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "Explorer sozlamasi: denied: exit status 1");
  std::vector<std::string> deleted;
  for (auto& a : sys.regRuns)
    if (a[0] == "delete") deleted.push_back(a[1].substr(a[1].rfind('\\') + 1));
  EXPECT_EQ(deleted, (std::vector<std::string>{"DVLatin", "DVCyrillic", "DVPDF"}));
  EXPECT_EQ(sys.notifications, 1);
}

TEST(OpenExternalURL, BlankLinksStartNothing) {
  FakeSystem sys;
  for (const char* blank : {"", "   ", "\t\n"}) {
    auto r = openExternalURL(blank);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "havola bo‘sh");
  }
  EXPECT_TRUE(sys.rundllRuns.empty());
  ASSERT_TRUE(openExternalURL("  tel:+998901234567 "));
  EXPECT_EQ(sys.rundllRuns, (std::vector<Args>{{"url.dll,FileProtocolHandler", "tel:+998901234567"}}));
}

TEST(ExplorerArgs, ActionsSelectPageToolAndList) {
  struct Case {
    Args argv;
    std::string expected;  // the hook calls, in order
  };
  const std::vector<Case> cases = {
      {{"d.exe", "--action", "latin", "C:\\a.docx"}, "page=home dir=cyrtolat home=C:\\a.docx repaint"},
      {{"d.exe", "--action", "cyrillic", "C:\\a.txt"}, "page=home dir=lattocyr home=C:\\a.txt repaint"},
      {{"d.exe", "--action", "compress", "C:\\a.pdf"}, "page=pdf tool=compress compress=C:\\a.pdf repaint"},
      {{"d.exe", "--action", "pdf", "C:\\p.PNG"}, "page=pdf tool=images image=C:\\p.PNG repaint"},
      {{"d.exe", "--action", "pdf", "C:\\a.docx"}, "page=pdf tool=office office=C:\\a.docx repaint"},
      {{"d.exe", "--action", "pdf", "C:\\a.docx", "extra"}, "page=pdf tool=office office=C:\\a.docx repaint"},
      {{"d.exe", "--action", "other", "C:\\a.docx"}, "repaint"},
      {{"d.exe", "--action", "latin"}, ""},
      {{"d.exe", "--Action", "latin", "C:\\a.docx"}, ""},
      {{"d.exe", "--action", "latin", "C:\\missing.docx"}, "error=missing"},
  };
  for (const auto& c : cases) {
    std::string got;
    auto add = [&](std::string s) { got += (got.empty() ? "" : " ") + s; };
    auto& h = explorerActionHooks();
    h.checkPath = [](const std::string& p) {
      return p.find("missing") != std::string::npos ? Status(fail("missing")) : Status{};
    };
    h.setPage = [&](Page p) { add("page=" + std::string(codeOf(p))); };
    h.setDirection = [&](Direction d) { add("dir=" + std::string(codeOf(d))); };
    h.setHomeFile = [&](const std::string& p) { add("home=" + p); };
    h.setPDFTool = [&](PDFTool t) { add("tool=" + std::string(codeOf(t))); };
    h.addCompressFile = [&](const std::string& p) { add("compress=" + p); };
    h.addImageFile = [&](const std::string& p) { add("image=" + p); };
    h.addOfficeFile = [&](const std::string& p) { add("office=" + p); };
    FakeWindow window;
    window.onRepaint = [&] { add("repaint"); };
    ScopedDialogSeam boxes({.messageBox = [&](const MessageBoxRequest& r) {
      add("error=" + r.text);
      return 1;
    }});
    handleExplorerArgs(c.argv);
    EXPECT_EQ(got, c.expected) << c.argv.size() << " args, " << (c.argv.size() > 2 ? c.argv[2] : "");
  }
}
