#pragma once
// A fixture for the PDF tools' layout tests: the words of their workspaces as measured, and the
// painter's two layout passes over them.
#include <algorithm>
#include <utility>
#include <vector>

#include "paint/pdftools.h"

// The words of the four PDF tools with workspaces, four files chosen, as the test font under
// Wine (FreeSans) measures them: one line's width of each in its font, and the fonts' line
// heights. Wrapped text takes a line for every 95 % of the width it wraps to (words break at
// spaces).
inline constexpr int labelH = 17, bodyH = 16, smallH = 15;
inline int wrappedH(int lineW, int width, int lineH) { return lineH * ((lineW * 100 + width * 95 - 1) / (width * 95)); }
struct ToolWords {
  PDFWorkspaceKind kind;
  std::vector<int> titleW, subtitleW;  // the choices' (label and small font)
  std::vector<int> tileTitleW;         // Office (label font)
  std::vector<std::pair<int, int>> lines;  // the panel's: the widest among the choices, its line height
  int oneLineW{0};                         // the widest of the panel's lines drawn on one line
};
inline const ToolWords measuredToolWords[] = {
    {PDFWorkspaceKind::Images, {127, 134}, {271, 266}, {}, {{343, labelH}, {383, smallH}, {107, bodyH}}, 343},
    {PDFWorkspaceKind::Office, {127, 134}, {344, 345}, {38, 39, 83}, {{379, labelH}, {442, smallH}, {140, bodyH}}, 379},
    {PDFWorkspaceKind::Compress, {45, 106, 66}, {161, 213, 238}, {}, {{366, labelH}, {413, smallH}, {249, bodyH}}, 366},
    {PDFWorkspaceKind::Convert, {31, 38, 83, 39}, {285, 264, 312, 268}, {},
     {{366, labelH}, {263, smallH}, {413, smallH}, {227, bodyH}}, 413},
};
inline int linesHeight(const ToolWords& t, int width) {
  int total = 0;
  for (const auto& [w, lh] : t.lines) total += wrappedH(w, width, lh) + (total > 0 ? 4 : 0);
  return total;
}
// The painter's two passes: the choices measured on the first layout, the panel's lines on the
// second, when its text column is too narrow.
inline PDFWorkspaceLayout measuredLayout(const ToolWords& t, const Rect& s, bool compact, PDFWorkspaceFit& fit) {
  const PDFWorkspaceLayout first = pdfWorkspaceLayout(t.kind, s.X, s.Y, s.W, s.H, compact);
  fit = {};
  for (size_t j = 0; j < t.titleW.size(); ++j) {
    fit.choiceTitleW = std::max(fit.choiceTitleW, t.titleW[j]);
    fit.choiceSubtitleH =
        std::max(fit.choiceSubtitleH, wrappedH(t.subtitleW[j], pdfChoiceSubtitleW(t.kind, first.choices[j]), smallH));
  }
  for (int w : t.tileTitleW) fit.tileTitleW = std::max(fit.tileTitleW, w);
  fit.lineW = t.oneLineW;
  PDFWorkspaceLayout l = pdfWorkspaceLayout(t.kind, s.X, s.Y, s.W, s.H, compact, fit);
  if (l.textW >= pdfLeastPanelTextW) return l;
  fit.stackedLinesH = linesHeight(t, pdfStackedTextW(l));
  fit.wideLinesH = linesHeight(t, pdfWideTextW(l, compact));
  return pdfWorkspaceLayout(t.kind, s.X, s.Y, s.W, s.H, compact, fit);
}

