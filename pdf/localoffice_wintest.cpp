// The local Office conversions under Wine, against the stand-in powershell.exe in the system
// folder: real packages, each failure's wording, cancellation, and nothing left behind.
#include "pdf/localoffice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "core/base/fs.h"
#include "core/base/powershell.h"
#include "core/base/process.h"
#include "core/base/work.h"
#include "core/base/zip.h"
#include "tests/standin_install_win.h"
#include "tests/test_env.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class LocalOfficeWin : public ::testing::Test {
 protected:
  // The program is installed once for the whole suite, and an empty string means it was installed.
  static void SetUpTestSuite() { ASSERT_EQ(installPowerShellStandIn(), ""); }
  TempDir dir;
  std::string pdf() {
    // The name has spaces, quotes and an ampersand, to check that the path is passed as a single
    // argument.
    const std::string p = dir.file("Hisobot ‘yillik’ & 2026.pdf");
    EXPECT_TRUE(writeFile(p, "%PDF-1.4\n%%EOF\n"));
    return p;
  }
  // What a run leaves in the temporary folder: scripts and work folders.
  static size_t leftovers() {
    // The script folder and the user's temporary folder are shared with other runs, so the tests
    // compare counts before and after instead of expecting zero.
    size_t n = 0;
    std::error_code ec;
    const fs::path temp = toPath(userTempDir());
    // The error_code overload gives an end iterator when the folder cannot be opened, so such a
    // folder counts as zero.
    for (const auto& e : fs::directory_iterator(toPath(powerShellScriptFolder()), ec))
      n += pathString(e.path().filename()).ends_with(".ps1");
    for (const auto& e : fs::directory_iterator(temp, ec)) n += pathString(e.path().filename()).starts_with("Qorvanex_pdf");
    return n;
  }
};

// The names of a ZIP package's entries; empty when the bytes are no ZIP.
std::vector<std::string> entries(const std::string& bytes) {
  // The names are read through libzip from the bytes in memory.
  std::vector<std::string> names;
  auto z = openZipBytes(bytes);
  if (!z) return names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z->get(), 0); ++i) names.push_back(zip_get_name(z->get(), i, 0));
  return names;
}

bool contains(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

}  // namespace

// These tests pass an empty env, so convertLocal takes this system-folder path as its program.
TEST_F(LocalOfficeWin, PowerShellIsStartedFromTheSystemFolder) {
  EXPECT_EQ(powerShellProgram(), systemToolPath("WindowsPowerShell\\v1.0\\powershell.exe"));
  EXPECT_TRUE(powerShellProgram().ends_with("\\system32\\WindowsPowerShell\\v1.0\\powershell.exe")) << powerShellProgram();
}

TEST_F(LocalOfficeWin, EachConversionGivesARealPackage) {
  const size_t before = leftovers();
  const std::string log = dir.file("args.log");
  // The arguments of every run in this test are expected in the log file that is read after the
  // loop.
  ScopedStandIn standIn("ok", log);
  const std::string source = pdf();
  struct Case {
    Result<std::string> (*convert)(const std::string&, const PowerShellEnv&);
    const char* part;
    const char* output;
  };
  const Case cases[] = {{convertPDFToWordLocal, "word/document.xml", "\\result.docx"},
                        {convertPDFToPowerPointLocal, "ppt/presentation.xml", "\\result.pptx"},
                        {convertPDFToExcelLocal, "xl/workbook.xml", "\\result.xlsx"}};
  for (const Case& c : cases) {
    // The default env means the system PowerShell, userTempDir() and officeRunTimeout.
    auto r = c.convert(source, {});
    ASSERT_TRUE(r) << r.error().message();
    // A real package has to contain the main part of its format, not just begin with "PK".
    EXPECT_TRUE(contains(entries(*r), c.part)) << c.part;
  }
  // The path with spaces, quotes and an ampersand reached PowerShell as one argument.
  const std::string args = readFile(log).value_or("");
  // The log has one argument per line, so the whole source path has to sit on one line between
  // -PdfPath and -OutPath.
  EXPECT_NE(args.find("-PdfPath\n" + source + "\n-OutPath\n"), std::string::npos) << args;
  for (const Case& c : cases) EXPECT_NE(args.find(std::string(c.output) + "\n"), std::string::npos) << c.output;
  // The PowerPoint run must have passed its pages folder as -ImgDir.
  EXPECT_NE(args.find("\\pages\n--"), std::string::npos);
  // Every script and work folder made by the three runs is gone again.
  EXPECT_EQ(leftovers(), before);
}

