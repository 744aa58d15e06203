// The local Office conversions against a shell stand-in for PowerShell: it logs its arguments,
// keeps a copy of the script it was given, and does what the second line of the PDF says.
#include "pdf/localoffice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "core/base/embedded.h"
#include "core/base/fs.h"
#include "core/base/powershell.h"
#include "core/base/work.h"
#include "tests/test_env.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The program's arguments are written one per line to args.log beside it, and $7 (the script path,
// after the six fixed PowerShell flags) is copied to script.copy. The remaining arguments are read
// as name/value pairs. The parent of -OutPath goes to work.log. The second line of the PDF then
// picks the behaviour: "fail" prints padded text, which convertLocal trims to "Office topilmadi";
// exit codes 3, 4 and 5 match officeMissingExitCodes; "silent" exits 6, which is not in that
// table; "nooutput" exits 0 without writing anything; "hang" sleeps 30 s, so only a kill ends it
// in time.
constexpr const char* standin = R"SH(#!/bin/sh
dir=$(dirname "$0")
printf '%s\n' "$@" > "$dir/args.log"
cp "$7" "$dir/script.copy"
shift 7
while [ $# -gt 0 ]; do
  case "$1" in
    -PdfPath) pdf="$2" ;;
    -OutPath) out="$2" ;;
    -ImgDir) img="$2" ;;
  esac
  shift 2
done
printf '%s' "$(dirname "$out")" > "$dir/work.log"
case "$(sed -n 2p "$pdf")" in
  fail) printf '  Office topilmadi\n  ' ; exit 1 ;;
  silent) exit 6 ;;
  noword) echo Word.Application topilmadi >&2 ; exit 3 ;;
  noexcel) echo Excel.Application topilmadi >&2 ; exit 4 ;;
  nopowerpoint) echo PowerPoint.Application topilmadi >&2 ; exit 5 ;;
  notzip) echo "hello" > "$out" ;;
  spaced) printf ' \nPK\003\004rest' > "$out" ;;
  nooutput) ;;
  hang) exec sleep 30 ;;
  *) printf 'PK\003\004body' > "$out" ;;
esac
)SH";

// Each fixture owns its TempDir and uses it both as env.tempDir and as the home of the program.
// Work folders and the Qorvanex/scripts folder are therefore made inside it, where expectClean can
// look for them.
struct Fixture {
  TempDir dir;
  PowerShellEnv env;
  Fixture() {
    env.program = dir.file("powershell");
    env.tempDir = dir.path();
    EXPECT_TRUE(writeFile(env.program, standin));
    // The script runner must be able to execute the file, so it is given owner read, write and
    // execute permissions.
    fs::permissions(env.program, fs::perms::owner_all);
  }
  std::string pdf(const std::string& mode) {
    // The space in the name checks that the path reaches the program as one argument. Every call
    // rewrites the same file, so a fixture holds one PDF at a time.
    const std::string p = dir.file("in put.pdf");
    // The first line lets the file pass startsAsPDF, and the mode is the second line, which the
    // script reads with sed -n 2p.
    EXPECT_TRUE(writeFile(p, "%PDF-1.4\n" + mode + "\n"));
    return p;
  }
  // A file that cannot be read gives an empty string, so the comparisons that use it fail.
  std::string read(const char* name) { return readFile(dir.file(name)).value_or(""); }
  // Nothing a run makes is left behind: no script in the scripts folder, no work folder.
  void expectClean() {
    // The throwing overload of is_empty needs the folder to exist, so expectClean is only called
    // after a run that reached the script runner.
    EXPECT_TRUE(fs::is_empty(toPath(dir.file("Qorvanex/scripts"))));
    // All three work-folder prefixes start with "Qorvanex_pdf", so this one test covers every
    // conversion.
    for (const auto& e : fs::directory_iterator(toPath(dir.path())))
      EXPECT_FALSE(pathString(e.path().filename()).starts_with("Qorvanex_pdf")) << pathString(e.path());
  }
};

