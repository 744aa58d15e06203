/*
 * Paints the home page: it splits the area into a left workspace and a process panel, then draws
 * each part from the geometry, looks and words that the layout functions return. It reads shared
 * state (`selectedFile`, `direction`, `hoverID`, `converting`, `textProgress`, `textStep`,
 * `readyResult`, `spinnerFrame`). On every paint it also stores the rectangles of the direction
 * cards, format tiles, file zone, buttons and convert button in globals, so hit-testing uses what
 * was last drawn. `drawFileZone` and `drawConvertButton` read those stored rectangles, so they
 * must run after the painter that stores them.
 */
#include "paint/home_win.h"

#include <algorithm>
#include <cstdio>

#include "core/shared/assets_win.h"
#include "core/base/path.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "paint/home.h"
#include "paint/kit/kit_win.h"
#include "text/filejob.h"

namespace {
// Reads the breakpoint that the frame painter sets in `kitLayout` before it hands the page over,
// so every part of one paint uses the same layout.
bool compact() { return kitLayout.compact; }
// The accent follows the current translation direction, so the progress bar, percent, steps and
// buttons change colour when the direction changes.
Color accent() { return homeDirectionAccent(direction); }
}  // namespace

// Compares exactly, so the caller passes a lower-case extension with its dot; ".DOCX", an empty
// text or any other extension gets `iconTXT`.
HICON iconForExt(std::string_view e) {
  if (e == ".docx") return iconWord;
  if (e == ".pptx") return iconPPTX;
  if (e == ".xlsx") return iconXLSX;
  return iconTXT;
}

void drawHomePage(HDC hdc, int x, int y, int w, int h) {
  // `homeSplit` decides from the breakpoint how the area is shared between the workspace and the
  // panel.
  const HomeSplit s = homeSplit(x, y, w, h, compact());
  drawWorkspaceLeft(hdc, s.left.X, s.left.Y, s.left.W, s.left.H);
  drawProcessPanel(hdc, s.panel.X, s.panel.Y, s.panel.W, s.panel.H);
}

void drawWorkspaceLeft(HDC hdc, int x, int y, int w, int h) {
  const bool c = compact();
  // Whether a file is chosen is passed so that the layout can make room for the selected-file
  // card; with no file that card gets no width and is skipped below.
  const HomeLeftLayout l = homeLeftLayout(x, y, w, h, c, !selectedFile.empty());
  drawRounded(hdc, x, y, w, h, 18, colorWhite, rgb(224, 232, 244), 1);
  drawBlockTitle(hdc, l.dirTitle.X, l.dirTitle.Y, l.innerW, 0, iconTranslate, "Tarjima yo‘nalishi",
                 "Kerakli yo‘nalishni tanlang");
  // Stored before drawing so that clicks are tested against the same rectangles the cards were
  // drawn in.
  homeDirLatToCyrRect = l.dirLatToCyr;
  homeDirCyrToLatRect = l.dirCyrToLat;
  const Rect& a = l.dirLatToCyr;
  // A card shows as selected when it matches `direction`, and hovered when `hoverID` names it.
  drawDirectionCard(hdc, a.X, a.Y, a.W, a.H, direction == Direction::LatToCyr, iconDirLatToCyr, "Lotinchadan Kirillchaga",
                    "Lotin → Kirill", hoverID == hoverHomeDirLatToCyr);
  const Rect& b = l.dirCyrToLat;
  drawDirectionCard(hdc, b.X, b.Y, b.W, b.H, direction == Direction::CyrToLat, iconDirCyrToLat, "Kirillchadan Lotinchaga",
                    "Kirill → Lotin", hoverID == hoverHomeDirCyrToLat);

  drawBlockTitle(hdc, l.typeTitle.X, l.typeTitle.Y, l.innerW, 0, iconFileType, "Fayl turi",
                 "Format bo‘yicha tezkor tanlash");
  const std::string ext = lowerExtension(selectedFile);
  // This order must match `homeFormatTiles()`, because index k pairs tile k with `icons[k]` and
  // `l.tiles[k]`.
  const HICON icons[4] = {iconTXT, iconWord, iconXLSX, iconPPTX};
  // One layout for the four tiles, set by the widest title, so that they stay alike.
  int titleW = 0;
  for (const FormatTile& t : homeFormatTiles()) titleW = std::max(titleW, textLineWidth(hdc, t.title, fontTileTitle));
  for (size_t k = 0; k < 4; ++k) {
    const FormatTile& t = homeFormatTiles()[k];
    const Rect& r = l.tiles[k];
    // The hover ids of the tiles are consecutive from `hoverHomeFormatTile`, so tile k is hot when
    // `hoverID` equals that base plus k.
    homeFormatTileRects[k] = r;
    // A tile is selected only when a file is chosen and its extension matches, so an empty
    // `selectedFile` selects none.
    drawFormatTile(hdc, r, titleW, t.title, t.subtitle, t.accent, icons[k], !selectedFile.empty() && ext == t.ext,
                   hoverID == hoverHomeFormatTile + int(k));
  }

  drawBlockTitle(hdc, l.fileTitle.X, l.fileTitle.Y, l.innerW, 0, iconFileSelect, "Tarjima qilinadigan fayl",
                 "Sudrab tashlang yoki tugma orqali tanlang");
  // These three rectangles must be stored before `drawFileZone`, which reads them from the globals
  // and not from parameters.
  homeFileZoneRect = l.zone;
  homeChooseFileRect = l.choose;
  homeClearFileRect = l.clear;
  drawFileZone(hdc);
  if (l.selectedCard.W > 0)
    drawSelectedFileCard(hdc, l.selectedCard.X, l.selectedCard.Y, l.selectedCard.W, l.selectedCard.H);
}

