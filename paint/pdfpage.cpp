/*
 * Turns the PDF tools' globals into plain values for the page painter, and handles the page's tab
 * clicks, hover targets and clicks. The layout functions split the page into a tab grid, a tool
 * workspace and a process panel, then split the panel into a title, a timeline, a summary box and
 * a main button. currentPDFPanelState copies the globals into a PDFPanelState once, and the
 * status, wording, action and button functions read only that copy. pdfMainAction picks between
 * starting a job and saving its results, pdfActionCanRun gates each start on pdfToolReady, and
 * runPDFAction dispatches the chosen action. A tab click first asks pdfTabSwitch which results to
 * drop and what status to show, then applies that to the globals; page clicks test the tool's
 * workspace before the main button.
 */
#include "paint/pdfpage.h"

#include <algorithm>

#include "core/base/window.h"
#include "core/base/utf.h"
#include "core/base/path.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "core/shared/wording.h"
#include "pdf/readiness.h"
#include "editor/apply.h"
#include "editor/model.h"
#include "paint/home.h"
#include "paint/kit/kit_looks.h"
#include "paint/layout.h"
#include "paint/mergegrid.h"
#include "text/ocr.h"
#include "paint/pdftools.h"
#include "pdf/inputs.h"
#include "pdf/jobs.h"
#include "pdf/merge_model.h"
#include "pdf/savers.h"
#include "pdf/services/ilove.h"
#include "pdf/services/pdfreply.h"
#include "pdf/workers.h"

// The table is a function-local static built on the first call; its order is the tab order, and
// each entry points at the global rectangle the painter rewrites for that tab.
const std::array<PDFToolTab, pdfTabCount>& pdfToolTabTable() {
  static const std::array<PDFToolTab, pdfTabCount> tabs{{
      {PDFTool::Images, "Rasmlar → PDF", "Rasmlardan PDF yaratish", rgb(13, 148, 136), rgb(236, 253, 250),
       rgb(245, 255, 252), hoverPDFTabImages, &pdfTabImagesRect},
      {PDFTool::Office, "Office → PDF", "Word, Excel, PowerPoint", rgb(37, 99, 235), rgb(239, 246, 255), rgb(247, 250, 255),
       hoverPDFTabOffice, &pdfTabOfficeRect},
      {PDFTool::Merge, "PDF birlashtirish", "Fayl va sahifalarni tartiblash", rgb(8, 145, 178), rgb(236, 254, 255),
       rgb(246, 254, 255), hoverPDFTabMerge, &pdfTabMergeRect},
      {PDFTool::Compress, "PDF siqish", "PDF hajmini kichraytirish", rgb(234, 88, 12), rgb(255, 247, 237),
       rgb(255, 251, 245), hoverPDFTabCompress, &pdfTabCompressRect},
      {PDFTool::Convert, "PDF → Office", "JPG, Word, PowerPoint, Excel", rgb(124, 58, 237), rgb(245, 243, 255),
       rgb(250, 248, 255), hoverPDFTabConvert, &pdfTabConvertRect},
      {PDFTool::Edit, "PDF tahrirlash", "Matnni almashtirish va o‘chirish", rgb(219, 39, 119), rgb(253, 242, 248),
       rgb(255, 248, 252), hoverPDFTabEdit, &pdfTabEditRect},
      {PDFTool::OCR, "PDFdan matn olish", "OCR - matnni ajratish", rgb(79, 70, 229), rgb(238, 242, 255), rgb(248, 250, 255),
       hoverClickRegion, &pdfTabOCRRect},
  }};
  return tabs;
}

std::array<Rect, pdfToolTabCount> pdfToolTabRects() {
  std::array<Rect, pdfToolTabCount> r{};
  // Copies what the last paint stored for the first pdfToolTabCount entries in tab order; OCR is
  // the table's last entry, so a count below pdfTabCount leaves it out.
  for (size_t i = 0; i < r.size(); ++i) r[i] = *pdfToolTabTable()[i].rect;
  return r;
}

