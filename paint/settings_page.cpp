/*
 * Works out where the settings tabs put their cards, switches, list rows and buttons for a given
 * body rectangle, and carries out the clicks made on those tabs. The layout functions are pure:
 * they take the body's x, y, w, h and, for the two lists, an entry count and a requested page,
 * which listPage clamps before the row loops emit only entries that exist. Click actions change
 * proSettings, then save through saveProOrSay, then reconvert the text page with scheduleText or
 * repaint. Row actions take an index and the entry that was drawn there, and do nothing when the
 * live list no longer holds that entry at that index. Update buttons and path checks go through
 * settingsPageHooks, where an empty member counts as a missing feature.
 */
#include "paint/settings_page.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "core/base/fs.h"
#include "core/base/path.h"
#include "core/base/strings.h"
#include "core/base/utf.h"
#include "core/base/window.h"
#include "core/shared/dialogs.h"
#include "core/shared/results.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "editor/model.h"
#include "paint/kit/wheel.h"
#include "pdf/inputs.h"
#include "text/clipboard.h"
#include "text/dictionary.h"
#include "text/filejob.h"
#include "text/engine/smart_unicode.h"
#include "text/workspace.h"

// --- Tab strip ---

Rect settingsTabRect(int i, int x, int y, int w) {
  // Five tabs and four 6-pixel gaps fit into w: for example, w = 524 gives t = 100, and tab 1
  // starts at x + 106.
  const int t = (w - 24) / 5;
  return {x + (t + 6) * i, y, t, 44};
}

Rect settingsTabLine(int i, int x, int y, int w) {
  const Rect t = settingsTabRect(i, x, y, w);
  // The line is inset 16 pixels on each side and fills the bottom 3 rows of the 44-high tab (y +
  // 41 to y + 43).
  return {t.X + 16, y + 41, t.W - 32, 3};
}

Rect settingsBodyRect(int x, int y, int w, int h) { return {x, y + 54, w, h - 54}; }

void selectSettingsTab(int i) {
  settingsTab = i;
  // Any tab click resets the general tab's scroll, so coming back to it always starts at its top.
  settingsScroll = 0;
}

bool settingsWheel(int delta) {
  // Returning false lets the caller route the wheel to whatever else is showing.
  if (currentPage != Page::Settings || settingsTab != 0) return false;
  settingsScroll = wheelScroll(settingsScroll, wheelNotches(delta), settingsWheelStep, settingsScrollMax);
  repaintWindow();
  return true;
}

// --- Paging ---

ListPage listPage(size_t count, int rows, int page) {
  ListPage p;
  p.rows = std::max(1, rows);
  // The integer division truncates toward zero, so count 0 gives last 0. Count 10 with 4 rows
  // gives 9 / 4 = 2, which means pages 0 to 2.
  p.last = std::max(0, (int(count) - 1) / p.rows);
  p.page = page > p.last ? p.last : page;
  return p;
}

// The 284 pixels hold the title, the four switch cards, the hint and the pager. For example, h =
// 500 gives 216 / 48 = 4 rows.
int ruleRowsPerPage(int h) { return std::max(1, (h - 284) / 48); }
// For example, h = 500 gives 380 / 76 = 5 rows.
int historyRowsPerPage(int h) { return std::max(1, (h - 120) / 76); }

void previousPage(int& page) {
  if (page > 0) --page;
}

void nextPage(int& page, int last) {
  if (page < last) ++page;
}

// --- "Aqlli matn" ---

SmartTabLayout smartTabLayout(int x, int y, int w, int h, size_t ruleCount, int page) {
  SmartTabLayout l;
  // Each card column is d wide, and the two columns are 16 pixels apart.
  const int d = (w - 16) / 2;
  l.title = {x, y, w, 30};
  l.smart = {x, y + 40, d, 62};
  l.links = {x + d + 16, y + 40, d, 62};
  l.caps = {x, y + 112, d, 62};
  l.add = {x + d + 16, y + 112, d, 62};
  l.hint = {x, y + 186, w, 45};
  l.page = listPage(ruleCount, ruleRowsPerPage(h), page);
  for (int i = 0; i < l.page.rows; ++i) {
    // This is the rule's index in the full list. Page 2 with 4 rows covers rules 8 to 11, and the
    // loop stops early at ruleCount on a short last page.
    const size_t n = size_t(l.page.page) * size_t(l.page.rows) + size_t(i);
    if (n >= ruleCount) break;
    // Rows start below the hint, which ends at y + 231. Each row is 42 high and rows are 48 apart.
    const int yi = y + 48 * i + 241;
    // The text rect leaves 220 pixels on the right for the edit and remove buttons.
    l.rows.push_back({n, {x, yi, w, 42}, {x + 12, yi, w - 220, 42}, {x + w - 202, yi + 4, 105, 34},
                      {x + w - 89, yi + 4, 81, 34}});
  }
  const int yp = y + h - 36;
  l.prev = {x, yp, 100, 34};
  l.pager = {x + 116, yp, 240, 34};
  l.next = {x + w - 100, yp, 100, 34};
  return l;
}

