/*
 * Tests the Windows integration logic with no system access: each test builds a FakeIntegration,
 * which swaps the hooks returned by winIntegrationHooks() for fakes that record every reg.exe and
 * rundll32 run and answer from a script. Several areas are checked: the Run value for start-up,
 * the Explorer verbs (writing them in table order, deleting only the keys that exist, reading back
 * a reg.exe export, and the start-up refresh that compares that export with what the switch
 * requires), which link values the opener lets through, and how command-line actions change the
 * pages' state.
 */
#include "core/wininteg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/base/fs.h"
#include "core/base/utf.h"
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
  // Every argument list given to the reg hook, in call order; tests index into it to check the
  // exact sequence of writes.
  std::vector<Args> regRuns;
  std::vector<Args> rundllRuns;
  int notifications = 0;
  // The reply for every reg run unless a test replaces it; it gets the arguments already pushed
  // onto regRuns, so answer can read regRuns.size() to pick the failing call.
  std::function<ProcessResult(const Args&)> answer = [](const Args&) { return ProcessResult{0, ""}; };

  // The hooks capture this, so the fake must outlive every call made through them; each test
  // declares it before calling the code under test.
  FakeIntegration() {
    auto& h = winIntegrationHooks();
    // The path contains a space, which lets the tests check that written values quote it.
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

// Enabling is one add with the path in quotes and /f; disabling is one delete of the same value.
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

// Every case exits with status 1, so only the output text decides the result: a "not found" text
// while removing counts as success, while access denied, or any failure while adding, is an error.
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
    // The output is streamed so a failing case names itself.
    EXPECT_EQ(applyWindowsStartup(c.enable).has_value(), c.ok) << c.output;
  }
}

TEST(ExplorerVerbs, EnablingWritesEveryEntryInTableOrder) {
  FakeIntegration sys;
  ASSERT_TRUE(setExplorer(true));
  // 48 runs come from 16 entries times three adds each (label, Icon, command). Run 18 is therefore
  // the first add of entry 6 (18 / 3).
  ASSERT_EQ(sys.regRuns.size(), 48u);
  EXPECT_EQ(sys.notifications, 1);
  const std::string key = "HKCU\\Software\\Classes\\SystemFileAssociations\\.txt\\shell\\DVLatin";
  EXPECT_EQ(sys.regRuns[18], (Args{"add", key, "/ve", "/t", "REG_SZ", "/d", "Dokvela - Lotinga o‘girish", "/f"}));
  EXPECT_EQ(sys.regRuns[19],
            (Args{"add", key, "/v", "Icon", "/t", "REG_SZ", "/d", "C:\\Program Files\\Dokvela\\Dokvela.exe,0", "/f"}));
  EXPECT_EQ(sys.regRuns[20], (Args{"add", key + "\\command", "/ve", "/t", "REG_SZ", "/d",
                                   "\"C:\\Program Files\\Dokvela\\Dokvela.exe\" --action latin \"%1\"", "/f"}));
  // The last run writes the command of the last table entry, which shows that the order is kept to
  // the end.
  EXPECT_EQ(sys.regRuns[47][1], "HKCU\\Software\\Classes\\SystemFileAssociations\\.pdf\\shell\\DVCompress\\command");
  EXPECT_EQ(explorerEntries().size(), 16u);
}

TEST(ExplorerVerbs, EnablingStopsAtTheFirstFailureWithoutNotifying) {
  FakeIntegration sys;
  // regRuns already holds the current call here, so size 5 makes the fifth run fail and the first
  // four succeed.
  sys.answer = [&](const Args&) {
    return sys.regRuns.size() == 5 ? ProcessResult{1, "  ERROR: Access is denied.\r\n"} : ProcessResult{0, ""};
  };
  auto r = setExplorer(true);
  ASSERT_FALSE(r);
  // The error joins a fixed prefix, the trimmed output and the exit status; the padding and CRLF
  // around the output do not appear.
  EXPECT_EQ(r.error().message(), "Explorer sozlamasi: ERROR: Access is denied.: exit status 1");
  // No run follows the failure, and the shell is not told about the change.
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
  // Even after an error, the deletes that did happen are announced once.
  EXPECT_EQ(sys.notifications, 1);
}

