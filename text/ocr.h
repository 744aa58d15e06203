#pragma once
// The OCR tool of the PDF page: the chosen files, the job's state on the UI thread, and the
// actions of its buttons. The background body is runOCRJob (text/ocr_job.h).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"

inline constexpr std::string_view ocrWorkTitle = "PDF OCR";

// State of the tool (UI thread only).
extern std::vector<std::string> ocrFiles;
extern std::string ocrText;
extern std::string ocrStatus;
extern int ocrProgress;  // percent
extern bool ocrBusy;     // the job runs

// What the tool needs of the window: the result box's text.
struct OCRSurface {
  std::function<void(std::string_view)> setOutput;
};
OCRSurface& ocrSurface();

// Replaces the chosen files by the PDFs among paths (nothing while the job runs or for an empty
// list).
void selectOCR(const std::vector<std::string>& paths);
// "Tozalash".
void clearOCR();
// "Matnni olish": registers the job and starts it in the background.
void startOCR();
// "TXT saqlash": the save dialog, then ocrText as UTF-8 without a byte-order mark.
void saveOCR();

// Stores the new refresh token of the OCR session and saves services.dat.
void saveOCRRefresh(const std::string& token);
// services.dat: read at start-up over the built-in defaults; saved after every change.
void initializeEnhanced();
Status saveEnhanced();