std::string ruleRowText(const Exception& r) { return r.Latin + "  ↔  " + r.Cyrillic + "   ·  " + r.Category; }

std::string rulePagerText(const ListPage& p, size_t ruleCount) {
  char buf[96];
  // Pages are shown counted from one, so page 0 of last 2 reads "1 / 3".
  std::snprintf(buf, sizeof buf, "%d / %d • %d qoida", p.page + 1, p.last + 1, int(ruleCount));
  return buf;
}

// --- "Tarix" ---

HistoryTabLayout historyTabLayout(int x, int y, int w, int h, size_t entryCount, int page) {
  HistoryTabLayout l;
  l.title = {x, y, w, 32};
  l.note = {x, y + 35, w, 26};
  l.empty = {x, y + 90, w, 40};
  l.page = listPage(entryCount, historyRowsPerPage(h), page);
  for (int i = 0; i < l.page.rows; ++i) {
    const size_t n = size_t(l.page.page) * size_t(l.page.rows) + size_t(i);
    if (n >= entryCount) break;
    // The first card sits at yi + 73, below the title and note. Each row's title, path and buttons
    // are placed relative to the same yi.
    const int yi = y + 76 * i;
    l.rows.push_back({n,
                      {x, yi + 73, w, 68},
                      {x + 12, yi + 76, w - 360, 27},
                      {x + 12, yi + 105, w - 360, 24},
                      {x + w - 342, yi + 89, 107, 36},
                      {x + w - 227, yi + 89, 111, 36},
                      {x + w - 108, yi + 89, 98, 36}});
  }
  const int yp = y + h - 36;
  l.prev = {x, yp, 100, 34};
  l.pager = {x + 120, yp, 100, 34};
  l.next = {x + w - 100, yp, 100, 34};
  return l;
}

std::string historyRowTitle(const HistoryItem& item) {
  return pathBaseName(item.Path) + " · " + item.Action + " · " + item.At;
}

std::string historyPagerText(const ListPage& p) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%d / %d", p.page + 1, p.last + 1);
  return buf;
}

// --- "Ko‘rinish" ---

AppearanceTabLayout appearanceTabLayout(int x, int y, int w) {
  AppearanceTabLayout l;
  l.themeLabel = {x, y, w, 28};
  const int c = (w - 30) / 4;
  // Four chips and three 10-pixel gaps fill w: for example, w = 430 gives c = 100.
  for (int i = 0; i < 4; ++i) l.chips[size_t(i)] = {x + i * (c + 10), y + 40, c, 52};
  l.hotkeysLabel = {x, y + 111, w, 28};
  l.hotkeys = {x, y + 150, w, 44};
  l.hotkeysNote = {x, y + 201, w, 28};
  l.explorerLabel = {x, y + 254, w, 28};
  l.explorer = {x, y + 292, w, 44};
  l.explorerNote = {x, y + 346, w, 60};
  return l;
}

// --- "Yangilanish" ---

UpdateTabLayout updateTabLayout(int x, int y, int w, int h) {
  UpdateTabLayout l;
  // b is the width of each of the two buttons inside the 20-pixel padding, with about 16 pixels
  // between them.
  const int ix = x + 20, iw = w - 40, b = (w - 56) / 2;
  l.card = {x, y, w, h};
  l.title = {ix, y + 20, iw, 54};
  l.autoUpdate = {ix, y + 96, iw, 64};
  l.addressLabel = {ix, y + 184, iw, 28};
  l.address = {ix, y + 218, iw, 46};
  l.check = {ix, y + 280, b, 46};
  l.install = {x + (w - 24) / 2 + 20, y + 280, b, 46};
  // The status area stays at least 60 high even when h is small.
  l.status = {ix, y + 350, iw, std::max(60, h - 380)};
  return l;
}

std::string updateAddressLine(std::string_view address) {
  // An address made only of spaces counts as missing.
  address = asciiTrim(address);
  return std::string(address.empty() ? updateAddressMissingText : address);
}

UpdateButtons updateButtons(bool available, bool hasAddress, bool busy, std::string_view path) {
  if (!available || !hasAddress) return {};
  // Both buttons are off while a check runs. When idle with no downloaded path, only the check
  // button is on.
  return {!busy, !busy && !path.empty()};
}

SettingsPageHooks& settingsPageHooks() {
  // A single instance is made on first use and shared by every caller.
  static SettingsPageHooks hooks;
  return hooks;
}

