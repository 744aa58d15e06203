#include "core/wininteg.h"

#include <algorithm>

#include "core/base/endpoints.h"
#include "core/base/strings.h"
#include "core/base/window.h"
#include "core/shared/dialogs.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "paint/links.h"
#include "pdf/inputs.h"
#include "text/filejob.h"

namespace {
constexpr const char* latinLabel = "Dokvela - Lotinga o‘girish";
constexpr const char* cyrillicLabel = "Dokvela - Kirillga o‘girish";
constexpr const char* pdfLabel = "Dokvela bilan PDF qilish";
constexpr const char* compressLabel = "Dokvela - Siqish";

// A run that started but exited non-zero is a failure too; its output says why.
Status runOutcome(const Result<ProcessResult>& r) {
  if (!r) return fail(r.error());
  if (r->ExitCode != 0) return fail("exit status " + std::to_string(r->ExitCode));
  return {};
}
}  // namespace

const std::vector<explorerEntry>& explorerEntries() {
  static const std::vector<explorerEntry> entries = [] {
    std::vector<explorerEntry> v;
    for (const char* ext : {".docx", ".xlsx", ".pptx", ".txt"}) {
      v.push_back({ext, "DVLatin", latinLabel, "latin"});
      v.push_back({ext, "DVCyrillic", cyrillicLabel, "cyrillic"});
    }
    for (const char* ext : {".docx", ".xlsx", ".pptx", ".jpg", ".jpeg", ".png", ".bmp"})
      v.push_back({ext, "DVPDF", pdfLabel, "pdf"});
    v.push_back({".pdf", "DVCompress", compressLabel, "compress"});
    return v;
  }();
  return entries;
}

std::string explorerKey(const explorerEntry& e) {
  return "HKCU\\Software\\Classes\\SystemFileAssociations\\" + e.Ext + "\\shell\\" + e.ID;
}

std::string explorerCommandLine(std::string_view exePath, std::string_view action) {
  return "\"" + std::string(exePath) + "\" --action " + std::string(action) + " \"%1\"";
}

WinIntegrationHooks& winIntegrationHooks() {
  static WinIntegrationHooks hooks{
      [] { return Result<std::string>(std::unexpected(Error{"dastur yo‘li noma’lum"})); },
      [](const std::vector<std::string>&) {
        return Result<ProcessResult>(std::unexpected(Error{"reg.exe bu tizimda yo‘q"}));
      },
      [](const std::vector<std::string>&) { return Status(std::unexpected(Error{"rundll32.exe bu tizimda yo‘q"})); },
      [] {},
  };
  return hooks;
}

Status applyWindowsStartup(bool enable) {
  auto& h = winIntegrationHooks();
  auto exe = h.exePath();
  if (!exe) return fail(exe.error());
  std::vector<std::string> args;
  if (enable) {
    args = {"add", std::string(runKey), "/v", "Dokvela", "/t", "REG_SZ", "/d", "\"" + *exe + "\"", "/f"};
  } else {
    args = {"delete", std::string(runKey), "/v", "Dokvela", "/f"};
  }
  auto run = h.reg(args);
  auto outcome = runOutcome(run);
  if (!outcome && !enable && run) {
    auto out = asciiLower(run->Output);
    if (out.find("unable to find") != std::string::npos || out.find("topilmadi") != std::string::npos) return {};
  }
  return outcome;
}

Status runReg(const std::vector<std::string>& args) {
  auto run = winIntegrationHooks().reg(args);
  auto outcome = runOutcome(run);
  if (!outcome) {
    std::string out = run ? std::string(asciiTrim(run->Output)) : "";
    Error e = wrapError("%w", outcome.error());
    e.Message = "Explorer sozlamasi: " + out + ": " + outcome.error().Message;
    return fail(std::move(e));
  }
  return {};
}

Status setExplorer(bool enable) {
  auto& h = winIntegrationHooks();
  auto exe = h.exePath();
  if (!exe) return fail(exe.error());
  if (enable) {
    for (const auto& e : explorerEntries()) {
      auto key = explorerKey(e);
      if (auto r = runReg({"add", key, "/ve", "/t", "REG_SZ", "/d", e.Label, "/f"}); !r) return r;
      if (auto r = runReg({"add", key, "/v", "Icon", "/t", "REG_SZ", "/d", *exe + ",0", "/f"}); !r) return r;
      if (auto r = runReg({"add", key + "\\command", "/ve", "/t", "REG_SZ", "/d", explorerCommandLine(*exe, e.Action), "/f"}); !r)
        return r;
    }
    h.notifyAssociations();
    return {};
  }
  Status first;
  for (const auto& e : explorerEntries()) {
    auto key = explorerKey(e);
    if (!runOutcome(h.reg({"query", key}))) continue;  // the key is not there
    if (auto r = runReg({"delete", key, "/f"}); !r && first) first = r;
  }
  h.notifyAssociations();
  return first;
}

Status openExternalURL(std::string_view address) {
  std::string link(asciiTrim(address));
  if (link.empty()) return fail("havola bo‘sh");
  // The handler runs a program or opens a file for any other value: such a link is as good as
  // none in this build.
  if (linkKind(link) == LinkKind::None) return fail(std::string(linkNotSetText));
  return winIntegrationHooks().startRundll({"url.dll,FileProtocolHandler", link});
}

std::optional<ExplorerArgs> parseExplorerArgs(const std::vector<std::string>& argv) {
  if (argv.size() < 4 || argv[1] != "--action") return std::nullopt;
  return ExplorerArgs{argv[2], argv[3]};
}

void handleExplorerArgs(const std::vector<std::string>& argv) {
  auto args = parseExplorerArgs(argv);
  if (!args) return;
  if (const auto& check = winIntegrationHooks().checkPath)
    if (auto ok = check(args->Path); !ok) {
      showError(ok.error());
      return;
    }
  const auto& action = args->Action;
  if (action == "latin" || action == "cyrillic") {
    currentPage = Page::Home;
    direction = action == "latin" ? Direction::CyrToLat : Direction::LatToCyr;
    validateAndSetFile(args->Path);
  } else if (action == "compress") {
    currentPage = Page::PDF;
    pdfTool = PDFTool::Compress;
    addUtilityPDFFiles(compressFiles, {args->Path}, "Siqishni boshlash uchun tugmani bosing");
  } else if (action == "pdf") {
    currentPage = Page::PDF;
    if (isSupportedImage(args->Path)) {
      pdfTool = PDFTool::Images;
      addImageFiles({args->Path});
    } else {
      pdfTool = PDFTool::Office;
      addOfficeFiles({args->Path});
    }
  }
  repaintWindow();
}