Color pdfProcessAccentFor(PDFTool tool) {
  // OCR is answered before the table lookup, so its panel uses the fixed colour instead of its
  // tab's accent; the same colour is the images tab's accent and the fallback for a tool missing
  // from the table.
  if (tool == PDFTool::OCR) return rgb(13, 148, 136);
  for (const auto& t : pdfToolTabTable())
    if (t.tool == tool) return t.accent;
  return rgb(13, 148, 136);
}

Color pdfProcessAccent() { return pdfProcessAccentFor(pdfTool); }

// --- Geometry ---

PDFTabGrid pdfTabGrid(int x, int y, int w, bool twoRows) {
  PDFTabGrid g;
  // A width under 950 gives 3 columns unless twoRows is set, then 4 columns under 1540, else 7; w
  // = 1200 gives 4, and w = 900 with twoRows also gives 4.
  g.columns = w < 950 && !twoRows ? 3 : w < 1540 ? 4 : 7;
  const int n = g.columns;
  // n tabs share the width with n − 1 gaps of 9: w = 1200, n = 4 gives (1200 − 27) / 4 = 293.
  g.tabW = (w - 9 * n + 9) / n;
  // (n + 6) / n is the row count the seven tabs need: 3 columns give 3 rows, 4 give 2, and 7 give
  // 1.
  g.rows = (n + 6) / n;
  // Tab i goes in column i % n and row i / n, each 62 high, at a pitch of tabW + 9 across and 71
  // down.
  for (int i = 0; i < pdfTabCount; ++i) g.tabs[size_t(i)] = {x + (i % n) * (g.tabW + 9), y + (i / n) * 71, g.tabW, 62};
  return g;
}

PDFTabParts pdfTabParts(const Rect& t, int subtitleW, int titleW) {
  PDFTabParts p;
  if (t.W < 220)
    // Words 4 pixels from the icon and from the edge: "PDFdan matn olish" keeps one line.
    p = {{t.X + 10, t.Y + (t.H - 32) / 2, 32, 32}, {t.X + 46, t.Y + 6, t.W - 50, 22}, {t.X + 46, t.Y + 29, t.W - 50, 17}};
  else
    p = {{t.X + 14, t.Y + (t.H - 46) / 2 + 2, 42, 42}, {t.X + 68, t.Y + 6, t.W - 78, 22},
         {t.X + 68, t.Y + 29, t.W - 78, 17}};
  // The subtitle check wins: a title wrap is only considered when the subtitle fits, and the
  // default widths of 0 never wrap.
  if (subtitleW > p.subtitle.W) {
    p.wrap = true;
    p.title.Y = t.Y + 5;
    p.title.H = 20;
    p.subtitle.Y = t.Y + 25;
    p.subtitle.H = 32;
  } else if (titleW > p.title.W) {
    // Two title lines of 20 and the one subtitle line still fit the 62-pixel tab.
    p.titleWrap = true;
    p.title.Y = t.Y + 2;
    p.title.H = 40;
    p.subtitle.Y = t.Y + 42;
    p.subtitle.H = 16;
  }
  return p;
}