bool updateAddressSet() { return !asciiTrim(proSettings.UpdateURL).empty(); }

bool updateAvailable() {
  const auto& h = settingsPageHooks();
  // Only the two actions decide availability; the state hooks are optional.
  return h.checkUpdate && h.downloadUpdate;
}

UpdateButtons currentUpdateButtons() {
  const auto& h = settingsPageHooks();
  // A missing updateBusy counts as not busy, and a missing updatePath counts as no download.
  return updateButtons(updateAvailable(), updateAddressSet(), h.updateBusy && h.updateBusy(),
                       h.updatePath ? h.updatePath() : "");
}

std::string currentUpdateStatus() {
  const auto& h = settingsPageHooks();
  return h.updateStatus ? h.updateStatus() : std::string();
}

// --- Rules ---

namespace {
// Code point by code point under simple case folding; Latin spellings also read every
// apostrophe look-alike as the ASCII one.
bool sameFolded(std::string_view a, std::string_view b, bool apostrophes) {
  // The loop only ends because each decodeUTF8 call moves its index past the code point it reads.
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    char32_t x = decodeUTF8(a, i), y = decodeUTF8(b, j);
    if (apostrophes) {
      x = smart::normApostrophe(x);
      y = smart::normApostrophe(y);
    }
    // Two code points match if they are equal as they are, or if their folded forms are equal.
    if (x != y && smart::foldCase(x) != smart::foldCase(y)) return false;
  }
  // Both strings must be used up, so a prefix such as "ali" does not match "alisher".
  return i == a.size() && j == b.size();
}

std::string trimmedCopy(std::string_view s) { return std::string(trimSpace(s)); }
}  // namespace

bool sameLatinSpelling(std::string_view a, std::string_view b) { return sameFolded(a, b, true); }
bool sameCyrillicSpelling(std::string_view a, std::string_view b) { return sameFolded(a, b, false); }

bool sameRule(const Exception& a, const Exception& b) {
  return a.Latin == b.Latin && a.Cyrillic == b.Cyrillic && a.Category == b.Category;
}

RuleCheck checkRule(const std::vector<Exception>& rules, int editing, const Exception& rule) {
  // Only the two spellings are required; an empty Category is accepted.
  if (rule.Latin.empty() || rule.Cyrillic.empty()) return RuleCheck::Missing;
  for (size_t i = 0; i < rules.size(); ++i) {
    // Skipping the edited rule stops it clashing with its own old text. An index of −1 skips
    // nothing.
    if (int(i) == editing) continue;
    // A match on either spelling alone makes the rule a duplicate.
    if (sameLatinSpelling(rules[i].Latin, rule.Latin) || sameCyrillicSpelling(rules[i].Cyrillic, rule.Cyrillic))
      return RuleCheck::Duplicate;
  }
  return RuleCheck::Ok;
}

namespace {
// A change of these tabs that could not be saved is told in an error box, after `what`.
void saveProOrSay(std::string_view what) {
  // The error text is shown after `what`; a successful save shows nothing.
  if (Status s = savePro(); !s) showError(wrapPrefixed(what, "", s.error()));
}
}  // namespace

void editRule(int index) {
  auto& rules = proSettings.Rules;
  // A negative index stands for a new rule; an index past the end does nothing.
  if (index >= int(rules.size())) return;
  const Exception initial = index < 0 ? Exception{"", "", std::string(newRuleCategory)} : rules[size_t(index)];
  const PromptResult r = promptDictionaryFields(dictionaryTitle, initial.Latin, initial.Cyrillic, initial.Category);
  // A cancelled dialog, or one returning fewer than three fields, changes nothing.
  if (!r.accepted || r.values.size() < 3) return;
  const Exception rule{trimmedCopy(r.values[0]), trimmedCopy(r.values[1]), trimmedCopy(r.values[2])};
  switch (checkRule(rules, index, rule)) {
    case RuleCheck::Missing: showError(Error{std::string(ruleMissingText)}); return;
    case RuleCheck::Duplicate: showError(Error{std::string(ruleDuplicateText)}); return;
    case RuleCheck::Ok: break;
  }
  if (index < 0) {
    rules.push_back(rule);
  } else {
    // The list is the UI thread's; only a change made while the dialog was open could move it.
    if (size_t(index) >= rules.size() || !sameRule(rules[size_t(index)], initial)) return;
    rules[size_t(index)] = rule;
  }
  saveProOrSay(dictionaryNotSavedText);
  scheduleText();
}

void editDrawnRule(size_t index, const Exception& drawn) {
  if (index >= proSettings.Rules.size() || !sameRule(proSettings.Rules[index], drawn)) return;
  editRule(int(index));
}