// The text is split at '\n' and a trailing empty piece is dropped. For example, "a\nb\n" gives
// {"a","b"}: at goes 0 → 2 → 4, which equals the size. "a\n\nb" keeps the empty middle line.
std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < s.size()) {
    size_t nl = s.find('\n', at);
    out.push_back(s.substr(at, nl - at));
    at = nl == std::string::npos ? s.size() : nl + 1;
  }
  return out;
}

using Convert = Result<std::string> (*)(const std::string&, const PowerShellEnv&);
// These are the expected values of each Conversion table entry, kept separately, so a change there
// must be repeated here. The wording field is the text in front of the run's error, without the
// %w.
struct Case {
  Convert convert;
  const char* script;
  const char* prefix;
  const char* output;
  const char* wording;
  const char* invalid;
};
// The order is Word, PowerPoint, Excel, and cases[0] is used below as the Word conversion.
const Case cases[] = {
    {convertPDFToWordLocal, "pdf_to_word.ps1", "Qorvanex_pdfword_", "result.docx",
     "Microsoft Word orqali PDF → Word bajarilmadi. Word kompyuterda o‘rnatilganini tekshiring. Texnik xato: ",
     "Word DOCX natijasi yaroqsiz"},
    {convertPDFToPowerPointLocal, "pdf_to_powerpoint.ps1", "Qorvanex_pdfppt_", "result.pptx",
     "PDF → PowerPoint bajarilmadi. Microsoft PowerPoint o‘rnatilganini tekshiring. Texnik xato: ",
     "PowerPoint PPTX natijasi yaroqsiz"},
    {convertPDFToExcelLocal, "pdf_to_excel.ps1", "Qorvanex_pdfexcel_", "result.xlsx",
     "PDF → Excel bajarilmadi. Microsoft Word va Excel o‘rnatilganini tekshiring. Texnik xato: ",
     "Excel XLSX natijasi yaroqsiz"},
};

}  // namespace

TEST(LocalOffice, EachConversionRunsItsScriptWithTheNamedParameters) {
  for (const Case& c : cases) {
    Fixture f;
    const std::string pdf = f.pdf("ok");
    auto r = c.convert(pdf, f.env);
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, "PK\003\004body");

    const auto args = lines(f.read("args.log"));
    // There are six fixed flags, the script path and the four -PdfPath/-OutPath items, which makes
    // 11. PowerPoint adds -ImgDir and its value, which makes 13.
    ASSERT_GE(args.size(), 11u) << c.script;
    const std::vector<std::string> head(args.begin(), args.begin() + 6);
    EXPECT_EQ(head, (std::vector<std::string>{"-NoLogo", "-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-File"}));
    const fs::path script = toPath(args[6]);
    // The runner writes the embedded script into Qorvanex/scripts under env.tempDir, under a name
    // that ends in "_" plus the embedded name.
    EXPECT_EQ(pathString(script.parent_path()), pathString(toPath(f.dir.file("Qorvanex/scripts"))));
    EXPECT_TRUE(pathString(script.filename()).ends_with(std::string("_") + c.script)) << pathString(script);
    EXPECT_EQ(script.extension(), ".ps1");
    const auto text = powerShellScriptText(c.script);
    ASSERT_TRUE(text && !text->empty()) << c.script;
    // The copy the program received must equal the embedded text, byte for byte.
    EXPECT_EQ(f.read("script.copy"), *text);

    const std::string work = f.read("work.log");
    // The work folder is made directly in env.tempDir, not deeper.
    EXPECT_EQ(pathString(toPath(work).parent_path()), pathString(toPath(f.dir.path())));
    EXPECT_TRUE(pathString(toPath(work).filename()).starts_with(c.prefix)) << work;
    std::vector<std::string> params(args.begin() + 7, args.end());
    std::vector<std::string> want{"-PdfPath", pdf, "-OutPath", pathString(toPath(work) / c.output)};
    // Only the PowerPoint conversion sets pictures; here it is recognised by its output name.
    if (std::string(c.output) == "result.pptx") {
      want.push_back("-ImgDir");
      want.push_back(pathString(toPath(work) / "pages"));
    }
    EXPECT_EQ(params, want) << c.script;
    f.expectClean();
  }
}

