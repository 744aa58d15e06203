/*
 * Describes and drives the four PDF tool workspaces: images to PDF, Office to PDF, compressing
 * PDFs and converting PDFs. A tool maps to a workspace kind, and each kind has static texts and
 * choice lists. The kind and the measured text fit set the layout rectangles for the choice cards,
 * the drop panel and its buttons, and the file list, and the panel's lines are built from the
 * current state. Clicks arrive as hover ids, which pdfWorkspaceTargets builds from shared global
 * rectangles. pdfWorkspaceClick then updates shared globals (mode, level, target, file lists,
 * results, progress), sets a status line and repaints.
 */
#include "paint/pdftools.h"

#include <algorithm>

#include "core/base/window.h"
#include "core/shared/dialogs.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "pdf/inputs.h"
#include "pdf/jobs.h"
#include "pdf/services/pdfreply.h"
#include "pdf/workers.h"

// Any level other than Low or Extreme, Recommended included, gets the third label.
std::string compressionLevelLabel(Compression level) {
  if (level == Compression::Low) return "Yengil";
  if (level == Compression::Extreme) return "Maksimal";
  return "Tavsiya etilgan";
}

// Any tool other than Office, Compress or Convert falls through to the Images workspace.
PDFWorkspaceKind pdfWorkspaceKind(PDFTool tool) {
  if (tool == PDFTool::Office) return PDFWorkspaceKind::Office;
  if (tool == PDFTool::Compress) return PDFWorkspaceKind::Compress;
  if (tool == PDFTool::Convert) return PDFWorkspaceKind::Convert;
  return PDFWorkspaceKind::Images;
}

const PDFWorkspaceText& pdfWorkspaceText(PDFWorkspaceKind k) {
  // The rows are read by int(k), so their order has to follow the enumerator values; here they run
  // images, Office, compress, convert.
  static const PDFWorkspaceText texts[] = {
      {"Rasmlarni PDF qilish", "PNG, JPG, JPEG va boshqa keng tarqalgan rasm formatlari", rgb(13, 148, 136),
       "Rasmlarni tanlash", rgb(13, 148, 136), rgb(9, 116, 105)},
      {"Office fayllarini PDF qilish",
       "Word, Excel va PowerPoint fayllarini umumiy yoki alohida PDF ko‘rinishida tayyorlash", rgb(37, 99, 235),
       "Fayllarni tanlash", rgb(38, 108, 224), rgb(20, 83, 191)},
      {"PDF hajmini kichraytirish",
       "Bir yoki bir nechta PDF faylni sifat va hajm muvozanati bilan optimallashtiring", rgb(234, 88, 12),
       "+ PDF tanlash", rgb(234, 88, 12), rgb(194, 65, 12)},
      {"PDF → Office", "PDF fayllarini JPG, Word, PowerPoint yoki Excel formatiga professional aylantirish",
       rgb(124, 58, 237), "+ PDF tanlash", rgb(124, 58, 237), rgb(91, 33, 182)},
  };
  return texts[int(k)];
}

