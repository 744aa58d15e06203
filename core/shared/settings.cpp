#include "core/shared/settings.h"

#include <filesystem>
#include <optional>
#include <utility>
#include <nlohmann/json.hpp>

#include "core/base/folder_lock.h"
#include "core/base/fs.h"
#include "core/base/strings.h"
#include "core/base/json_decode.h"
#include "core/base/path.h"
#include "core/shared/integration_queue.h"

using ojson = nlohmann::ordered_json;

AppSettings appSettings;
ProSettings proSettings;
std::mutex proMu;
Direction direction{Direction::LatToCyr};
PDFTool pdfTool{PDFTool::Images};
PDFMode imagePDFMode{PDFMode::Combined};
PDFMode officePDFMode{PDFMode::Combined};
Compression compressionLevel{Compression::Recommended};
ConvertTarget pdfConvertTarget{ConvertTarget::JPG};
std::string updateAddressSetting;
SettingsHooks& settingsHooks() {
  static SettingsHooks hooks;
  return hooks;
}

std::vector<Exception> defaultRules() {
  return {
      {"Tovmir", "Товмир", "Ism-familiya"},
      {"Zarvon", "Зарвон", "Ism-familiya"},
      {"Chorvil", "Чорвил", "Ism-familiya"},
      {"Bahrivon", "Баҳривон", "Ism-familiya"},
      {"O‘zbekiston", "Ўзбекистон", "Tashkilot / joy"},
      {"BMT", "БМТ", "Qisqartma"},
      {"AI", "СИ", "Qisqartma"},
  };
}

AppSettings defaultSettings() { return AppSettings{}; }

namespace {

// The choice stored under key when its code is one of the field's; else the field keeps its
// value (the default), as with a missing key or a value of another type.
template <class E>
void decodeChoice(const ojson& j, const char* key, E& field) {
  std::string stored;
  decodeField(j, key, stored);
  field = parseChoice<E>(stored).value_or(field);
}

std::string dump(const ojson& j) {
  // Invalid UTF-8 in a text (a path, say) becomes U+FFFD rather than failing the whole save.
  return j.dump(2, ' ', false, ojson::error_handler_t::replace);
}

ojson parseSettingsObject(std::string_view bytes) {
  auto j = ojson::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return ojson::object();
  return j;
}

bool isJSONObject(std::string_view bytes) {
  auto j = ojson::parse(bytes.begin(), bytes.end(), nullptr, false);
  return !j.is_discarded() && j.is_object();
}

// professional.json could not be read or parsed and is not yet moved aside (under proMu).
bool proBroken = false;
// What to tell the user about it, once.
std::string proNotice;

// What this copy last read from or wrote to a settings file: the base of its next save's merge.
template <class R>
struct Synced {
  std::string path;
  R record;
};
std::optional<Synced<ProSettings>> proSynced;        // under proMu
std::optional<Synced<AppSettings>> settingsSynced;  // UI thread

// The lock of the folder that holds path, shared with the other running copies.
Result<FolderLock> lockFolderOf(std::string_view path) {
  return FolderLock::acquire(pathString(toPath(path).parent_path()), settingsLockWait);
}

// The file as it is now: nothing when there is none; an error when it is there but cannot be read.
Result<std::optional<std::string>> currentBytes(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::symlink_status(toPath(path), ec).type() == std::filesystem::file_type::not_found)
    return std::optional<std::string>();
  auto bytes = readFile(path);
  if (!bytes) return fail(bytes.error());
  return std::optional<std::string>(std::move(*bytes));
}

std::string brokenStamp() {
  return localTimeText("%Y%m%d-%H%M%S");
}

// Moves the damaged file aside; false (and it stays pending) when that fails.
bool rescueBrokenPro(const std::string& path) {
  const std::string aside = brokenProPath(path, brokenStamp());
  std::error_code ec;
  std::filesystem::rename(toPath(path), toPath(aside), ec);
  if (ec && std::filesystem::symlink_status(toPath(path), ec).type() != std::filesystem::file_type::not_found) {
    proNotice = "Sozlamalar fayli o‘qilmadi: " + path + ". U o‘zgarmasligi uchun sozlamalar va tarix hozircha saqlanmaydi.";
    return false;
  }
  proBroken = false;
  proNotice = "Sozlamalar fayli o‘qilmadi va " + aside + " nomi bilan saqlab qo‘yildi. Dastur standart sozlamalar bilan ishlaydi.";
  return true;
}

}  // namespace

static void decodeRecordJSON(const ojson& v, Exception& e) {
  decodeField(v, "latin", e.Latin);
  decodeField(v, "cyrillic", e.Cyrillic);
  decodeField(v, "category", e.Category);
}

static void decodeRecordJSON(const ojson& v, HistoryItem& h) {
  decodeField(v, "path", h.Path);
  decodeField(v, "action", h.Action);
  decodeField(v, "at", h.At);
}