void drawFormatTile(HDC hdc, const Rect& r, int titleW, std::string_view title, std::string_view subtitle,
                    COLORREF tileAccent, HICON icon, bool selected, bool hover) {
  const TileLook look = formatTileLook(tileAccent, selected, hover);
  drawRounded(hdc, r.X, r.Y, r.W, r.H, 12, look.fill, look.border, 1);
  // The layout decides whether the icon, title and subtitle are stacked. Stacked texts are
  // centred; side-by-side texts are left-aligned.
  const FormatTileLayout l = formatTileLayout(r, compact(), titleW);
  if (icon) drawIcon(hdc, l.icon.X, l.icon.Y, icon, l.icon.W);
  const Rect& t = l.title;
  const Rect& s = l.subtitle;
  drawText(hdc, title, t.X, t.Y, t.W, t.H, fontTileTitle, look.title, l.stacked ? textCentreEllipsis : textLeftEllipsis);
  drawText(hdc, subtitle, s.X, s.Y, s.W, s.H, fontBody, rgb(120, 141, 169), l.stacked ? textCentre : textLeft);
}

void drawFileZone(HDC hdc) {
  const bool c = compact();
  const Rect& z = homeFileZoneRect;
  const Rect& ch = homeChooseFileRect;
  const Rect& cl = homeClearFileRect;
  // Hover is ignored while converting, so neither the zone nor the choose button lights up during
  // a conversion.
  const bool hot = hoverID == hoverHomeChooseFile && !converting;
  const ButtonLook zl = fileZoneLook(hot);
  // The zone is filled with `zl.colour` and outlined with `zl.label`.
  drawRounded(hdc, z.X, z.Y, z.W, z.H, 16, zl.colour, zl.label, 1);
  if (iconFileSelect)
    drawIcon(hdc, z.X + 23, z.Y + (z.H + (c ? 16 : 0) - 64) / 2 + 7, iconFileSelect, c ? 34 : 50);
  const int tx = z.X + (c ? 78 : 94);
  const int ty = z.Y + (c ? 14 : 20);
  // The text column runs from `tx` to a width that `homeZoneTextWidth` derives from the zone and
  // the choose button.
  const int tw = homeZoneTextWidth(z, ch, c);
  // `fileMeta` runs only when a file is chosen; with none, the lines get an empty meta text.
  const auto lines = fileZoneLines(selectedFile, selectedFile.empty() ? "" : fileMeta(selectedFile));
  // A first line too long for the column wraps onto a second; what still does not fit ends in "…".
  int h0 = 22;
  if (textLineWidth(hdc, lines[0], fontLabel) > tw) {
    // Caps the first line at two lines of the font. If one line is 20 high and the text wraps to
    // three, h0 = min(40, 60) = 40, and `textWrapFit` shows two whole lines ending in "…".
    h0 = std::min(2 * wrappedTextHeight(hdc, "A", tw, fontLabel), wrappedTextHeight(hdc, lines[0], tw, fontLabel));
    drawText(hdc, lines[0], tx, ty, tw, h0, fontLabel, rgb(26, 54, 108), textWrapFit);
  } else {
    drawText(hdc, lines[0], tx, ty, tw, 22, fontLabel, rgb(26, 54, 108), textLeftEllipsis);
  }
  // The second line sits 2 pixels under however tall the first line came out, so it moves down
  // when the first line wraps.
  drawText(hdc, lines[1], tx, ty + h0 + 2, tw, 18, fontBody, rgb(108, 130, 162), textLeftEllipsis);
  // The third line (the accepted types and the size limit, or the path) in the normal layout
  // only.
  if (!c)
    drawText(hdc, lines[2], tx, ty + h0 + 26, tw, 18, fontSmall, rgb(108, 130, 162), textLeftEllipsis);

  // The choose button takes the direction accent, with the same colour for fill and border.
  const ButtonLook cb = chooseButtonLook(accent(), hot);
  drawRounded(hdc, ch.X, ch.Y, ch.W, ch.H, 12, cb.colour, cb.colour, 1);
  drawText(hdc, "Fayl tanlash", ch.X, ch.Y, ch.W, ch.H, fontButton, cb.label, textCentre);
  // The clear button has a distinct look when there is nothing to clear, and it does not light up
  // during a conversion.
  const ButtonLook xb = clearButtonLook(!selectedFile.empty(), hoverID == hoverHomeClearFile && !converting);
  drawRounded(hdc, cl.X, cl.Y, cl.W, cl.H, 12, xb.colour, xb.colour, 1);
  drawText(hdc, "Tozalash", cl.X, cl.Y, cl.W, cl.H, fontButton, xb.label, textCentre);
}