// Each choice's value is a variant that chooseMode, chooseLevel and chooseTarget read with
// std::get at the clicked index, so the order of entries decides which hover offset selects which
// value.
const std::vector<PDFChoice>& pdfWorkspaceChoices(PDFWorkspaceKind k) {
  static const std::vector<PDFChoice> images{
      {PDFMode::Combined, "Bitta umumiy PDF", "Barcha rasmlar ketma-ket sahifalarga birlashtiriladi", rgb(31, 105, 222)},
      {PDFMode::Separate, "Alohida PDF fayllar", "Har bir rasm o‘zining alohida PDF fayliga aylanadi", rgb(125, 82, 214)},
  };
  static const std::vector<PDFChoice> office{
      {PDFMode::Combined, "Bitta umumiy PDF", "Tanlangan Office fayllari tartib bo‘yicha bitta PDFga birlashtiriladi",
       rgb(37, 99, 235)},
      {PDFMode::Separate, "Alohida PDF fayllar", "Har bir Word, Excel yoki PowerPoint fayli alohida PDFga aylanadi",
       rgb(125, 82, 214)},
  };
  static const std::vector<PDFChoice> levels{
      {Compression::Low, "Yengil", "Eng yuqori sifat, kamroq siqish", rgb(22, 163, 74)},
      {Compression::Recommended, "Tavsiya etilgan", "Sifat va hajmning eng yaxshi muvozanati", rgb(37, 99, 235)},
      {Compression::Extreme, "Maksimal", "Eng kichik hajm, sifat biroz pasayishi mumkin", rgb(234, 88, 12)},
  };
  static const std::vector<PDFChoice> targets{
      {ConvertTarget::JPG, "JPG", "Har bir PDF sahifasini alohida JPG rasmga aylantirish", rgb(14, 165, 164)},
      {ConvertTarget::Word, "Word", "Tahrirlanadigan DOCX • Times New Roman 14 pt", rgb(37, 99, 235)},
      {ConvertTarget::PowerPoint, "PowerPoint", "PDF sahifalarini asl ko‘rinishga yaqin slaydlarga aylantirish", rgb(234, 88, 12)},
      {ConvertTarget::Excel, "Excel", "Matn va jadvallar XLSX • Times New Roman 14 pt", rgb(22, 163, 74)},
  };
  switch (k) {
    case PDFWorkspaceKind::Office: return office;
    case PDFWorkspaceKind::Compress: return levels;
    case PDFWorkspaceKind::Convert: return targets;
    case PDFWorkspaceKind::Images: break;
  }
  // Images leaves the switch through break, so every kind returns a list.
  return images;
}

const std::array<OfficeTypeTile, 3>& officeTypeTiles() {
  static const std::array<OfficeTypeTile, 3> tiles{{
      {"Word", "DOCX", rgb(40, 103, 212)},
      {"Excel", "XLSX", rgb(30, 146, 91)},
      {"PowerPoint", "PPTX", rgb(225, 95, 50)},
  }};
  return tiles;
}

// --- Geometry ---

namespace {
// Halves (i − 12)/2 wide; the right one at g + (i − 12)/2 + 12, taking the rest when asked.
std::array<Rect, 2> halves(int g, int i, int y, int h, bool rightTakesRest) {
  // For i = 400, hw = 194 and the right half starts at g + 206; with i = 401 the right half takes
  // the rest, 401 − 194 − 12 = 195 pixels.
  const int hw = (i - 12) / 2;
  return {Rect{g, y, hw, h}, Rect{g + hw + 12, y, rightTakesRest ? i - hw - 12 : hw, h}};
}
// Thirds (i − 20)/3 wide at a pitch of (i − 20)/3 + 10; the last one taking the rest when asked.
std::array<Rect, 3> thirds(int g, int i, int y, int h, bool lastTakesRest) {
  // For i = 400, tw = 126 and the pitch is 136, so the third sits at g + 272 and takes the rest,
  // 400 − 272 = 128 pixels.
  const int tw = (i - 20) / 3;
  std::array<Rect, 3> r{};
  for (int k = 0; k < 3; ++k) r[size_t(k)] = {g + k * (tw + 10), y, tw, h};
  if (lastTakesRest) r[2].W = i - 2 * (tw + 10);
  return r;
}
}  // namespace

// Stacked text runs from textX to 18 pixels before the inner right edge g + i.
int pdfStackedTextW(const PDFWorkspaceLayout& l) { return l.g + l.i - 18 - l.textX; }

// Wide text starts at the panel's left inset and stops 16 pixels before the add button.
int pdfWideTextW(const PDFWorkspaceLayout& l, bool compact) { return l.add.X - 16 - (l.g + (compact ? 16 : 20)); }

int pdfChoiceSubtitleW(PDFWorkspaceKind k, const Rect& card) {
  // Convert cards take their subtitle width from the format card; the others use the mode card's
  // c.W − 54.
  return k == PDFWorkspaceKind::Convert ? pdfFormatCardParts(card, false).subtitle.W : card.W - 54;
}

