#include "paint/pdftools_win.h"

#include <algorithm>
#include <cctype>
#include <variant>

#include "core/shared/assets_win.h"
#include "core/base/path.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "paint/home.h"
#include "paint/home_win.h"
#include "paint/kit/kit_win.h"
#include "paint/pdftools.h"
#include "pdf/inputs.h"
#include "pdf/jobs.h"
#include "text/filejob.h"

static_assert(textWrapFit == (DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL | DT_END_ELLIPSIS));

namespace {
HFONT fontOf(PDFTextFont f) {
  switch (f) {
    case PDFTextFont::Label: return fontLabel;
    case PDFTextFont::Body: return fontBody;
    case PDFTextFont::Small: break;
  }
  return fontSmall;
}

HICON blockIcon(PDFWorkspaceKind k) {
  switch (k) {
    case PDFWorkspaceKind::Office: return iconPDFOffice;
    case PDFWorkspaceKind::Compress: return iconPDFCompress;
    case PDFWorkspaceKind::Convert: return iconPDFConvert;
    case PDFWorkspaceKind::Images: break;
  }
  return iconImagesToPDFSection;
}

HICON panelIcon(PDFWorkspaceKind k) {
  switch (k) {
    case PDFWorkspaceKind::Office: return iconFileSelect;
    case PDFWorkspaceKind::Compress: return iconPDFCompress;
    case PDFWorkspaceKind::Convert: return iconPDFConvert;
    case PDFWorkspaceKind::Images: break;
  }
  return iconImageSelect;
}

struct ToolHot {
  int add, clear;
  Rect *addRect, *clearRect;
  const std::vector<std::string>* files;
};
ToolHot toolHot(PDFWorkspaceKind k) {
  switch (k) {
    case PDFWorkspaceKind::Office: return {hoverOfficeAdd, hoverOfficeClear, &officeAddRect, &officeClearRect, &officeFiles};
    case PDFWorkspaceKind::Compress:
      return {hoverCompressAdd, hoverCompressClear, &compressAddRect, &compressClearRect, &compressFiles};
    case PDFWorkspaceKind::Convert:
      return {hoverConvertAdd, hoverConvertClear, &convertAddRect, &convertClearRect, &convertFiles};
    case PDFWorkspaceKind::Images: break;
  }
  return {hoverImagesAdd, hoverImagesClear, &imageAddRect, &imageClearRect, &imageFiles};
}

// The choice cards of a tool, their rectangles stored.
void drawChoices(HDC hdc, PDFWorkspaceKind k, const PDFWorkspaceLayout& l, int titleW) {
  const auto& choices = pdfWorkspaceChoices(k);
  for (size_t j = 0; j < choices.size(); ++j) {
    const PDFChoice& c = choices[j];
    const Rect& r = l.choices[j];
    switch (k) {
      case PDFWorkspaceKind::Images:
      case PDFWorkspaceKind::Office: {
        (j == 0 ? pdfModeCombinedRect : pdfModeSeparateRect) = r;
        const PDFMode mode = k == PDFWorkspaceKind::Images ? imagePDFMode : officePDFMode;
        drawPDFModeCardAccent(hdc, r.X, r.Y, r.W, r.H, PDFChoiceValue(mode) == c.value, hoverID == hoverPDFModeCombined + int(j),
                              c.accent, c.title, c.subtitle);
        break;
      }
      case PDFWorkspaceKind::Compress:
        compressLevelRects[j] = r;
        drawPDFModeCardAccent(hdc, r.X, r.Y, r.W, r.H, PDFChoiceValue(compressionLevel) == c.value,
                              hoverID == hoverCompressLevel + int(j), c.accent, c.title, c.subtitle,
                              l.levelRows ? titleW : 0);
        break;
      case PDFWorkspaceKind::Convert: {
        convertTargetRects[j] = r;
        const HICON icons[4] = {iconImageSelect, iconWord, iconPPTX, iconXLSX};
        drawPDFFormatChoice(hdc, r.X, r.Y, r.W, r.H, PDFChoiceValue(pdfConvertTarget) == c.value,
                            hoverID == hoverConvertTarget + int(j), icons[j], c.accent, c.title,
                            l.titlesOnly ? std::string_view{} : c.subtitle);
        break;
      }
    }
  }
}

// The panel's lines in the state s, with the line heights (wrapped at width) of the tallest
// among the tool's choices, so that choosing another does not move the panel's parts.
std::vector<int> panelLineHeights(HDC hdc, PDFWorkspaceKind k, PDFWorkspaceState s, int width) {
  std::vector<int> heights;
  for (const PDFChoice& choice : pdfWorkspaceChoices(k)) {
    if (const auto* m = std::get_if<PDFMode>(&choice.value)) s.mode = *m;
    if (const auto* v = std::get_if<Compression>(&choice.value)) s.level = *v;
    if (const auto* t = std::get_if<ConvertTarget>(&choice.value)) s.target = *t;
    const std::vector<PDFPanelLine> lines = pdfPanelLines(k, s);
    heights.resize(std::max(heights.size(), lines.size()), 0);
    for (size_t j = 0; j < lines.size(); ++j)
      heights[j] = std::max(heights[j], wrappedTextHeight(hdc, lines[j].text, width, fontOf(lines[j].font)));
  }
  return heights;
}

int stackedHeight(const std::vector<int>& heights) {
  int total = 0;
  for (size_t j = 0; j < heights.size(); ++j) total += heights[j] + (j > 0 ? 4 : 0);
  return total;
}

// The common workspace: card, block title, choices, drop panel with its lines and buttons;
// returns the list's rectangle.
Rect drawWorkspace(HDC hdc, PDFWorkspaceKind k, int x, int y, int w, int h) {
  const bool c = kitLayout.compact;
  const PDFWorkspaceLayout first = pdfWorkspaceLayout(k, x, y, w, h, c);
  const PDFWorkspaceText& t = pdfWorkspaceText(k);
  const ToolHot hot = toolHot(k);
  PDFWorkspaceState s;
  s.files = hot.files->size();
  s.mode = k == PDFWorkspaceKind::Office ? officePDFMode : imagePDFMode;
  s.level = compressionLevel;
  s.target = pdfConvertTarget;
  if (k == PDFWorkspaceKind::Compress && !compressResults.empty()) s.compressSummary = compressionSummary(compressResults);
  s.statusKind = pdfStatusKind;
  std::vector<PDFPanelLine> lines = pdfPanelLines(k, s);
  PDFWorkspaceFit fit;
  const auto& choices = pdfWorkspaceChoices(k);
  for (size_t j = 0; j < choices.size(); ++j) {
    fit.choiceTitleW = std::max(fit.choiceTitleW, textLineWidth(hdc, choices[j].title, fontLabel));
    fit.choiceSubtitleH = std::max(fit.choiceSubtitleH, wrappedTextHeight(hdc, choices[j].subtitle,
                                                                          pdfChoiceSubtitleW(k, first.choices[j]), fontSmall));
  }
  for (const PDFPanelLine& line : lines)
    if (line.format == textLeftEllipsis) fit.lineW = std::max(fit.lineW, textLineWidth(hdc, line.text, fontOf(line.font)));
  if (k == PDFWorkspaceKind::Office)
    for (const OfficeTypeTile& tile : officeTypeTiles())
      fit.tileTitleW = std::max(fit.tileTitleW, textLineWidth(hdc, tile.title, fontLabel));
  PDFWorkspaceLayout l = pdfWorkspaceLayout(k, x, y, w, h, c, fit);
  if (l.textW < pdfLeastPanelTextW) {
    const std::vector<int> stackedHeights = panelLineHeights(hdc, k, s, pdfStackedTextW(l));
    const std::vector<int> wideHeights = panelLineHeights(hdc, k, s, pdfWideTextW(l, c));
    fit.stackedLinesH = stackedHeight(stackedHeights);
    fit.wideLinesH = stackedHeight(wideHeights);
    l = pdfWorkspaceLayout(k, x, y, w, h, c, fit);
    if (l.stacked || l.wide) lines = stackPanelLines(std::move(lines), l.stacked ? stackedHeights : wideHeights).first;
  }
  drawRounded(hdc, x, y, w, h, 18, colorWhite, rgb(224, 232, 244), 1);
  drawBlockTitle(hdc, l.g, l.T, l.i, 0, blockIcon(k), t.title, t.subtitle);
  drawChoices(hdc, k, l, fit.choiceTitleW);
  if (k == PDFWorkspaceKind::Office && l.showTiles) {
    const HICON icons[3] = {iconWord, iconXLSX, iconPPTX};
    for (size_t j = 0; j < 3; ++j) {
      const Rect& r = l.tiles[j];
      const OfficeTypeTile& tile = officeTypeTiles()[j];
      drawOfficeTypeInfo(hdc, r.X, r.Y, r.W, r.H, icons[j], tile.title, tile.accent, tile.ext);
    }
  }
  const Rect& p = l.panel;
  drawRounded(hdc, p.X, p.Y, p.W, p.H, 16, blendColor(t.panelAccent, colorWhite, 0.975),
              blendColor(t.panelAccent, colorWhite, 0.48), 1);
  if (!l.wide) drawIcon(hdc, l.icon.X, l.icon.Y, panelIcon(k), l.icon.W);

  for (const PDFPanelLine& line : lines)
    drawText(hdc, line.text, l.textX, p.Y + line.dy, l.textW, line.h, fontOf(line.font), line.colour, line.format);

  *hot.addRect = l.add;
  *hot.clearRect = l.clear;
  drawProfessionalButton(hdc, l.add.X, l.add.Y, l.add.W, l.add.H, hoverID == hot.add, t.addColour, t.addHover,
                         t.addLabel);
  const bool enabled = !hot.files->empty();
  drawClearActionButton(hdc, l.clear.X, l.clear.Y, l.clear.W, l.clear.H, enabled && hoverID == hot.clear, enabled);
  return l.list;
}

// The box, heading and empty text of a list; its rows' layout.
PDFListLayout drawListFrame(HDC hdc, PDFListKind k, int x, int y, int w, int h, size_t n, std::string_view heading) {
  const PDFListLayout l = pdfListLayout(k, x, y, w, h, n, kitLayout.compact);
  drawRounded(hdc, x, y, w, h, 16, rgb(247, 250, 255), rgb(224, 232, 244), 1);
  drawText(hdc, heading, l.heading.X, l.heading.Y, l.heading.W, l.heading.H, fontLabel, rgb(31, 59, 111), textLeft);
  if (n == 0)
    drawText(hdc, pdfListText(k).empty, l.empty.X, l.empty.Y, l.empty.W, l.empty.H, fontSmall, rgb(108, 129, 164),
             textLeft);
  return l;
}

void drawMoreLine(HDC hdc, const PDFListLayout& l) {
  if (l.more.W > 0)
    drawText(hdc, l.moreText, l.more.X, l.more.Y, l.more.W, l.more.H, fontSmall, rgb(72, 103, 151), textLeft);
}

void drawPDFRows(HDC hdc, PDFListKind k, int x, int y, int w, int h, const std::vector<std::string>& paths,
                 std::string_view heading, HICON icon) {
  const PDFListLayout l = drawListFrame(hdc, k, x, y, w, h, paths.size(), heading);
  const int p = l.pitch;
  for (size_t j = 0; j < l.rowY.size(); ++j) {
    const int row = l.rowY[j];
    if (j % 2 == 0) drawRounded(hdc, x + 10, row, w - 20, p - 3, 8, rgb(252, 253, 255), rgb(242, 246, 251), 1);
    drawIcon(hdc, x + 16, row + 5, icon, 30);
    drawText(hdc, pathBaseName(paths[j]), x + 56, row, w - 188, p - 3, fontBody, rgb(45, 72, 116), textLeftEllipsis);
    drawText(hdc, fileMeta(paths[j]), x + w - 120, row, 100, p - 3, fontSmall, rgb(111, 132, 162), textRight);
  }
  drawMoreLine(hdc, l);
}
}  // namespace