// "fail" checks that the output is trimmed before it is wrapped. "silent" has no output, so the
// message falls back to "exit status 6". "notzip" writes "hello", which does not start with "PK".
TEST(LocalOffice, FailuresCarryTheConversionsWording) {
  for (const Case& c : cases) {
    struct Want {
      const char* mode;
      std::string message;
    };
    const Want wants[] = {
        {"fail", std::string(c.wording) + "Office topilmadi"},
        {"silent", std::string(c.wording) + "exit status 6"},
        {"notzip", c.invalid},
    };
    for (const Want& w : wants) {
      Fixture f;
      auto r = c.convert(f.pdf(w.mode), f.env);
      ASSERT_FALSE(r) << w.mode;
      EXPECT_EQ(r.error().message(), w.message);
      f.expectClean();
    }
  }
}

TEST(LocalOffice, OutputChecks) {
  Fixture f;
  auto spaced = convertPDFToWordLocal(f.pdf("spaced"), f.env);
  ASSERT_TRUE(spaced) << spaced.error().message();
  // Only the trimmed copy is checked for "PK", so the leading blanks stay in the returned bytes.
  EXPECT_EQ(*spaced, " \nPK\003\004rest");  // accepted, returned untrimmed
  f.expectClean();
}

// What is missing is said when it is known: Office (the script's exit code), or PowerShell (no
// program, or one that ends well without running the script), each without "bajarilmadi", which
// the PDF job puts in front once.
TEST(LocalOffice, AMissingOfficeOrPowerShellIsNamed) {
  const std::string word = "Microsoft Word kompyuterda topilmadi. ", excel = "Microsoft Excel kompyuterda topilmadi. ",
                    powerPoint = "Microsoft PowerPoint kompyuterda topilmadi. ";
  struct Want {
    Convert convert;
    const char* mode;
    std::string message;
  };
  // The Excel conversion drives Word, so "noword" names Word for it. Exit code 4 names Excel,
  // which the Word conversion does not drive, so that case falls through to the wording. The text
  // the script wrote to standard error then appears in the message. "nooutput" ends with 0 but
  // leaves no file, which is reported as PowerShell missing.
  const Want wants[] = {
      {convertPDFToWordLocal, "noword", word + "PDF → Word uchun Word o‘rnatilgan bo‘lishi kerak."},
      {convertPDFToExcelLocal, "noword", word + "PDF → Excel uchun Word va Excel o‘rnatilgan bo‘lishi kerak."},
      {convertPDFToExcelLocal, "noexcel", excel + "PDF → Excel uchun Word va Excel o‘rnatilgan bo‘lishi kerak."},
      {convertPDFToPowerPointLocal, "nopowerpoint",
       powerPoint + "PDF → PowerPoint uchun PowerPoint o‘rnatilgan bo‘lishi kerak."},
      // An application the conversion does not drive is not named for it.
      {convertPDFToWordLocal, "noexcel", std::string(cases[0].wording) + "Excel.Application topilmadi"},
      {convertPDFToWordLocal, "nooutput", "Windows PowerShell kompyuterda topilmadi. PDF → Word uchun Windows PowerShell kerak."},
      {convertPDFToExcelLocal, "nooutput",
       "Windows PowerShell kompyuterda topilmadi. PDF → Excel uchun Windows PowerShell kerak."},
  };
  for (const Want& w : wants) {
    Fixture f;
    auto r = w.convert(f.pdf(w.mode), f.env);
    ASSERT_FALSE(r) << w.mode;
    EXPECT_EQ(r.error().message(), w.message);
    // Both positions are npos, or they are the same place, so no extra "bajarilmadi" is put in
    // front of the message.
    EXPECT_EQ(r.error().message().find("bajarilmadi"), w.message.find("bajarilmadi"));
    f.expectClean();
  }

  // A program path that is not a regular file fails before any work folder is made or anything
  // starts, so args.log is never written.
  Fixture f;
  f.env.program = f.dir.file("no-such-powershell");
  auto r = convertPDFToPowerPointLocal(f.pdf("ok"), f.env);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "Windows PowerShell kompyuterda topilmadi. PDF → PowerPoint uchun Windows PowerShell kerak.");
  EXPECT_FALSE(fs::exists(toPath(f.dir.file("args.log"))));
}