void deleteDrawnRule(size_t index, const Exception& drawn) {
  auto& rules = proSettings.Rules;
  if (index >= rules.size() || !sameRule(rules[index], drawn)) return;
  // The confirm box may take a while, and the rule is named by its Latin spelling.
  if (!confirm(std::string(ruleDeleteQuestion) + drawn.Latin)) return;
  // This second check runs after the confirm box, because the list may have changed while it was
  // open.
  if (index >= rules.size() || !sameRule(rules[index], drawn)) return;
  // Erasing shifts later indices down, so rows drawn below this one now fail their own sameRule
  // check until the next paint.
  rules.erase(rules.begin() + std::ptrdiff_t(index));
  saveProOrSay(dictionaryNotSavedText);
  scheduleText();
}

namespace {
void flipAndReconvert(bool& value) {
  value = !value;
  saveProOrSay(settingsNotSavedText);
  scheduleText();
}
}  // namespace

void toggleSmart() { flipAndReconvert(proSettings.Smart); }
void toggleProtectLinks() { flipAndReconvert(proSettings.ProtectLinks); }
void toggleProtectCaps() { flipAndReconvert(proSettings.ProtectCaps); }

// --- History ---

Status findPath(std::string_view path) {
  // A set hook takes over the check entirely, including its error text.
  if (const auto& check = settingsPageHooks().checkPath) return check(std::string(path));
  std::error_code ec;
  (void)std::filesystem::status(toPath(path), ec);  // a missing path is an error too
  if (ec) return fail(std::string(path) + ": " + ec.message());
  return {};
}

ReopenTarget reopenTarget(std::string_view path) {
  // The extension is lowered first, so ".PNG" also goes to the images tool.
  const std::string e = lowerExtension(path);
  if (e == ".png" || e == ".jpg" || e == ".jpeg" || e == ".bmp") return ReopenTarget::Images;
  if (e == ".pdf") return ReopenTarget::Editor;
  return ReopenTarget::Home;
}

void reopenHistory(const std::string& path) {
  // This returns without any message.
  if (converting || pdfBusy) return;
  if (Status found = findPath(path); !found) {
    showError(found.error());
    return;
  }
  switch (reopenTarget(path)) {
    case ReopenTarget::Images:
      // The page and tool are set before the file is handed over, so the handler runs with its
      // tool selected.
      currentPage = Page::PDF;
      pdfTool = PDFTool::Images;
      addImageFiles({path});
      break;
    case ReopenTarget::Editor:
      currentPage = Page::PDF;
      pdfTool = PDFTool::Edit;
      setEditorPDF(path);
      break;
    case ReopenTarget::Home:
      currentPage = Page::Home;
      validateAndSetFile(path);
      break;
  }
  repaintWindow();
}

void showHistoryFolder(const std::string& path) {
  if (Status found = findPath(path); !found) {
    showError(found.error());
    return;
  }
  // This is reached only after the path has been found.
  openInExplorer(path);
}

bool sameHistoryItem(const HistoryItem& a, const HistoryItem& b) {
  return a.Path == b.Path && a.Action == b.Action && a.At == b.At;
}

void deleteDrawnHistory(size_t index, const HistoryItem& drawn) {
  auto& list = proSettings.History;
  if (index >= list.size() || !sameHistoryItem(list[index], drawn)) return;
  list.erase(list.begin() + std::ptrdiff_t(index));
  proSettings.HistoryRecorded = true;  // an emptied history is written as an empty list
  saveProOrSay(historyNotSavedText);
  repaintWindow();
}

// --- Look, hotkeys, Explorer, updates ---

void chooseTheme(std::string_view label) {
  // The label is stored exactly as given.
  proSettings.Theme = std::string(label);
  saveProOrSay(settingsNotSavedText);
}

void toggleHotkeys() {
  if (proSettings.HotkeysWanted) {
    // Stored off before the keys are let go: a copy that waits for them reads the file then.
    proSettings.Hotkeys = proSettings.HotkeysWanted = false;
    saveProOrSay(settingsNotSavedText);
    applyHotkeys(false);
  } else {
    // When turning on, the keys are taken before the choice is saved.
    applyHotkeys(true);
    saveProOrSay(settingsNotSavedText);
  }
  repaintWindow();
}

// setExplorer is passed without a check.
void toggleExplorer() { toggleRegistrySwitch(RegistrySwitch::Explorer, settingsPageHooks().setExplorer); }

void toggleAutoUpdate() {
  // Unlike the engine switches, this one only saves and repaints; the text page is not
  // reconverted.
  proSettings.AutoUpdate = !proSettings.AutoUpdate;
  saveProOrSay(settingsNotSavedText);
  repaintWindow();
}