void drawSelectedFileCard(HDC hdc, int x, int y, int w, int h) {
  const std::string e = lowerExtension(selectedFile);
  const Color a = formatAccent(e);
  const SelectedFileCardParts p = selectedFileCardParts({x, y, w, h});
  drawRounded(hdc, x, y, w, h, 16, rgb(247, 250, 255), rgb(220, 230, 242), 1);
  // The icon comes from the lower-case extension; a null handle leaves the icon place empty.
  if (HICON icon = iconForExt(e)) drawIcon(hdc, p.icon.X, p.icon.Y, icon, p.icon.W);
  drawText(hdc, pathBaseName(selectedFile), p.name.X, p.name.Y, p.name.W, p.name.H, fontLabel, rgb(33, 60, 105),
           textLeftEllipsis);
  drawText(hdc, selectedFile, p.path.X, p.path.Y, p.path.W, p.path.H, fontSmall, rgb(112, 131, 160), textLeftEllipsis);
  // The badge is outlined and lettered in the format accent of the file's extension.
  drawRounded(hdc, p.badge.X, p.badge.Y, p.badge.W, p.badge.H, 10, colorWhite, a, 1);
  drawText(hdc, badgeText(selectedFile), p.badge.X, p.badge.Y, p.badge.W, p.badge.H, fontBody, a, textCentre);
}

void drawProcessPanel(HDC hdc, int x, int y, int w, int h) {
  const HomePanelLayout p = homePanelLayout(x, y, w, h, compact());
  drawRounded(hdc, x, y, w, h, 18, colorWhite, rgb(224, 232, 244), 1);
  drawBlockTitle(hdc, p.title.X, p.title.Y, p.innerW, 0, iconProcessLoader, "Jarayon", "Tarjima bosqichlari va holati");
  drawProcessTimeline(hdc, p.timeline.X, p.timeline.Y, p.timeline.W, p.timeline.H);
  const Rect& b = p.statusBox;
  drawRounded(hdc, b.X, b.Y, b.W, b.H, 14, rgb(247, 250, 255), rgb(222, 231, 243), 1);
  // `homeStatusWords` gives a title and a text. The text is coloured by `homeStatusKind` through
  // `statusColor` and wraps inside its rectangle.
  const auto [title, text] = homeStatusWords();
  drawText(hdc, title, p.statusTitle.X, p.statusTitle.Y, p.statusTitle.W, p.statusTitle.H, fontLabel, rgb(28, 57, 112),
           textLeftEllipsis);
  drawText(hdc, text, p.statusText.X, p.statusText.Y, p.statusText.W, p.statusText.H, fontSmall,
           statusColor(homeStatusKind), textWrap);
  // Stored before `drawConvertButton`, which reads the button rectangle from this global.
  homeConvertRect = p.convert;
  drawConvertButton(hdc);
}

