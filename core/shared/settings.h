#pragma once
// The program's two settings files in the per-user folder "Qorvanex":
//   settings.json     - AppSettings, the general settings (validated on load);
//   professional.json - ProSettings, engine switches, rules, look, switches and the history.
// Loading never reports: a missing, unreadable or malformed file leaves the defaults, a value of
// the wrong type leaves that field's default (rules of core/base/json_decode.h); a damaged
// professional.json is first moved aside, and the user is told once where it went. Both files
// are always replaced whole and atomically, so a save that is interrupted leaves the old file
// (and at most a stale temporary file of that process beside it, which the next copy that
// takes the folder's lock removes).
//
// Every start is a process of its own, and two running copies share the files: each save takes
// the settings folder's lock (core/base/folder_lock.h), reads the file again, applies what this
// copy changed since it last read or wrote it (mergePro, mergeSettings), writes the result and
// makes it this copy's state (a field of the file that does not decode keeps this copy's value).
// A save that fails returns why; the caller tells the user.
// The records and the runtime copies are owned by the UI thread; proMu serialises savePro.
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/choices.h"
#include "core/base/error.h"
#include "core/base/folder_lock.h"
#include "text/engine/exception.h"  // one rule, stored as "latin", "cyrillic", "category"

// One entry of the history of opened and saved files (core/shared/history.h keeps the list).
struct HistoryItem {
  std::string Path;    // absolute path of the file
  std::string Action;  // what was done with it, e.g. "Ochilgan", "Office → PDF"
  std::string At;      // local time "2025-01-31 09:05"
};

struct AppSettings {
  Direction DefaultDirection{Direction::LatToCyr};
  bool AutoSave{false};
  bool OpenFolderAfterSave{false};
  bool RememberLastFolder{true};
  bool AddTelegramSuffix{true};  // read by nothing; always true
  bool LaunchAtWindowsStartup{false};
  PDFTool DefaultPDFTool{PDFTool::Images};  // any tool but OCR
  PDFMode ImagePDFMode{PDFMode::Combined};
  PDFMode OfficePDFMode{PDFMode::Combined};
  Compression CompressionLevel{Compression::Recommended};
  ConvertTarget PDFConvertTarget{ConvertTarget::JPG};
  std::string LastFolder;
};

std::vector<Exception> defaultRules();

struct ProSettings {
  bool Smart{true};
  bool ProtectLinks{true};
  bool ProtectCaps{true};
  std::vector<Exception> Rules{defaultRules()};
  std::string Theme{"Blue"};  // Light, Dark, System, Blue; not validated
  bool Hotkeys{false};         // in memory: both hotkeys are registered
  // The user's choice, kept when a registration fails (another running copy may hold the
  // keys): it is what professional.json stores, so the next start tries again.
  bool HotkeysWanted{false};
  bool Explorer{false};
  bool AutoUpdate{true};
  std::string UpdateURL;
  // Written as null while HistoryRecorded is false (nothing recorded yet), else as a list.
  std::vector<HistoryItem> History;
  bool HistoryRecorded{false};
};

AppSettings defaultSettings();

// --- Records and their files (pure; core/shared/settings_fields.cpp describes each field once) ---
// AddTelegramSuffix becomes true (the choices were checked when their codes were read).
void validateSettings(AppSettings& s);
// Decodes settings.json's bytes over the defaults and validates; malformed bytes give defaults,
// and a choice whose code is not one of its field's (exact, case-sensitive) its default.
AppSettings decodeSettings(std::string_view bytes);
std::string encodeSettings(const AppSettings& s);  // two-space indent, keys in table order
// Decodes professional.json's bytes over the defaults; nothing is validated but the rules' length:
// a rule with a spelling longer than exceptionMaxLength is left out (and counted in droppedRules).
ProSettings decodePro(std::string_view bytes, size_t* droppedRules = nullptr);
std::string encodePro(const ProSettings& p);
// The bytes are a JSON object (what a settings file must be).
bool isStoredObject(std::string_view bytes);
// decodeSettings and decodePro of bytes that are a JSON object, read once; none otherwise.
std::optional<AppSettings> decodeSettingsIfObject(std::string_view bytes);
std::optional<ProSettings> decodeProIfObject(std::string_view bytes);

// --- Two copies (pure) ---
// The file as it is now (disk) with what this copy changed since base (the state it last read
// or wrote) applied: a field whose value this copy changed takes this copy's value, every other
// keeps the file's. Of the lists, the entries this copy removed leave the file's list, and the
// ones it added join it: a rule before the next rule of this copy's list that the file holds
// (an edited rule keeps its place), else at the end, and not when the file holds it already; a
// history entry as recording it does (withHistoryEntry). Rules and entries are compared whole.
// The stored hotkey switch is `Hotkeys || HotkeysWanted`; UpdateURL is always this copy's.
ProSettings mergePro(const ProSettings& base, const ProSettings& mine, ProSettings disk);
AppSettings mergeSettings(const AppSettings& base, const AppSettings& mine, AppSettings disk);
// The same with the file's bytes as disk. A field of the file that does not decode as its type
// (missing, of another type, a list with elements or members of another type, a key given twice,
// a value nested deeper than any stored one) keeps this copy's value: a damaged file never
// replaces the user's rules or history. A file that is not a JSON object gives mine whole.
ProSettings mergeProFile(const ProSettings& base, const ProSettings& mine, std::string_view file);
AppSettings mergeSettingsFile(const AppSettings& base, const AppSettings& mine, std::string_view file);
std::vector<Exception> mergeRules(const std::vector<Exception>& base, const std::vector<Exception>& mine,
                                  std::vector<Exception> disk);
