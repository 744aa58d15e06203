#include "pdf/localoffice.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "core/base/fs.h"
#include "core/base/powershell.h"
#include "core/base/work.h"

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
};

constexpr Conversion wordConversion{
    "pdf_to_word.ps1", "Qorvanex_pdfword_", "result.docx", false,
    "Microsoft Word orqali PDF → Word bajarilmadi. Word kompyuterda o‘rnatilganini tekshiring. Texnik xato: %w",
    "Word DOCX natijasi yaroqsiz"};
constexpr Conversion powerPointConversion{
    "pdf_to_powerpoint.ps1", "Qorvanex_pdfppt_", "result.pptx", true,
    "PDF → PowerPoint bajarilmadi. Microsoft PowerPoint o‘rnatilganini tekshiring. Texnik xato: %w",
    "PowerPoint PPTX natijasi yaroqsiz"};
constexpr Conversion excelConversion{
    "pdf_to_excel.ps1", "Qorvanex_pdfexcel_", "result.xlsx", false,
    "PDF → Excel bajarilmadi. Microsoft Word va Excel o‘rnatilganini tekshiring. Texnik xato: %w",
    "Excel XLSX natijasi yaroqsiz"};

// The output of a run that exited 0; else the trimmed output, the process failure ("exit status
// N" when there is no output) or the time-out text.
Result<std::string> officeRun(const PowerShellRun& run) {
  auto out = runPowerShellScript(run);
  if (out.TimedOut) return fail(powerShellTimeoutText(run.Timeout));
  if (!out.Process) return fail(out.Process.error());
  if (out.Process->ExitCode == 0) return std::move(out.Process->Output);
  const std::string_view text = trimmed(out.Process->Output);
  if (!text.empty()) return fail(std::string(text));
  return fail("exit status " + std::to_string(out.Process->ExitCode));
}

Result<std::string> convertLocal(const Conversion& c, const std::string& pdfPath, const PowerShellEnv& env) {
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
  auto run = officeRun({c.script, std::move(args), timeout, workContext(), env.program, env.tempDir, {}});
  if (!run) return fail(wrapError(c.wording, run.error()));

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
