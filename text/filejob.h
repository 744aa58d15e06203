#pragma once
// The home page's document and its conversion job: accepting a TXT, DOCX, XLSX or PPTX file (up
// to 50 MB), converting it as a job of the job frame (core/shared/job.h: runTranslation on a
// worker thread, progress handed back through updateWorker), taking the result at the job's end
// and saving it beside the source (AutoSave) or where the save dialog says, with a history entry. A result whose save was cancelled or failed waits
// for the main button or the save shortcut. The source file is only read.
// UI thread only, except updateWorker and the worker body, which touch only their snapshot and
// the hand-off under workerMu (core/shared/window_state.h).
#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/choices.h"
#include "text/filejob_progress.h"

inline constexpr uint64_t documentSizeLimit = 52'428'800;  // "50 MB"

// The page's document state (the direction is `direction` of core/shared/settings.h; the busy flag,
// progress and status line are in core/shared/window_state.h).
inline std::string selectedFile;
// The file a refusal in the status line speaks of, when it is not selectedFile (which stays
// chosen); empty once the status line speaks of selectedFile again.
inline std::string refusedFile;
inline std::string readyResult;      // the converted file waiting to be saved; empty = none
inline std::string readyResultName;  // its suggested name
inline bool resultReady = false;

// ".docx", ".xlsx", ".pptx" or ".txt".
bool acceptedDocumentExtension(std::string_view lowerExt);

// Accepts a document for the home page (drop, open dialog, Explorer verb, history, shortcut).
bool validateAndSetFile(const std::string& path);
void clearSelectedFile();
// The home page's direction cards: a new direction forgets a waiting result.
void setHomeDirection(Direction dir);
void startConversion();
void saveReadyResult();