PDFPageLayout pdfPageLayout(int x, int y, int w, int h, bool compact, bool tight) {
  PDFPageLayout l;
  const int gap = compact ? 12 : 18;
  l.grid = pdfTabGrid(x, y, w);
  // The default grid is tried first, and it is rebuilt with twoRows only when its rows leave less
  // than pdfLeastWorkH underneath. Example, compact: three rows cost 12 + 213 − 9 = 216, so h =
  // 700 keeps them (484 left) but h = 650 (434 left) drops to 4 columns and 2 rows.
  if (h - (gap + 71 * l.grid.rows - 9) < pdfLeastWorkH) l.grid = pdfTabGrid(x, y, w, true);
  // The last row's 9-pixel pitch gap is taken off, so the gap sits directly below the 62-pixel
  // tabs.
  const int top = y + gap + 71 * l.grid.rows - 9;
  l.work = {x, top, w, h - (top - y)};
  const int s = compact ? 14 : 18;
  const double q = tight ? 0.64 : 0.67;
  const int p = tight ? 280 : 320;
  // The workspace takes the fraction q of the width, capped so the panel keeps p plus the spacing,
  // with a floor of 420 that wins over the cap. Example, not tight, w = 1200: min(862, 804) = 804,
  // panel 378; w = 700: min(362, 469) = 362, raised to 420, panel 262.
  const int left = std::max(420, std::min(w - p - s, int(w * q)));
  l.workspace = {x, top, left, l.work.H};
  l.panel = {x + left + s, top, w - left - s, l.work.H};
  return l;
}

PDFProcessLayout pdfProcessLayout(int x, int y, int w, int h, bool compact, int summaryW) {
  PDFProcessLayout l;
  const int f = compact ? 14 : 18;
  l.inner = x + f;
  l.innerW = w - 2 * f;
  l.title = {l.inner, y + f};
  // The button is 50 high with its bottom 20 pixels above the panel's bottom edge.
  l.button = {l.inner, y + h - 70, l.innerW, 50};
  const int m = compact ? 96 : 112;
  const int o = y + h - m;
  // The box spans from y + h − m − 84 down to y + h − 84, ending 14 pixels above the button.
  l.summary = {l.inner, o - 84, l.innerW, m};
  const int top = y + f + 58;
  // The room runs from the timeline's top to 14 pixels above the summary box.
  const int room = l.summary.Y - 14 - top;
  // Example, not compact (m = 112, f = 18): h = 700 gives max(250, 414) = 414 with room 414; h =
  // 500 wants 250 but gets the room of 214; a negative room gives 0.
  l.timeline = {l.inner, top, l.innerW, std::max(0, std::min(std::max(250, h - m - f - 156), room))};
  l.toolIcon = {l.inner + 18, o + (m - 52) / 2 - 80};
  l.summaryLine = {l.inner + 78, o - 68, l.innerW - 90, 22};
  l.status = {l.inner + 78, o - 42, l.innerW - 90, m - 52};
  // When wrapped, the summary line grows to 40 and starts 4 higher, while the status starts 12
  // lower and loses 12 of its height.
  if (summaryW > l.summaryLine.W) {
    l.summaryWrap = true;
    l.summaryLine = {l.inner + 78, o - 72, l.innerW - 90, 40};
    l.status = {l.inner + 78, o - 30, l.innerW - 90, m - 64};
  }
  return l;
}

int pdfProcessTitleLines(int titleW, int room, bool tight) { return tight && titleW > room ? 2 : 1; }

PDFTimelineLayout pdfTimelineLayout(int x, int y, int w, int h, int progress) {
  PDFTimelineLayout t;
  t.track = {x + 14, y + 16, w - 84, 12};
  // The bar's width is proportional to the track: w = 400, progress 50 gives 316 × 50 / 100 = 158;
  // progress 0 or below gives no bar.
  t.barW = progress > 0 ? std::max(0, (w - 84) * progress / 100) : 0;
  t.percent = {x + w - 62, y + 8, 48, 28};
  // Only a timeline of 250 or more is clamped: h = 400 gives 107, clamped to 92. A shorter one is
  // not clamped: h = 200 gives 40.
  t.stepH = h >= 250 ? std::clamp((h - 78) / 3, 58, 92) : (h - 78) / 3;
  // h = 150 gives steps of 24, so they are hidden.
  t.showSteps = t.stepH >= 26;
  // Steps stack from 44 below the top at a pitch of stepH + 10.
  for (int k = 0; k < 3; ++k) t.steps[size_t(k)] = {x + 14, y + 44 + k * (t.stepH + 10), w - 28, t.stepH};
  return t;
}

// --- What the panel shows ---