namespace {
// A .reg string as reg.exe writes it: quoted, with its backslashes and quotes escaped.
std::string regQuoted(std::string_view text) {
  // Example: C:\a "b" becomes "C:\\a \"b\"".
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}
// The file reg.exe writes: UTF-16 with its byte-order mark.
std::string utf16File(std::string_view text) {
  // The FF FE byte-order mark, then each UTF-16 unit low byte first, e.g. 'A' (0x41) gives 41 00.
  std::string bytes = "\xFF\xFE";
  for (char16_t u : toUTF16(text)) {
    bytes += char(u & 0xFF);
    bytes += char(u >> 8);
  }
  return bytes;
}
// An export of the verbs' folder holding every verb as setExplorer(true) writes it for exe.
std::string verbsExport(std::string_view exe) {
  std::string t = "Windows Registry Editor Version 5.00\r\n\r\n";
  for (const auto& e : explorerEntries()) {
    // Drops the four-character HKCU prefix and puts the full hive name in its place, as an export
    // spells it.
    const std::string key = "HKEY_CURRENT_USER" + explorerKey(e).substr(4);
    t += "[" + key + "]\r\n@=" + regQuoted(e.Label) + "\r\n\"Icon\"=" + regQuoted(std::string(exe) + ",0") + "\r\n\r\n";
    // Each verb gives two sections: its key with label and Icon, then its command subkey.
    t += "[" + key + "\\command]\r\n@=" + regQuoted(explorerCommandLine(exe, e.Action)) + "\r\n\r\n";
  }
  return t;
}
}  // namespace

TEST(ExplorerVerbs, AnExportReadsBackItsStringValues) {
  // Mixes what the parser must keep (strings with escapes) with what it must skip (a hex value
  // spread over two lines, a dword, an unterminated string). The .TXT key checks that case is
  // folded.
  const std::string text =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Classes\\SystemFileAssociations\\.TXT\\shell\\DVLatin]\r\n"
      "@=\"Dokvela - Lotinga o‘girish\"\r\n"
      "\"Icon\"=\"C:\\\\Dasturlar\\\\Dokvela.exe,0\"\r\n"
      "\"Bin\"=hex:01,02,03,\\\r\n  04,05\r\n"
      "\"After\"=\"a \\\"quoted\\\" word\"\r\n"
      "\"Count\"=dword:00000001\r\n"
      "\"Broken\"=\"no end\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Classes\\SystemFileAssociations\\.txt\\shell\\DVLatin\\command]\r\n"
      "@=\"\\\"C:\\\\Dasturlar\\\\Dokvela.exe\\\" --action latin \\\"%1\\\"\"\r\n";
  // The same text is parsed both as UTF-16 with a BOM and as plain bytes.
  for (const std::string& file : {utf16File(text), text}) {
    const RegStrings reg = parseRegExport(file);
    // Key paths and value names come back lower-case, and the default value is keyed by the empty
    // string.
    const auto& verb = reg.at("hkey_current_user\\software\\classes\\systemfileassociations\\.txt\\shell\\dvlatin");
    EXPECT_EQ(verb, (std::map<std::string, std::string>{{"", "Dokvela - Lotinga o‘girish"},
                                                        {"icon", "C:\\Dasturlar\\Dokvela.exe,0"},
                                                        {"after", "a \"quoted\" word"}}));
    EXPECT_EQ(reg.at("hkey_current_user\\software\\classes\\systemfileassociations\\.txt\\shell\\dvlatin\\command").at(""),
              "\"C:\\Dasturlar\\Dokvela.exe\" --action latin \"%1\"");
  }
}