void validateSettings(AppSettings& s) { s.AddTelegramSuffix = true; }

AppSettings decodeSettings(std::string_view bytes) {
  AppSettings s = defaultSettings();
  ojson j = parseSettingsObject(bytes);
  decodeChoice(j, "default_direction", s.DefaultDirection);
  decodeField(j, "auto_save", s.AutoSave);
  decodeField(j, "open_folder_after_save", s.OpenFolderAfterSave);
  decodeField(j, "remember_last_folder", s.RememberLastFolder);
  decodeField(j, "add_telegram_suffix", s.AddTelegramSuffix);
  decodeField(j, "launch_at_windows_startup", s.LaunchAtWindowsStartup);
  decodeChoice(j, "default_pdf_tool", s.DefaultPDFTool);
  if (s.DefaultPDFTool == PDFTool::OCR) s.DefaultPDFTool = defaultSettings().DefaultPDFTool;  // never a start-up tool
  decodeChoice(j, "image_pdf_mode", s.ImagePDFMode);
  decodeChoice(j, "office_pdf_mode", s.OfficePDFMode);
  decodeChoice(j, "compression_level", s.CompressionLevel);
  decodeChoice(j, "pdf_convert_target", s.PDFConvertTarget);
  decodeField(j, "last_folder", s.LastFolder);
  validateSettings(s);
  return s;
}

std::string encodeSettings(const AppSettings& s) {
  ojson j = ojson::object();
  j["default_direction"] = codeOf(s.DefaultDirection);
  j["auto_save"] = s.AutoSave;
  j["open_folder_after_save"] = s.OpenFolderAfterSave;
  j["remember_last_folder"] = s.RememberLastFolder;
  j["add_telegram_suffix"] = s.AddTelegramSuffix;
  j["launch_at_windows_startup"] = s.LaunchAtWindowsStartup;
  j["default_pdf_tool"] = codeOf(s.DefaultPDFTool);
  j["image_pdf_mode"] = codeOf(s.ImagePDFMode);
  j["office_pdf_mode"] = codeOf(s.OfficePDFMode);
  j["compression_level"] = codeOf(s.CompressionLevel);
  j["pdf_convert_target"] = codeOf(s.PDFConvertTarget);
  j["last_folder"] = s.LastFolder;
  return dump(j);
}

ProSettings decodePro(std::string_view bytes, size_t* droppedRules) {
  ProSettings p;  // a fresh rule list every time
  ojson j = parseSettingsObject(bytes);
  decodeField(j, "smart", p.Smart);
  decodeField(j, "protect_links", p.ProtectLinks);
  decodeField(j, "protect_caps", p.ProtectCaps);
  decodeField(j, "rules", p.Rules);
  const size_t dropped = std::erase_if(p.Rules, [](const Exception& e) { return !exceptionFits(e); });
  if (droppedRules) *droppedRules = dropped;
  decodeField(j, "theme", p.Theme);
  decodeField(j, "hotkeys", p.Hotkeys);
  p.HotkeysWanted = p.Hotkeys;
  decodeField(j, "explorer", p.Explorer);
  decodeField(j, "auto_update", p.AutoUpdate);
  decodeField(j, "update_url", p.UpdateURL);
  if (const ojson* h = findJSONKey(j, "history"); h && h->is_array() && decodeJSON(*h, p.History))
    p.HistoryRecorded = true;
  return p;
}

std::string encodePro(const ProSettings& p) {
  ojson j = ojson::object();
  j["smart"] = p.Smart;
  j["protect_links"] = p.ProtectLinks;
  j["protect_caps"] = p.ProtectCaps;
  ojson rules = ojson::array();
  for (const auto& r : p.Rules) rules.push_back(ojson{{"latin", r.Latin}, {"cyrillic", r.Cyrillic}, {"category", r.Category}});
  j["rules"] = std::move(rules);
  j["theme"] = p.Theme;
  j["hotkeys"] = p.Hotkeys || p.HotkeysWanted;
  j["explorer"] = p.Explorer;
  j["auto_update"] = p.AutoUpdate;
  j["update_url"] = p.UpdateURL;
  if (p.HistoryRecorded || !p.History.empty()) {
    ojson hist = ojson::array();
    for (const auto& h : p.History) hist.push_back(ojson{{"path", h.Path}, {"action", h.Action}, {"at", h.At}});
    j["history"] = std::move(hist);
  } else {
    j["history"] = nullptr;
  }
  return dump(j);
}

std::string settingsFolderFor(std::string_view configDir, std::string_view tempDir) {
  bool blank = configDir.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos;
  return pathString(toPath(blank ? tempDir : configDir) / "Qorvanex");
}

std::string settingsPath() {
  auto folder = toPath(settingsFolderFor(userConfigDir(), userTempDir()));
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return pathString(folder / "settings.json");
}

std::string proPath() { return pathString(toPath(settingsPath()).parent_path() / "professional.json"); }

