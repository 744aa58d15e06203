/*
 * Lays out and drives the General tab of the settings page: a scroll wrapper, a two-column layout
 * of cards and chip rows, the reset card and the reset dialog, and the looks of choices and cards.
 * storeGeneralRects clips each laid-out rectangle to the visible body and stores it in shared
 * rectangles, which generalHoverTargets pairs with hover ids. generalClick maps a clicked id to a
 * setting change that is saved at once, with an error box if saving fails. The reset dialog opens
 * from a click and closes on confirm or cancel.
 */
#include "paint/general.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/base/window.h"
#include "core/shared/dialogs.h"
#include "core/shared/settings.h"
#include "paint/pdfpage.h"

// --- Scroll wrapper ---

GeneralScroll generalScroll(int x, int y, int w, int h, int scroll, int need) {
  GeneralScroll s;
  // The page is at least 650 pixels high and never lower than the content needs or the view is
  // tall.
  s.pageH = std::max({650, need, h});
  // A page taller than the view shows a hint strip, which takes generalHintStripH off the view's
  // height.
  s.hint = s.pageH > h;
  s.view = {x, y, w, s.hint ? h - generalHintStripH : h};
  s.scrollMax = s.pageH - s.view.H;
  // Only the upper bound is applied to scroll here; the thumb below uses max(0, scroll).
  s.scroll = std::min(scroll, s.scrollMax);
  s.page = {x, y - s.scroll, w, s.pageH};
  // A fixed 254 × 18 box whose right edge is 6 pixels in from the right and whose bottom is 2
  // pixels above the bottom.
  s.hintRect = {x + w - 260, y + h - 20, 254, 18};
  if (s.hint) {
    const int v = s.view.H - 8;
    // The track is 4 pixels wide, 4 pixels right of the page, starting 4 pixels down and as tall
    // as the view less 8.
    s.track = {x + w + 4, y + 4, 4, v};
    // Thumb height is proportional to the visible share, clamped to 24..v. For example, view.H
    // 600, v 592 and pageH 1200 give 600 * 592 / 1200 = 296.
    const int th = std::clamp(s.view.H * v / s.pageH, 24, v);
    // At scroll 0 the thumb sits at the track top; at scrollMax its offset is v - th, so it ends
    // at the track bottom.
    s.thumb = {x + w + 4, y + 4 + std::max(0, s.scroll) * (v - th) / s.scrollMax, 4, th};
  }
  return s;
}

// --- The page ---

GeneralTextWidths generalTextWidths(int w, bool compact) {
  const int p = compact ? 14 : 18;
  // Left column width, the same formula generalLayout and resetCardTextWidth use. For w = 1200 it
  // is (56400 - 752) / 100 = 556, leaving a right-column text width of 1200 - 556 - 36 - 16 = 592
  // when not compact.
  const int L = (47 * w - 752) / 100;
  return {settingCardTextW(L - 2 * p), L - 2 * p, w - L - 2 * p - 16};
}