void drawProcessTimeline(HDC hdc, int x, int y, int w, int h) {
  // Progress is read once so that the bar width and the percent text show the same value.
  const int progress = textProgress;
  const TimelineLayout t = timelineLayout(x, y, w, h, progress);
  drawRounded(hdc, x, y, w, h, 14, rgb(247, 250, 255), rgb(223, 231, 243), 1);
  drawRounded(hdc, t.track.X, t.track.Y, t.track.W, t.track.H, 6, rgb(229, 237, 248), rgb(229, 237, 248), 1);
  // The filled bar is drawn only when it has width; at 0 % only the empty track shows.
  if (t.barW > 0) drawRounded(hdc, t.track.X, t.track.Y, t.barW, t.track.H, 6, accent(), accent(), 1);
  char pct[16];
  // Gives, for example, "42%"; 16 bytes hold any int with its sign and the percent sign.
  std::snprintf(pct, sizeof pct, "%d%%", progress);
  drawText(hdc, pct, t.percent.X, t.percent.Y, t.percent.W, t.percent.H, fontSmall, accent(), textRight);
  const char* labels[3] = {"Yuklash", "O‘girish", "Natija"};
  const HICON icons[3] = {iconFileSelect, iconTranslate, iconProcessResult};
  for (int k = 0; k < 3; ++k) {
    const Rect& r = t.steps[size_t(k)];
    // Steps are numbered 1 to 3, and `processStepLook` compares each number with `textStep`.
    drawProcessStep(hdc, r.X, r.Y, r.W, r.H, k + 1, labels[k], icons[k]);
  }
}

void drawProcessStep(HDC hdc, int x, int y, int w, int h, int step, std::string_view label, HICON icon) {
  // The look depends on how the step number compares with `textStep` and on `converting`. It sets
  // the fill, border, icon box and size, title offset and state text.
  const StepLook l = processStepLook(step, textStep, converting, accent(), h);
  drawRounded(hdc, x, y, w, h, 14, l.fill, l.border, 1);
  if (icon) drawIcon(hdc, x + 17, y + (h - l.iconBox) / 2 + 3, icon, l.iconSize);
  // Both text lines take the card width less the icon box and 40 pixels of margin.
  drawText(hdc, label, x + l.titleX, y + 12, w - l.iconBox - 40, 22, fontLabel, l.title, textLeft);
  drawText(hdc, l.state, x + l.titleX, y + 36, w - l.iconBox - 40, 18, fontSmall, rgb(104, 126, 162), textLeftEllipsis);
}

void drawConvertButton(HDC hdc) {
  const Rect& b = homeConvertRect;
  // The button gets no hover look while converting. The look also depends on whether a finished
  // result is waiting in `readyResult`.
  const ConvertLook l = convertButtonLook(accent(), hoverID == hoverHomeConvert && !converting, converting,
                                          !readyResult.empty());
  drawRounded(hdc, b.X, b.Y, b.W, b.H, 14, l.colour, l.colour, 1);
  if (!l.spinner) {
    drawText(hdc, l.label, b.X, b.Y, b.W, b.H, fontButton, colorWhite, textCentre);
    return;
  }
  // The spinner is centred 96 pixels left of the button's centre, and the label starts 74 pixels
  // left of it in a fixed 220-wide box. For a button at x = 0 and 300 wide, the spinner is centred
  // at 54 and the label covers 76–296.
  drawSpinner(hdc, b.X + b.W / 2 - 96, b.Y + b.H / 2, spinnerFrame);
  drawText(hdc, l.label, b.X + b.W / 2 - 74, b.Y, 220, b.H, fontButton, colorWhite, textLeft);
}
