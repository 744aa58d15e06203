#include "pdf/localoffice.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "core/base/embedded.h"
#include "core/base/fs.h"
#include "core/base/process.h"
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

// Removes a path with everything in it when the scope ends.
struct RemoveOnExit {
  fs::path path;
  bool all{false};
  ~RemoveOnExit() {
    std::error_code ec;
    if (all)
      fs::remove_all(path, ec);
    else
      fs::remove(path, ec);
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

Result<std::string> convertLocal(const Conversion& c, const std::string& pdfPath, const PowerShellEnv& env) {
  auto dir = makeWorkFolder(env, c.folderPrefix);
  if (!dir) return fail(dir.error());
  RemoveOnExit cleanup{*dir, true};

  const std::string out = pathString(*dir / toPath(c.output));
  std::vector<std::string> args{"-PdfPath", pdfPath, "-OutPath", out};
  if (c.pictures) {
    args.push_back("-ImgDir");
    args.push_back(pathString(*dir / "pages"));
  }
  const auto script = embeddedFile(c.script);
  auto run = runPowerShellFile(std::string_view(reinterpret_cast<const char*>(script.data()), script.size()), args, env);
  if (!run) return fail(wrapError(c.wording, run.error()));

  auto bytes = readFile(out);
  if (!bytes) return fail(bytes.error());
  if (!trimmed(*bytes).starts_with("PK")) return fail(std::string(c.invalid));
  return bytes;
}

}  // namespace

std::string powerShellProgram(const PowerShellEnv& env) {
  if (!env.program.empty()) return env.program;
  return systemToolPath("WindowsPowerShell\\v1.0\\powershell.exe");
}

std::string powerShellTimeoutText(std::chrono::milliseconds timeout) {
  using namespace std::chrono;
  const std::string span = timeout % minutes(1) == milliseconds(0)
                               ? std::to_string(duration_cast<minutes>(timeout).count()) + " daqiqa"
                               : std::to_string((timeout.count() + 999) / 1000) + " soniya";
  return "PowerShell " + span + " ichida tugamadi va to‘xtatildi";
}

std::vector<std::string> powerShellArgs(std::string_view scriptPath) {
  return {"-NoLogo", "-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-File", std::string(scriptPath)};
}

Result<std::string> runPowerShellFile(std::string_view script, const std::vector<std::string>& args,
                                      const PowerShellEnv& env) {
  const fs::path folder = toPath(tempRoot(env)) / "Qorvanex" / "scripts";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail("skriptlar papkasi yaratilmadi: " + pathString(folder) + ": " + ec.message());
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec, ec);

  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch()).count();
  const fs::path scriptPath = folder / ("office_" + std::to_string(ns) + ".ps1");
  if (auto w = writeFile(pathString(scriptPath), script); !w) return fail(w.error());
  RemoveOnExit cleanup{scriptPath, false};
  fs::permissions(scriptPath, fs::perms::owner_read | fs::perms::owner_write, ec);

  std::vector<std::string> all = powerShellArgs(pathString(scriptPath));
  all.insert(all.end(), args.begin(), args.end());
  const auto timeout = env.timeout.count() > 0 ? env.timeout : officeRunTimeout;
  const auto started = std::chrono::steady_clock::now();
  auto r = runProcess({powerShellProgram(env), all, timeout, workContext()});
  if (!r) {
    // A failure to start comes at once; only the time-out ends a run this late.
    if (!r.error().is(ErrorKind::Cancelled) && std::chrono::steady_clock::now() - started >= timeout)
      return fail(powerShellTimeoutText(timeout));
    return fail(r.error());
  }
  if (r->ExitCode == 0) return std::move(r->Output);
  const std::string_view text = trimmed(r->Output);
  if (!text.empty()) return fail(std::string(text));
  return fail("exit status " + std::to_string(r->ExitCode));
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