void drawPDFWorkspace(HDC hdc, int x, int y, int w, int h) {
  const Rect l = drawWorkspace(hdc, PDFWorkspaceKind::Images, x, y, w, h);
  drawImageSelectionList(hdc, l.X, l.Y, l.W, l.H);
}

void drawOfficePDFWorkspace(HDC hdc, int x, int y, int w, int h) {
  const Rect l = drawWorkspace(hdc, PDFWorkspaceKind::Office, x, y, w, h);
  drawOfficeSelectionList(hdc, l.X, l.Y, l.W, l.H);
}

void drawCompressPDFWorkspace(HDC hdc, int x, int y, int w, int h) {
  const Rect l = drawWorkspace(hdc, PDFWorkspaceKind::Compress, x, y, w, h);
  drawCompressPDFList(hdc, l.X, l.Y, l.W, l.H);
}

void drawPDFConvertWorkspace(HDC hdc, int x, int y, int w, int h) {
  const Rect l = drawWorkspace(hdc, PDFWorkspaceKind::Convert, x, y, w, h);
  drawSimplePDFList(hdc, l.X, l.Y, l.W, l.H, convertFiles, "Tanlangan PDF fayllari");
}

void drawPDFModeCardAccent(HDC hdc, int x, int y, int w, int h, bool selected, bool hover, Color accent,
                           std::string_view title, std::string_view subtitle, int rowTitleW) {
  const WidgetLook look = modeCardLook(accent, selected, hover);
  drawRounded(hdc, x, y, w, h, 14, look.fill, look.border, 1);
  const PDFModeCardParts p = rowTitleW > 0 ? pdfModeRowParts({x, y, w, h}, rowTitleW)
                                           : pdfModeCardParts({x, y, w, h}, wrappedTextHeight(hdc, subtitle, w - 54, fontSmall));
  drawRadioMark(hdc, p.radio.X, p.radio.Y, 9, 5, selected, look.border, accent);
  drawText(hdc, title, p.title.X, p.title.Y, p.title.W, p.title.H, fontLabel, look.text, textLeftEllipsis);
  drawText(hdc, subtitle, p.subtitle.X, p.subtitle.Y, p.subtitle.W, p.subtitle.H, fontSmall, rgb(107, 128, 163),
           p.subtitleWraps ? textWrapFit : textLeftEllipsis);
}

