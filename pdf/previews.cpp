#include "pdf/previews.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <vector>

#include "core/base/clock.h"
#include "core/base/fs.h"
#include "core/base/path.h"
#include "core/base/picture.h"
#include "core/base/powershell.h"
#include "core/base/strings.h"
#include "core/base/window.h"
#include "core/base/work.h"
#include "core/shared/messages.h"
#include "pdf/preview_images.h"
#include "pdf/preview_key.h"
#include "pdf/render_lock.h"
#include "pdf/services/ilove.h"

namespace fs = std::filesystem;

namespace {

// Guards the three maps below; it is only ever taken briefly, inside renderMu when a render holds
// both, never around disk or network work.
std::shared_mutex previewMu;
// Owns each stored bitmap until cleanupPDFPreviewBitmaps; the first bitmap stored for a key wins.
std::map<std::string, PreviewBitmap> pdfPreviewBitmaps;
// Nothing here erases an entry, so a failed version is not rendered again until its file key
// changes (the tests change the file's content to get a new key).
std::set<std::string> pdfPreviewRequested;
// No entry means no problem to show; a partial render leaves a count such as "2/5 ...".
std::map<std::string, std::string> pdfPreviewErrors;

// The formatted name must fit in 40 bytes; "page_%04d.bmp" with page 7 gives "page_0007.bmp", the
// names the local renderer writes.
std::string pageFileName(const char* format, int page) {
  char name[40];
  std::snprintf(name, sizeof name, format, page);
  return name;
}

std::string previewTempRoot() {
  const PreviewEnv& env = previewEnv();
  return env.tempDir.empty() ? userTempDir() : env.tempDir;
}

// Skips null handles and an environment with no deleter installed.
void deleteBitmap(PreviewBitmap b) {
  if (b && previewEnv().deleteBitmap) previewEnv().deleteBitmap(b);
}

// Stores the bitmap unless the page has one already (then the new one goes).
bool storeBitmap(const std::string& path, int page, PreviewBitmap b) {
  // A failed load gives nullptr, which is neither stored nor counted.
  if (!b) return false;
  const std::string key = pdfPreviewKey(pdfPreviewFileKey(path), page);  // the disk is read outside the lock
  {
    std::unique_lock lock(previewMu);
    // try_emplace leaves an existing entry untouched; e.g. b.pdf with pages 1–2 stored locally
    // gets two iLovePDF duplicates, both deleted, and the cache still holds 2.
    auto [it, added] = pdfPreviewBitmaps.try_emplace(key, b);
    if (added) return true;
  }
  // The duplicate is deleted after the lock is released.
  deleteBitmap(b);
  return false;
}

}  // namespace

PreviewEnv& previewEnv() {
  static PreviewEnv env{renderPDFPreviewsPowerShell, renderPDFPreviewsILove, {}, {}, {}, {},
                        std::chrono::seconds(120), {}};
  return env;
}

// E.g. file key "K", page 3 gives "K|page=3".
std::string pdfPreviewKey(std::string_view fileKey, int page) {
  return std::string(fileKey) + "|page=" + std::to_string(page);
}

void queuePDFPreview(const std::string& path, int pages) {
  if (pages <= 0 || trimSpace(path).empty()) return;
  const std::string key = pdfPreviewFileKey(path);
  {
    std::unique_lock lock(previewMu);
    // A second queue of the same version returns here; a first one clears any stale text for the
    // key.
    if (!pdfPreviewRequested.insert(key).second) return;
    pdfPreviewErrors.erase(key);
  }
  // path and pages are captured by value because the work runs after this call returns.
  runWork([path, pages] { renderPDFPreviews(path, pages); },
          // It threw or never started: the render ends as a failed one, and the window is told.
          [key](const Error& err) {
            {
              std::unique_lock lock(previewMu);
              // Overwrites any text the render set before it threw.
              pdfPreviewErrors[key] = "Sahifa ko‘rinishini yaratib bo‘lmadi. " + err.message();
            }
            postWindowMessage(msgRenderDone);
          });
}

PreviewBitmap getPDFPreviewBitmap(const std::string& path, int page) {
  // Computed before taking the lock because building the file key reads the disk; a changed file
  // gets a new key and so finds nothing.
  const std::string key = pdfPreviewKey(pdfPreviewFileKey(path), page);
  std::shared_lock lock(previewMu);
  auto it = pdfPreviewBitmaps.find(key);
  return it == pdfPreviewBitmaps.end() ? nullptr : it->second;
}

std::string getPDFPreviewError(const std::string& path) {
  const std::string key = pdfPreviewFileKey(path);
  std::shared_lock lock(previewMu);
  auto it = pdfPreviewErrors.find(key);
  return it == pdfPreviewErrors.end() ? std::string() : it->second;
}

// The requested set is kept, so versions already queued are not rendered again after this.
void cleanupPDFPreviewBitmaps() {
  std::unique_lock lock(previewMu);
  for (auto& [key, b] : pdfPreviewBitmaps) deleteBitmap(b);
  pdfPreviewBitmaps.clear();
}

