#pragma once
// The settings page: five coloured tabs over a body. The first tab, the general settings, is
// paint/general.h's; this module has the tab strip and the four other tabs: the engine
// switches and the exception dictionary ("Aqlli matn"), the history ("Tarix"), the look, the
// hotkeys and the Explorer verbs ("Ko‘rinish"), and self-update ("Yangilanish").
//
// Here as plain values: where each tab puts its cards, switches, rows and buttons for a body
// rectangle, the paging of the two lists, the duplicate test of a rule, and the click actions.
// Every change made on these tabs is saved to professional.json at once. A list row's button
// carries the entry it was drawn for and does nothing when that entry has moved meanwhile
// (a second click that arrives before the next paint). The painter is
// paint/settings_page_win.h. UI thread only.
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"
#include "core/shared/history.h"
#include "paint/kit/colors.h"
#include "paint/general.h"
#include "paint/kit/kit.h"
#include "text/engine/smart.h"

// --- State ---
// explorerChanging (core/shared/integration_switches.h): the Explorer switch's runs go.
inline int settingsTab = 0;        // 0..4; survives leaving the page
inline int rulesPage = 0;          // clamped while painting
inline int historyPage = 0;

// --- Tab strip ---
struct SettingsTabInfo {
  std::string_view label;
  Color accent;
};
inline constexpr std::array<SettingsTabInfo, 5> settingsTabs{{
    {"Umumiy", rgb(37, 99, 235)},
    {"Aqlli matn", rgb(13, 148, 136)},
    {"Tarix", rgb(124, 58, 237)},
    {"Ko‘rinish", rgb(8, 145, 178)},
    {"Yangilanish", rgb(234, 88, 12)},
}};
inline constexpr Color settingsTabLineColour = rgb(37, 99, 235);
// Tab i of a strip at (x, y) w wide: (w − 24) / 5 wide, 44 high, 6 pixels apart.
Rect settingsTabRect(int i, int x, int y, int w);
// The 3-pixel line under the active tab.
Rect settingsTabLine(int i, int x, int y, int w);
// What lies under the strip: (x, y + 54, w, h − 54).
Rect settingsBodyRect(int x, int y, int w, int h);
// A tab's click: that tab, the general tab back at its top.
void selectSettingsTab(int i);

// The mouse wheel while the settings page shows the general tab: scrolls by 48 pixels a notch
// (a delta under 120 moves nothing) within 0..settingsScrollMax and repaints. False on any
// other page or tab: the wheel is not the page's then.
bool settingsWheel(int wheelDelta);

// --- Paging of the two lists ---
struct ListPage {
  int rows{1};  // rows per page
  int last{0};  // last page
  int page{0};  // the page shown (clamped to last)
};
ListPage listPage(size_t count, int rows, int page);
int ruleRowsPerPage(int bodyH);     // max(1, (h − 284) / 48)
int historyRowsPerPage(int bodyH);  // max(1, (h − 120) / 76)
void previousPage(int& page);       // down by one while above 0
void nextPage(int& page, int last);  // up by one while below the last page of its paint

// --- "Aqlli matn" ---
struct RuleRow {
  size_t index{0};
  Rect card, text, edit, remove;
};
struct SmartTabLayout {
  Rect title;
  Rect smart, links, caps;  // the three switches
  Rect add;
  Rect hint;
  ListPage page;
  std::vector<RuleRow> rows;
  Rect prev, pager, next;
};
SmartTabLayout smartTabLayout(int x, int y, int w, int h, size_t ruleCount, int page);
inline constexpr std::string_view smartTabTitle = "Aqlli transliteratsiya va istisno lug‘ati";
inline constexpr std::string_view smartTabHint =
    "Ism-familiya, tashkilot va istisnolar ikki yo‘nalishda qo‘llanadi. Lug‘at qoidasi qisqartma himoyasidan "
    "ustun. Apostroflar, o‘, g‘, sh, ch va e/ye konteksti hisobga olinadi.";
inline constexpr Color settingsHintColour = rgb(81, 108, 149);
inline constexpr Color listCardFill = rgb(246, 249, 255);
inline constexpr Color listCardBorder = rgb(218, 230, 247);
// "Latin  ↔  Cyrillic   ·  category".
std::string ruleRowText(const Exception& rule);
// "page / pages • n qoida".
std::string rulePagerText(const ListPage& p, size_t ruleCount);

// --- "Tarix" ---
struct HistoryRow {
  size_t index{0};
  Rect card, title, path, reopen, folder, remove;
};
struct HistoryTabLayout {
  Rect title, note;
  Rect empty;  // the label shown while there are no entries
  ListPage page;
  std::vector<HistoryRow> rows;
  Rect prev, pager, next;
};
HistoryTabLayout historyTabLayout(int x, int y, int w, int h, size_t entryCount, int page);
inline constexpr std::string_view historyTabTitle = "So‘nggi fayllar va Tarix";
inline constexpr std::string_view historyTabNote = "Oxirgi 200 amal. Tarixdan o‘chirish faylning o‘zini o‘chirmaydi.";
inline constexpr std::string_view historyEmptyText = "Hali fayllar ochilmagan yoki saqlanmagan.";
inline constexpr Color historyPathColour = rgb(85, 110, 150);
// "name · action · time".
std::string historyRowTitle(const HistoryItem& item);
std::string historyPagerText(const ListPage& p);