// Office opens whatever it is handed as what it is: a file that does not begin "%PDF-" never
// reaches it; blanks before it are allowed, as for every other PDF of the program.
TEST(LocalOffice, OnlyAPDFIsHandedToOffice) {
  // The cases are an empty file, "%PDF" with no dash, blanks only, text in front of the marker,
  // blanks and then "%PDF" with no dash, a ZIP, and RTF. Each must fail with notPDFText before the
  // program runs.
  for (const char* content : {"", "%PDF", " \n\t", "<html>%PDF-1.4", " \n%PDF", "PK\003\004word/document.xml", "{\\rtf1 %PDF-"}) {
    for (const Case& c : cases) {
      Fixture f;
      const std::string path = f.dir.file("hisobot.pdf");
      ASSERT_TRUE(writeFile(path, content));
      auto r = c.convert(path, f.env);
      ASSERT_FALSE(r) << content;
      EXPECT_EQ(r.error().message(), notPDFText) << content;
      EXPECT_FALSE(fs::exists(toPath(f.dir.file("args.log")))) << "PowerShell ran for " << content;
    }
  }
  // The 5000 spaces cover more than one 4096-byte read. The first chunk is all blanks and is
  // erased completely, because find_first_not_of gives npos and min turns that into the size. The
  // second read then brings 904 spaces and "%PDF-1.7\n", and after trimming, head holds 9 bytes,
  // which ends the loop.
  for (const std::string& blanks : {std::string("\n"), std::string(" \r\n\t\f"), std::string(5000, ' ')}) {
    for (const Case& c : cases) {
      Fixture f;
      const std::string path = f.dir.file("hisobot.pdf");
      ASSERT_TRUE(writeFile(path, blanks + "%PDF-1.7\n"));
      auto r = c.convert(path, f.env);
      EXPECT_TRUE(r) << blanks.size() << ": " << r.error().message();
      EXPECT_TRUE(fs::exists(toPath(f.dir.file("args.log")))) << blanks.size();
    }
  }
  Fixture f;
  // The ifstream cannot open the file, so the error names the path and nothing runs.
  auto r = convertPDFToWordLocal(f.dir.file("absent.pdf"), f.env);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "faylni ochib bo‘lmadi: " + f.dir.file("absent.pdf"));
}

TEST(LocalOffice, CancellingTheJobKillsPowerShell) {
  Fixture f;
  // A job is registered first, so that its cancellation token is the one the run watches.
  ASSERT_TRUE(startWork("PDF: convert", {}));
  // After 300 ms, the job is cancelled under workMu, long before the 30 s sleep in "hang" would
  // end.
  std::thread canceller([] {
    std::this_thread::sleep_for(300ms);
    std::lock_guard lock(workMu);
    workState->cancel();
  });
  auto r = convertPDFToWordLocal(f.pdf("hang"), f.env);
  canceller.join();
  EXPECT_TRUE(finishWork());
  ASSERT_FALSE(r);
  // A cancellation stays a Cancelled error and is not wrapped in the wording.
  EXPECT_TRUE(r.error().is(ErrorKind::Cancelled));
  f.expectClean();
}

TEST(LocalOffice, AStuckRunIsKilledAtItsTimeOut) {
  // 10 minutes divide evenly into minutes, so the text reads "10 daqiqa". For 1 s, 1000 % 60000 is
  // not 0, so (1000+999)/1000 gives "1 soniya", and 1500 ms would give 2.
  EXPECT_EQ(powerShellTimeoutText(officeRunTimeout), "PowerShell 10 daqiqa ichida tugamadi va to‘xtatildi");
  for (const Case& c : cases) {
    Fixture f;
    f.env.timeout = 1s;
    auto r = c.convert(f.pdf("hang"), f.env);
    ASSERT_FALSE(r) << c.script;
    EXPECT_EQ(r.error().message(), std::string(c.wording) + "PowerShell 1 soniya ichida tugamadi va to‘xtatildi");
    // A run ended by its time-out is reported as a failure, not as a cancellation.
    EXPECT_FALSE(r.error().is(ErrorKind::Cancelled));
    f.expectClean();
  }
}

