#include "core/shared/settings.h"

#include <atomic>
#include <filesystem>
#include <optional>
#include <utility>

#include "core/base/folder_lock.h"
#include "core/base/fs.h"
#include "core/base/strings.h"
#include "core/base/path.h"
#include "core/shared/integration_queue.h"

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

// A wait for the folder lock ended without it; until the lock is taken again, no save waits.
std::atomic<bool> lockWaitedInVain{false};

// "<name>.<digits>.tmp" beside path, of another process: writeFileAtomic's temporary file of a
// copy that ended inside its save (under the folder lock no other copy is writing one).
void removeStaleTemps(std::string_view path) {
  const std::filesystem::path p = toPath(path);
  const std::string prefix = pathString(p.filename()) + ".", own = pathString(toPath(ownTempName(path)).filename());
  std::error_code ec;
  for (std::filesystem::directory_iterator it(p.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = pathString(it->path().filename());
    if (!name.starts_with(prefix) || !name.ends_with(".tmp") || name == own) continue;
    const std::string_view digits = std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - 4);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) continue;
    if (std::error_code rc; it->is_regular_file(rc)) std::filesystem::remove(it->path(), rc);
  }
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

std::chrono::milliseconds settingsLockWaitNow() {
  return lockWaitedInVain ? std::chrono::milliseconds(0) : settingsLockWait;
}

Result<FolderLock> lockSettingsFile(std::string_view path) {
  auto held = FolderLock::acquire(pathString(toPath(path).parent_path()), settingsLockWaitNow());
  if (!held) {
    if (held.error().message() == folderLockBusy) lockWaitedInVain = true;
    return held;
  }
  lockWaitedInVain = false;
  removeStaleTemps(path);
  return held;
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
  auto held = lockSettingsFile(path);  // no read in the middle of another copy's save; loading never reports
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
  auto held = lockSettingsFile(path);
  if (!held) return fail(held.error());
  AppSettings record = appSettings;
  if (merge && settingsSynced && settingsSynced->path == path) {
    auto now = currentBytes(path);
    if (!now) return fail(now.error());
    if (*now) record = mergeSettingsFile(settingsSynced->record, appSettings, **now);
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
  auto held = lockSettingsFile(path);  // no read in the middle of another copy's save; loading never reports
  auto bytes = readFile(path);
  size_t dropped = 0;
  proSettings = decodePro(bytes ? std::string_view(*bytes) : std::string_view{}, &dropped);
  proSettings.UpdateURL = updateAddressSetting;
  std::error_code ec;
  const bool exists = std::filesystem::symlink_status(toPath(path), ec).type() != std::filesystem::file_type::not_found;
  proBroken = exists && (!bytes || !isStoredObject(*bytes));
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
  auto held = lockSettingsFile(path);
  if (!held) return fail(held.error());
  // Never over a file that could not be read.
  if (proBroken && !rescueBrokenPro(path)) return fail("o‘qib bo‘lmagan fayl ustidan yozilmaydi: " + path);
  ProSettings record = proSettings;
  if (proSynced && proSynced->path == path) {
    auto now = currentBytes(path);
    if (!now) return fail(now.error());
    if (*now) record = mergeProFile(proSynced->record, proSettings, **now);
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

namespace {
// Over 64 MiB no settings file is read here: the caller keeps its own value.
constexpr size_t storedFileLimit = size_t(64) << 20;
}  // namespace

std::optional<ProSettings> readProFile(const std::string& path) {
  auto bytes = readFile(path, storedFileLimit);
  if (!bytes) return std::nullopt;
  return decodeProIfObject(*bytes);
}

std::optional<AppSettings> readSettingsFile(const std::string& path) {
  auto bytes = readFile(path, storedFileLimit);
  if (!bytes) return std::nullopt;
  return decodeSettingsIfObject(*bytes);
}