namespace {
PDFToolChoice toolChoice(const PDFPanelState& s) {
  // Only the fields pdfToolReady reads are carried over.
  return {s.tool, s.officeMode, s.officeFiles, s.target, s.mergeOneWholeFile};
}
}  // namespace

PDFStatusLine pdfPanelStatus(const PDFPanelState& s, const std::string& status, StatusKind kind) {
  // Busy, error and working states pass through unchanged, so the message of a running or failed
  // job is never replaced.
  if (s.busy || kind == StatusKind::Error || kind == StatusKind::Working) return {status, kind};
  if (pdfToolReady(toolChoice(s))) return {status, kind};
  // Only the join is missing: separate PDFs still work, so say which choice does.
  PDFToolChoice separate = toolChoice(s);
  // This copy is forced to separate mode to test whether only the combined path is missing. If the
  // tool is already in separate mode and not ready, this test fails too and the general sentence
  // follows.
  separate.officeMode = PDFMode::Separate;
  if (s.tool == PDFTool::Office && pdfToolReady(separate))
    return {"Bitta umumiy PDF uchun birlashtirish xizmati dasturning ushbu versiyasida sozlanmagan. "
            "«Alohida PDF fayllar» rejimini tanlang.",
            StatusKind::Info};
  return {std::string(notConfiguredSentence), StatusKind::Info};
}

PDFPanelState currentPDFPanelState() {
  // Counts are the sizes of the global lists, and result flags mean the result is non-empty. The
  // compress summary is built only when results exist and stays empty otherwise.
  PDFPanelState s;
  s.tool = pdfTool;
  s.busy = pdfBusy;
  s.imageMode = imagePDFMode;
  s.officeMode = officePDFMode;
  s.level = compressionLevel;
  s.target = pdfConvertTarget;
  s.images = imageFiles.size();
  s.officeFiles = officeFiles.size();
  s.mergeFiles = mergeFiles.size();
  s.mergePages = mergePages.size();
  s.compressFiles = compressFiles.size();
  s.convertFiles = convertFiles.size();
  s.imageCombined = !imageCombinedResult.empty();
  s.imageSeparate = !imageSeparateResults.empty();
  s.officeCombined = !officeCombinedResult.empty();
  s.officeSeparate = !officeSeparateResults.empty();
  s.merged = !mergeResult.empty();
  s.mergeOneWholeFile = mergeIsOneWholeFile(mergeFiles, mergePages);
  s.compressResults = compressResults.size();
  s.convertResults = convertResults.size();
  if (!compressResults.empty()) s.compressSummary = compressionSummary(compressResults);
  s.editor = pdfEditorPanel();
  return s;
}

PDFBlockTitle pdfProcessTitle(PDFTool tool, std::string_view label) {
  if (tool == PDFTool::Office) return {"Office → PDF jarayoni", "Office fayllarini PDFga aylantirish"};
  if (tool == PDFTool::Merge) return {"PDF birlashtirish jarayoni", "Tanlangan sahifalarni yagona PDFga yig‘ish"};
  if (tool == PDFTool::Compress) return {"PDF siqish jarayoni", "Yuklash, optimallashtirish va saqlash"};
  if (tool == PDFTool::Convert)
    return {"PDF → Office jarayoni", "PDF fayllarini " + std::string(label) + " formatiga aylantirish"};
  if (tool == PDFTool::Edit) return {"PDF tahrirlash jarayoni", "Tahrirlarni qo‘llash va natijani saqlash"};
  return {"Rasmlar → PDF jarayoni", "Yuklash, PDF yaratish va saqlash holati"};
}