PDFWorkspaceLayout pdfWorkspaceLayout(PDFWorkspaceKind k, int x, int y, int w, int h, bool c,
                                      const PDFWorkspaceFit& fit) {
  // f is the outer margin. B is the panel's top, P its height, K the button width, s the icon box
  // and reserve the width kept right of the text for the buttons. The kind sets these first, and
  // the stacked and wide fallbacks may change them afterwards.
  PDFWorkspaceLayout l;
  const int f = c ? 14 : 18;
  l.g = x + f;
  l.i = w - 2 * f;
  l.T = y + f;
  const int g = l.g, i = l.i, T = l.T;
  int B = 0, P = c ? 126 : 150, K = c ? 146 : 170, s = c ? 58 : 66, reserve = c ? 220 : 250;
  switch (k) {
    case PDFWorkspaceKind::Images:
    case PDFWorkspaceKind::Office: {
      int m = c ? 64 : 74;
      if (k == PDFWorkspaceKind::Images) {
        if (!c) K = 182;
      } else {
        const int tileH = c ? 64 : 74;
        const int tw = (i - 20) / 3;
        // With i = 400, tw = 126, so the tiles appear only if the measured title is 48 pixels wide
        // or less.
        l.showTiles = fit.tileTitleW <= tw - 78;  // the tile's title room (drawOfficeTypeInfo)
        if (l.showTiles) {
          for (int t = 0; t < 3; ++t) l.tiles[size_t(t)] = {g + t * (tw + 10), T + m + 74, tw, tileH};
        } else if (fit.choiceSubtitleH > 0) {
          // The tiles' room, as far as the subtitles need it.
          m = std::max(m, std::min(fit.choiceSubtitleH + 36, m + tileH + 16));
        }
      }
      for (const Rect& r : halves(g, i, T + 56, m, false)) l.choices.push_back(r);
      B = T + m + 74;
      // With tiles, non-compact: m = 74, the tiles span T + 148 to T + 222, and the panel starts
      // at T + 74 + 74 + 90 = T + 238.
      if (l.showTiles && k == PDFWorkspaceKind::Office) B = T + m + (c ? 64 : 74) + 90;
      break;
    }
    case PDFWorkspaceKind::Compress: {
      const int lh = c ? 70 : 82;
      const std::array<Rect, 3> cards = thirds(g, i, T + 58, lh, true);
      // If the measured title doesn't fit the narrow cards, the three levels become full-width
      // rows stacked one under another.
      l.levelRows = fit.choiceTitleW > cards[0].W - 54;  // the card's title room (pdfModeCardParts)
      if (l.levelRows) {
        const int rowH = c ? 34 : 38;
        for (int r = 0; r < 3; ++r) l.choices.push_back({g, T + 58 + r * (rowH + 8), i, rowH});
        // Non-compact rows: T + 58 + 3·38 + 16 + 18 = T + 206.
        B = T + 58 + 3 * rowH + 2 * 8 + 18;
      } else {
        for (const Rect& r : cards) l.choices.push_back(r);
        B = T + lh + 76;
      }
      break;
    }
    case PDFWorkspaceKind::Convert: {
      int cardH = c ? 68 : 78;
      const Rect first = halves(g, i, T + 58, cardH, true)[0];
      // The first card's rect is only used to learn the subtitle room; if the measured subtitle is
      // taller than that room, the cards shrink to 44 or 48 pixels and show titles only.
      l.titlesOnly = fit.choiceSubtitleH > pdfFormatCardParts(first, false).subtitle.H;
      if (l.titlesOnly) cardH = c ? 44 : 48;
      for (int row = 0; row < 2; ++row)
        for (const Rect& r : halves(g, i, T + 58 + row * (cardH + 12), cardH, true)) l.choices.push_back(r);
      // With cardH = 78, B = T + 242: two rows plus their 12-pixel gap and a margin.
      B = T + 2 * cardH + 86;
      // Convert uses its own panel height, button width, icon size and text reserve.
      P = c ? 122 : 144;
      if (!c) K = 168;
      s = c ? 56 : 64;
      reserve = c ? 214 : 246;
      break;
    }
  }
  l.panel = {g, B, i, P};
  l.icon = c ? Rect{g + 21, B + 23, s - 10, s - 10} : Rect{g + 25, B + 27, s - 10, s - 10};
  l.textX = g + (c ? 16 : 20) + s + 16;
  l.textW = g + i - reserve - l.textX;
  // x + w − f equals g + i, so the buttons end 18 pixels in from the inner right edge.
  const int bx = x + w - f - K - 18;
  // A one-line text wider than the column takes the room up to 16 pixels before the buttons.
  if (l.textW >= pdfLeastPanelTextW && fit.lineW > l.textW)
    l.textW = std::max(l.textW, std::min(fit.lineW, bx - 16 - l.textX));
  l.add = {bx, B + 24, K, 44};
  l.clear = {bx, B + 76, K, 38};
  // The list's height under a panel P high: at least 100, but never past the card.
  const auto listH = [&](int panelH) {
    const int listY = B + panelH + 16;
    // The list gets at least 100 pixels but never reaches the last 4 pixels of the card. For
    // example, if 90 pixels are left and f = 18, max(100, 72) = 100 and min(100, 86) = 86.
    return std::min(std::max(100, y + h - f - listY), y + h - 4 - listY);
  };
  // Stacked fallback: when the text column is too narrow, the buttons move under the text lines
  // and the panel grows to hold them. This is taken only if the list still gets 100 pixels.
  if (l.textW < pdfLeastPanelTextW && fit.stackedLinesH > 0) {
    // top is the buttons' row under the lines; stackedP covers the 44-pixel add button and a
    // 16-pixel margin below it.
    const int top = B + 16 + fit.stackedLinesH + 12, stackedP = std::max(P, top + 44 + 16 - B);
    if (listH(stackedP) >= 100) {
      l.stacked = true;
      l.textW = pdfStackedTextW(l);
      P = stackedP;
      l.panel.H = P;
      l.add = {l.textX, top, K, 44};
      l.clear = {l.textX + K + 10, top + 3, K, 38};
    }
  }
  // Wide fallback for a still-narrow text column: the icon is dropped and the text runs from the
  // left inset up to the add button. It is taken only when that width and the list height both
  // suffice.
  if (l.textW < pdfLeastPanelTextW && fit.wideLinesH > 0) {
    const int wideP = std::max(P, 16 + fit.wideLinesH + 16);
    const int wideW = pdfWideTextW(l, c);
    if (wideW >= pdfLeastPanelTextW && listH(wideP) >= 100) {
      l.wide = true;
      l.icon = {};
      l.textX = g + (c ? 16 : 20);
      l.textW = wideW;
      P = wideP;
      l.panel.H = P;
    }
  }
  // The list is placed after the fallbacks so that it follows the final panel height P.
  const int listY = B + P + 16;
  l.list = {g, listY, i, listH(P)};
  return l;
}

