#include "pdf/localoffice.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>
#include <vector>

#include "core/base/fs.h"
#include "core/base/powershell.h"
#include "core/base/work.h"
#include "pdf/services/pdfreply.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view whiteSpace = " \t\r\n\v\f";

std::string_view trimmed(std::string_view s) {
  const size_t b = s.find_first_not_of(whiteSpace);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(whiteSpace) - b + 1);
}

std::string tempRoot(const PowerShellEnv& env) { return env.tempDir.empty() ? userTempDir() : env.tempDir; }

// Removes a folder with everything in it when the scope ends.
struct RemoveOnExit {
  fs::path path;
  ~RemoveOnExit() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

std::string randomSuffix() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(rng()));
  return buf;
}

// A new folder directly in the temporary folder whose name starts with prefix.
Result<fs::path> makeWorkFolder(const PowerShellEnv& env, std::string_view prefix) {
  const fs::path root = toPath(tempRoot(env));
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path dir = root / toPath(std::string(prefix) + randomSuffix());
    std::error_code ec;
    if (fs::create_directory(dir, ec)) return dir;
    if (ec) return fail("vaqtinchalik papka yaratilmadi: " + pathString(dir) + ": " + ec.message());
  }
  return fail("vaqtinchalik papka yaratilmadi: " + pathString(root));
}

struct Conversion {
  std::string_view script;      // embedded file name
  std::string_view folderPrefix;
  std::string_view output;      // file name in the work folder
  bool pictures{false};         // -ImgDir pages
  std::string_view wording;     // "... Texnik xato: %w"
  std::string_view invalid;
  std::string_view label;       // "PDF → Word"
  std::vector<std::string_view> apps;  // the Office applications it drives
  std::string_view needs;       // what the user must have, after "<app> kompyuterda topilmadi."
};

const Conversion wordConversion{
    "pdf_to_word.ps1", "Qorvanex_pdfword_", "result.docx", false,
    "Microsoft Word orqali PDF → Word bajarilmadi. Word kompyuterda o‘rnatilganini tekshiring. Texnik xato: %w",
    "Word DOCX natijasi yaroqsiz", "PDF → Word", {"Word"}, "PDF → Word uchun Word o‘rnatilgan bo‘lishi kerak."};
const Conversion powerPointConversion{
    "pdf_to_powerpoint.ps1", "Qorvanex_pdfppt_", "result.pptx", true,
    "PDF → PowerPoint bajarilmadi. Microsoft PowerPoint o‘rnatilganini tekshiring. Texnik xato: %w",
    "PowerPoint PPTX natijasi yaroqsiz", "PDF → PowerPoint", {"PowerPoint"},
    "PDF → PowerPoint uchun PowerPoint o‘rnatilgan bo‘lishi kerak."};
const Conversion excelConversion{
    "pdf_to_excel.ps1", "Qorvanex_pdfexcel_", "result.xlsx", false,
    "PDF → Excel bajarilmadi. Microsoft Word va Excel o‘rnatilganini tekshiring. Texnik xato: %w",
    "Excel XLSX natijasi yaroqsiz", "PDF → Excel", {"Word", "Excel"},
    "PDF → Excel uchun Word va Excel o‘rnatilgan bo‘lishi kerak."};

// The Office application that a script's exit code says is not installed (office_part.ps1).
std::string_view missingApp(const Conversion& c, int exitCode) {
  for (auto [code, app] : officeMissingExitCodes)
    if (code == exitCode && std::find(c.apps.begin(), c.apps.end(), app) != c.apps.end()) return app;
  return {};
}

std::string powerShellMissing(const Conversion& c) {
  return "Windows PowerShell kompyuterda topilmadi. " + std::string(c.label) + " uchun Windows PowerShell kerak.";
}

// The file that Office is given must be a PDF: Word opens whatever it is handed as what it is.
// The test is the one every PDF of the program passes (looksLikePDF): blanks may come first.
Status startsAsPDF(const std::string& path) {
  std::ifstream in(toPath(path), std::ios::binary);
  if (!in) return fail("faylni ochib bo‘lmadi: " + path);
  std::string head;
  char buf[4096];
  while (head.size() < 5 && (in.read(buf, sizeof buf) || in.gcount() > 0)) {
    head.append(buf, size_t(in.gcount()));
    head.erase(0, std::min(head.size(), head.find_first_not_of(" \t\r\n\v\f")));  // only the start counts
  }
  if (!looksLikePDF(head, "")) return fail(std::string(notPDFText));
  return {};
}

Result<std::string> convertLocal(const Conversion& c, const std::string& pdfPath, const PowerShellEnv& env) {
  if (auto pdf = startsAsPDF(pdfPath); !pdf) return fail(pdf.error());
  const std::string program = env.program.empty() ? powerShellProgram() : env.program;
  std::error_code ec;
  if (program.empty() || !fs::is_regular_file(toPath(program), ec)) return fail(powerShellMissing(c));
  auto dir = makeWorkFolder(env, c.folderPrefix);
  if (!dir) return fail(dir.error());
  RemoveOnExit cleanup{*dir};

  const std::string out = pathString(*dir / toPath(c.output));
  std::vector<std::string> args{"-PdfPath", pdfPath, "-OutPath", out};
  if (c.pictures) {
    args.push_back("-ImgDir");
    args.push_back(pathString(*dir / "pages"));
  }
  const auto timeout = env.timeout.count() > 0 ? env.timeout : officeRunTimeout;
  auto run = runPowerShellFile({c.script, std::move(args), timeout, workContext(), program, env.tempDir, {}});
  if (run.TimedOut) return fail(wrapError(c.wording, Error{powerShellTimeoutText(timeout)}));
  if (!run.Process) return fail(wrapError(c.wording, run.Process.error()));
  if (const int code = run.Process->ExitCode; code != 0) {
    if (auto app = missingApp(c, code); !app.empty())
      return fail("Microsoft " + std::string(app) + " kompyuterda topilmadi. " + std::string(c.needs));
    const std::string_view text = trimmed(run.Process->Output);
    return fail(wrapError(c.wording, Error{text.empty() ? "exit status " + std::to_string(code) : std::string(text)}));
  }
  // Each script leaves its output or fails: a run that ended well without it ran no script
  // (a program in PowerShell's place that is not PowerShell).
  if (!fs::exists(toPath(out), ec)) return fail(powerShellMissing(c));

  auto bytes = readFile(out);
  if (!bytes) return fail(bytes.error());
  if (!trimmed(*bytes).starts_with("PK")) return fail(std::string(c.invalid));
  return bytes;
}

}  // namespace

std::string powerShellTimeoutText(std::chrono::milliseconds timeout) {
  using namespace std::chrono;
  const std::string span = timeout % minutes(1) == milliseconds(0)
                               ? std::to_string(duration_cast<minutes>(timeout).count()) + " daqiqa"
                               : std::to_string((timeout.count() + 999) / 1000) + " soniya";
  return "PowerShell " + span + " ichida tugamadi va to‘xtatildi";
}

Result<std::string> convertPDFToWordLocal(const std::string& pdfPath, const PowerShellEnv& env) {
  return convertLocal(wordConversion, pdfPath, env);
}

Result<std::string> convertPDFToPowerPointLocal(const std::string& pdfPath, const PowerShellEnv& env) {
  return convertLocal(powerPointConversion, pdfPath, env);
}

Result<std::string> convertPDFToExcelLocal(const std::string& pdfPath, const PowerShellEnv& env) {
  return convertLocal(excelConversion, pdfPath, env);
}