// --- "Ko‘rinish" ---
inline constexpr std::array<std::string_view, 4> themeChoices{"Light", "Dark", "System", "Blue"};
struct AppearanceTabLayout {
  Rect themeLabel;
  std::array<Rect, 4> chips{};
  Rect hotkeysLabel, hotkeys, hotkeysNote;
  Rect explorerLabel, explorer, explorerNote;
};
AppearanceTabLayout appearanceTabLayout(int x, int y, int w);

// --- "Yangilanish" ---
struct UpdateTabLayout {
  Rect card, title, autoUpdate, addressLabel, address, check, install, status;
};
UpdateTabLayout updateTabLayout(int x, int y, int w, int h);
inline constexpr Color updateCardBorder = rgb(214, 226, 242);
inline constexpr Color updateAddressColour = rgb(70, 105, 163);
inline constexpr Color updateStatusColour = rgb(50, 77, 120);
// The line under "Yangilanish manzili": the address, or that this build has none.
inline constexpr std::string_view updateAddressMissingText = "Sozlanmagan";
std::string updateAddressLine(std::string_view address);
struct UpdateButtons {
  bool check{false};
  bool install{false};
  bool operator==(const UpdateButtons&) const = default;
};
// Check: unless a check runs; install: no check runs and a differing download is kept. Both
// stay off while self-update is not there (`available` false) or the build has no address.
UpdateButtons updateButtons(bool available, bool hasAddress, bool busy, std::string_view downloadedPath);
// The build has an update address (proSettings.UpdateURL, trimmed, not empty).
bool updateAddressSet();

// What the page calls in features that live elsewhere and may not be there yet; set at
// start-up by core/wiring_win.cpp, tests set their own. An empty member means the feature is
// missing: its buttons are drawn disabled, or the file opens nowhere but the page it belongs to.
struct SettingsPageHooks {
  // The system's answer about a path, its own error text when the path cannot be found;
  // empty: the portable file system's.
  std::function<Status(const std::string& path)> checkPath;
  // Writes or removes the verbs; called without a check: must be set before the switch is used.
  std::function<Status(bool enable)> setExplorer;
  // Self-update: the state and the two actions of the update tab (empty: not busy, no
  // download, no status text; the buttons stay off unless both actions are there).
  std::function<bool()> updateBusy;
  std::function<std::string()> updatePath;
  std::function<std::string()> updateStatus;
  std::function<void(bool silent)> checkUpdate;
  std::function<void()> downloadUpdate;
};
SettingsPageHooks& settingsPageHooks();
bool updateAvailable();  // both update actions are there
UpdateButtons currentUpdateButtons();
std::string currentUpdateStatus();

// --- Rules ---
inline constexpr std::string_view dictionaryTitle = "Istisno lug‘ati";
inline constexpr std::string_view newRuleCategory = "Ism-familiya";
inline constexpr std::string_view ruleMissingText = "Ikkala yozilishni ham kiriting";
inline constexpr std::string_view ruleDuplicateText = "Bu yozilish lug‘atda mavjud";
inline constexpr std::string_view ruleDeleteQuestion = "Lug‘atdan o‘chirilsinmi?\n";

// Latin spellings compared after normalizeApostrophes, Cyrillic ones as they are, both by
// Unicode simple case folding.
bool sameLatinSpelling(std::string_view a, std::string_view b);
bool sameCyrillicSpelling(std::string_view a, std::string_view b);
enum class RuleCheck { Ok, Missing, Duplicate };
// The rule as it would be stored (already trimmed) against every rule but `editing` (−1 for a
// new rule).
RuleCheck checkRule(const std::vector<Exception>& rules, int editing, const Exception& rule);
bool sameRule(const Exception& a, const Exception& b);

// Opens the dictionary dialog for rule `index` (−1: a new one); on Save trims the three texts,
// refuses a missing spelling or a duplicate in an error box, else appends or replaces the rule,
// saves professional.json and reconverts the text page.
void editRule(int index);
// The row buttons: nothing when rule `index` is no longer `drawn`.
void editDrawnRule(size_t index, const Exception& drawn);
void deleteDrawnRule(size_t index, const Exception& drawn);  // asks first
// The three engine switches: flip, save, reconvert the text page.
void toggleSmart();
void toggleProtectLinks();
void toggleProtectCaps();

// --- History ---
// The file system's answer about a path: an error with the system's text when it cannot be
// found (checkPath).
Status findPath(std::string_view path);
// Nothing while a conversion or PDF job runs; a missing file shows its error. Else by the
// extension: pictures go to the images tool, a PDF to the editor, anything else to the home
// page (which refuses the types it does not take).
void reopenHistory(const std::string& path);
enum class ReopenTarget { Images, Editor, Home };
ReopenTarget reopenTarget(std::string_view path);
void showHistoryFolder(const std::string& path);
void deleteDrawnHistory(size_t index, const HistoryItem& drawn);
bool sameHistoryItem(const HistoryItem& a, const HistoryItem& b);

// --- Look, hotkeys, Explorer, updates ---
void chooseTheme(std::string_view label);  // Theme and save; the caller applies the theme
// The hotkey switch shows and flips the stored choice (`HotkeysWanted`), whether or not this copy
// holds the keys (another copy may); turned off, it is stored before the keys are let go.
void toggleHotkeys();
// toggleRegistrySwitch (core/shared/integration_switches.h) with the page's setExplorer.
void toggleExplorer();
void toggleAutoUpdate();
