#pragma once
// The state of the main window that the window procedures, the frame painter and the pages
// share. UI thread only, except where a line says otherwise. `pdfTool` and the other runtime
// settings live in core/shared/settings.h, `mousePos` in paint/kit/kit.h.
#include <atomic>
#include <mutex>
#include <string>
#include <utility>

#include "core/base/choices.h"
#include "core/base/error.h"
#include "core/base/geometry.h"

// The page right of the sidebar.
inline Page currentPage = Page::Home;

// Client-area size: stored on WM_SIZE and again at the start of every paint.
inline int32_t clientWidth = 0;
inline int32_t clientHeight = 0;

// The hover id of the target under the mouse (0 = none), and the click region under it.
inline int hoverID = 0;
inline Rect hoverActionRect;

// The status lines of the home and the PDF page with their kinds.
inline std::string homeStatus = "Faylni tanlang yoki oynaga sudrab tashlang.";
inline StatusKind homeStatusKind = StatusKind::Normal;
inline std::string pdfStatus = "Rasm fayllarini tanlang.";
inline StatusKind pdfStatusKind = StatusKind::Normal;
inline void setPDFStatus(std::string text, StatusKind kind) {
  pdfStatus = std::move(text);
  pdfStatusKind = kind;
}

// A file conversion (home page), a PDF job or OCR runs; set and cleared by the job frame
// (core/shared/job.h). `spinnerFrame` (0..11) turns while a conversion or PDF job runs.
inline bool converting = false;
inline bool pdfBusy = false;
inline bool ocrBusy = false;
inline int spinnerFrame = 0;

// The progress of the running job: step 0..3 and percentage 0..100. Workers write them under
// `workerMu`, painters read them without it, hence atomics.
inline std::atomic<int> textStep{0};
inline std::atomic<int> textProgress{0};
inline std::atomic<int> pdfStep{0};
inline std::atomic<int> pdfProgress{0};
inline void resetPDFProgress() {
  pdfStep = 0;
  pdfProgress = 0;
}

// The hand-off from the worker of a file conversion or a PDF job to the UI thread, guarded by
// `workerMu`: the progress text, the failure, and the result's bytes and suggested name.
inline std::mutex workerMu;
inline std::string workerMessage;
inline Error workerFailure;  // the failure itself, its kind and its chain
inline std::string workerResult;
inline std::string workerResultName;
