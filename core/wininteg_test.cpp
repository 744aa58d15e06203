#include "core/wininteg.h"

#include <gtest/gtest.h>

#include "core/base/fs.h"
#include "core/shared/dialogs.h"
#include "core/shared/settings_test_env.h"
#include "core/shared/window_state.h"
#include "paint/links.h"
#include "pdf/inputs.h"
#include "tests/fake_window.h"
#include "tests/test_env.h"
#include "text/filejob.h"

namespace {
using Args = std::vector<std::string>;

// Records every reg.exe run and answers from a script: by default success with no output.
struct FakeIntegration {
  std::vector<Args> regRuns;
  std::vector<Args> rundllRuns;
  int notifications = 0;
  std::function<ProcessResult(const Args&)> answer = [](const Args&) { return ProcessResult{0, ""}; };

  FakeIntegration() {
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
  FakeIntegration sys;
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
    FakeIntegration sys;
    sys.answer = [&](const Args&) { return ProcessResult{1, c.output}; };
    EXPECT_EQ(applyWindowsStartup(c.enable).has_value(), c.ok) << c.output;
  }
}

TEST(ExplorerVerbs, EnablingWritesEveryEntryInTableOrder) {
  FakeIntegration sys;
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
  FakeIntegration sys;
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
  FakeIntegration sys;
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
  FakeIntegration sys;
  for (const char* blank : {"", "   ", "\t\n"}) {
    auto r = openExternalURL(blank);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "havola bo‘sh");
  }
  EXPECT_TRUE(sys.rundllRuns.empty());
  ASSERT_TRUE(openExternalURL("  tel:+998901234567 "));
  EXPECT_EQ(sys.rundllRuns, (std::vector<Args>{{"url.dll,FileProtocolHandler", "tel:+998901234567"}}));
}

// The handler runs programs and opens files for anything but a web or phone link: such a value
// starts nothing, in every build, and its card says the link is not set.
TEST(OpenExternalURL, OnlyWebAndPhoneLinksReachTheHandler) {
  FakeIntegration sys;
  for (const char* value : {R"(C:\Windows\System32\calc.exe)", R"(\\198.51.100.7\share\x.exe)",
                            "file:C:/Users/Public/x.exe", R"(%SystemRoot%\System32\cmd.exe)", "javascript:alert(1)",
                            "t.me/Norvelin", "//198.51.100.7/share/x.exe", "ms-settings:", "https:example.uz"}) {
    auto r = openExternalURL(value);
    ASSERT_FALSE(r) << value;
    EXPECT_EQ(r.error().message(), linkNotSetText) << value;
  }
  EXPECT_TRUE(sys.rundllRuns.empty());
  for (const char* value : {"https://t.me/Norvelin", "HTTPS://t.me/Norvelix", "http://example.uz"})
    EXPECT_TRUE(openExternalURL(value)) << value;
  EXPECT_EQ(sys.rundllRuns, (std::vector<Args>{{"url.dll,FileProtocolHandler", "https://t.me/Norvelin"},
                                               {"url.dll,FileProtocolHandler", "HTTPS://t.me/Norvelix"},
                                               {"url.dll,FileProtocolHandler", "http://example.uz"}}));
}

// The actions on the real pages' state: each case starts from marks and reads back what
// changed (page, direction, PDF tool, the home page's file, the three PDF lists), then whether
// the window was repainted.
TEST_F(SettingsFolderTest, ExplorerActionsSelectPageToolAndList) {
  TempDir files;
  auto make = [&](const char* name) {
    const std::string path = files.file(name);
    EXPECT_TRUE(writeFile(path, "x"));
    return path;
  };
  const std::string docx = make("a.docx"), txt = make("a.txt"), pdf = make("a.pdf"), png = make("p.PNG");
  const std::string missing = files.file("missing.docx");
  struct Case {
    Args argv;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{"d.exe", "--action", "latin", docx}, "page=home dir=cyrtolat home=" + docx + " repaint"},
      {{"d.exe", "--action", "cyrillic", txt}, "page=home dir=lattocyr home=" + txt + " repaint"},
      {{"d.exe", "--action", "compress", pdf}, "page=pdf tool=compress compress=" + pdf + " repaint"},
      {{"d.exe", "--action", "pdf", png}, "page=pdf tool=images image=" + png + " repaint"},
      {{"d.exe", "--action", "pdf", docx}, "page=pdf tool=office office=" + docx + " repaint"},
      {{"d.exe", "--action", "pdf", docx, "extra"}, "page=pdf tool=office office=" + docx + " repaint"},
      {{"d.exe", "--action", "other", docx}, "repaint"},
      {{"d.exe", "--action", "latin"}, ""},
      {{"d.exe", "--Action", "latin", docx}, ""},
      {{"d.exe", "--action", "latin", missing}, "error=missing"},
  };
  winIntegrationHooks().checkPath = [](const std::string& p) {
    return p.find("missing") != std::string::npos ? Status(fail("missing")) : Status{};
  };
  // A field counts as written when it differs from its mark after one of two runs with
  // different marks (an enum has no value that no action writes).
  struct Marks {
    Page page;
    Direction dir;
    PDFTool tool;
  };
  const Marks marks[] = {{Page::About, Direction::LatToCyr, PDFTool::Convert},
                         {Page::Video, Direction::CyrToLat, PDFTool::Edit}};
  for (const auto& c : cases) {
    std::string got, page, dir, tool;
    int repaints = 0;
    for (const Marks& m : marks) {
      currentPage = m.page;
      direction = m.dir;
      pdfTool = m.tool;
      selectedFile.clear();
      for (auto* l : {&compressFiles, &imageFiles, &officeFiles}) l->clear();
      got.clear();
      auto add = [&](const std::string& s) { got += (got.empty() ? "" : " ") + s; };
      FakeWindow window;
      ScopedDialogSeam boxes({.messageBox = [&](const MessageBoxRequest& r) {
        add("error=" + r.text);
        return 1;
      }});
      handleExplorerArgs(c.argv);
      if (currentPage != m.page) page = codeOf(currentPage);
      if (direction != m.dir) dir = codeOf(direction);
      if (pdfTool != m.tool) tool = codeOf(pdfTool);
      if (!selectedFile.empty()) add("home=" + selectedFile);
      for (const auto& f : compressFiles) add("compress=" + f);
      for (const auto& f : imageFiles) add("image=" + f);
      for (const auto& f : officeFiles) add("office=" + f);
      repaints = window.repaints;
    }
    std::string fields;
    auto field = [&](const std::string& s) { fields += (fields.empty() ? "" : " ") + s; };
    if (!page.empty()) field("page=" + page);
    if (!dir.empty()) field("dir=" + dir);
    if (!tool.empty()) field("tool=" + tool);
    if (!got.empty()) field(got);
    if (repaints > 0) field("repaint");
    EXPECT_EQ(fields, c.expected) << c.argv.size() << " args, " << (c.argv.size() > 2 ? c.argv[2] : "");
  }
  winIntegrationHooks() = {};
  currentPage = Page::Home;
}