// The left column stacks a title, a subtitle, three cards, the Windows heading and the startup
// card downwards, with the reset card pinned to the column's bottom. The right column holds two
// direction cards, six tool chips in two rows of three, and four labelled chip rows.
GeneralLayout generalLayout(int x, int y, int w, int h, bool compact, int resetTextHeight,
                            const std::array<int, 4>& targetTextW, const GeneralTextHeights& texts) {
  GeneralLayout l;
  const int p = compact ? 14 : 18;
  l.pad = p;
  const int L = (47 * w - 752) / 100;
  l.left = {x, y, L, h};
  const int u = x + p, v = L - 2 * p;
  l.leftTitle = {u, y + 18, v, 26};
  l.leftSubtitle = {u, y + 44, v, std::max(18, texts.leftSubtitle)};
  const int k = compact ? 58 : 64;
  // A card as high as its two texts need with 8 pixels above and below, at least k.
  const auto cardH = [&](size_t i) {
    // Example: a 22-pixel title and an 18-pixel subtitle give 22 + 2 + 18 + 16 = 58, which is
    // exactly k when compact and is raised to 64 otherwise.
    return std::max(k, std::max(22, texts.cardTitles[i]) + 2 + std::max(18, texts.cardSubtitles[i]) + 16);
  };
  l.autoSave = {u, l.leftSubtitle.Y + l.leftSubtitle.H + 8, v, cardH(0)};
  l.openFolder = {u, l.autoSave.Y + l.autoSave.H + 8, v, cardH(1)};
  l.remember = {u, l.openFolder.Y + l.openFolder.H + 8, v, cardH(2)};
  l.windowsTitle = {u, l.remember.Y + l.remember.H + 16, v, 24};
  l.windowsSubtitle = {u, l.windowsTitle.Y + 24, v, std::max(18, texts.windowsSubtitle)};
  l.startup = {u, l.windowsSubtitle.Y + l.windowsSubtitle.H + 6, v, cardH(3)};
  // Reset text taller than 38 pixels grows the card and its text box by the excess. A height of 57
  // gives grow 19 and D = 161 when not compact.
  const int grow = std::max(0, resetTextHeight - 38);
  const int D = (compact ? 132 : 142) + grow;
  // The card's bottom stays p above the column's bottom, however tall the card grows.
  const int e = y + h - p - D;
  l.resetCard = {u, e, v, D};
  l.resetDisc = {u + 27, e + 28};
  l.resetBang = {u + 18, e + 18, 18, 20};
  l.resetTitle = {u + 52, e + 14, v - 68, 24};
  l.resetText = {u + 18, e + 46, v - 36, 38 + grow};
  // The button's bottom lies 12 pixels above the card's bottom, independent of grow.
  l.reset = {u + 18, y + h - p - 48, v - 36, 36};
  // When h is at least need, e works out at least 16 pixels below the startup card, so the stacked
  // cards never reach the reset card.
  l.need = l.startup.Y + l.startup.H - y + 16 + D + p;

  // The right column starts 16 pixels past the left column.
  l.right = {x + L + 16, y, w - L - 16, h};
  const int X = x + L + p + 16, W = w - L - 2 * p - 16;
  l.rightTitle = {X, y + 18, W, 26};
  l.rightSubtitle = {X, y + 44, W, std::max(18, texts.rightSubtitle)};
  // What is under a subtitle of more lines moves down by their height.
  const int yr = y + l.rightSubtitle.H - 18;
  l.dirLatToCyr = {X, yr + 70, W, 66};
  l.dirCyrToLat = {X, yr + 146, W, 66};
  l.toolsTitle = {X, yr + 228, W, 24};
  l.toolsLine = {X, yr + 258, W, 18};
  // Three columns with two 7-pixel gaps; i % 3 picks the column and i / 3 the row, with rows 45
  // apart.
  const int c6 = (W - 14) / 3;
  for (int i = 0; i < 6; ++i) l.tools[size_t(i)] = {X + (c6 + 7) * (i % 3), yr + 280 + 45 * (i / 3), c6, 38};

  l.labelW = w - L - 16 < 570 ? 128 : 150;
  const int X2 = X + l.labelW, W2 = W - l.labelW, right = X + W;
  const int rows[4] = {375, 418, 461, 504};
  for (int r = 0; r < 4; ++r) l.rowLabels[size_t(r)] = {X, yr + rows[r], l.labelW, 36};
  // The second chip runs to `right`, so the pixel lost by halving lands in it and the row ends
  // flush.
  const int half = (W2 - 7) / 2;
  for (int r = 0; r < 2; ++r) {
    auto& pair = r == 0 ? l.imageModes : l.officeModes;
    const int top = yr + rows[r];
    pair[0] = {X2, top, half, 36};
    pair[1] = {X2 + half + 7, top, right - (X2 + half + 7), 36};
  }
  const int c3 = (W2 - 14) / 3;
  for (int i = 0; i < 3; ++i) l.levels[size_t(i)] = {X2 + (c3 + 7) * i, yr + rows[2], c3, 36};
  const int c4 = (W2 - 21) / 4;
  for (int i = 0; i < 4; ++i) l.targets[size_t(i)] = {X2 + (c4 + 7) * i, yr + rows[3], c4, 36};
  int need = 0, widest = 0;
  for (const int t : targetTextW) {
    need += t + settingsChipPad;
    widest = std::max(widest, t + settingsChipPad);
  }
  // When the widest label does not fit an equal quarter but all labels fit together, chips are
  // sized to their text plus an equal share of the spare space. With W2 421, c4 is 100; text plus
  // padding of 80, 120, 90 and 90 gives need 380 and spare 5, so the chips are 85, 125, 95 wide
  // and the last takes the remaining 95 to `right`.
  if (widest > c4 && need <= W2 - 21) {
    const int spare = (W2 - 21 - need) / 4;
    int cx = X2;
    for (size_t i = 0; i < 4; ++i) {
      const int cw = i == 3 ? right - cx : targetTextW[i] + settingsChipPad + spare;
      l.targets[i] = {cx, yr + rows[3], cw, 36};
      cx += cw + 7;
    }
  }
  // need also covers the right column's last chip row plus the padding below it.
  l.need = std::max(l.need, l.targets[0].Y + 36 + p - y);
  return l;
}