// At start-up the verbs are brought to the stored switch, in either direction (a change that an
// exit cut short is finished or undone), and only when the registry holds something else than
// the switch would leave; one export tells. Off, only the verbs' keys that are there are removed.
TEST(ExplorerVerbs, StartUpBringsTheVerbsToTheStoredSwitch) {
  const std::string exe = "C:\\Program Files\\Dokvela\\Dokvela.exe";
  struct Case {
    const char* what;
    bool on;
    std::string exported;  // empty: the export fails
    size_t runs;
  };
  std::string otherIcon = verbsExport(exe);
  // The last ",0" in the export is the Icon of the last verb, so exactly one value differs.
  otherIcon.replace(otherIcon.rfind(",0"), 2, ",1");
  std::string oneMissing = verbsExport(exe);
  // Cuts the export at the first .pptx section, so every verb from there to the end is absent.
  oneMissing.erase(oneMissing.find("[HKEY_CURRENT_USER\\Software\\Classes\\SystemFileAssociations\\.pptx"));
  const std::string header = "Windows Registry Editor Version 5.00\r\n\r\n";
  // A verb with its label and without its command: the write an exit cut short.
  const std::string halfWritten = header + "[HKEY_CURRENT_USER\\Software\\Classes\\SystemFileAssociations\\.docx\\shell\\DVLatin]\r\n@=\"Dokvela - Lotinga o‘girish\"\r\n\r\n";
  const std::string others = header + "[HKEY_CURRENT_USER\\Software\\Classes\\SystemFileAssociations\\.docx\\shell\\Print]\r\n@=\"Chop etish\"\r\n\r\n";
  // The run counts break down as follows. On, 1 is the export alone and 48 are the rewrites. Off
  // with a usable export, only the verbs it shows are queried and deleted (16 + 16, or 16 + 1).
  // When the export fails, all 16 are queried.
  const Case cases[] = {
      {"on, all in place", true, verbsExport(exe), 1},
      {"on, another program's path", true, verbsExport("D:\\Eski\\Dokvela.exe"), 1 + 48},
      {"on, one value differs", true, otherIcon, 1 + 48},
      {"on, some verbs missing", true, oneMissing, 1 + 48},
      {"on, a verb half written", true, halfWritten, 1 + 48},
      {"on, the export fails", true, "", 1 + 48},
      {"off, no verb there", false, others, 1},
      {"off, every verb there", false, verbsExport(exe), 1 + 16 + 16},
      {"off, a verb half written", false, halfWritten, 1 + 16 + 1},
      {"off, the export fails", false, "", 1 + 16},
  };
  const std::filesystem::path folder = toPath(userTempDir()) / "Qorvanex";
  for (const Case& c : cases) {
    // What exports that an exit cut short left; another file stays.
    std::filesystem::create_directories(folder);
    // Names that match the temporary-export pattern must be gone before the export runs, while
    // registry.reg.keep must survive.
    ASSERT_TRUE(writeFile(pathString(folder / "registry.reg.~a1b2c3.tmp"), "half"));
    ASSERT_TRUE(writeFile(pathString(folder / "registry.reg.~ffff.tmp"), ""));
    ASSERT_TRUE(writeFile(pathString(folder / "registry.reg.keep"), "x"));
    FakeIntegration sys;
    std::string exportedTo;
    sys.answer = [&](const Args& a) {
      if (a[0] == "query") {  // the keys of the export are there
        // A key counts as present only if the scripted export has a section for it; a failed
        // export means nothing is present.
        const bool there = !c.exported.empty() && c.exported.find("[HKEY_CURRENT_USER" + a[1].substr(4) + "]") != std::string::npos;
        return there ? ProcessResult{0, ""} : ProcessResult{1, "reg: Unable to find the specified registry key"};
      }
      if (a[0] != "export") return ProcessResult{0, ""};
      // The third argument is the file reg.exe is told to write; the test checks later that it is
      // deleted.
      exportedTo = a[2];
      EXPECT_FALSE(std::filesystem::exists(folder / "registry.reg.~a1b2c3.tmp")) << "stale exports are removed first";
      EXPECT_FALSE(std::filesystem::exists(folder / "registry.reg.~ffff.tmp"));
      if (c.exported.empty()) return ProcessResult{1, "reg: Unable to find the specified registry key"};
      // Written as UTF-16, the way reg.exe writes its exports.
      EXPECT_TRUE(writeFile(a[2], utf16File(c.exported)));
      return ProcessResult{0, ""};
    };
    ASSERT_TRUE(refreshExplorer(c.on)) << c.what;
    ASSERT_EQ(sys.regRuns.size(), c.runs) << c.what;
    EXPECT_EQ(sys.regRuns[0], (Args{"export", std::string(explorerRoot), exportedTo, "/y"}));
    // The shell is notified exactly when something was added or deleted.
    EXPECT_EQ(sys.notifications, c.runs > 1 ? 1 : 0) << c.what;
    EXPECT_FALSE(std::filesystem::exists(toPath(exportedTo))) << "the export's file is removed";
    EXPECT_TRUE(std::filesystem::exists(folder / "registry.reg.keep"));
    if (c.runs > 1) EXPECT_EQ(sys.regRuns[1][0], c.on ? "add" : "query") << c.what;
    // Switching on never deletes and switching off never adds.
    for (const Args& a : sys.regRuns) EXPECT_TRUE(c.on ? a[0] != "delete" : a[0] != "add") << c.what;
  }
  // Removes the file the test itself created, which the code under test must leave alone.
  std::filesystem::remove(folder / "registry.reg.keep");
}

