#pragma once
// Page thumbnails of PDF files, rendered in the background once per version of a file (the
// key of pdf/preview_key.h): first by the local PowerShell renderer, then, for the pages still
// missing, by the iLovePDF "pdfjpg" tool. The bitmaps stay in a cache for the life of the
// window; a failed or partial render leaves a text for the merge grid. One render runs at a
// time (renderMu, shared with the editor's page analysis); the cache has a reader/writer lock
// of its own, taken after renderMu, never before. Each render posts msgRenderDone at its end.
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "core/base/error.h"

using PreviewBitmap = void*;  // an HBITMAP on Windows

struct PreviewEnv {
  // Renders page_0001.bmp ... into the folder (renderPDFPreviewsPowerShell by default).
  std::function<Status(const std::string& pdf, const std::string& outDir, int pages)> renderLocal;
  // Bitmaps by page number from iLovePDF (renderPDFPreviewsILove by default).
  std::function<Result<std::map<int, PreviewBitmap>>(const std::string& pdf, int pages, const std::string& workDir)>
      renderILove;
  // A BMP file as a bitmap, nullptr on failure; and its deletion. Start-up installs the Win32 ones.
  std::function<PreviewBitmap(const std::string& path)> loadBitmap;
  std::function<void(PreviewBitmap)> deleteBitmap;
  std::string tempDir;        // empty: userTempDir()
  std::string powerShell;     // empty: powershell.exe in the system folder
  std::chrono::milliseconds powerShellTimeout{std::chrono::seconds(120)};
  std::string caFile;         // the iLovePDF client's trust; empty: the system's (tests set it)
};
// The installed environment; set before the first queue.
PreviewEnv& previewEnv();

// Starts a background render unless this version of the file was queued before; nothing for
// a blank path or a page count not above 0.
void queuePDFPreview(const std::string& path, int pages);
PreviewBitmap getPDFPreviewBitmap(const std::string& path, int page);
std::string getPDFPreviewError(const std::string& path);
// Deletes every cached bitmap (the window is going).
void cleanupPDFPreviewBitmaps();

// "<file key>|page=<n>".
std::string pdfPreviewKey(std::string_view fileKey, int page);

// The background render of one queued file version (exposed for tests).
void renderPDFPreviews(const std::string& path, int pages);

// The PowerShell renderer: runs render_pdf_preview.ps1 (core/base/powershell.h) with -PdfPath,
// -OutDir and -MaxPages, killed after env.powerShellTimeout; not bound to any job.
Status renderPDFPreviewsPowerShell(const std::string& pdf, const std::string& outDir, int pages);
// The iLovePDF renderer: pictures of "pdfjpg" in page order, scaled to 360 px wide, written as
// ilove_page_NNNN.bmp in the work folder and loaded.
Result<std::map<int, PreviewBitmap>> renderPDFPreviewsILove(const std::string& pdf, int pages,
                                                            const std::string& workDir);