int resetCardTextWidth(int w, bool compact) {
  const int p = compact ? 14 : 18;
  // Equals the width of generalLayout's resetText rectangle, L - 2p - 36.
  return (47 * w - 752) / 100 - 2 * p - 36;
}

Rect visiblePart(const Rect& r, const Rect& b) {
  const int left = std::max(r.X, b.X), top = std::max(r.Y, b.Y);
  const int right = std::min(r.X + r.W, b.X + b.W), bottom = std::min(r.Y + r.H, b.Y + b.H);
  // A rectangle wholly outside b, or only touching its edge, becomes an empty Rect.
  if (right <= left || bottom <= top) return {};
  return {left, top, right - left, bottom - top};
}

namespace {
template <size_t N>
void storeAll(std::array<Rect, N>& to, const std::array<Rect, N>& from, const Rect& body) {
  for (size_t i = 0; i < N; ++i) to[i] = visiblePart(from[i], body);
}
}  // namespace

// Each stored rectangle is the part of its layout rectangle inside body; anything scrolled wholly
// out is stored empty.
void storeGeneralRects(const GeneralLayout& l, const Rect& body) {
  settingsAutoSaveRect = visiblePart(l.autoSave, body);
  settingsOpenFolderRect = visiblePart(l.openFolder, body);
  settingsRememberFolderRect = visiblePart(l.remember, body);
  settingsStartupRect = visiblePart(l.startup, body);
  settingsDirLatToCyrRect = visiblePart(l.dirLatToCyr, body);
  settingsDirCyrToLatRect = visiblePart(l.dirCyrToLat, body);
  storeAll(settingsDefaultToolRects, l.tools, body);
  storeAll(settingsImageModeRects, l.imageModes, body);
  storeAll(settingsOfficeModeRects, l.officeModes, body);
  storeAll(settingsCompressionRects, l.levels, body);
  storeAll(settingsConvertTargetRects, l.targets, body);
  settingsResetRect = visiblePart(l.reset, body);
  settingsTelegramSuffixRect = {};
}

// --- Looks ---

WidgetLook settingsChoiceLook(Color accent, bool selected, bool hovered) {
  // Selected wins over hovered, and the idle look does not use the accent at all.
  if (selected) return {blendColor(accent, colorWhite, 0.9), accent, accent, 1};
  if (hovered) return {blendColor(accent, colorWhite, 0.95), blendColor(accent, colorWhite, 0.35), accent, 1};
  return {colorWhite, rgb(216, 227, 242), rgb(55, 79, 119), 1};
}

