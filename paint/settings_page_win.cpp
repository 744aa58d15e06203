/*
 * Draws the settings page: a tab strip whose clicks call selectSettingsTab, an underline under the
 * current tab, and the body of the chosen tab. Each tab's draw function takes its rectangles from
 * the layout functions and registers click actions through the kit's buttons and checks. The list
 * tabs write the clamped page back into rulesPage or historyPage, and their row buttons capture
 * the index and a copy of the entry they were drawn for. Index 0, or any index without its own
 * case, draws the general tab.
 */
#include "paint/settings_page_win.h"

#include <string>

#include "core/shared/assets_win.h"
#include "core/shared/settings.h"
#include "paint/settings_page.h"
#include "paint/general_win.h"
#include "paint/kit/kit_win.h"
#include "paint/kit/theme_win.h"

namespace {
// The page's own single-line formats: top-aligned, unlike the kit's vertically centred ones.
constexpr unsigned singleLine = 0x820;          // DT_SINGLELINE | DT_NOPREFIX
constexpr unsigned singleLineEllipsis = 0x8820;  // and DT_END_ELLIPSIS

// Draws hint text in the body font and hint colour; the caller picks the format, single line or
// wrapped.
void hint(HDC hdc, std::string_view text, const Rect& r, unsigned format) {
  drawText(hdc, text, r.X, r.Y, r.W, r.H, fontBody, settingsHintColour, format);
}

void label(HDC hdc, std::string_view text, const Rect& r) { proLabel(hdc, text, r.X, r.Y, r.W, r.H); }

void button(HDC hdc, const Rect& r, std::string_view text, std::function<void()> action) {
  proButton(hdc, r.X, r.Y, r.W, r.H, text, std::move(action));
}

void check(HDC hdc, const Rect& r, std::string_view text, bool on, std::function<void()> action, bool enabled = true) {
  proCheck(hdc, r.X, r.Y, r.W, r.H, text, on, std::move(action), enabled);
}

// "← Oldingi" and "Keyingi →" around the label; the next button keeps the last page of this
// paint. One that cannot turn the page is drawn disabled and takes no click.
void pager(HDC hdc, const Rect& prev, const Rect& text, const Rect& next, std::string_view words, int& page,
           int last) {
  // page refers to rulesPage or historyPage, so a click changes the stored page and the next paint
  // shows it. Each button is enabled only when it can move: page > 0 for previous, page < last for
  // next.
  proButton(hdc, prev.X, prev.Y, prev.W, prev.H, "← Oldingi", [&page] { previousPage(page); }, page > 0);
  label(hdc, words, text);
  proButton(hdc, next.X, next.Y, next.W, next.H, "Keyingi →", [&page, last] { nextPage(page, last); }, page < last);
}
}  // namespace

void drawSettingsPage(HDC hdc, int x, int y, int w, int h) {
  // Each tab registers its own click area, so a click anywhere on a tab selects it.
  for (int i = 0; i < int(settingsTabs.size()); ++i) {
    const Rect t = settingsTabRect(i, x, y, w);
    drawColorTab(hdc, t.X, t.Y, t.W, t.H, settingsTabs[size_t(i)].label, i == settingsTab,
                 settingsTabs[size_t(i)].accent);
    addProAction(t, [i] { selectSettingsTab(i); });
  }
  // Only the current tab gets the coloured underline.
  const Rect line = settingsTabLine(settingsTab, x, y, w);
  fillRect(hdc, line.X, line.Y, line.W, line.H, settingsTabLineColour);
  const Rect b = settingsBodyRect(x, y, w, h);
  switch (settingsTab) {
    case 1: drawSmartSettings(hdc, b.X, b.Y, b.W, b.H); break;
    case 2: drawHistory(hdc, b.X, b.Y, b.W, b.H); break;
    case 3: drawWindowsSettings(hdc, b.X, b.Y, b.W, b.H); break;
    case 4: drawUpdateSettings(hdc, b.X, b.Y, b.W, b.H); break;
    default: drawRestoredGeneral(hdc, b.X, b.Y, b.W, b.H); break;
  }
}

void drawSmartSettings(HDC hdc, int x, int y, int w, int h) {
  const auto& rules = proSettings.Rules;
  const SmartTabLayout l = smartTabLayout(x, y, w, h, rules.size(), rulesPage);
  // The layout clamps the stored page, and this write-back keeps the result. So after the only
  // rule of the last page is deleted, the next paint shows the page before.
  rulesPage = l.page.page;
  label(hdc, smartTabTitle, l.title);
  check(hdc, l.smart, "Aqlli lokal rejim", proSettings.Smart, toggleSmart);
  check(hdc, l.links, "URL va emailni saqlash", proSettings.ProtectLinks, toggleProtectLinks);
  check(hdc, l.caps, "Lug‘atsiz qisqartmalarni saqlash", proSettings.ProtectCaps, toggleProtectCaps);
  button(hdc, l.add, "+ Lug‘atga qo‘shish", [] { editRule(-1); });
  hint(hdc, smartTabHint, l.hint, textWrap);
  for (const RuleRow& row : l.rows) {
    // row.index comes from the layout for this list size, so it lies inside rules.
    const Exception& rule = rules[row.index];
    drawRounded(hdc, row.card.X, row.card.Y, row.card.W, row.card.H, 10, listCardFill, listCardBorder, 1);
    label(hdc, ruleRowText(rule), row.text);
    // Both buttons hold the index and a copy of the rule as drawn. The actions work only while the
    // list still has that rule at that index, so a second click before a repaint does nothing.
    button(hdc, row.edit, "Tahrirlash", [n = row.index, rule] { editDrawnRule(n, rule); });
    button(hdc, row.remove, "O‘chirish", [n = row.index, rule] { deleteDrawnRule(n, rule); });
  }
  pager(hdc, l.prev, l.pager, l.next, rulePagerText(l.page, rules.size()), rulesPage, l.page.last);
}

