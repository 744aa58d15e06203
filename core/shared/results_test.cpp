#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>

#include "core/base/process.h"
#include "core/shared/results.h"
#include "core/shared/settings_test_env.h"
#include "core/shared/window_state.h"

namespace {
const std::string S(downloadSuffix);
}

TEST(ResultNames, BrandedDownloadName) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"hisobot.pdf", "hisobot" + S + ".pdf"},
      {"hujjat.docx", "hujjat" + S + ".docx"},
      {"arxiv.tar.gz", "arxiv.tar" + S + ".gz"},
      {"README", "README" + S},
      {"  hisobot.pdf \n", "hisobot" + S + ".pdf"},
      {"C:\\Users\\u\\Desktop\\hisobot.pdf", "hisobot" + S + ".pdf"},
      {"/home/u/papka.v2/xat.txt", "xat" + S + ".txt"},
      {"C:\\papka\\", "papka" + S},
      {"hisobot" + S + ".pdf", "hisobot" + S + ".pdf"},
      {"C:\\d\\a" + S + " (2).pdf", "a" + S + " (2).pdf"},
      // names from services lose what Windows forbids
      {"bad:na*me?.pdf", "badname" + S + ".pdf"},
      {"CON.pdf", "_CON" + S + ".pdf"},
  };
  for (const auto& c : cases) EXPECT_EQ(brandedDownloadName(c.in), c.out) << c.in;
}

TEST(ResultNames, SafeFileName) {
  struct Case {
    std::string in;
    const char* out;
  } cases[] = {
      {"hisobot.pdf", "hisobot.pdf"},
      {"Ўзбекистон ‘xat’.docx", "Ўзбекистон ‘xat’.docx"},
      {"a\\b/c:d*e?f\"g<h>i|j.pdf", "abcdefghij.pdf"},
      {"../../etc/passwd", "....etcpasswd"},
      {std::string("tab\there\nnul") + '\0' + "x\x7f.pdf", "tabherenulx.pdf"},
      {"trailing. . .", "trailing"},
      {"con", "_con"},
      {"NUL.txt", "_NUL.txt"},
      {"aux .tar.gz", "_aux .tar.gz"},
      {"COM1.pdf", "_COM1.pdf"},
      {"lpt9", "_lpt9"},
      {"COM0.pdf", "COM0.pdf"},
      {"CONSOLE.pdf", "CONSOLE.pdf"},
      {"COM10", "COM10"},
      {"LPT¹.pdf", "_LPT¹.pdf"},
      {"???", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(safeFileName(c.in), c.out) << c.in;
  EXPECT_EQ(safeFileName("***", "natija.pdf"), "natija.pdf");
  EXPECT_EQ(safeFileName("", "na:tija.pdf"), "natija.pdf");
}

TEST(UniquePath, FirstFreeVariant) {
  TempDir d;
  EXPECT_EQ(uniquePath(d.file("a.pdf")).value(), d.file("a.pdf"));
  ASSERT_TRUE(writeFile(d.file("a.pdf"), "1"));
  EXPECT_EQ(uniquePath(d.file("a.pdf")).value(), d.file("a (1).pdf"));
  ASSERT_TRUE(writeFile(d.file("a (1).pdf"), "2"));
  EXPECT_EQ(uniquePath(d.file("a.pdf")).value(), d.file("a (2).pdf"));

  std::filesystem::create_directory(toPath(d.file("papka.v2")));
  std::string noExt = d.file("papka.v2") + "/hisobot";
  ASSERT_TRUE(writeFile(noExt, "x"));
  EXPECT_EQ(uniquePath(noExt).value(), noExt + " (1)");

  // A dangling link is taken too: writing there would create its target.
  std::filesystem::create_symlink(toPath(d.file("nowhere")), toPath(d.file("link.pdf")));
  EXPECT_EQ(uniquePath(d.file("link.pdf")).value(), d.file("link (1).pdf"));
}

TEST(UniquePath, AllNamesTakenIsAnErrorAndNothingIsOverwritten) {
  TempDir d;
  ASSERT_TRUE(writeFile(d.file("b.pdf"), "original"));
  for (int n = 1; n <= 999; ++n) ASSERT_TRUE(writeFile(d.file("b (" + std::to_string(n) + ").pdf"), std::to_string(n)));
  auto r = uniquePath(d.file("b.pdf"));
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message().find("b.pdf"), std::string::npos);
  EXPECT_EQ(readFile(d.file("b.pdf")).value(), "original");
  EXPECT_EQ(readFile(d.file("b (999).pdf")).value(), "999");

  std::filesystem::remove(toPath(d.file("b (999).pdf")));
  EXPECT_EQ(uniquePath(d.file("b.pdf")).value(), d.file("b (999).pdf"));
}

TEST_F(SettingsFolderTest, WriteUserResultRecordsTheAction) {
  struct Case {
    std::optional<std::string_view> action;
    bool pdfPage;
    PDFTool tool;
    const char* recorded;
  } cases[] = {
      {std::nullopt, true, PDFTool::Compress, "PDF: compress"},
      {std::nullopt, false, PDFTool::Compress, "Transliteratsiya"},
      {std::nullopt, true, PDFTool::OCR, "PDF: ocr"},
      {"Rasm → PDF", true, PDFTool::Images, "Rasm → PDF"},
      {"PDF OCR", false, PDFTool::Images, "PDF OCR"},
  };
  int i = 0;
  for (const auto& c : cases) {
    currentPage = c.pdfPage ? Page::PDF : Page::Text;
    pdfTool = c.tool;
    std::string path = dir_.file("natija" + std::to_string(i++) + ".pdf");
    ASSERT_TRUE(writeUserResult(path, "%PDF-1.7 body", c.action));
    EXPECT_EQ(read(path), "%PDF-1.7 body");
    ASSERT_FALSE(proSettings.History.empty());
    EXPECT_EQ(proSettings.History[0].Path, path);
    EXPECT_EQ(proSettings.History[0].Action, c.recorded);
  }
  EXPECT_EQ(decodePro(read(proPath())).History.size(), std::size(cases));

  // A failed write returns the write's error and records nothing.
  auto before = proSettings.History.size();
  auto r = writeUserResult(dir_.file("missing/folder/x.pdf"), "x", "PDF OCR");
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message().find("missing/folder/x.pdf"), std::string::npos);
  EXPECT_EQ(proSettings.History.size(), before);
}