WidgetLook settingCardAccentLook(Color accent, bool hovered, bool on) {
  const Color title = rgb(31, 59, 111);
  // On wins over hovered; the title colour is the same in all three states.
  if (on) return {blendColor(accent, colorWhite, 0.93), accent, title, 1};
  if (hovered) return {blendColor(accent, colorWhite, 0.96), blendColor(accent, colorWhite, 0.35), title, 1};
  return {colorWhite, rgb(224, 232, 244), title, 1};
}

// --- Reset dialog ---

ResetModalLayout resetModalLayout(int x, int y, int w, int h) {
  ResetModalLayout m;
  // The dialog is 520 wide, or w - 36 when w is under 620, which leaves 18 pixels on each side.
  // Its height is a fixed 286 and it is centred both ways.
  const int f = w < 620 ? w - 36 : 520;
  const int cx = x + (w - f) / 2, cy = y + (h - 286) / 2;
  m.shadow = {cx + 5, cy + 7, f, 286};
  m.card = {cx, cy, f, 286};
  m.disc = {cx + 46, cy + 48};
  m.bang = {cx + 32, cy + 31, 28, 34};
  m.title = {cx + 84, cy + 24, f - 110, 30};
  m.titleTwoLines = {cx + 84, cy + 22, f - 110, 56};
  m.text = {cx + 32, cy + 82, f - 64, 64};
  m.strip = {cx + 32, cy + 154, f - 64, 42};
  m.stripText = {cx + 46, cy + 160, f - 92, 30};
  m.stripTextTwoLines = {cx + 46, cy + 157, f - 92, 36};
  // 76 is two 32-pixel side margins plus a 12-pixel gap between the buttons. For f = 520, each
  // button is 222 wide and the confirm button ends 32 pixels in from the card's right edge.
  const int bw = (f - 76) / 2;
  m.cancel = {cx + 32, cy + 228, bw, 40};
  m.confirm = {cx + bw + 44, cy + 228, bw, 40};
  return m;
}

// --- Hover and clicks ---

std::vector<HoverTarget> generalHoverTargets() {
  std::vector<HoverTarget> t{{settingsAutoSaveRect, hoverSettingsAutoSave},
                             {settingsOpenFolderRect, hoverSettingsOpenFolderAfterSave},
                             {settingsRememberFolderRect, hoverSettingsRememberLastFolder},
                             {settingsStartupRect, hoverSettingsLaunchAtWindowsStartup},
                             {settingsDirLatToCyrRect, hoverSettingsDirLatToCyr},
                             {settingsDirCyrToLatRect, hoverSettingsDirCyrToLat}};
  // Each chip row uses consecutive ids from its first id, matching the id - first offset that
  // chooseChip reads back.
  for (int i = 0; i < 6; ++i) t.push_back({settingsDefaultToolRects[size_t(i)], hoverSettingsDefaultPDFTool + i});
  for (int i = 0; i < 2; ++i) t.push_back({settingsImageModeRects[size_t(i)], hoverSettingsImagePDFMode + i});
  for (int i = 0; i < 2; ++i) t.push_back({settingsOfficeModeRects[size_t(i)], hoverSettingsOfficePDFMode + i});
  for (int i = 0; i < 3; ++i) t.push_back({settingsCompressionRects[size_t(i)], hoverSettingsCompressionLevel + i});
  for (int i = 0; i < 4; ++i) t.push_back({settingsConvertTargetRects[size_t(i)], hoverSettingsPDFConvertTarget + i});
  t.push_back({settingsResetRect, hoverSettingsReset});
  return t;
}

