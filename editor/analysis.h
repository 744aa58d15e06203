#pragma once
// Page analysis: for one page of one version of a PDF, in a background task of its own, the
// text runs of the page's text layer (pdf.js, editor/textlayer.h), a picture of the page 1800
// pixels wide rendered by Windows through PowerShell (render_pdf_editor_bitmap.ps1), and, only
// when the text layer gives no blocks (a scanned page), the lines that Windows OCR finds
// (render_pdf_editor_page.ps1, which writes ocr.json). Results go into process-wide caches
// keyed by `editorAnalysisKey`; the UI thread reads them through the getters and learns of new
// results from msgRenderDone, posted after every analysis.
//
// A key whose analysis gave a picture and a non-empty block list is complete and never
// analysed again; any other is analysed again at its next request (its stored error deleted
// first). A changed file (size or time) has other keys.
//
// Each analysis holds renderMu (pdf/render_lock.h) for its whole run, so analyses and
// thumbnail renders take turns; each of its three runs is killed after 12 seconds, so one
// analysis holds the lock for about 36 seconds at most. Its files live in a work folder
// Dokvela\editor_previews\<Unix ns> of the temporary folder, removed at its end; the two
// scripts run through the script runner (core/base/powershell.h), which puts in the parts they
// share (the Windows Runtime's waits, the page picture).
#include <chrono>
#include <functional>
#include <map>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/base/error.h"
#include "core/base/process.h"
#include "editor/page_bitmap.h"
#include "editor/textblock.h"

// "%s|editor-page=%d": the file key of pdfPreviewFileKey (pdf/preview_key.h) and the page.
std::string editorAnalysisKey(const std::string& path, int page);

// UI thread. Nothing when the path is blank or the page below 1, when the key's analysis is
// running, or when it is complete; otherwise marks it pending, deletes its error and starts it.
void queueEditorPageAnalysis(const std::string& path, int page);
// UI thread: copies under the read lock of editorMu.
// The analysis picture, else the page's thumbnail (getPDFPreviewBitmap of pdf/previews.h), else nullptr.
EditorBitmap getEditorPreviewBitmap(const std::string& path, int page);
std::vector<pdfEditorTextBlock> getEditorTextBlocks(const std::string& path, int page);
std::string getEditorAnalysisError(const std::string& path, int page);
// What the last ended analysis of a page could not make, in words for the status line: why it
// made no picture of its own, why it found no text, a missing program named as the user knows
// it (Windows PowerShell, Microsoft Edge or Google Chrome); both empty when it made both. ended
// is false while none has ended or one runs.
struct EditorPageOutcome {
  bool ended{false};
  std::string pictureError, textError;
};
EditorPageOutcome getEditorPageOutcome(const std::string& path, int page);

// The caches, by analysis key, guarded by editorMu. Pictures stay for the life of the process;
// one replaced by a later analysis of its key is freed on the UI thread.
extern std::shared_mutex editorMu;
extern std::map<std::string, EditorBitmap> editorPreviewBitmaps;
extern std::map<std::string, std::vector<pdfEditorTextBlock>> editorTextBlocks;
extern std::map<std::string, bool> editorAnalysisPending;
extern std::map<std::string, std::string> editorAnalysisErrors;
extern std::map<std::string, EditorPageOutcome> editorPageOutcomes;

// What an analysis calls. Empty members: the program's own.
struct EditorAnalysisEnv {
  // The text layer; empty: extractPDFEditorTextLayerEdge.
  std::function<Result<std::vector<pdfEditorTextBlock>>(const std::string& path, int page)> textLayer;
  std::string powerShell;  // empty: powershell.exe in the system folder
  std::function<Result<ProcessResult>(const ProcessRun&)> run;  // empty: runProcess
  std::string tempDir;     // empty: userTempDir()
  std::chrono::milliseconds scriptTimeout{12000};
  // The largest ocr.json read; a larger one gives no blocks. One page's holds a few hundred lines:
  // anything near this is no OCR result.
  size_t ocrLayerLimit = size_t(4) << 20;
};
// Installs env; start-up and tests, while no analysis runs.
void setEditorAnalysisEnv(EditorAnalysisEnv env);

// The two script runs into outDir. The bitmap run gives the path of editor_page.bmp, the OCR
// run that and the path of ocr.json (whether or not the files exist). Errors: the run's
// time-out text (with the seconds of scriptTimeout: "OCR fallback 12 soniyada yakunlanmadi"),
// or its failure format with the run's error and its output, trimmed.
Result<std::string> renderPDFEditorPageBitmapPowerShell(const std::string& pdfPath, const std::string& outDir,
                                                        int page);
Result<std::pair<std::string, std::string>> renderPDFEditorPageOCRPowerShell(const std::string& pdfPath,
                                                                             const std::string& outDir, int page);

// The blocks of ocr.json's bytes (a UTF-8 byte-order mark skipped), with the font "Liberation
// Serif" and the colour "#000000" where a block has none; an error when they are no JSON object.
Result<std::vector<pdfEditorTextBlock>> decodeOCRLayer(std::string bytes);

// The analysis task itself (run by queueEditorPageAnalysis in the background).
void runEditorPageAnalysis(const std::string& path, int page, const std::string& key);