// The Run entry at start-up: written while the switch is on; removed while it is off only when
// it is there.
TEST(WindowsStartup, StartUpBringsTheRunEntryToTheStoredSwitch) {
  struct Case {
    bool on, there;
    std::vector<std::string> verbs;
  };
  // On always adds without a query first. Off queries, and deletes only when the value is there.
  for (const Case& c : std::vector<Case>{{true, false, {"add"}},
                                         {true, true, {"add"}},
                                         {false, true, {"query", "delete"}},
                                         {false, false, {"query"}}}) {
    FakeIntegration sys;
    sys.answer = [&](const Args& a) {
      return a[0] == "query" && !c.there ? ProcessResult{1, "reg: Unable to find the specified registry key"}
                                         : ProcessResult{0, ""};
    };
    ASSERT_TRUE(refreshWindowsStartup(c.on));
    std::vector<std::string> verbs;
    for (const Args& a : sys.regRuns) {
      verbs.push_back(a[0]);
      // Every run, query, add or delete, targets the Run key.
      EXPECT_EQ(a[1], runKey);
    }
    EXPECT_EQ(verbs, c.verbs) << c.on << c.there;
  }
}

TEST(OpenExternalURL, BlankLinksStartNothing) {
  FakeIntegration sys;
  // Empty and whitespace-only values fail with one message and start nothing.
  for (const char* blank : {"", "   ", "\t\n"}) {
    auto r = openExternalURL(blank);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "havola bo‘sh");
  }
  EXPECT_TRUE(sys.rundllRuns.empty());
  // The surrounding spaces are trimmed before the value reaches rundll32.
  ASSERT_TRUE(openExternalURL("  tel:+998901234567 "));
  EXPECT_EQ(sys.rundllRuns, (std::vector<Args>{{"url.dll,FileProtocolHandler", "tel:+998901234567"}}));
}

// The handler runs programs and opens files for anything but a web or phone link: such a value
// starts nothing, in every build, and its card says the link is not set.
TEST(OpenExternalURL, OnlyWebAndPhoneLinksReachTheHandler) {
  FakeIntegration sys;
  // All of these are refused: paths, UNC shares, file:, environment variables, script and settings
  // schemes, a bare host, a scheme-relative path, and https without "//".
  for (const char* value : {R"(C:\Windows\System32\calc.exe)", R"(\\198.51.100.7\share\x.exe)",
                            "file:C:/Users/Public/x.exe", R"(%SystemRoot%\System32\cmd.exe)", "javascript:alert(1)",
                            "t.me/Norvelin", "//198.51.100.7/share/x.exe", "ms-settings:", "https:example.uz"}) {
    auto r = openExternalURL(value);
    ASSERT_FALSE(r) << value;
    EXPECT_EQ(r.error().message(), linkNotSetText) << value;
  }
  EXPECT_TRUE(sys.rundllRuns.empty());
  // The scheme is matched without regard to case.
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
  // p.PNG has an upper-case extension and still selects the images tool.
  const std::string docx = make("a.docx"), txt = make("a.txt"), pdf = make("a.pdf"), png = make("p.PNG");
  const std::string missing = files.file("missing.docx");
  struct Case {
    Args argv;
    std::string expected;
  };
  // Three cases change nothing: a missing path and a differently cased flag. A missing file shows
  // only an error box. An unknown action only repaints, and a trailing extra argument is ignored.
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
  // Stands in for the file check: any path containing "missing" fails with that text.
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
  // The two marks differ in every field, so any value an action writes differs from at least one
  // of them.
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
      // Collects the error boxes and list contents of this run; got keeps only the last run's
      // items.
      auto add = [&](const std::string& s) { got += (got.empty() ? "" : " ") + s; };
      FakeWindow window;
      // Error boxes are captured as text instead of being shown, and the reply is 1.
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
      // Only the last run's window is counted.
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
  // Puts the hooks and the page back so later tests start from defaults.
  winIntegrationHooks() = {};
  currentPage = Page::Home;
}