namespace {
// A change of the general tab that could not be saved is told in an error box.
void saveGeneralOrSay() {
  if (Status s = saveSettings(); !s) showError(wrapPrefixed(settingsNotSavedText, "", s.error()));
}

// Chip i of a row starting at hover id `first`: the setting and its runtime copy take its value.
template <class E, size_t N>
bool chooseChip(int id, int first, const std::array<SettingsChoice<E>, N>& row, E& field, E& runtime) {
  // Ids in [first, first + N) belong to this row; first + 2 picks row[2].
  if (id < first || id >= first + int(N)) return false;
  // Both copies change before the save, so a failed save still leaves the choice in effect for
  // this run.
  field = runtime = row[size_t(id - first)].value;
  saveGeneralOrSay();
  return true;
}

void flip(bool& value) {
  // Flipped even when the save that follows fails.
  value = !value;
  saveGeneralOrSay();
}

// Not saved through saveGeneralOrSay; the change goes through toggleRegistrySwitch with the
// startup hook.
void toggleStartup() { toggleRegistrySwitch(RegistrySwitch::Startup, settingsHooks().applyWindowsStartup); }

void chooseDirection(Direction d) {
  // Sets the saved setting and the runtime direction together.
  appSettings.DefaultDirection = direction = d;
  saveGeneralOrSay();
}
}  // namespace

std::string_view workingSwitchText(bool enabling) { return enabling ? switchEnablingText : switchDisablingText; }

// Returns false only for an id that neither the cases below nor any chip row claims.
bool generalClick(int id) {
  AppSettings& s = appSettings;
  switch (id) {
    case hoverSettingsAutoSave: flip(s.AutoSave); return true;
    case hoverSettingsOpenFolderAfterSave: flip(s.OpenFolderAfterSave); return true;
    case hoverSettingsRememberLastFolder:
      // Checked before flip: a true value here means remembering is being turned off, so the
      // stored folder is dropped as well.
      if (s.RememberLastFolder) s.LastFolder.clear();
      flip(s.RememberLastFolder);
      return true;
    case hoverSettingsLaunchAtWindowsStartup: toggleStartup(); return true;
    case hoverSettingsDirLatToCyr: chooseDirection(Direction::LatToCyr); return true;
    case hoverSettingsDirCyrToLat: chooseDirection(Direction::CyrToLat); return true;
    // Only opens the dialog; nothing changes until it is confirmed.
    case hoverSettingsReset: resetModalOpen = true; return true;
    default: break;
  }
  // The previous tool is captured first, so picking the chip of the current tool saves but shows
  // no tool status.
  if (const PDFTool was = pdfTool; chooseChip(id, hoverSettingsDefaultPDFTool, defaultToolChoices, s.DefaultPDFTool, pdfTool)) {
    if (pdfTool != was) showPDFToolStatus();
    return true;
  }
  // Evaluation stops at the first row whose id range contains id.
  return chooseChip(id, hoverSettingsImagePDFMode, imageModeChoices, s.ImagePDFMode, imagePDFMode) ||
         chooseChip(id, hoverSettingsOfficePDFMode, officeModeChoices, s.OfficePDFMode, officePDFMode) ||
         chooseChip(id, hoverSettingsCompressionLevel, compressionChoices, s.CompressionLevel, compressionLevel) ||
         chooseChip(id, hoverSettingsPDFConvertTarget, convertTargetChoices, s.PDFConvertTarget, pdfConvertTarget);
}

void confirmResetDialog() {
  const PDFTool was = pdfTool;
  // The dialog closes and the tool status is refreshed even when saving the defaults fails; the
  // failure is shown in an error box.
  if (Status s = resetSettingsToDefaults(); !s) showError(wrapPrefixed(settingsNotSavedText, "", s.error()));
  if (pdfTool != was) showPDFToolStatus();
  resetModalOpen = false;
}

// Closes the dialog without touching any setting.
void cancelResetDialog() { resetModalOpen = false; }