TEST_F(LocalOfficeWin, FailuresShowTheirWording) {
  const size_t before = leftovers();
  const std::string source = pdf();
  struct Case {
    const char* mode;
    Result<std::string> (*convert)(const std::string&, const PowerShellEnv&);
    std::string message;
  };
  // These two are the texts in front of "Texnik xato:" for the Word and Excel conversions.
  const std::string word = "Microsoft Word orqali PDF → Word bajarilmadi. Word kompyuterda o‘rnatilganini tekshiring. Texnik xato: ";
  const std::string excel = "PDF → Excel bajarilmadi. Microsoft Word va Excel o‘rnatilganini tekshiring. Texnik xato: ";
  // "silent" exits 1 here and "missing" reports the script's own message. "noscript" ends with 0
  // and no output, which convertLocal reports as PowerShell missing.
  const Case cases[] = {
      {"fail", convertPDFToWordLocal,
       word + "New-Object : Retrieving the COM class factory for component failed due to the following error: 80040154 Class not registered."},
      {"silent", convertPDFToExcelLocal, excel + "exit status 1"},
      {"missing", convertPDFToPowerPointLocal,
       "PDF → PowerPoint bajarilmadi. Microsoft PowerPoint o‘rnatilganini tekshiring. Texnik xato: PPTX natija yaratilmadi."},
      {"notzip", convertPDFToExcelLocal, "Excel XLSX natijasi yaroqsiz"},
      {"notzip", convertPDFToWordLocal, "Word DOCX natijasi yaroqsiz"},
      // What is missing, when it is known.
      {"noword", convertPDFToWordLocal,
       "Microsoft Word kompyuterda topilmadi. PDF → Word uchun Word o‘rnatilgan bo‘lishi kerak."},
      {"noexcel", convertPDFToExcelLocal,
       "Microsoft Excel kompyuterda topilmadi. PDF → Excel uchun Word va Excel o‘rnatilgan bo‘lishi kerak."},
      {"nopowerpoint", convertPDFToPowerPointLocal,
       "Microsoft PowerPoint kompyuterda topilmadi. PDF → PowerPoint uchun PowerPoint o‘rnatilgan bo‘lishi kerak."},
      {"noscript", convertPDFToWordLocal,
       "Windows PowerShell kompyuterda topilmadi. PDF → Word uchun Windows PowerShell kerak."},
  };
  for (const Case& c : cases) {
    ScopedStandIn standIn(c.mode);
    auto r = c.convert(source, {});
    // Wine now and then fails to start a process at all ("Internal error"); that is the
    // emulator, not the wording under test, so such a run is tried once more.
    if (!r && r.error().message().find("dasturni ishga tushirib bo‘lmadi") != std::string::npos) r = c.convert(source, {});
    ASSERT_FALSE(r) << c.mode;
    EXPECT_EQ(r.error().message(), c.message);
  }
  EXPECT_EQ(leftovers(), before);
}

TEST_F(LocalOfficeWin, CancellingTheJobKillsAHangingRun) {
  const size_t before = leftovers();
  ScopedStandIn standIn("hang");
  ASSERT_TRUE(startWork("PDF: convert", {}));
  std::thread canceller([] {
    // After a 1 s delay, the job is cancelled under workMu while "hang" is still running.
    std::this_thread::sleep_for(1s);
    std::lock_guard lock(workMu);
    workState->cancel();
  });
  auto r = convertPDFToWordLocal(pdf(), {});
  canceller.join();
  EXPECT_TRUE(finishWork());
  ASSERT_FALSE(r);
  // The error's message is printed if the kind is wrong, to show what the run reported instead.
  EXPECT_TRUE(r.error().is(ErrorKind::Cancelled)) << r.error().message();
  EXPECT_EQ(leftovers(), before);
}

TEST_F(LocalOfficeWin, AStuckRunIsKilledAtItsTimeOutAndReported) {
  const size_t before = leftovers();
  ScopedStandIn standIn("hang");
  PowerShellEnv env;
  // 3000 ms is not a whole number of minutes, so (3000+999)/1000 gives "3 soniya" in the message.
  env.timeout = 3s;
  auto r = convertPDFToExcelLocal(pdf(), env);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "PDF → Excel bajarilmadi. Microsoft Word va Excel o‘rnatilganini tekshiring. Texnik xato: "
                                 "PowerShell 3 soniya ichida tugamadi va to‘xtatildi");
  EXPECT_EQ(leftovers(), before);  // killed, so its script and work folder could be removed
}