PDFModeCardParts pdfModeCardParts(const Rect& c, int subtitleH) {
  // Default parts: the marker point is 22 pixels in, a 24-high title sits at c.Y + 10 and the
  // subtitle fills from c.Y + 34.
  PDFModeCardParts p{{c.X + 22, c.Y + 22}, {c.X + 42, c.Y + 10, c.W - 54, 24}, {c.X + 42, c.Y + 34, c.W - 54, c.H - 38}};
  // A taller measured subtitle that still fits c.H − 32 gets 7 more pixels (c.H − 31 instead of
  // c.H − 38), with the title moved up 3 pixels.
  if (subtitleH > p.subtitle.H && subtitleH <= c.H - 32) {
    p.title = {c.X + 42, c.Y + 7, c.W - 54, 22};
    p.subtitle = {c.X + 42, c.Y + 29, c.W - 54, c.H - 31};
  }
  return p;
}

PDFModeCardParts pdfModeRowParts(const Rect& r, int titleW) {
  // Row parts: the marker sits at mid-height, the title has the fixed width titleW, and the
  // subtitle runs from 12 pixels past it to 12 pixels before the row's right edge.
  const int sx = r.X + 42 + titleW + 12;
  return {{r.X + 22, r.Y + r.H / 2}, {r.X + 42, r.Y, titleW, r.H}, {sx, r.Y, r.X + r.W - 12 - sx, r.H}, false};
}

PDFFormatCardParts pdfFormatCardParts(const Rect& c, bool titlesOnly) {
  // Titles only: a 28-pixel square icon is centred vertically, the title takes the full height,
  // there is no subtitle and the mark sits at the right middle.
  if (titlesOnly)
    return {{c.X + 12, c.Y + (c.H - 28) / 2, 28, 28}, {c.X + 52, c.Y, c.W - 52 - 34, c.H}, {}, {c.X + c.W - 18, c.Y + c.H / 2}};
  return {{c.X + 15, c.Y + 15, 44, c.H - 30}, {c.X + 72, c.Y + 9, c.W - 94, 24}, {c.X + 72, c.Y + 34, c.W - 92, c.H - 36},
          {c.X + c.W - 18, c.Y + 18}};
}