void copyRuntimeSettings() {
  direction = appSettings.DefaultDirection;
  pdfTool = appSettings.DefaultPDFTool;
  imagePDFMode = appSettings.ImagePDFMode;
  officePDFMode = appSettings.OfficePDFMode;
  compressionLevel = appSettings.CompressionLevel;
  pdfConvertTarget = appSettings.PDFConvertTarget;
}

void loadSettings() {
  const std::string path = settingsPath();
  auto held = lockFolderOf(path);  // no read in the middle of another copy's save; loading never reports
  auto bytes = readFile(path);
  appSettings = decodeSettings(bytes ? std::string_view(*bytes) : std::string_view{});
  copyRuntimeSettings();
  settingsSynced = Synced<AppSettings>{path, appSettings};
}

namespace {
// Like professional.json, replaced whole by a move of a complete, flushed temporary file: a
// crash or a full disk in the middle of a save leaves the old file. merge: this copy's changes
// over the file as it is now; else appSettings whole.
Status writeSettings(bool merge) {
  const std::string path = settingsPath();
  auto held = lockFolderOf(path);
  if (!held) return fail(held.error());
  AppSettings record = appSettings;
  if (merge && settingsSynced && settingsSynced->path == path) {
    auto now = currentBytes(path);
    if (!now) return fail(now.error());
    if (*now && isJSONObject(**now)) record = mergeSettings(settingsSynced->record, appSettings, decodeSettings(**now));
  }
  if (auto w = writeFileAtomic(path, encodeSettings(record), 0644); !w) return w;
  appSettings = record;
  settingsSynced = Synced<AppSettings>{path, record};
  return {};
}
}  // namespace

Status saveSettings() { return writeSettings(true); }

void rememberFolderOf(std::string_view path) {
  if (!appSettings.RememberLastFolder) return;
  appSettings.LastFolder = pathFolder(path);
  (void)saveSettings();
}

std::string brokenProPath(std::string_view path, std::string_view stamp) {
  const std::string base = std::string(path) + ".broken-" + std::string(stamp);
  std::string name = base;
  std::error_code ec;
  for (int n = 2; std::filesystem::symlink_status(toPath(name), ec).type() != std::filesystem::file_type::not_found; ++n)
    name = base + "-" + std::to_string(n);
  return name;
}

void loadPro() {
  std::lock_guard lock(proMu);
  const std::string path = proPath();
  auto held = lockFolderOf(path);  // no read in the middle of another copy's save; loading never reports
  auto bytes = readFile(path);
  size_t dropped = 0;
  proSettings = decodePro(bytes ? std::string_view(*bytes) : std::string_view{}, &dropped);
  proSettings.UpdateURL = updateAddressSetting;
  std::error_code ec;
  const bool exists = std::filesystem::symlink_status(toPath(path), ec).type() != std::filesystem::file_type::not_found;
  proBroken = exists && (!bytes || !isJSONObject(*bytes));
  if (proBroken) {
    rescueBrokenPro(path);
  } else if (dropped > 0) {
    proNotice = "Istisno lug‘atidagi " + std::to_string(dropped) + " ta qoida " + std::to_string(exceptionMaxLength) +
                " belgidan uzun bo‘lgani uchun olib tashlandi.";
  }
  proSynced = Synced<ProSettings>{path, proSettings};
}

std::string takeProRescueNotice() {
  std::lock_guard lock(proMu);
  return std::exchange(proNotice, std::string());
}

Status writeProFile(std::string_view path, const ProSettings& p) {
  // Only ever replaced by a move of a complete, flushed ".tmp" file: an interrupted save
  // leaves the old file whole. No in-place fallback, which could leave half a file.
  return writeFileAtomic(path, encodePro(p));
}

Status savePro() {
  std::lock_guard lock(proMu);
  const std::string path = proPath();
  auto held = lockFolderOf(path);
  if (!held) return fail(held.error());
  // Never over a file that could not be read.
  if (proBroken && !rescueBrokenPro(path)) return fail("o‘qib bo‘lmagan fayl ustidan yozilmaydi: " + path);
  ProSettings record = proSettings;
  if (proSynced && proSynced->path == path) {
    auto now = currentBytes(path);
    if (!now) return fail(now.error());
    if (*now && isJSONObject(**now)) record = mergePro(proSynced->record, proSettings, decodePro(**now));
  }
  if (auto w = writeProFile(path, record); !w) return w;
  record.Hotkeys = proSettings.Hotkeys;  // the keys this copy holds
  proSettings = record;
  proSynced = Synced<ProSettings>{path, record};
  return {};
}

Status resetSettingsToDefaults() {
  // Off the UI thread, after any change of the Run entry that is still going; its error is ignored.
  removeRunEntryForReset(settingsHooks().applyWindowsStartup, appSettings.LaunchAtWindowsStartup);
  appSettings = defaultSettings();
  copyRuntimeSettings();
  return writeSettings(false);  // every general setting, not only the ones this copy changed
}