void drawPDFFormatChoice(HDC hdc, int x, int y, int w, int h, bool selected, bool hover, HICON icon, Color accent,
                         std::string_view title, std::string_view subtitle) {
  const WidgetLook look = formatChoiceLook(accent, selected, hover);
  const PDFFormatCardParts p = pdfFormatCardParts({x, y, w, h}, subtitle.empty());
  drawRounded(hdc, x, y, w, h, 14, look.fill, look.border, 1);
  if (icon) DrawIconEx(hdc, p.icon.X, p.icon.Y, icon, p.icon.W, p.icon.H, 0, nullptr, DI_NORMAL);
  drawText(hdc, title, p.title.X, p.title.Y, p.title.W, p.title.H, fontLabel, look.text, textLeftEllipsis);
  if (!subtitle.empty())
    drawText(hdc, subtitle, p.subtitle.X, p.subtitle.Y, p.subtitle.W, p.subtitle.H, fontSmall, rgb(104, 126, 160),
             textWrapFit);
  drawRadioMark(hdc, p.radio.X, p.radio.Y, 7, 4, selected, look.border, accent);
}

void drawOfficeTypeInfo(HDC hdc, int x, int y, int w, int h, HICON icon, std::string_view title, Color accent,
                        std::string_view subtitle) {
  const WidgetLook look = officeTypeTileLook(accent);
  drawRounded(hdc, x, y, w, h, 14, look.fill, look.border, 1);
  if (icon) DrawIconEx(hdc, x + 15, y + 15, icon, 40, h - 30, 0, nullptr, DI_NORMAL);
  drawText(hdc, title, x + 68, y + 12, w - 78, 24, fontLabel, look.text, textLeftEllipsis);
  drawText(hdc, subtitle, x + 68, y + 38, w - 78, 18, fontSmall, rgb(110, 130, 160), textLeft);
}