TEST(LocalOffice, EveryScriptQuitsItsOfficeInAFinallyBlock) {
  // Quitting only in the try and catch blocks misses a stopped pipeline; the finally block runs
  // on every way out.
  struct Want {
    const char* script;
    std::vector<std::string> quits;
  } wants[] = {
      {"pdf_to_word.ps1", {"$doc.Close(0)", "$word.Quit()"}},
      {"pdf_to_powerpoint.ps1", {"$pres.Close()", "$ppt.Quit()"}},
      {"pdf_to_excel.ps1", {"$book.Close($false)", "$excel.Quit()", "$doc.Close(0)", "$word.Quit()"}},
  };
  for (const Want& w : wants) {
    const auto bytes = embeddedFile(w.script);
    const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // rfind takes the last finally block in the script. The block runs up to the next "\n}\n", or
    // to the end of the text when there is none.
    const size_t fin = text.rfind("\n} finally {\n");
    ASSERT_NE(fin, std::string::npos) << w.script;
    const std::string block = text.substr(fin, text.find("\n}\n", fin + 1) - fin);
    for (const auto& q : w.quits) EXPECT_NE(block.find(q), std::string::npos) << w.script << ": " << q;
    // The COM objects must also be released inside that block.
    EXPECT_NE(block.find("ReleaseComObject"), std::string::npos) << w.script;
  }
}

// Automation runs a document's macros unless told not to: each Office application that opens the
// user's file is told so first. The exit codes that name a missing application are the same in
// the scripts and in the program.
TEST(LocalOffice, TheScriptsOpenTheFileWithMacrosOffAndNameAMissingOffice) {
  struct Want {
    const char* script;
    // A name with no Assert-OfficeApp line is found at npos, which fails the comparison with
    // firstStart.
    std::vector<std::string> apps;               // asserted before anything starts
    std::vector<std::pair<std::string, std::string>> disabledBefore;  // setting, then the call it must precede
  } wants[] = {
      {"pdf_to_word.ps1",
       {"Word"},
       {{"$word.AutomationSecurity = $msoAutomationSecurityForceDisable", "$word.Documents.Open("}}},
      {"pdf_to_excel.ps1",
       {"Word", "Excel"},
       {{"$word.AutomationSecurity = $msoAutomationSecurityForceDisable", "$word.Documents.Open("},
        {"$excel.AutomationSecurity = $msoAutomationSecurityForceDisable", "$excel.Workbooks.Add("}}},
      {"pdf_to_powerpoint.ps1", {"PowerPoint"}, {}},
  };
  for (const Want& w : wants) {
    const auto text = powerShellScriptText(w.script);
    ASSERT_TRUE(text) << w.script;
    // The constant must be defined with the value 3 that the settings below use.
    EXPECT_NE(text->find("$msoAutomationSecurityForceDisable = 3\n"), std::string::npos) << w.script;
    // Office starts at whichever comes first: the first COM object creation or the first
    // Wait-Operation call.
    const size_t firstStart = std::min(text->find("New-Object -ComObject"), text->find("Wait-Operation ("));
    for (const auto& app : w.apps) {
      const size_t at = text->find("Assert-OfficeApp '" + app + ".Application'\n");
      EXPECT_LT(at, firstStart) << w.script << ": " << app;
    }
    for (const auto& [setting, call] : w.disabledBefore) {
      // A missing setting is found at npos, so it fails as if it came after the call.
      const size_t at = text->find(setting), opened = text->find(call);
      ASSERT_NE(opened, std::string::npos) << w.script << ": " << call;
      EXPECT_LT(at, opened) << w.script << ": " << setting;
    }
  }
  const auto part = embeddedFile("office_part.ps1");
  const std::string partText(reinterpret_cast<const char*>(part.data()), part.size());
  // Each pair must appear in office_part.ps1 in map form; for example, {3, "Word"} requires
  // "'Word.Application' = 3".
  for (auto [code, app] : officeMissingExitCodes)
    EXPECT_NE(partText.find("'" + std::string(app) + ".Application' = " + std::to_string(code)), std::string::npos) << app;
}
