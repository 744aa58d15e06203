/*
 * Keeps the Run entry and the Explorer verbs in step with the stored switches by running reg.exe
 * through winIntegrationHooks(), and turns a verb's command-line action into page and tool state.
 * explorerEntries, explorerKey and explorerCommandLine define every verb; setExplorer writes or
 * deletes them, while explorerVerbsInPlace and anyExplorerVerb compare them against a parsed
 * export. refreshExplorer reads one export through exportedStrings and parseRegExport, and calls
 * setExplorer only when the registry differs from the wanted state. Every reg.exe run passes
 * through runOutcome, so a non-zero exit counts as a failure.
 */
#include "core/wininteg.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/base/strings.h"
#include "core/base/utf.h"
#include "core/base/window.h"
#include "core/shared/dialogs.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "paint/links.h"
#include "pdf/inputs.h"
#include "text/filejob.h"

namespace {
// These labels are the menu text. explorerVerbsInPlace compares them byte for byte, so changing
// one makes refreshExplorer rewrite every verb at the next start.
constexpr const char* latinLabel = "Dokvela - Lotinga o‘girish";
constexpr const char* cyrillicLabel = "Dokvela - Kirillga o‘girish";
constexpr const char* pdfLabel = "Dokvela bilan PDF qilish";
constexpr const char* compressLabel = "Dokvela - Siqish";

// A run that started but exited non-zero is a failure too; its output says why.
Status runOutcome(const Result<ProcessResult>& r) {
  // reg.exe could not be run at all, so its own error is passed on unchanged.
  if (!r) return fail(r.error());
  if (r->ExitCode != 0) return fail("exit status " + std::to_string(r->ExitCode));
  return {};
}
}  // namespace

const std::vector<explorerEntry>& explorerEntries() {
  // Built once, on the first call. Each of the four text types gets latin then cyrillic (8
  // entries), then seven pdf entries and one compress entry follow: 16 in all, written in this
  // order.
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

// For example, {".pdf", "DVCompress"} gives
// HKCU\Software\Classes\SystemFileAssociations\.pdf\shell\DVCompress.
std::string explorerKey(const explorerEntry& e) {
  return "HKCU\\Software\\Classes\\SystemFileAssociations\\" + e.Ext + "\\shell\\" + e.ID;
}

// For exe C:\a\b.exe and action latin this is "C:\a\b.exe" --action latin "%1". Explorer replaces
// %1 with the file, so parseExplorerArgs finds the action in argv[2] and the file in argv[3].
std::string explorerCommandLine(std::string_view exePath, std::string_view action) {
  return "\"" + std::string(exePath) + "\" --action " + std::string(action) + " \"%1\"";
}

WinIntegrationHooks& winIntegrationHooks() {
  // These defaults fail or do nothing until start-up or a test assigns real hooks.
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
    // /f overwrites an existing value without a prompt; the path is quoted so that spaces in it
    // survive.
    args = {"add", std::string(runKey), "/v", "Dokvela", "/t", "REG_SZ", "/d", "\"" + *exe + "\"", "/f"};
  } else {
    args = {"delete", std::string(runKey), "/v", "Dokvela", "/f"};
  }
  auto run = h.reg(args);
  auto outcome = runOutcome(run);
  // Only when removing, and only when reg.exe actually ran, output that says the value is missing
  // counts as success. This lets "off" be applied any number of times.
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
    // If reg.exe never started there is no output, which gives "Explorer sozlamasi: : <error>".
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
      // Each verb takes three writes: the key's default value (the label), Icon, and the command's
      // default value. The first failure returns at once, leaving earlier verbs written and the
      // shell not notified.
      if (auto r = runReg({"add", key, "/ve", "/t", "REG_SZ", "/d", e.Label, "/f"}); !r) return r;
      if (auto r = runReg({"add", key, "/v", "Icon", "/t", "REG_SZ", "/d", *exe + ",0", "/f"}); !r) return r;
      if (auto r = runReg({"add", key + "\\command", "/ve", "/t", "REG_SZ", "/d", explorerCommandLine(*exe, e.Action), "/f"}); !r)
        return r;
    }
    h.notifyAssociations();
    return {};
  }
  // first starts as success, and `!r && first` records only the first failure while the loop goes
  // on deleting the remaining keys.
  Status first;
  for (const auto& e : explorerEntries()) {
    auto key = explorerKey(e);
    // A failed query is taken to mean the key is absent, so no delete is attempted.
    if (!runOutcome(h.reg({"query", key}))) continue;  // the key is not there
    if (auto r = runReg({"delete", key, "/f"}); !r && first) first = r;
  }
  h.notifyAssociations();
  return first;
}