std::array<std::string, 3> pdfStepLabels(PDFTool tool, std::string_view label) {
  // All three tools share the last step label.
  const std::string last = "Natijani tayyorlash / saqlash";
  if (tool == PDFTool::Office) return {"Office fayllarini yuklash", "Office → PDF konvertatsiyasi", last};
  if (tool == PDFTool::Merge) return {"PDF fayllarini yuklash", "PDF sahifalarini birlashtirish", last};
  if (tool == PDFTool::Compress) return {"PDF fayllarini yuklash", "PDF hajmini optimallashtirish", last};
  if (tool == PDFTool::Convert) return {"PDF fayllarini yuklash", "PDF → " + std::string(label), last};
  if (tool == PDFTool::Edit) return {"PDF faylini tayyorlash", "Tahrirlarni PDFga qo‘llash", last};
  return {"Rasmlarni yuklash", "PDF fayl(lar)ni yaratish", last};
}

namespace {
const char* modeWords(PDFMode mode) { return mode == PDFMode::Separate ? "Alohida PDF fayllar" : "Bitta umumiy PDF"; }
}  // namespace

std::string pdfSummaryLine(const PDFPanelState& s) {
  const std::string label = pdfFormatLabel(s.target);
  const PDFTool t = s.tool;
  // The mode text shown is the Office mode, not the images mode.
  if (t == PDFTool::Office) return printfText("%s • %d ta Office fayli", modeWords(s.officeMode), int(s.officeFiles));
  if (t == PDFTool::Merge) return printfText("%d ta PDF • %d ta sahifa", int(s.mergeFiles), int(s.mergePages));
  if (t == PDFTool::Compress) {
    if (s.compressResults > 0) return s.compressSummary;
    return printfText("%d ta PDF • %s siqish", int(s.compressFiles), compressionLevelLabel(s.level).c_str());
  }
  if (t == PDFTool::Convert) {
    if (s.convertResults > 0) return printfText("%d ta %s natija tayyor", int(s.convertResults), label.c_str());
    return printfText("%d ta PDF • Natija: %s", int(s.convertFiles), label.c_str());
  }
  if (t == PDFTool::Edit) {
    if (s.editor.hasResult) return "Tahrirlangan PDF tayyor";
    if (!s.editor.open) return "PDF tanlanmagan";
    return printfText("%d sahifa • %d ta o‘zgarish • %d ta matn qatori", s.editor.pageCount, s.editor.operations,
                      s.editor.pageTextBlocks);
  }
  // Every tool not matched above, OCR included, gets the images line.
  return printfText("%s • %d ta rasm", modeWords(s.imageMode), int(s.images));
}

std::string stepStateText(std::string_view text) {
  // Lengths are counted in bytes, not letters.
  if (text.size() <= 60) return std::string(text);
  size_t cut = 57;
  // Back to the first byte of the letter the cut falls into.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "...";
}

// A title's room is the step width less the icon box and 40 pixels.
int pdfStepTitleW(const PDFStepLook& l, int w) { return w - l.iconBox - 40; }

PDFStepLook pdfStepLook(int k, int n, bool busy, Color accent, int stepH, std::string_view status, int titleW,
                        int stepW) {
  const StepLook base = processStepLook(k, n, busy, accent, stepH);
  PDFStepLook l;
  l.fill = base.fill;
  l.border = base.border;
  l.title = base.title;
  l.iconBox = base.iconBox;
  l.iconSize = base.iconSize;
  l.titleX = base.titleX;
  const bool active = busy && k == n;
  if (active) l.state = stepStateText(status);
  else l.state = n >= k && !busy ? "Bajarildi" : "Kutilmoqda";
  l.stateLine = stepH >= 54;
  // With no state line, the 22-pixel title is centred: stepH 48 gives titleY 13.
  if (!l.stateLine) l.titleY = (stepH - 22) / 2;
  if (stepH < 40) {  // a title line: the icon shrinks to fit beside it
    l.iconBox = 26;
    l.iconSize = 20;
    l.titleX = 48;
  }
  // Wrapping needs a step of at least 44, a known stepW and a measured title wider than its room.
  if (stepH >= 44 && stepW > 0 && titleW > pdfStepTitleW(l, stepW)) {
    // Two title lines of 20; the state line under them where the step is tall enough.
    l.titleWrap = true;
    l.titleH = 40;
    // The state line needs 76 pixels here: stepH 80 keeps it, with titleY 10 and stateY 50; stepH
    // 60 drops it, leaving titleY 10.
    l.stateLine = stepH >= 12 + 40 + 18 + 6;
    l.titleY = l.stateLine ? 10 : (stepH - 40) / 2;
    l.stateY = l.titleY + 40;
  }
  return l;
}