// A save that cannot be written there says so in Uzbek, names the user's own file (never the
// temporary one beside it) and keeps the system's words as the detail; it leaves nothing behind.
TEST_F(SettingsFolderTest, AFailedSaveNamesTheUsersFileAndSaysWhatToDo) {
  ASSERT_TRUE(writeFile(dir_.file("fayl"), "x"));
  const std::string missing = dir_.file("yoq/natija.docx"), underAFile = dir_.file("fayl/natija.docx");
  const struct {
    std::string path;
    int code;
  } folders[] = {{missing, ENOENT}, {underAFile, ENOTDIR}};
  for (const auto& f : folders) {
    auto r = writeUserResult(f.path, "PK body", "Transliteratsiya");
    ASSERT_FALSE(r) << f.path;
    EXPECT_EQ(r.error().message(), "Bu papkaga yozib bo‘lmaydi. “natija.docx” faylini boshqa papkaga saqlang.\n\n"
                                   "Texnik ma’lumot: faylni yozib bo‘lmadi: " + f.path + ": " + std::strerror(f.code));
    EXPECT_TRUE(proSettings.History.empty());
  }
  // A folder that takes new files, but not this one (a folder of the same name is in the way):
  // the system's words alone, naming the user's file, and no probe or scratch left in the folder.
  const std::string folder = dir_.file("natijalar");
  std::filesystem::create_directories(toPath(folder + "/hisobot.pdf/ichida"));
  auto r = writeUserResult(folder + "/hisobot.pdf", "%PDF-1.7", "PDF vositalari");
  ASSERT_FALSE(r);
  EXPECT_FALSE(r.error().message().starts_with("Bu papkaga")) << r.error().message();
  EXPECT_NE(r.error().message().find(folder + "/hisobot.pdf"), std::string::npos) << r.error().message();
  EXPECT_EQ(r.error().message().find(".tmp"), std::string::npos) << r.error().message();
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(toPath(folder))) entries += e.path().filename() != "hisobot.pdf";
  EXPECT_EQ(entries, 0u);
}

// The files in folder, by name, with their contents.
static std::map<std::string, std::string> filesIn(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(toPath(folder)))
    files[pathString(e.path().filename())] = readFile(pathString(e.path())).value_or("<unreadable>");
  return files;
}