namespace {
// A key as an export names it, lower-cased: "HKCU\..." is written "HKEY_CURRENT_USER\...".
std::string exportedKeyName(std::string_view key) {
  // For example, "HKCU\Software\X" becomes "hkey_current_user\software\x"; other roots are only
  // lower-cased.
  constexpr std::string_view hkcu = "HKCU\\";
  std::string k(key);
  if (k.starts_with(hkcu)) k = "HKEY_CURRENT_USER\\" + k.substr(hkcu.size());
  return asciiLower(k);
}

// The quoted string that starts at line[i], its escapes undone; i moves past its closing quote.
std::optional<std::string> regFileString(std::string_view line, size_t& i) {
  std::string out;
  for (++i; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      ++i;
      return out;
    }
    if (c == '\\' && i + 1 < line.size()) {
      c = line[++i];
      c = c == 'n' ? '\n' : c == 'r' ? '\r' : c == '0' ? '\0' : c;
    }
    out += c;
  }
  return std::nullopt;
}

// The export's text as UTF-8.
std::string regFileText(std::string_view bytes) {
  // UTF-16LE after its byte-order mark; an odd trailing byte is dropped, so 7 bytes give 2 code
  // units.
  if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) {
    std::u16string units((bytes.size() - 2) / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
      units[i] = char16_t(uint8_t(bytes[2 + 2 * i]) | uint8_t(bytes[3 + 2 * i]) << 8);
    return fromUTF16(units);
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return std::string(bytes);
}

// The string values under key, read by one reg.exe export into a file of the program's own.
// The files of exports that an exit cut short are removed first: the caller holds the lock of the
// integration's changes, so no other copy's export is going.
Result<RegStrings> exportedStrings(std::string_view key) {
  // Errors from creating or listing the folder are ignored; the export itself then reports any
  // real problem.
  const std::filesystem::path folder = toPath(userTempDir()) / "Qorvanex";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = pathString(it->path().filename());
    std::error_code ignored;
    if (name.starts_with("registry.reg.~") && name.ends_with(".tmp")) std::filesystem::remove(it->path(), ignored);
  }
  const std::string file = tempNameBeside(pathString(folder / "registry.reg"));
  const Status ran = runOutcome(winIntegrationHooks().reg({"export", std::string(key), file, "/y"}));
  // The read is capped at 16 << 20 = 16777216 bytes.
  Result<std::string> bytes = ran ? readFile(file, size_t(16) << 20) : Result<std::string>(fail(ran.error()));
  // The export file is removed whether or not it was read.
  std::filesystem::remove(toPath(file), ec);
  if (!bytes) return fail(bytes.error());
  return parseRegExport(*bytes);
}
}  // namespace