PDFAction pdfMainAction(const PDFPanelState& s) {
  const PDFTool t = s.tool;
  if (t == PDFTool::OCR) return PDFAction::None;
  if (t == PDFTool::Office) {
    // A save is offered only when a result exists for the mode currently chosen; otherwise the job
    // starts again.
    if (s.officeMode == PDFMode::Combined && s.officeCombined) return PDFAction::SaveOfficeCombined;
    if (s.officeMode == PDFMode::Separate && s.officeSeparate) return PDFAction::SaveOfficeSeparate;
    return PDFAction::StartOffice;
  }
  if (t == PDFTool::Merge) return s.merged ? PDFAction::SaveMerge : PDFAction::StartMerge;
  if (t == PDFTool::Compress) return s.compressResults > 0 ? PDFAction::SaveCompress : PDFAction::StartCompress;
  if (t == PDFTool::Convert) return s.convertResults > 0 ? PDFAction::SaveConvert : PDFAction::StartConvert;
  if (t == PDFTool::Edit) return s.editor.hasResult ? PDFAction::SaveEdit : PDFAction::StartEdit;
  // Only the images tool reaches here.
  if (s.imageMode == PDFMode::Combined && s.imageCombined) return PDFAction::SaveImageCombined;
  if (s.imageMode == PDFMode::Separate && s.imageSeparate) return PDFAction::SaveImageSeparate;
  return PDFAction::StartImages;
}

namespace {
std::string busyLabel(PDFTool tool, const std::string& label) {
  if (tool == PDFTool::Merge) return "PDFlar birlashtirilmoqda...";
  if (tool == PDFTool::Compress) return "PDF siqilmoqda...";
  if (tool == PDFTool::Convert) return label + " tayyorlanmoqda...";
  if (tool == PDFTool::Edit) return "PDF tahrirlanmoqda...";
  return "PDF tayyorlanmoqda...";
}

std::string idleLabel(PDFAction a, const std::string& label) {
  switch (a) {
    case PDFAction::SaveImageCombined:
    case PDFAction::SaveOfficeCombined:
    case PDFAction::SaveMerge: return "PDFni saqlash";
    case PDFAction::SaveImageSeparate:
    case PDFAction::SaveOfficeSeparate: return "PDFlarni saqlash";
    case PDFAction::SaveCompress:
    case PDFAction::SaveConvert: return "Natijalarni saqlash";
    case PDFAction::SaveEdit: return "Tahrirlangan PDFni saqlash";
    case PDFAction::StartMerge: return "PDFlarni birlashtirish";
    case PDFAction::StartCompress: return "PDF hajmini kichraytirish";
    case PDFAction::StartConvert: return label + " formatiga aylantirish";
    case PDFAction::StartEdit: return "O‘zgarishlarni PDFga qo‘llash";
    case PDFAction::StartImages:
    case PDFAction::StartOffice:
    case PDFAction::None: break;
  }
  return "PDF qilish";
}
}  // namespace

bool pdfActionCanRun(const PDFPanelState& s) {
  switch (pdfMainAction(s)) {
    case PDFAction::StartImages:
    case PDFAction::StartOffice:
    case PDFAction::StartMerge:
    case PDFAction::StartCompress:
    case PDFAction::StartConvert:
    // Only starts depend on readiness; saves and None fall to the default and return true.
    case PDFAction::StartEdit: return bool(pdfToolReady(toolChoice(s)));
    default: return true;
  }
}