TEST_F(SettingsFolderTest, ResultOverAnExistingFileReplacesItOnlyWhenComplete) {
  const std::string folder = dir_.file("natijalar");
  std::filesystem::create_directory(toPath(folder));
  const std::string target = folder + "/hisobot.pdf";
  const std::string old = "%PDF-1.4 the user's earlier result";
  ASSERT_TRUE(writeFile(target, old));
  ASSERT_TRUE(writeFile(target + ".tmp", "the user's own file"));  // never taken for scratch
  const std::string big(64 * 1024, 'x');

  // Killed in the middle of the write (a crash, a power cut): the old file is whole.
  // Then the disk is full (the write fails): an error, the old file whole, no scratch left.
  for (bool killed : {true, false}) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (!killed) std::signal(SIGXFSZ, SIG_IGN);
      rlimit lim{4096, 4096};
      setrlimit(RLIMIT_FSIZE, &lim);
      auto r = writeUserResult(target, big, "PDF vositalari");
      _exit(r ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (killed)
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
    else
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "status " << status;
    auto files = filesIn(folder);
    EXPECT_EQ(files[pathString(toPath(target).filename())], old) << killed;
    if (!killed) {
      EXPECT_EQ(files, (std::map<std::string, std::string>{{"hisobot.pdf", old}, {"hisobot.pdf.tmp", "the user's own file"}}));
    }
    // A killed process leaves its scratch file; nothing else does.
    for (const auto& [name, bytes] : files)
      if (name != "hisobot.pdf" && name != "hisobot.pdf.tmp") std::filesystem::remove(toPath(folder + "/" + name));
  }

  // A complete write replaces it; only the target changed.
  ASSERT_TRUE(writeUserResult(target, big, "PDF vositalari"));
  EXPECT_EQ(filesIn(folder), (std::map<std::string, std::string>{{"hisobot.pdf", big}, {"hisobot.pdf.tmp", "the user's own file"}}));
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(OpenInExplorer, PassesSelectAndThePathAsTwoArguments) {
  std::vector<std::vector<std::string>> started;
  resultHooks().startExplorer = [&](const std::vector<std::string>& args) { started.push_back(args); };
  openInExplorer("C:\\Hujjatlar\\a b & \"c\".pdf");
  resultHooks().startExplorer = nullptr;
  openInExplorer("C:\\x.pdf");  // nothing to start it with: ignored
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], (std::vector<std::string>{"/select,", "C:\\Hujjatlar\\a b & \"c\".pdf"}));
}

// Explorer ends the path of "/select," at a comma unless it is in quotes: every path that has a
// comma or a blank reaches it quoted, the switch never.
TEST(OpenInExplorer, TheCommandLineKeepsEveryPathWhole) {
  struct Case {
    const char* path;
    const char* line;
  };
  const Case cases[] = {
      {R"(C:\Hujjatlar\hisobot.pdf)", R"(explorer.exe /select, C:\Hujjatlar\hisobot.pdf)"},
      {R"(C:\Hujjatlar\hisobot,2026.pdf)", R"(explorer.exe /select, "C:\Hujjatlar\hisobot,2026.pdf")"},
      {R"(C:\a,b\c,d.pdf)", R"(explorer.exe /select, "C:\a,b\c,d.pdf")"},
      {R"(C:\Hujjatlar\a b.pdf)", R"(explorer.exe /select, "C:\Hujjatlar\a b.pdf")"},
      {R"(C:\a, b\x.pdf)", R"(explorer.exe /select, "C:\a, b\x.pdf")"},
      {R"(C:\papka,\)", R"(explorer.exe /select, "C:\papka,\\")"},
      {R"(\\server\share,1\x.pdf)", R"(explorer.exe /select, "\\server\share,1\x.pdf")"},
      {"C:\\O‘zbek,fayl.docx", "explorer.exe /select, \"C:\\O‘zbek,fayl.docx\""},
      {R"(C:\a;b=c&d%1.pdf)", R"(explorer.exe /select, C:\a;b=c&d%1.pdf)"},
  };
  for (const auto& c : cases) EXPECT_EQ(windowsCommandLine("explorer.exe", explorerSelectArgs(c.path)), c.line) << c.path;
}