// --- The drop panel's lines ---

std::pair<std::vector<PDFPanelLine>, int> stackPanelLines(std::vector<PDFPanelLine> lines,
                                                           const std::vector<int>& heights) {
  // The first line sits at 16 with 4-pixel gaps, and every line wraps. Heights {24, 34, 20} give
  // dy 16, 44 and 82, and the returned total is 102 − 16 = 86. An empty list returns 0, and
  // missing heights keep the line's own.
  int dy = 16;
  for (size_t j = 0; j < lines.size(); ++j) {
    if (j > 0) dy += 4;
    lines[j].dy = dy;
    lines[j].h = j < heights.size() ? heights[j] : lines[j].h;
    lines[j].format = textWrap;
    dy += lines[j].h;
  }
  return {std::move(lines), dy - 16};
}

std::vector<PDFPanelLine> pdfPanelLines(PDFWorkspaceKind k, const PDFWorkspaceState& s) {
  using F = PDFTextFont;
  // The count line's colour follows the status kind; the heading and hint colours are fixed.
  const Color heading = rgb(28, 57, 112), hint = rgb(105, 128, 163), count = statusColor(s.statusKind);
  const int n = int(s.files);
  switch (k) {
    case PDFWorkspaceKind::Images:
      // Each entry's two numbers are the line's offset and height, the fields stackPanelLines
      // rewrites.
      return {{"Rasmlarni tanlang yoki bu yerga sudrab tashlang", 24, 24, F::Label, heading, textLeftEllipsis},
              {"Bir vaqtda 20 tagacha rasm. Tanlash tartibi PDF sahifalari tartibi bo‘ladi.", 52, 34, F::Small, hint,
               textWrapFit},
              {n == 0 ? std::string("Hozircha rasm tanlanmagan") : printfText("Tanlandi: %d ta rasm", n), 92, 20,
               F::Body, count, textLeftEllipsis}};
    case PDFWorkspaceKind::Office:
      return {{"Office fayllarini tanlang yoki bu yerga sudrab tashlang", 24, 24, F::Label, heading, textLeftEllipsis},
              {s.mode == PDFMode::Separate
                   ? "DOCX, XLSX va PPTX. Har bir tanlangan Office fayli alohida PDFga aylantiriladi."
                   : "DOCX, XLSX va PPTX. Tanlangan Office fayllari bitta umumiy PDFga birlashtiriladi.",
               52, 34, F::Small, hint, textWrapFit},
              {n == 0 ? std::string("Hozircha Office fayli tanlanmagan") : printfText("Tanlandi: %d ta Office fayli", n),
               92, 20, F::Body, count, textLeftEllipsis}};
    case PDFWorkspaceKind::Compress: {
      // A compression summary, when present, wins over the count-and-level line, which in turn
      // needs at least one file.
      std::string line = !s.compressSummary.empty() ? s.compressSummary
                         : n > 0 ? printfText("Tanlandi: %d ta PDF  •  Daraja: %s", n,
                                              compressionLevelLabel(s.level).c_str())
                                 : std::string("Hozircha PDF fayli tanlanmagan");
      return {{"PDF fayllarini tanlang yoki bu yerga sudrab tashlang", 24, 24, F::Label, heading, textLeftEllipsis},
              {"Bir yoki bir nechta PDF faylni tanlang. Natija fayllari ishlov tugagach saqlanadi.", 52, 34, F::Small,
               hint, textWrapFit},
              {std::move(line), 94, 20, F::Body, count, textLeftEllipsis}};
    }
    case PDFWorkspaceKind::Convert: {
      // JPG and PowerPoint get their own hint; Word and Excel share the Office hint.
      const char* third = s.target == ConvertTarget::JPG          ? "Ko‘p sahifali PDFda har bir sahifa alohida JPG bo‘ladi."
                          : s.target == ConvertTarget::PowerPoint ? "Slaydlarda asl sahifa ko‘rinishi maksimal darajada saqlanadi."
                                                     : "Office natijalarida matn Times New Roman 14 pt formatida "
                                                       "standartlashtiriladi.";
      // Convert has four lines in fixed colours, and its count line shows even when no file is
      // chosen.
      return {{"PDF fayllarini tanlang yoki bu yerga sudrab tashlang", 22, 24, F::Label, rgb(35, 65, 113),
               textLeftEllipsis},
              {"Bir yoki bir nechta PDF faylni tanlashingiz mumkin.", 50, 22, F::Small, rgb(102, 125, 161),
               textLeftEllipsis},
              {third, 74, 20, F::Small, rgb(74, 106, 156), textLeftEllipsis},
              {printfText("Tanlandi: %d ta PDF  •  Natija: %s", n, pdfFormatLabel(s.target).c_str()), 98, 22, F::Body,
               rgb(124, 58, 237), textLeftEllipsis}};
    }
  }
  // Reached only by a value outside the four kinds; it gives no lines.
  return {};
}

