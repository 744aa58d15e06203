#pragma once
// The OCR tool of the PDF page: the chosen files, the job's state on the UI thread, and the
// actions of its buttons. The background body is runOCRJob (text/ocr_job.h).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"
#include "core/shared/window_state.h"  // ocrBusy: the job runs

inline constexpr std::string_view ocrWorkTitle = "PDF OCR";

// State of the tool (UI thread only).
extern std::vector<std::string> ocrFiles;
extern std::string ocrText;
extern std::string ocrStatus;
extern int ocrProgress;  // percent

// What the tool needs of the window (wired by core/wiring_win.cpp); tests set their own. An
// unset member is skipped.
struct OCRHooks {
  std::function<void(std::string_view)> setOutput;  // the result box's text
  std::function<void(size_t)> fitTextInput;  // the text page's input limit raised to that many UTF-16 units
};
OCRHooks& ocrHooks();

// The status the OCR page shows: ocrStatus, or, while nothing runs and no text was taken, that
// the service is not set up in this build when it is not (before the user presses the button).
std::string ocrShownStatus();

// Replaces the chosen files by the PDFs among paths (nothing while the job runs or for an empty
// list).
void selectOCR(const std::vector<std::string>& paths);
// "PDF tanlash" and Ctrl+O on the tool: nothing while the job runs; otherwise the multi-select
// PDF dialog, then selectOCR with what was chosen.
void openOCRFiles();
// "Tozalash" (nothing while the job runs).
void clearOCR();
// "Matnni olish": registers the job and starts it in the background.
void startOCR();
// "TXT saqlash": the save dialog, then ocrText as UTF-8 without a byte-order mark.
void saveOCR();
// "Nusxalash": ocrText to the clipboard.
void copyOCR();
// "Matn oynasiga": the text page in the "translate" mode with ocrText as its input, converted
// after the usual delay. The input's limit is first raised to hold the whole text.
void sendOCRToText();
// The input limit that holds text as the edit control gets it: at least textControlLimit.
size_t ocrInputLimit(std::string_view text);

// Stores the new refresh token of the OCR session and saves services.dat.
void saveOCRRefresh(const std::string& token);
// services.dat: read at start-up over the built-in defaults (initializeEnhanced's first
// steps); saved after every change of the OCR session.
void loadEnhanced();
Status saveEnhanced();
