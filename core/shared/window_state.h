#pragma once
// The state of the main window that the window procedures, the frame painter and the pages
// share. UI thread only, except where a line says otherwise. `pdfTool` and the other runtime
// settings live in core/shared/settings.h, `mousePos` in paint/kit/kit.h.
#include <atomic>
#include <mutex>
#include <string>
#include <utility>

#include "core/base/geometry.h"

// The page right of the sidebar: "home", "text", "pdf", "settings", "video", "help", "about".
inline std::string currentPage = "home";

// Client-area size: stored on WM_SIZE and again at the start of every paint.
inline int32_t clientWidth = 0;
inline int32_t clientHeight = 0;

// The hover id of the target under the mouse (0 = none), and the click region under it.
inline int hoverID = 0;
inline Rect hoverActionRect;

// The status lines of the home and the PDF page with their kinds: "normal", "working",
// "success", "error" or "info".
inline std::string homeStatus = "Faylni tanlang yoki oynaga sudrab tashlang.";
inline std::string homeStatusKind = "normal";
inline std::string pdfStatus = "Rasm fayllarini tanlang.";
inline std::string pdfStatusKind = "normal";
inline void setPDFStatus(std::string text, std::string kind) {
  pdfStatus = std::move(text);
  pdfStatusKind = std::move(kind);
}

// A file conversion (home page) or a PDF job runs; set by the starters, cleared by the end of
// the job. `spinnerFrame` (0..11) turns while either runs.
inline bool converting = false;
inline bool pdfBusy = false;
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
// `workerMu`: the progress or error text, and the result's bytes and suggested name.
inline std::mutex workerMu;
inline std::string workerMessage;
inline std::string workerResult;
inline std::string workerResultName;