void drawClearActionButton(HDC hdc, int x, int y, int w, int h, bool hover, bool enabled) {
  if (enabled) {
    drawProfessionalButton(hdc, x, y, w, h, hover, rgb(224, 63, 63), rgb(188, 39, 39), "Tozalash");
    return;
  }
  const WidgetLook look = clearActionButtonLook(false, false);
  drawRounded(hdc, x, y, w, h, 11, look.fill, look.border, 1);
  drawText(hdc, "Tozalash", x, y, w, h, fontButton, look.text, textCentre);
}

void drawImageSelectionList(HDC hdc, int x, int y, int w, int h) {
  const PDFListLayout l =
      drawListFrame(hdc, PDFListKind::Images, x, y, w, h, imageFiles.size(), pdfListText(PDFListKind::Images).heading);
  const int p = l.pitch;
  for (size_t j = 0; j < l.rowY.size(); ++j) {
    const int row = l.rowY[j];
    if (j % 2 == 0) fillRect(hdc, x + 10, row, w - 20, p - 2, rgb(252, 253, 255));
    drawText(hdc, std::to_string(j + 1), x + 16, row, 26, p - 2, fontSmall, rgb(72, 103, 151), textCentre);
    drawText(hdc, pathBaseName(imageFiles[j]), x + 52, row, w - 180, p - 2, fontBody, rgb(45, 72, 116),
             textLeftEllipsis);
    drawText(hdc, fileMeta(imageFiles[j]), x + w - 112, row, 88, p - 2, fontSmall, rgb(111, 132, 162), textRight);
  }
  drawMoreLine(hdc, l);
}