// --- Looks ---

WidgetLook modeCardLook(Color accent, bool selected, bool hover) {
  // Selected cards get a light accent tint with accent for the other colours. Hover gets a lighter
  // tint and a mid-blend border. Idle cards are white with fixed colours.
  if (selected) return {blendColor(accent, colorWhite, 0.9), accent, accent, 1};
  if (hover) return {blendColor(accent, colorWhite, 0.92), blendColor(accent, colorWhite, 0.38), accent, 1};
  return {colorWhite, rgb(218, 228, 243), rgb(29, 57, 108), 1};
}

WidgetLook formatChoiceLook(Color accent, bool selected, bool hover) {
  if (selected) return {blendColor(accent, colorWhite, 0.9), accent, accent, 1};
  if (hover) return {blendColor(accent, colorWhite, 0.95), blendColor(accent, colorWhite, 0.3), accent, 1};
  return {colorWhite, rgb(219, 229, 243), rgb(28, 60, 114), 1};
}

WidgetLook officeTypeTileLook(Color accent) {
  return {blendColor(accent, colorWhite, 0.93), blendColor(accent, colorWhite, 0.28), accent, 1};
}

WidgetLook clearActionButtonLook(bool hover, bool enabled) {
  // A disabled button ignores hover.
  if (!enabled) return {clearDisabledFill, clearDisabledFill, clearDisabledLabel, 1};
  return professionalButtonLook(hover, rgb(224, 63, 63), rgb(188, 39, 39));
}

// --- The lists ---

namespace {
// pitch and compactPitch are the row steps; q is the height taken off before the rest is divided
// into rows.
struct ListMetrics {
  int pitch, compactPitch, q;
  bool pdf;     // the PDF lists: heading of the simple list and the left-out line sit a pixel apart
  int content;  // from a row's top to the end of what it draws: its text, or its icon below it
};
ListMetrics listMetrics(PDFListKind k) {
  switch (k) {
    case PDFListKind::Images: return {40, 34, 48, false, 28};
    case PDFListKind::Office: return {42, 34, 48, false, 5 + 24};
    case PDFListKind::Compress:
    case PDFListKind::Simple: break;
  }
  // Compress and Simple lists share these metrics.
  return {46, 38, 50, true, 5 + 30};
}
}  // namespace

const PDFListText& pdfListText(PDFListKind k) {
  static const PDFListText texts[] = {
      {"Tanlangan rasmlar", "Ro‘yxat bo‘sh. Bir yoki bir nechta rasm tanlang.", "+ yana %d ta rasm"},
      {"Tanlangan Office fayllari", "Ro‘yxat bo‘sh. Word, Excel yoki PowerPoint fayllarini tanlang.",
       "+ yana %d ta fayl"},
      {"Siqiladigan PDF fayllari", "Ro‘yxat bo‘sh. Bir yoki bir nechta PDF faylni tanlang.", "+ yana %d ta PDF"},
      {"", "Ro‘yxat bo‘sh. Bir yoki bir nechta PDF fayl tanlang.", "+ yana %d ta PDF"},
  };
  // Read by int(k); the Simple list's heading is empty.
  return texts[int(k)];
}