PDFButtonLook pdfButtonLook(const PDFPanelState& s, bool hover, const Rect& b) {
  PDFButtonLook l;
  const Color accent = pdfProcessAccentFor(s.tool);
  const std::string label = pdfFormatLabel(s.target);
  // Busy takes precedence over the disabled look. The spinner sits 102 pixels left of the button's
  // centre, and the 210-by-50 label box starts 78 pixels left of it.
  if (s.busy) {
    l.colour = l.border = blendColor(accent, colorWhite, 0.24);
    l.label = busyLabel(s.tool, label);
    l.spinner = true;
    l.spinnerCentre = {b.X + b.W / 2 - 102, b.Y + 25};
    l.labelRect = {b.X + b.W / 2 - 78, b.Y, 210, 50};
    return l;
  }
  l.label = idleLabel(pdfMainAction(s), label);
  l.labelRect = b;
  if (!pdfActionCanRun(s)) {
    // The disabled fill, border and text all come from actionButtonLook.
    const WidgetLook off = actionButtonLook(accent, true, false, false);
    l.colour = off.fill;
    l.border = off.border;
    l.text = off.text;
    l.enabled = false;
    return l;
  }
  // Hover darkens the accent by 0.18 for both the fill and the border.
  l.colour = l.border = hover ? darkenColor(accent, 0.18) : accent;
  return l;
}

void runPDFAction(PDFAction a) {
  switch (a) {
    case PDFAction::None: return;
    case PDFAction::StartImages: return startImagePDFConversion();
    case PDFAction::SaveImageCombined: return saveCombinedPDFResult();
    case PDFAction::SaveImageSeparate: return saveImageSeparateResults();
    case PDFAction::StartOffice: return startOfficePDFConversion();
    case PDFAction::SaveOfficeCombined: return saveOfficePDFResult();
    case PDFAction::SaveOfficeSeparate: return saveOfficeSeparateResults();
    case PDFAction::StartMerge: return startMergePDFConversion();
    case PDFAction::SaveMerge: return saveMergePDFResult();
    case PDFAction::StartCompress: return startCompressPDFConversion();
    // Both utility saves pass their result list together with the words that name it.
    case PDFAction::SaveCompress: return savePDFUtilityResults(compressResults, "siqilgan PDFlar");
    case PDFAction::StartConvert: return startPDFFormatConversion();
    case PDFAction::SaveConvert:
      return savePDFUtilityResults(convertResults, "PDF → " + pdfFormatLabel(pdfConvertTarget));
    case PDFAction::StartEdit: return startPDFEditorApply();
    case PDFAction::SaveEdit: return saveEditorPDFResult();
  }
}

// --- Tab clicks ---

PDFTabSwitch pdfTabSwitch(PDFTool tool, const PDFPanelState& s) {
  // Images and Office drop the image combined, Office and merge results; merge drops only the
  // image combined and Office results; compress, convert and edit drop only their own. OCR gets no
  // drops and an empty status. Counts come from the state read before the switch.
  PDFTabSwitch t;
  if (tool == PDFTool::Images || tool == PDFTool::Office) {
    t.dropImageCombined = t.dropOfficeResults = t.dropMerge = true;
    t.status = tool == PDFTool::Images ? "Rasm fayllarini tanlang." : "Word, Excel yoki PowerPoint fayllarini tanlang.";
  } else if (tool == PDFTool::Merge) {
    t.dropImageCombined = t.dropOfficeResults = true;
    t.status = s.mergePages > 0 ? printfText("%d ta PDF, jami %d ta sahifa. Tartibni o‘zgartirishingiz mumkin.",
                                             int(s.mergeFiles), int(s.mergePages))
                                : "Birlashtirish uchun PDF fayllarini tanlang.";
  } else if (tool == PDFTool::Compress) {
    t.dropCompress = true;
    t.status = s.compressFiles > 0
                   ? printfText("%d ta PDF tanlangan. Siqish darajasini tanlab jarayonni boshlang.", int(s.compressFiles))
                   : "Hajmini kichraytirish uchun PDF fayllarini tanlang.";
  } else if (tool == PDFTool::Convert) {
    t.dropConvert = true;
    t.status = s.convertFiles > 0 ? printfText("%d ta PDF tanlangan. Natija formati: %s.", int(s.convertFiles),
                                               pdfFormatLabel(s.target).c_str())
                                  : "JPG, Word, PowerPoint yoki Excelga aylantirish uchun PDF tanlang.";
  } else if (tool == PDFTool::Edit) {
    t.dropEditor = true;
    t.status = s.editor.open ? printfText("%s ochildi. %d ta tahrir mavjud.", pathBaseName(s.editor.path).c_str(),
                                          s.editor.operations)
                             : "Tahrirlash uchun bitta PDF faylini tanlang.";
  }
  return t;
}

