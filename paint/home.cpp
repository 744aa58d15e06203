/*
 * Turns the home page's rectangle and a few flags into plain layout rectangles, colours and words,
 * and handles the page's clicks. The layouts nest: homeSplit divides the page, homeLeftLayout and
 * homePanelLayout place blocks in each half, and formatTileLayout, selectedFileCardParts and
 * timelineLayout place parts inside those blocks. homeHoverTargets and homeClickAt read the global
 * hot rectangles rather than computing layouts, so they match only what was last stored there. The
 * status words read the shared selectedFile, refusedFile and homeStatus.
 */
#include "paint/home.h"

#include <algorithm>

#include "core/shared/dialogs.h"
#include "core/base/path.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "core/base/strings.h"
#include "paint/kit/kit_looks.h"
#include "text/filejob.h"

Color homeDirectionAccent(Direction dir) {
  return dir == Direction::CyrToLat ? rgb(124, 58, 237) : rgb(13, 148, 136);
}

// The left block takes the smaller of a share of the width and what leaves the panel 380 (compact
// 320) after the gap; under 480 it takes the latter. For w=1000: a=604, 1000*0.64=640, so left=604
// and the panel sits at 620 with width 380.
HomeSplit homeSplit(int x, int y, int w, int h, bool compact) {
  const int g = compact ? 10 : 16;
  const double r = compact ? 0.62 : 0.64;
  const int a = w - (compact ? 320 : 380) - g;
  int left = std::min(a, int(w * r));
  if (left < 480) left = a;
  return {{x, y, left, h}, {x + left + g, y, w - left - g, h}};
}

HomeLeftLayout homeLeftLayout(int x, int y, int w, int h, bool c, bool hasFile) {
  HomeLeftLayout l;
  l.card = {x, y, w, h};
  l.inner = x + (c ? 14 : 20);
  l.innerW = w - (c ? 28 : 40);
  const int f = l.inner;
  l.dirTitle = {f, y + 16};
  // Two cards fill the inner width with a 14 (compact 10) gap: for w=604, (604-54)/2=275, and the
  // second card starts at 100+275+34=409.
  const int cardW = c ? (w - 38) / 2 : (w - 54) / 2;
  const int cardH = c ? 76 : 96;
  const int dirY = y + (c ? 68 : 82);
  l.dirLatToCyr = {f, dirY, cardW, cardH};
  l.dirCyrToLat = {x + cardW + (c ? 24 : 34), dirY, cardW, cardH};
  l.typeTitle = {f, y + (c ? 154 : 198)};
  // Four tiles share the inner width with three gaps of 12 (compact 8): for w=604, (604-76)/4=132,
  // so each tile starts 144 after the previous one.
  const int b = c ? (w - 52) / 4 : (w - 76) / 4;
  for (int k = 0; k < 4; ++k) l.tiles[size_t(k)] = {f + k * (b + (c ? 8 : 12)), y + (c ? 206 : 264), b, cardH};
  l.fileTitle = {f, y + (c ? 292 : 380)};
  l.zone = {f, y + (c ? 344 : 446), l.innerW, c ? 100 : 130};
  const int by = y + (c ? 374 : 487);
  l.choose = {x + w - (c ? 266 : 306), by, c ? 132 : 150, c ? 40 : 48};
  l.clear = {x + w - (c ? 124 : 146), by, c ? 92 : 108, c ? 40 : 48};
  // Side by side the buttons would leave the zone's words too narrow a column: stacked.
  if (c && l.choose.X - l.zone.X - 92 < homeZoneTextLeast) {
    l.choose = {x + w - 160, l.zone.Y + 9, 132, 38};
    l.clear = {x + w - 160, l.zone.Y + 53, 132, 38};
  }
  // The card is placed only when more than 65 pixels remain below the zone. In the normal layout
  // at y=0 the zone ends at 576, so h=641 gives no card and h=642 does.
  if (hasFile && y + h - (l.zone.Y + l.zone.H) > 65) l.selectedCard = {f, y + (c ? 454 : 586), l.innerW, 56};
  return l;
}

FormatTileLayout formatTileLayout(const Rect& t, bool compact, int titleW) {
  FormatTileLayout l;
  // m is the icon's slot; the title goes beside the icon only if the width left after it still
  // holds titleW. A normal 132-wide tile gets m=40 and a 64-wide title, so titleW=60 fits and the
  // icon is 34 square at (13, 31).
  const int m = !compact && t.W >= 150 ? 48 : 40;
  if (t.W - m - 28 >= titleW) {
    l.icon = {t.X + 13, t.Y + (t.H - m) / 2 + 3, m - 6, m - 6};
    l.title = {t.X + m + 20, t.Y + 16, t.W - m - 28, 22};
    l.subtitle = {t.X + m + 20, t.Y + 42, t.W - m - 28, 18};
    return l;
  }
  l.stacked = true;
  const int icon = 28, titleH = 20, subH = 17;
  // Centres the icon, a 3-pixel gap and both texts vertically, never closer than 3 to the tile's
  // top: at H=76 the top offset is (76-68)/2=4.
  const int top = t.Y + std::max(3, (t.H - icon - 3 - titleH - subH) / 2);
  l.icon = {t.X + (t.W - icon) / 2, top, icon, icon};
  l.title = {t.X + 5, top + icon + 3, t.W - 10, titleH};
  l.subtitle = {t.X + 5, l.title.Y + titleH, t.W - 10, subH};
  return l;
}