void drawHistory(HDC hdc, int x, int y, int w, int h) {
  const auto& list = proSettings.History;
  const HistoryTabLayout l = historyTabLayout(x, y, w, h, list.size(), historyPage);
  historyPage = l.page.page;
  label(hdc, historyTabTitle, l.title);
  hint(hdc, historyTabNote, l.note, singleLine);
  // The empty note shows only when the history is empty; otherwise the layout supplies the rows.
  if (list.empty()) label(hdc, historyEmptyText, l.empty);
  for (const HistoryRow& row : l.rows) {
    const HistoryItem& item = list[row.index];
    drawRounded(hdc, row.card.X, row.card.Y, row.card.W, row.card.H, 12, listCardFill, listCardBorder, 1);
    label(hdc, historyRowTitle(item), row.title);
    drawText(hdc, item.Path, row.path.X, row.path.Y, row.path.W, row.path.H, fontSmall, historyPathColour,
             singleLineEllipsis);
    // Reopen and folder act on the path alone, while delete carries the index and a copy of the
    // item, so a stale click removes nothing.
    button(hdc, row.reopen, "Qayta ochish", [path = item.Path] { reopenHistory(path); });
    button(hdc, row.folder, "Papkasi", [path = item.Path] { showHistoryFolder(path); });
    button(hdc, row.remove, "O‘chirish", [n = row.index, item] { deleteDrawnHistory(n, item); });
  }
  pager(hdc, l.prev, l.pager, l.next, historyPagerText(l.page), historyPage, l.page.last);
}

void drawWindowsSettings(HDC hdc, int x, int y, int w, int) {
  const AppearanceTabLayout l = appearanceTabLayout(x, y, w);
  label(hdc, "Rang mavzusi", l.themeLabel);
  for (size_t i = 0; i < themeChoices.size(); ++i) {
    const Rect& c = l.chips[i];
    const std::string_view choice = themeChoices[i];
    // The chip of the stored theme is drawn selected.
    drawSettingsChoice(hdc, c.X, c.Y, c.W, c.H, choice, proSettings.Theme == choice, proHot(c), rgb(37, 99, 235));
    // chooseTheme stores and saves the choice, and applyTheme then applies it.
    addProAction(c, [choice] {
      chooseTheme(choice);
      applyTheme(choice);
    });
  }
  label(hdc, "Global tugmalar", l.hotkeysLabel);
  // The switch shows HotkeysWanted, the stored wish, so it stays on after a registration that
  // failed.
  check(hdc, l.hotkeys, "Ctrl+Alt+L - Lotin   /   Ctrl+Alt+K - Kirill", proSettings.HotkeysWanted, toggleHotkeys);
  label(hdc, "Dastur ochiq yoki kichraytirilgan paytda ishlaydi.", l.hotkeysNote);
  label(hdc, "Windows Explorer", l.explorerLabel);
  // While the reg runs are going, the label shows the target state. The tick keeps the old value
  // until the runs succeed.
  check(hdc, l.explorer,
        explorerChanging ? workingSwitchText(*explorerChanging) : "Fayl ustidagi o‘ng tugma menyusiga qo‘shish",
        proSettings.Explorer, toggleExplorer);
  hint(hdc,
       "PDF qilish • Siqish • Lotinga o‘girish • Kirillga o‘girish\nWindows 11: ‘Show more options’ ichida. Dastur "
       "joyini ko‘chirganda integratsiyani qayta yoqing.",
       l.explorerNote, textWrap);
}

void drawUpdateSettings(HDC hdc, int x, int y, int w, int h) {
  const UpdateTabLayout l = updateTabLayout(x, y, w, h);
  drawRounded(hdc, l.card.X, l.card.Y, l.card.W, l.card.H, 18, colorWhite, updateCardBorder, 1);
  drawBlockTitle(hdc, l.title.X, l.title.Y, l.title.W, l.title.H, iconMenuSettings, "Dastur yangilanishlari",
                 "Joriy versiya: v1.1");
  // Without an address nothing is checked, at start-up or by hand: the switch shows off and the
  // buttons stay disabled, as the address and status lines say; the stored choice stays.
  check(hdc, l.autoUpdate, "Dastur ochilganda avtomatik tekshirish", proSettings.AutoUpdate, toggleAutoUpdate,
        updateAddressSet());
  label(hdc, "Yangilanish manzili", l.addressLabel);
  drawText(hdc, updateAddressLine(proSettings.UpdateURL), l.address.X, l.address.Y, l.address.W, l.address.H, fontBody,
           updateAddressColour, textWrap);
  // The two buttons call into self-update; without it or an address they stay disabled (no
  // click target).
  const UpdateButtons on = currentUpdateButtons();
  actionButton(hdc, l.check.X, l.check.Y, l.check.W, l.check.H, "Yangilanishni tekshirish", "", rgb(37, 99, 235),
               true, on.check, [] {
                 // Each action calls its hook only if that hook is set.
                 if (auto& f = settingsPageHooks().checkUpdate) f(false);
               });
  actionButton(hdc, l.install.X, l.install.Y, l.install.W, l.install.H, "Yangilanishni o‘rnatish", "",
               rgb(13, 148, 136), true, on.install, [] {
                 if (auto& f = settingsPageHooks().downloadUpdate) f();
               });
  drawText(hdc, currentUpdateStatus(), l.status.X, l.status.Y, l.status.W, l.status.H, fontLabel, updateStatusColour,
           textWrap);
}
