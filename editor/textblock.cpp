#include "editor/textblock.h"

#include <algorithm>
#include <cmath>

#include "core/base/json_decode.h"

void decodeRecordJSON(const nlohmann::json& v, pdfEditorTextBlock& b) {
  decodeField(v, "text", b.Text);
  decodeField(v, "x", b.X);
  decodeField(v, "y", b.Y);
  decodeField(v, "w", b.W);
  decodeField(v, "h", b.H);
  decodeField(v, "font", b.Font);
  decodeField(v, "fontId", b.FontID);
  decodeField(v, "fontSize", b.FontSize);
  decodeField(v, "bold", b.Bold);
  decodeField(v, "italic", b.Italic);
  decodeField(v, "color", b.Color);
}

void fitTextBlocksToPage(std::vector<pdfEditorTextBlock>& blocks) {
  std::erase_if(blocks, [](const pdfEditorTextBlock& b) {
    return !std::isfinite(b.X) || !std::isfinite(b.Y) || !std::isfinite(b.W) || !std::isfinite(b.H) ||
           !std::isfinite(b.FontSize);
  });
  // [from, from + length] cut to [0, 1] (the sum of two huge values is infinite at worst, which
  // the cut turns into the page's edge); a block on the page keeps its numbers as they are.
  const auto cut = [](double& from, double& length) {
    const double start = std::clamp(from, 0.0, 1.0), end = std::clamp(from + length, start, 1.0);
    if (start != from || end != from + length) length = end - start;
    from = start;
  };
  for (auto& b : blocks) {
    cut(b.X, b.W);
    cut(b.Y, b.H);
  }
}
