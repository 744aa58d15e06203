/*
 * Turns the OCR tool's rectangle and state into rectangles, state words and enabled flags as pure
 * functions, which the Windows painter then draws. Geometry splits the width into a main column
 * and a side column; the text and button helpers read only an OCRView.
 */
#include "paint/ocr.h"

#include <algorithm>

// w = 900 gives side 300 and main 600; the left card is main-18 = 582 wide, which leaves an
// 18-pixel gap before the right card.
OCRLayout ocrLayout(int32_t x, int32_t y, int32_t w, int32_t h) {
  const int32_t side = std::max(250, w / 3);
  const int32_t main = w - side;
  OCRLayout l{};
  l.left = {x, y, main - 18, h};
  l.leftTitle = {x + 16, y + 16, main - 50, 44};
  l.zone = {x + 16, y + 76, main - 50, 102};
  l.zoneIcon = {x + 30, y + 100};
  l.zoneText = {x + 80, y + 96, main - 264, 54};
  l.choose = {x + main - 176, y + 86, 130, 36};
  l.clear = {x + main - 176, y + 132, 130, 36};
  l.resultCard = {x + 16, y + 190, main - 50, h - 206};
  l.resultLabel = {x + 28, y + 198, main - 216, 34};
  l.copy = {x + main - 180, y + 196, 134, 36};
  l.output = {x + 28, y + 242, main - 74, std::max(50, h - 270)};

  const int32_t r = x + main + 16, rw = side - 32;
  l.right = {x + main, y, side, h};
  l.rightTitle = {r, y + 16, rw, 44};
  l.track = {x + main + 18, y + 78, side - 36, 10};
  // From 610 pixels of height, the rows are 70 high with an icon and two lines of text; below that
  // they are single 24-pixel lines.
  l.tallRows = h >= 610;
  const int32_t rh = l.tallRows ? 70 : 24;
  for (int32_t i = 0; i < 3; ++i) l.rows[size_t(i)] = {r, y + 104 + (rh + 8) * i, rw, rh};
  // The status and the three buttons are anchored to the bottom edge, so they move with h while
  // the rows stay at the top.
  l.status = {r, y + h - 206, rw, 54};
  l.start = {r, y + h - 146, rw, 42};
  l.save = {r, y + h - 96, rw, 38};
  l.send = {r, y + h - 50, rw, 36};
  return l;
}

// Integer division truncates: 264 at 5% gives 13. Percent values of zero or below give 0; values
// above 100 are not clamped.
int32_t ocrBarWidth(int32_t trackW, int percent) {
  if (percent <= 0) return 0;
  return trackW * percent / 100;
}

std::string ocrZoneText(size_t files) {
  if (files == 0) return "PDF tanlang yoki shu yerga tashlang";
  return std::to_string(files) + " ta PDF tanlandi";
}

std::string ocrStepWord(int row, const OCRView& v) {
  if (row == 0 && v.files > 0) return std::to_string(v.files) + " ta fayl";
  if (row == 1 && v.busy) return "Ishlanmoqda...";
  if (row == 2 && v.result) return "Tayyor";
  return "Kutilmoqda";
}

std::string ocrShortRow(int row, const OCRView& v) {
  return std::string(ocrStepTitles[size_t(row)]) + " - " + ocrStepWord(row, v);
}

// Busy disables every button except copy, which depends only on a result existing; start also
// needs files and ready.
OCRButtonsEnabled ocrButtonsEnabled(const OCRView& v) {
  const bool idle = !v.busy;
  return {
      .choose = idle,
      .clear = idle && (v.files > 0 || v.result),
      .copy = v.result,
      .start = idle && v.files > 0 && v.ready,
      .save = idle && v.result,
      .send = idle && v.result,
  };
}