std::vector<HistoryItem> mergeHistory(const std::vector<HistoryItem>& base, const std::vector<HistoryItem>& mine,
                                      std::vector<HistoryItem> disk);

// --- The folder ---
// The folder "Qorvanex" in configDir, or in tempDir when configDir is blank.
std::string settingsFolderFor(std::string_view configDir, std::string_view tempDir);
// settings.json in that folder of this user; creates the folder (failures ignored).
std::string settingsPath();
std::string proPath();

// --- Process-wide state (UI thread) ---
extern AppSettings appSettings;
extern ProSettings proSettings;
extern std::mutex proMu;
// Runtime copies of six settings; the tool pages change these, not the record.
extern Direction direction;
extern PDFTool pdfTool;
extern PDFMode imagePDFMode;
extern PDFMode officePDFMode;
extern Compression compressionLevel;
extern ConvertTarget pdfConvertTarget;
void copyRuntimeSettings();

// The update address, put into ProSettings::UpdateURL after every load;
extern std::string updateAddressSetting;  // set at start-up from the endpoint settings

// What the settings reach in the Windows integration above them; set at start-up by
// core/wiring_win.cpp, tests set their own.
struct SettingsHooks {
  // Writes or removes the Run entry, off the UI thread. Unset: the reset of the settings skips
  // it; the general page's switch calls it without a check, so it must be set before that page
  // is used.
  std::function<Status(bool enable)> applyWindowsStartup;
  // Tells the user that a history entry could not be saved (an error box); unset: nothing.
  std::function<void(const Error&)> historyNotSaved;
};
SettingsHooks& settingsHooks();

// The first words of the error box of a change that could not be saved; the reason follows.
inline constexpr std::string_view settingsNotSavedText = "Sozlamalar saqlanmadi: ";
inline constexpr std::string_view dictionaryNotSavedText = "Lug‘at saqlanmadi: ";
inline constexpr std::string_view historyNotSavedText = "Tarix saqlanmadi: ";
// How long a save waits for another copy to let go of the settings folder.
inline constexpr std::chrono::milliseconds settingsLockWait{5000};
// The settings folder's lock (core/base/folder_lock.h) for a read and a write of path, a file
// in it. It waits up to settingsLockWait; once a wait has ended without the lock, the next ones
// only try, until the lock is taken again, so that a copy stuck in its save holds this window
// once and not at every save. Once held, the temporary files "<path>.<process id>.tmp" that a
// copy ended inside its save left beside path are removed.
Result<FolderLock> lockSettingsFile(std::string_view path);
// How long the next lockSettingsFile waits.
std::chrono::milliseconds settingsLockWaitNow();

void loadSettings();  // appSettings and the runtime copies from settings.json
// appSettings, merged with settings.json as it is now (see above), into settings.json through a
// temporary file moved over it; the merged record becomes appSettings (the runtime copies stay).
Status saveSettings();
// With RememberLastFolder on: the folder of path becomes LastFolder, and the settings are saved
// (a failure is not reported: no setting of the user's changed).
void rememberFolderOf(std::string_view path);
// proSettings from professional.json (the file is not written). A file that exists but cannot
// be read or parsed is moved aside first (brokenProPath), so that no save overwrites the
// user's rules and history; until that move has succeeded savePro writes nothing and fails.
void loadPro();
// The file at path as it is on disk now, decoded (another copy may have changed it since this one
// read it); none when it cannot be read or is not a JSON object. The file is not written.
std::optional<ProSettings> readProFile(const std::string& path);
std::optional<AppSettings> readSettingsFile(const std::string& path);
// proSettings, merged with professional.json as it is now (see above), into the file through a
// temporary file moved over it; the merged record becomes proSettings, except this copy's own
// `Hotkeys` (the keys it holds). A file that exists but cannot be read fails the save; one that
// is missing or not a JSON object gets this copy's record whole.
Status savePro();
// "<path>.broken-<stamp>", or with "-2", "-3", ... appended, the first name under which nothing
// exists yet, so that an earlier copy is never overwritten.
std::string brokenProPath(std::string_view path, std::string_view stamp);
// What became of a damaged professional.json, or of the rules too long to keep that it held,
// once (empty when the file was sound or the notice was taken); core/shared/dialogs.h's
// showProRescueNotice shows it.
std::string takeProRescueNotice();
// The steps of savePro for one path; the error says which step failed.
Status writeProFile(std::string_view path, const ProSettings& p);
// Removes the Run entry when it was on or changing (core/shared/integration_queue.h), then general
// settings to defaults, runtime copies, save (every general setting, not merged); the save's
// failure is returned. professional.json is not touched.
Status resetSettingsToDefaults();