void showPDFToolStatus() {
  // A running job keeps its status.
  if (pdfBusy) return;
  pdfStatus = pdfTabSwitch(pdfTool, currentPDFPanelState()).status;
  pdfStatusKind = StatusKind::Normal;
}

void pdfTabClick(PDFTool tool) {
  // The switch is computed before pdfTool changes; it reads the target tool passed in, not s.tool.
  const PDFTabSwitch t = pdfTabSwitch(tool, currentPDFPanelState());
  pdfTool = tool;
  // Progress and the step are reset so the new tool's timeline starts empty.
  pdfProgress = 0;
  pdfStep = 0;
  if (t.dropImageCombined) imageCombinedResult.clear();
  if (t.dropOfficeResults) {
    officeCombinedResult.clear();
    officeSeparateResults.clear();
  }
  if (t.dropMerge) mergeResult.clear();
  if (t.dropCompress) compressResults.clear();
  if (t.dropConvert) convertResults.clear();
  if (t.dropEditor) dropEditorResult();
  setPDFStatus(t.status, StatusKind::Normal);
  repaintWindow();
}

void pdfOCRTabClick() {
  // While either job runs the tab does nothing. Otherwise only pdfTool changes: no results are
  // dropped, and progress, step and status are left as they were.
  if (pdfBusy || ocrBusy) return;
  pdfTool = PDFTool::OCR;
  repaintWindow();
}

// --- Hover and clicks ---

std::vector<HoverTarget> pdfPageTargets() {
  // OCR offers no targets here, so nothing on this page hovers.
  if (pdfTool == PDFTool::OCR) return {};
  std::vector<HoverTarget> t;
  if (pdfTool == PDFTool::Merge) t = mergeWorkspaceTargets();
  else if (pdfTool == PDFTool::Edit) t = editorWorkspaceTargets();
  else t = pdfWorkspaceTargets(pdfTool);
  // The main button is a target only when it can run, so a disabled button never hovers.
  if (pdfActionCanRun(currentPDFPanelState())) t.push_back({pdfActionRect, hoverPDFAction});
  return t;
}

bool pdfPageClickAt(int32_t x, int32_t y) {
  if (pdfTool == PDFTool::OCR) return false;
  if (pdfTool == PDFTool::Merge) {
    if (mergeWorkspaceClickAt(x, y)) return true;
  } else if (pdfTool == PDFTool::Edit) {
    if (editorWorkspaceClickAt(x, y)) return true;
  } else {
    // Only the first workspace target containing the point is tried; if its handler declines, the
    // loop stops and the main button is tested instead.
    for (const auto& t : pdfWorkspaceTargets(pdfTool)) {
      if (!t.r.contains(x, y)) continue;
      if (pdfWorkspaceClick(t.id)) return true;
      break;
    }
  }
  // The state is read only after the workspace has declined the click.
  const PDFPanelState s = currentPDFPanelState();
  // pdfActionRect is the rectangle stored by the last paint.
  if (!pdfActionRect.contains(x, y) || !pdfActionCanRun(s)) return false;
  runPDFAction(pdfMainAction(s));
  return true;
}