PDFListLayout pdfListLayout(PDFListKind k, int x, int y, int w, int h, size_t n, bool compact) {
  const ListMetrics m = listMetrics(k);
  PDFListLayout l;
  l.heading = k == PDFListKind::Simple ? Rect{x + 16, y + 10, w - 32, 24} : Rect{x + 16, y + 12, w - 32, 22};
  l.empty = {x + 16, y + 42, w - 32, 24};
  l.pitch = compact ? m.compactPitch : m.pitch;
  // A list of 100 pixels or more shows one row at least; a lower one (squeezed into its card)
  // may show none.
  const size_t least = h >= 100 ? 1 : 0;
  // Rows start at y + 42. Images, non-compact, h = 200: (200 − 48)/40 = 3 rows fit.
  size_t shown = std::min(n, size_t(std::max(int(least), (h - m.q) / l.pitch)));
  if (shown < n) {
    // Under its heading, even in a squeezed list.
    l.more = {x + 16, std::max(y + h - (m.pdf ? 25 : 26), l.heading.Y + l.heading.H + 2), w - 32, 18};
    // What the last row shown draws, its icon too, ends above the left-out line; the first row
    // is always shown.
    while (shown > least && y + 42 + l.pitch * int(shown - 1) + m.content > l.more.Y) --shown;
    // The count is the number of rows left out.
    l.moreText = printfText(std::string(pdfListText(k).moreFormat).c_str(), int(n - shown));
  }
  for (size_t j = 0; j < shown; ++j) l.rowY.push_back(y + 42 + l.pitch * int(j));
  return l;
}

// --- Hover and clicks ---

std::vector<HoverTarget> pdfWorkspaceTargets(PDFTool tool) {
  std::vector<HoverTarget> t;
  switch (pdfWorkspaceKind(tool)) {
    case PDFWorkspaceKind::Images:
      t = {{pdfModeCombinedRect, hoverPDFModeCombined}, {pdfModeSeparateRect, hoverPDFModeSeparate},
           {imageAddRect, hoverImagesAdd}};
      // A clear target exists only while its file list is non-empty, so the empty-list clear
      // button never reacts to hover.
      if (!imageFiles.empty()) t.push_back({imageClearRect, hoverImagesClear});
      break;
    case PDFWorkspaceKind::Office:
      t = {{pdfModeCombinedRect, hoverPDFModeCombined}, {pdfModeSeparateRect, hoverPDFModeSeparate},
           {officeAddRect, hoverOfficeAdd}};
      if (!officeFiles.empty()) t.push_back({officeClearRect, hoverOfficeClear});
      break;
    case PDFWorkspaceKind::Compress:
      // The three level ids and four target ids follow their base id one by one, matching the
      // order of the rect arrays.
      for (int k = 0; k < 3; ++k) t.push_back({compressLevelRects[size_t(k)], hoverCompressLevel + k});
      t.push_back({compressAddRect, hoverCompressAdd});
      if (!compressFiles.empty()) t.push_back({compressClearRect, hoverCompressClear});
      break;
    case PDFWorkspaceKind::Convert:
      for (int k = 0; k < 4; ++k) t.push_back({convertTargetRects[size_t(k)], hoverConvertTarget + k});
      t.push_back({convertAddRect, hoverConvertAdd});
      if (!convertFiles.empty()) t.push_back({convertClearRect, hoverConvertClear});
      break;
  }
  return t;
}