RegStrings parseRegExport(std::string_view fileBytes) {
  const std::string text = regFileText(fileBytes);
  RegStrings out;
  // Points into out's inner map. std::map keeps references valid when later keys are inserted.
  std::map<std::string, std::string>* values = nullptr;
  bool continued = false;  // hex data goes on over lines that end in a backslash
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (continued) {
      continued = line.ends_with('\\');
      continue;
    }
    if (line.starts_with('[') && line.ends_with(']')) {
      // A repeated section header reuses the same inner map.
      values = &out[asciiLower(line.substr(1, line.size() - 2))];
      continue;
    }
    if (!values || line.empty()) continue;
    // i = 1 is the position after '@', the default value, whose name stays "".
    size_t i = 1;
    std::string name;
    if (line[0] == '"') {
      i = 0;
      auto n = regFileString(line, i);
      if (!n) continue;
      name = asciiLower(*n);
    } else if (line[0] != '@') {
      continue;
    }
    if (i >= line.size() || line[i] != '=') continue;
    // Only a quoted string that ends exactly at the line's end is stored. Other types such as hex:
    // or dword: are skipped, and a trailing backslash means the following lines belong to the same
    // value. For example, "Icon"="C:\\p.exe,0" stores values["icon"] = C:\p.exe,0.
    if (++i < line.size() && line[i] == '"') {
      if (auto v = regFileString(line, i); v && i == line.size()) (*values)[name] = std::move(*v);
    } else {
      continued = line.ends_with('\\');
    }
  }
  return out;
}

bool explorerVerbsInPlace(const RegStrings& reg, std::string_view exe) {
  // The names are looked up in lower case, as parseRegExport stores them; "" is the default value.
  auto holds = [&](const std::string& key, const std::string& value, const std::string& text) {
    auto k = reg.find(exportedKeyName(key));
    if (k == reg.end()) return false;
    auto v = k->second.find(value);
    return v != k->second.end() && v->second == text;
  };
  for (const auto& e : explorerEntries()) {
    const std::string key = explorerKey(e);
    if (!holds(key, "", e.Label) || !holds(key, "icon", std::string(exe) + ",0") ||
        !holds(key + "\\command", "", explorerCommandLine(exe, e.Action)))
      return false;
  }
  return true;
}

bool anyExplorerVerb(const RegStrings& reg) {
  for (const auto& e : explorerEntries())
    if (reg.contains(exportedKeyName(explorerKey(e))) || reg.contains(exportedKeyName(explorerKey(e) + "\\command")))
      return true;
  return false;
}

Status refreshExplorer(bool on) {
  auto exe = winIntegrationHooks().exePath();
  if (!exe) return fail(exe.error());
  // A failed export leaves now empty, which falls through to setExplorer(on).
  const auto now = exportedStrings(explorerRoot);
  if (now && (on ? explorerVerbsInPlace(*now, *exe) : !anyExplorerVerb(*now))) return {};
  return setExplorer(on);
}

Status refreshWindowsStartup(bool on) {
  if (on) return applyWindowsStartup(true);
  // A failed query means there is nothing to remove, so the result is success without a delete.
  if (!runOutcome(winIntegrationHooks().reg({"query", std::string(runKey), "/v", "Dokvela"}))) return {};  // not there
  return applyWindowsStartup(false);
}

Status openExternalURL(std::string_view address) {
  std::string link(asciiTrim(address));
  if (link.empty()) return fail("havola bo‘sh");
  // The handler runs a program or opens a file for any other value: such a link is as good as
  // none in this build.
  if (linkKind(link) == LinkKind::None) return fail(std::string(linkNotSetText));
  // rundll32 is started without waiting, so an error inside the handler is not reported here.
  return winIntegrationHooks().startRundll({"url.dll,FileProtocolHandler", link});
}

std::optional<ExplorerArgs> parseExplorerArgs(const std::vector<std::string>& argv) {
  // For example, {"dv.exe", "--action", "latin", "C:\f.docx"}; any further arguments are ignored.
  if (argv.size() < 4 || argv[1] != "--action") return std::nullopt;
  return ExplorerArgs{argv[2], argv[3]};
}

void handleExplorerArgs(const std::vector<std::string>& argv) {
  auto args = parseExplorerArgs(argv);
  if (!args) return;
  // With checkPath unset, the path is used unchecked.
  if (const auto& check = winIntegrationHooks().checkPath)
    if (auto ok = check(args->Path); !ok) {
      showError(ok.error());
      return;
    }
  const auto& action = args->Action;
  if (action == "latin" || action == "cyrillic") {
    currentPage = Page::Home;
    // "latin" means converting from Cyrillic to Latin, and "cyrillic" the reverse.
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
  // An unknown action changes no state, but the window is still repainted.
  repaintWindow();
}