void drawOfficeSelectionList(HDC hdc, int x, int y, int w, int h) {
  const PDFListLayout l = drawListFrame(hdc, PDFListKind::Office, x, y, w, h, officeFiles.size(),
                                        pdfListText(PDFListKind::Office).heading);
  const int p = l.pitch;
  for (size_t j = 0; j < l.rowY.size(); ++j) {
    const int row = l.rowY[j];
    const std::string& path = officeFiles[j];
    const std::string ext = lowerExtension(path);
    if (j % 2 == 0) fillRect(hdc, x + 10, row, w - 20, p - 2, rgb(252, 253, 255));
    drawIcon(hdc, x + 16, row + 5, iconForExt(ext), 24);
    drawText(hdc, pathBaseName(path), x + 50, row, w - 184, p - 2, fontBody, rgb(45, 72, 116), textLeftEllipsis);
    drawText(hdc, badgeText(path), x + w - 132, row, 44, p - 2, fontSmall, formatAccent(ext), textCentre);
    drawText(hdc, fileMeta(path), x + w - 84, row, 68, p - 2, fontSmall, rgb(111, 132, 162), textRight);
  }
  drawMoreLine(hdc, l);
}

void drawCompressPDFList(HDC hdc, int x, int y, int w, int h) {
  drawPDFRows(hdc, PDFListKind::Compress, x, y, w, h, compressFiles, pdfListText(PDFListKind::Compress).heading,
              iconPDFCompress);
}

void drawSimplePDFList(HDC hdc, int x, int y, int w, int h, const std::vector<std::string>& paths,
                       std::string_view heading) {
  drawPDFRows(hdc, PDFListKind::Simple, x, y, w, h, paths, heading, iconPDFConvert);
}