void renderPDFPreviews(const std::string& path, int pages) {
  // Held for the whole render so only one render, or the editor's page analysis, runs at a time.
  std::lock_guard render(renderMu);
  const PreviewEnv& env = previewEnv();
  // The nanosecond stamp gives each render its own folder, so runs never read each other's files;
  // folder errors land in ec instead of throwing.
  const auto ns = unixNanos();
  const fs::path work = toPath(previewTempRoot()) / "Qorvanex" / "pdf_previews" / std::to_string(ns);
  std::error_code ec;
  fs::create_directories(work, ec);
  const std::string workDir = pathString(work);

  // Counts only bitmaps newly accepted into the cache, not duplicates.
  int stored = 0;
  // A missing renderer counts as a failure so its reason reaches the text.
  Status local = env.renderLocal ? env.renderLocal(path, workDir, pages) : Status(fail("renderer yo‘q"));
  if (local) {
    for (int n = 1; n <= pages; ++n) {
      const std::string file = pathString(work / pageFileName("page_%04d.bmp", n));
      // E.g. 5 pages estimated but 2 rendered: pages 3–5 have no file and are skipped.
      if (!fs::exists(toPath(file), ec) || !env.loadBitmap) continue;
      if (storeBitmap(path, n, env.loadBitmap(file))) ++stored;
    }
  }
  std::optional<Error> iloveError;
  // iLovePDF is asked for every page; pages already stored reject its copies in storeBitmap.
  if (stored < pages) {
    auto r = env.renderILove ? env.renderILove(path, pages, workDir)
                             : Result<std::map<int, PreviewBitmap>>(fail("renderer yo‘q"));
    if (r) {
      for (auto& [n, b] : *r)
        if (storeBitmap(path, n, b)) ++stored;
    } else {
      iloveError = r.error();
    }
  }
  {
    const std::string key = pdfPreviewFileKey(path);
    std::unique_lock lock(previewMu);
    // E.g. stored 2 of 5 gives "2/5 ta sahifa previewi tayyorlandi."; none stored lists each
    // renderer that failed.
    if (stored >= pages) {
      pdfPreviewErrors.erase(key);
    } else if (stored > 0) {
      pdfPreviewErrors[key] = std::to_string(stored) + "/" + std::to_string(pages) + " ta sahifa previewi tayyorlandi.";
    } else {
      std::string text = "Sahifa ko‘rinishini yaratib bo‘lmadi.";
      if (!local) text += " Windows renderer: " + local.error().message();
      if (iloveError) text += " iLovePDF: " + iloveError->message();
      pdfPreviewErrors[key] = text;
    }
  }
  // The bitmaps are already loaded, so the page files are no longer needed.
  fs::remove_all(work, ec);
  // Posted after success, partial and total failure alike.
  postWindowMessage(msgRenderDone);
}

Status renderPDFPreviewsPowerShell(const std::string& pdf, const std::string& outDir, int pages) {
  const PreviewEnv& env = previewEnv();
  // Not bound to any job; a time-out so that a hung run cannot hold the render lock for ever.
  auto run = runPowerShellFile({"render_pdf_preview.ps1",
                                  {"-PdfPath", pdf, "-OutDir", outDir, "-MaxPages", std::to_string(pages)},
                                  env.powerShellTimeout,
                                  {},
                                  env.powerShell,
                                  env.tempDir,
                                  {}});
  auto& r = run.Process;
  // The run could not complete, for instance when killed after env.powerShellTimeout.
  if (!r) return fail("sahifa preview renderer xatosi: " + r.error().message() + " - ");
  // E.g. exit 3 with output "  renderer broke  " gives "... exit status 3 - renderer broke".
  if (r->ExitCode != 0)
    return fail("sahifa preview renderer xatosi: exit status " + std::to_string(r->ExitCode) + " - " +
                std::string(trimSpace(r->Output)));
  return {};
}

Result<std::map<int, PreviewBitmap>> renderPDFPreviewsILove(const std::string& pdf, int pages,
                                                            const std::string& workDir) {
  using namespace std::chrono_literals;
  HttpClient client;
  // Applies to each request; the upload, processing and download steps below run in this order on
  // one task.
  client.Timeout = 360s;
  client.CAFile = previewEnv().caFile;
  const std::string name = pathBaseName(pdf);
  auto t = iloveStartTask(client, "pdfjpg");
  if (!t) return fail(t.error());
  auto bytes = readFile(pdf);
  if (!bytes) return fail(bytes.error());
  auto sf = iloveUploadBytes(client, t->Server, t->Task, name, true, *bytes);
  if (!sf) return fail(sf.error());
  nlohmann::json body = {{"task", t->Task},
                         {"tool", "pdfjpg"},
                         {"files", nlohmann::json::array({{{"server_filename", *sf}, {"filename", name}}})},
                         {"pdfjpg_mode", "pages"}};
  if (auto ok = iloveProcessTask(client, t->Server, t->Task, body); !ok) return fail(ok.error());
  auto raw = iloveDownloadRawPreview(client, t->Server, t->Task);
  if (!raw) return fail(raw.error());
  // A negative page count is clamped to 0.
  auto images = previewImagesFromReply(raw->Data, raw->ContentType, size_t(std::max(pages, 0)));
  if (!images) return fail(images.error());
  if (images->empty()) return fail("PDF->JPG natijasida rasm kelmadi");

  std::map<int, PreviewBitmap> out;
  const auto& load = previewEnv().loadBitmap;
  // Picture k becomes page k+1; a picture that fails to decode or load leaves its page out without
  // shifting later pages.
  for (size_t k = 0; k < images->size() && k < size_t(std::max(pages, 0)); ++k) {
    const int page = int(k) + 1;
    auto picture = decodePreviewPicture((*images)[k].data);
    if (!picture) continue;
    const std::string file = pathString(toPath(workDir) / pageFileName("ilove_page_%04d.bmp", page));
    if (!writeBMP24(file, scaleImageNearest(*picture, 360))) continue;
    if (PreviewBitmap b = load ? load(file) : nullptr) out[page] = b;
  }
  if (out.empty()) return fail("preview rasmlari Windows bitmapga aylantirilmadi");
  return out;
}
