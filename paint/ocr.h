#pragma once
// Geometry, colours and words of the OCR tool, as pure functions of the tool's rectangle and
// its state; paint/ocr_win.cpp draws them and places the result box. With side =
// max(250, w / 3) and main = w − side: the left card (choice zone, result card with the result
// box) and the right card (progress, three step rows, status, three buttons).
#include <array>
#include <string>
#include <string_view>

#include "paint/kit/colors.h"
#include "paint/kit/kit.h"

struct OCRLayout {
  Rect left;         // radius 16
  Rect leftTitle;    // block title
  Rect zone;         // choice zone, radius 12
  Point zoneIcon;    // 40 px
  Rect zoneText;
  Rect choose;       // "PDF tanlash"
  Rect clear;        // "Tozalash"
  Rect resultCard;   // radius 12
  Rect resultLabel;  // "Olingan matn"
  Rect copy;         // "Nusxalash"
  Rect output;       // the result box
  Rect right;        // radius 16
  Rect rightTitle;
  Rect track;        // progress track, radius 5
  std::array<Rect, 3> rows;  // step rows, radius 10
  bool tallRows;
  Rect status;
  Rect start;        // "Matnni olish"
  Rect save;         // "TXT saqlash"
  Rect send;         // "Matn oynasiga"
};
OCRLayout ocrLayout(int32_t x, int32_t y, int32_t w, int32_t h);
// The bar's width over the track: track width · percent / 100; 0 for no progress.
int32_t ocrBarWidth(int32_t trackW, int percent);

// What the painter shows of the state.
struct OCRView {
  size_t files{0};
  bool busy{false};
  bool result{false};  // a result exists (ocrText not empty)
  bool ready{true};    // the service is set up in this build: without it no start can finish
};
// "PDF tanlang yoki shu yerga tashlang" without files, else "%d ta PDF tanlandi".
std::string ocrZoneText(size_t files);
// The state word of step row 0, 1 or 2.
std::string ocrStepWord(int row, const OCRView& v);
// Short rows: title + " - " + state word.
std::string ocrShortRow(int row, const OCRView& v);

struct OCRButtonsEnabled {
  bool choose, clear, copy, start, save, send;
};
OCRButtonsEnabled ocrButtonsEnabled(const OCRView& v);

inline constexpr std::array<std::string_view, 3> ocrStepTitles = {"PDF fayllar", "Matnni ajratish", "Natija"};
inline constexpr std::string_view ocrLeftTitle = "PDFdan matn olish";
inline constexpr std::string_view ocrLeftSubtitle = "PDF hujjatidagi matnni ajratish";
inline constexpr std::string_view ocrRightTitle = "Matn olish jarayoni";
inline constexpr std::string_view ocrRightSubtitle = "Tanlash, ajratish va saqlash";
inline constexpr std::string_view ocrResultLabel = "Olingan matn";

inline constexpr Color ocrCardBorder = rgb(214, 227, 245);
inline constexpr Color ocrZoneFill = rgb(246, 248, 255);
inline constexpr Color ocrZoneBorder = rgb(201, 210, 246);
inline constexpr Color ocrZoneColour = rgb(35, 65, 120);
inline constexpr Color ocrResultFill = rgb(248, 250, 255);
inline constexpr Color ocrLabelColour = rgb(30, 60, 110);
inline constexpr Color ocrIndigo = rgb(79, 70, 229);
inline constexpr Color ocrRed = rgb(220, 38, 38);
inline constexpr Color ocrBlue = rgb(37, 99, 235);
inline constexpr Color ocrTeal = rgb(13, 148, 136);
inline constexpr Color ocrTrack = rgb(230, 236, 248);
inline constexpr Color ocrRowFill = rgb(247, 249, 255);
inline constexpr Color ocrRowBorder = rgb(217, 228, 244);
inline constexpr Color ocrRowWord = rgb(85, 109, 149);
inline constexpr Color ocrStatusColour = rgb(67, 95, 137);