SelectedFileCardParts selectedFileCardParts(const Rect& c) {
  const Rect badge{c.X + c.W - 112, c.Y + 14, 90, 30};
  // The texts end 12 left of the badge; the width floors at 0 so a narrow card yields empty text
  // rectangles rather than negative ones.
  const int textX = c.X + 66, textW = std::max(0, badge.X - 12 - textX);
  return {{c.X + 17, c.Y + 13, 34, 34}, {textX, c.Y + 10, textW, 22}, {textX, c.Y + 32, textW, 18}, badge};
}

HomeStatusWords homeStatusWords() {
  // A refused file is named in preference to the chosen one, so the refusal never appears under
  // the chosen file's name.
  const std::string& about = refusedFile.empty() ? selectedFile : refusedFile;
  if (about.empty()) return {"Hozircha fayl tanlanmagan", "Chap tomondan fayl tanlang va tarjima tugmasini bosing."};
  return {pathBaseName(about), homeStatus};
}

// Subtracts the words' start offset plus a 14-pixel gap before the choose button, and never
// returns less than 80.
int homeZoneTextWidth(const Rect& z, const Rect& ch, bool c) { return std::max(80, ch.X - z.X - (c ? 92 : 108)); }

HomePanelLayout homePanelLayout(int x, int y, int w, int h, bool c) {
  HomePanelLayout p;
  p.card = {x, y, w, h};
  p.inner = x + (c ? 14 : 20);
  p.innerW = w - (c ? 28 : 40);
  p.title = {p.inner, y + 16};
  // The timeline shrinks to what the fixed blocks leave, but not below 230: at h=500 the room is
  // 228, so t=230 and the convert button lands at 418.
  int t = c ? 286 : 356;
  const int room = h - (c ? 258 : 272);
  if (room < t) t = std::max(230, room);
  const int g = y + (c ? 52 : 66);
  p.timeline = {p.inner, g + 16, p.innerW, t};
  p.statusBox = {p.inner, g + t + 28, p.innerW, c ? 64 : 82};
  p.statusTitle = {p.inner + 14, g + t + 36, p.innerW - 28, 22};
  p.statusText = {p.inner + 14, g + t + 59, p.innerW - 28, c ? 29 : 47};
  p.convert = {p.inner, y + t + (c ? 156 : 188), p.innerW, c ? 46 : 54};
  return p;
}

TimelineLayout timelineLayout(int x, int y, int w, int h, int progress) {
  TimelineLayout t;
  t.track = {x + 14, y + 16, w - 84, 12};
  // The bar is a share of the track: at progress 66 on a 256 track it is 168.
  t.barW = std::max(0, (w - 84) * progress / 100);
  t.percent = {x + w - 62, y + 8, 48, 28};
  // Three steps with 10-pixel gaps share the height below the track, held between 58 and 92: h=356
  // gives 94, clamped to 92.
  t.stepH = std::clamp((h - 74) / 3, 58, 92);
  const int s = t.stepH;
  for (int k = 0; k < 3; ++k) t.steps[size_t(k)] = {x + 14, y + 42 + k * (s + 10), w - 28, s};
  return t;
}

TileLook formatTileLook(Color accent, bool selected, bool hover) {
  if (selected) return {rgb(243, 248, 255), accent, accent};
  if (hover) return {rgb(250, 252, 255), accent, rgb(29, 55, 103)};
  return {colorWhite, rgb(218, 229, 243), rgb(29, 55, 103)};
}

const std::array<FormatTile, 4>& homeFormatTiles() {
  static const std::array<FormatTile, 4> tiles{{
      {"Matn", "TXT", rgb(99, 122, 144), ".txt", "txt"},
      {"Word", "DOCX", rgb(40, 103, 212), ".docx", "docx"},
      {"Excel", "XLSX", rgb(30, 146, 91), ".xlsx", "xlsx"},
      {"PowerPoint", "PPTX", rgb(225, 95, 50), ".pptx", "pptx"},
  }};
  return tiles;
}