namespace {
void resetProgress() {
  pdfProgress = 0;
  pdfStep = 0;
}

// The index is the clicked id's offset from hoverPDFModeCombined and picks from the choices list,
// which runs Combined then Separate. Images clears its two result fields directly, while Office
// drops its results and resets progress.
void chooseMode(PDFWorkspaceKind k, int index) {
  const PDFMode mode = std::get<PDFMode>(pdfWorkspaceChoices(k)[size_t(index)].value);
  const bool combined = mode == PDFMode::Combined;
  if (k == PDFWorkspaceKind::Images) {
    imagePDFMode = mode;
    imageCombinedResult.clear();
    imageSeparateResults.clear();
    setPDFStatus(combined ? "Barcha tanlangan rasmlar bitta ko‘p sahifali PDFga birlashtiriladi."
                          : "Har bir rasm alohida PDF fayl sifatida saqlanadi.",
                 StatusKind::Normal);
  } else {
    officePDFMode = mode;
    dropOfficeResults();
    resetProgress();
    setPDFStatus(combined ? "Barcha tanlangan Office fayllari bitta umumiy PDFga birlashtiriladi."
                          : "Har bir Office fayli alohida PDF fayl sifatida tayyorlanadi.",
                 StatusKind::Normal);
  }
  repaintWindow();
}

void chooseLevel(int k) {
  // k is 0–2, as pdfWorkspaceClick checks before calling.
  compressionLevel = std::get<Compression>(pdfWorkspaceChoices(PDFWorkspaceKind::Compress)[size_t(k)].value);
  compressResults.clear();
  resetProgress();
  setPDFStatus("Siqish darajasi tanlandi: " + compressionLevelLabel(compressionLevel) + ".", StatusKind::Normal);
  repaintWindow();
}

void chooseTarget(int k) {
  pdfConvertTarget = std::get<ConvertTarget>(pdfWorkspaceChoices(PDFWorkspaceKind::Convert)[size_t(k)].value);
  convertResults.clear();
  resetProgress();
  setPDFStatus("Natija formati tanlandi: " + pdfFormatLabel(pdfConvertTarget) + ".", StatusKind::Normal);
  repaintWindow();
}

void clearTool(std::vector<std::string>& list, const char* status) {
  // The list is cleared first, then progress is reset, then the status is set and the window
  // repainted.
  list.clear();
  resetProgress();
  setPDFStatus(status, StatusKind::Normal);
  repaintWindow();
}
}  // namespace

// Returns true when the id was handled. Mode ids count only in the Images and Office workspaces,
// while the level and target ranges are checked after the switch.
bool pdfWorkspaceClick(int id) {
  const PDFWorkspaceKind k = pdfWorkspaceKind(pdfTool);
  const bool modes = k == PDFWorkspaceKind::Images || k == PDFWorkspaceKind::Office;
  if (modes && (id == hoverPDFModeCombined || id == hoverPDFModeSeparate)) {
    chooseMode(k, id - hoverPDFModeCombined);
    return true;
  }
  switch (id) {
    case hoverImagesAdd: addImageFiles(chooseImagesMulti()); return true;
    case hoverImagesClear:
      // A clear click on an empty list does nothing and returns false.
      if (imageFiles.empty()) return false;
      dropImageResults();
      clearTool(imageFiles, "Rasm fayllarini tanlang.");
      return true;
    case hoverOfficeAdd: addOfficeFiles(chooseOfficeFilesMulti()); return true;
    case hoverOfficeClear:
      if (officeFiles.empty()) return false;
      dropOfficeResults();
      clearTool(officeFiles, "Word, Excel yoki PowerPoint fayllarini tanlang.");
      return true;
    case hoverCompressAdd:
      addUtilityPDFFiles(compressFiles,
                         choosePDFUtilityFilesMulti("Hajmini kichraytirish uchun PDF fayllarini tanlang"),
                         "Siqish darajasini tanlab jarayonni boshlang.");
      // Earlier results are dropped after every add click.
      compressResults.clear();
      return true;
    case hoverCompressClear:
      if (compressFiles.empty()) return false;
      compressResults.clear();
      clearTool(compressFiles, "Hajmini kichraytirish uchun PDF fayllarini tanlang.");
      return true;
    case hoverConvertAdd:
      addUtilityPDFFiles(
          convertFiles,
          choosePDFUtilityFilesMulti("JPG, Word, PowerPoint yoki Excelga aylantirish uchun PDF fayllarini tanlang"),
          "Natija formatini tanlab konvertatsiyani boshlang.");
      convertResults.clear();
      return true;
    case hoverConvertClear:
      if (convertFiles.empty()) return false;
      convertResults.clear();
      clearTool(convertFiles, "JPG, Word, PowerPoint yoki Excelga aylantirish uchun PDF tanlang.");
      return true;
    default: break;
  }
  if (id >= hoverCompressLevel && id < hoverCompressLevel + 3) {
    chooseLevel(id - hoverCompressLevel);
    return true;
  }
  if (id >= hoverConvertTarget && id < hoverConvertTarget + 4) {
    chooseTarget(id - hoverConvertTarget);
    return true;
  }
  return false;
}