StepLook processStepLook(int k, int n, bool converting, Color accent, int stepH) {
  StepLook l;
  // A step counts as reached once the current step is at or past it; only the current step is
  // active, and only while converting.
  const bool reached = n >= k;
  const bool active = converting && k == n;
  if (reached) {
    l.fill = blendColor(accent, colorWhite, 0.93);
    l.border = blendColor(accent, colorWhite, 0.42);
    l.title = accent;
  } else {
    l.fill = colorWhite;
    l.border = rgb(221, 230, 243);
    l.title = rgb(73, 94, 123);
  }
  if (active) l.border = accent;
  static const char* const activeWords[] = {"Serverga yuborish", "Transliteratsiya", "Saqlashga tayyor"};
  // During a conversion the steps already passed read "Kutilmoqda"; "Bajarildi" appears only after
  // the conversion ends.
  if (active && k >= 1 && k <= 3) l.state = activeWords[k - 1];
  else l.state = reached && !converting ? "Bajarildi" : "Kutilmoqda";
  const bool small = stepH < 76;
  l.iconBox = small ? 38 : 46;
  l.iconSize = small ? 32 : 40;
  l.titleX = small ? 64 : 72;
  return l;
}

ButtonLook fileZoneLook(bool hot) {
  return hot ? ButtonLook{rgb(247, 250, 255), rgb(100, 154, 235)} : ButtonLook{rgb(251, 253, 255), rgb(171, 201, 244)};
}

ButtonLook chooseButtonLook(Color accent, bool hot) { return {hot ? darkenColor(accent, 0.18) : accent, colorWhite}; }

ButtonLook clearButtonLook(bool hasFile, bool hover) {
  if (!hasFile) return {clearDisabledFill, clearDisabledLabel};
  return {hover ? rgb(188, 34, 34) : rgb(224, 65, 65), colorWhite};
}

ConvertLook convertButtonLook(Color accent, bool hover, bool converting, bool hasResult) {
  if (converting) return {blendColor(accent, colorWhite, 0.22), "Tarjima qilinmoqda...", true};
  return {hover ? darkenColor(accent, 0.18) : accent, hasResult ? "Natijani saqlash" : "Tarjima qilish", false};
}

std::string badgeText(std::string_view path) {
  std::string e = lowerExtension(path);
  // Drops the extension's leading dot and uppercases ASCII letters only; a path with no extension
  // gives "".
  if (!e.empty()) e.erase(0, 1);
  for (char& ch : e)
    if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
  return e;
}

std::array<std::string, 3> fileZoneLines(std::string_view path, std::string_view meta) {
  if (path.empty())
    return {"Faylni bu yerga sudrab tashlang", "yoki tugma orqali tanlang", "DOCX, XLSX, PPTX, TXT  •  50 MB gacha"};
  // The second line starts with the badge, so a file without an extension reads "  •  1 B".
  return {pathBaseName(path), badgeText(path) + "  •  " + std::string(meta), std::string(path)};
}

// Callers take the first target containing the point, so the clear button is listed before the
// zone it lies in; without a file, a point on it falls through to the zone's choose id.
std::vector<HoverTarget> homeHoverTargets(bool hasFile) {
  std::vector<HoverTarget> t;
  if (hasFile) t.push_back({homeClearFileRect, hoverHomeClearFile});
  t.push_back({homeChooseFileRect, hoverHomeChooseFile});
  t.push_back({homeFileZoneRect, hoverHomeChooseFile});
  t.push_back({homeDirLatToCyrRect, hoverHomeDirLatToCyr});
  t.push_back({homeDirCyrToLatRect, hoverHomeDirCyrToLat});
  for (int k = 0; k < 4; ++k) t.push_back({homeFormatTileRects[size_t(k)], hoverHomeFormatTile + k});
  t.push_back({homeConvertRect, hoverHomeConvert});
  return t;
}

// Same order as the hover targets: a click on the clear button is consumed even without a file and
// never opens the dialog.
bool homeClickAt(int32_t x, int32_t y) {
  const bool hasFile = !selectedFile.empty();
  if (homeClearFileRect.contains(x, y)) {
    if (hasFile) clearSelectedFile();
    return true;
  }
  if (homeChooseFileRect.contains(x, y) || homeFileZoneRect.contains(x, y)) {
    // An empty path means the dialog was cancelled and the selection stays as it was.
    if (std::string p = chooseFile(""); !p.empty()) validateAndSetFile(p);
    return true;
  }
  for (size_t k = 0; k < 4; ++k) {
    if (!homeFormatTileRects[k].contains(x, y)) continue;
    // The tile's kind narrows the open dialog's filter.
    if (std::string p = chooseFile(homeFormatTiles()[k].kind); !p.empty()) validateAndSetFile(p);
    return true;
  }
  if (homeDirLatToCyrRect.contains(x, y)) {
    setHomeDirection(Direction::LatToCyr);
    return true;
  }
  if (homeDirCyrToLatRect.contains(x, y)) {
    setHomeDirection(Direction::CyrToLat);
    return true;
  }
  if (homeConvertRect.contains(x, y)) {
    // Once a result is ready the button saves it instead of converting again.
    if (!readyResult.empty()) saveReadyResult();
    else startConversion();
    return true;
  }
  return false;
}
