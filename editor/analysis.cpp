/*
 * Runs one page's analysis in the background and caches its results under editorAnalysisKey.
 * queueEditorPageAnalysis marks the key pending and hands runEditorPageAnalysis to runWork, or
 * hands analysisThrew the exception that ended it. Under renderMu, the analysis reads the text
 * layer and runs the bitmap script, and runs the OCR script only when the layer failed or was
 * empty. It then writes every result into the editorMu maps in one locked step and posts
 * msgRenderDone. The getters copy from those maps under the shared lock, so the UI thread never
 * sees a half-written analysis.
 */
#include "editor/analysis.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

#include "core/base/clock.h"
#include "core/base/fs.h"
#include "core/base/json_decode.h"
#include "core/base/powershell.h"
#include "core/base/uitask.h"
#include "core/base/window.h"
#include "core/base/work.h"
#include "core/shared/messages.h"
#include "core/base/strings.h"
#include "editor/textlayer.h"
#include "pdf/preview_key.h"
#include "pdf/previews.h"
#include "pdf/render_lock.h"

namespace fs = std::filesystem;

std::shared_mutex editorMu;
std::map<std::string, EditorBitmap> editorPreviewBitmaps;
std::map<std::string, std::vector<pdfEditorTextBlock>> editorTextBlocks;
// A key leaves this map by erase rather than by being set to false, but readers still check the
// value as well as the key.
std::map<std::string, bool> editorAnalysisPending;
std::map<std::string, std::string> editorAnalysisErrors;
std::map<std::string, EditorPageOutcome> editorPageOutcomes;

namespace {

std::mutex envMu;
EditorAnalysisEnv analysisEnv;

// Returns a copy made under envMu, so a caller keeps one consistent env even if
// setEditorAnalysisEnv runs meanwhile.
EditorAnalysisEnv currentEnv() {
  std::lock_guard lock(envMu);
  return analysisEnv;
}

fs::path dokvelaFolder(const EditorAnalysisEnv& env) {
  // An empty tempDir falls back to userTempDir(), so the folder is <user temp>/Dokvela.
  return toPath(env.tempDir.empty() ? userTempDir() : env.tempDir) / "Dokvela";
}

// mode 0755, parents too.
std::error_code makeFolder(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return ec;
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                           fs::perms::others_exec, ec);
  return {};
}

// Pairs a script file with the texts its errors are built from; the two constants below are the
// only instances.
struct EditorScript {
  std::string_view file;
  std::string_view what;           // "<what> 12 soniyada yakunlanmadi" after the time-out
  std::string_view failureFormat;  // "...: %v - %s"
};

constexpr EditorScript bitmapScript{"render_pdf_editor_bitmap.ps1", "PDF sahifasini render qilish",
                                    "PDF preview xatosi: "};
constexpr EditorScript ocrScript{"render_pdf_editor_page.ps1", "OCR fallback", "PDF tahrirlash OCR fallback xatosi: "};

// How one script run ended; noPowerShell: it did not start, and there is no PowerShell where it
// was looked for.
struct EditorScriptRun {
  Status status;
  bool noPowerShell{false};
};

// One script run (core/base/powershell.h), killed when the time-out runs out.
EditorScriptRun runEditorScript(const EditorScript& s, const std::string& pdfPath, const std::string& outDir,
                                int page) {
  // Taken once per run, so the timeout, program and runner here belong to the same env.
  const EditorAnalysisEnv env = currentEnv();
  auto run = runPowerShellFile({s.file,
                                  {"-PdfPath", pdfPath, "-OutDir", outDir, "-PageNo", std::to_string(page)},
                                  env.scriptTimeout,
                                  {},
                                  env.powerShell,
                                  env.tempDir,
                                  env.run});
  // A time-out gives only the time-out text; the failure format and the output are not added.
  if (run.TimedOut)
    return {fail(std::string(s.what) + " " + timeoutSecondsText(env.scriptTimeout) + " soniyada yakunlanmadi")};
  const auto& r = run.Process;
  // A started process that exited with 0 succeeds, even if it wrote no files; callers check for
  // the files themselves.
  if (r && r->ExitCode == 0) return {};
  const std::string why = r ? "exit status " + std::to_string(r->ExitCode) : r.error().message();
  const std::string output = r ? std::string(trimSpace(r->Output)) : "";
  const std::string program = env.powerShell.empty() ? powerShellProgram() : env.powerShell;
  std::error_code ec;
  // The run is reported as lacking PowerShell only when the process never started, the start was
  // not cancelled and the program file does not exist. Any other start failure keeps its own
  // message.
  const bool noPowerShell = !r && !r.error().is(ErrorKind::Cancelled) && !fs::exists(toPath(program), ec);
  return {fail(std::string(s.failureFormat) + why + " - " + output), noPowerShell};
}

std::string inFolder(const std::string& dir, std::string_view name) { return pathString(toPath(dir) / toPath(name)); }

// Removes the work folder on every way out of an analysis.
struct WorkFolder {
  fs::path dir;
  // The destructor runs on return and on an exception alike, so the work folder goes even when the
  // analysis throws.
  ~WorkFolder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// An analysis that ended by an exception (or could not start): no blocks, the reason stored like
// a failed step's, and the page free to be analysed again.
void analysisThrew(const std::string& key, const Error& err) {
  {
    std::unique_lock lock(editorMu);
    // Uses the same prefix as a failed analysis, and no outcome is written. Erasing the pending
    // mark lets the next queue call start the page again.
    editorAnalysisErrors[key] = "PDF matn qatlami topilmadi. " + err.message();
    editorAnalysisPending.erase(key);
  }
  postWindowMessage(msgRenderDone, 0);
}

void setTextBlockDefaults(std::vector<pdfEditorTextBlock>& blocks) {
  for (auto& b : blocks) {
    // Only empty fields are filled, so a font or colour that ocr.json names is kept.
    if (b.Font.empty()) b.Font = "Liberation Serif";
    if (b.Color.empty()) b.Color = "#000000";
  }
}

}  // namespace

void setEditorAnalysisEnv(EditorAnalysisEnv env) {
  std::lock_guard lock(envMu);
  analysisEnv = std::move(env);
}

std::string editorAnalysisKey(const std::string& path, int page) {
  return pdfPreviewFileKey(path) + "|editor-page=" + std::to_string(page);
}

Result<std::string> renderPDFEditorPageBitmapPowerShell(const std::string& pdfPath, const std::string& outDir,
                                                        int page) {
  if (auto r = runEditorScript(bitmapScript, pdfPath, outDir, page); !r.status) return fail(r.status.error());
  return inFolder(outDir, "editor_page.bmp");
}

Result<std::pair<std::string, std::string>> renderPDFEditorPageOCRPowerShell(const std::string& pdfPath,
                                                                             const std::string& outDir, int page) {
  if (auto r = runEditorScript(ocrScript, pdfPath, outDir, page); !r.status) return fail(r.status.error());
  return std::pair{inFolder(outDir, "editor_page.bmp"), inFolder(outDir, "ocr.json")};
}

Result<std::vector<pdfEditorTextBlock>> decodeOCRLayer(std::string bytes) {
  // The size check lets "\xEF\xBB\xBF" alone become empty, which then fails to parse.
  if (bytes.size() > 2 && bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  const auto file = nlohmann::json::parse(bytes, nullptr, false);
  // Parsing without exceptions marks bad input as discarded. A top-level null is accepted and
  // yields no blocks, and an array is refused.
  if (file.is_discarded() || !(file.is_object() || file.is_null())) return fail("ocr.json JSON emas");
  std::vector<pdfEditorTextBlock> blocks;
  decodeField(file, "blocks", blocks);
  setTextBlockDefaults(blocks);
  return blocks;
}

void queueEditorPageAnalysis(const std::string& path, int page) {
  if (trimSpace(path).empty() || page < 1) return;
  const std::string key = editorAnalysisKey(path, page);
  {
    std::unique_lock lock(editorMu);
    // The pending check and the mark further down sit under one lock, so two quick requests start
    // only one analysis.
    if (auto p = editorAnalysisPending.find(key); p != editorAnalysisPending.end() && p->second) return;
    const auto bitmap = editorPreviewBitmaps.find(key);
    const auto blocks = editorTextBlocks.find(key);
    // A picture with an empty block list, or blocks without a picture, does not count as complete,
    // so the whole analysis runs again.
    if (bitmap != editorPreviewBitmaps.end() && bitmap->second && blocks != editorTextBlocks.end() &&
        !blocks->second.empty())
      return;
    editorAnalysisPending[key] = true;
    // The old error is removed before the run, so the UI shows no stale message while it is
    // pending.
    editorAnalysisErrors.erase(key);
  }
  runWork([path, page, key] { runEditorPageAnalysis(path, page, key); },
          [key](const Error& err) { analysisThrew(key, err); });
}

EditorBitmap getEditorPreviewBitmap(const std::string& path, int page) {
  const std::string key = editorAnalysisKey(path, page);
  {
    std::shared_lock lock(editorMu);
    // A null stored entry counts as absent, so the thumbnail is used instead.
    if (auto it = editorPreviewBitmaps.find(key); it != editorPreviewBitmaps.end() && it->second) return it->second;
  }
  // Outside editorMu: the thumbnails take a lock of their own.
  return getPDFPreviewBitmap(path, page);
}

std::vector<pdfEditorTextBlock> getEditorTextBlocks(const std::string& path, int page) {
  const std::string key = editorAnalysisKey(path, page);
  std::shared_lock lock(editorMu);
  auto it = editorTextBlocks.find(key);
  return it == editorTextBlocks.end() ? std::vector<pdfEditorTextBlock>{} : it->second;
}

std::string getEditorAnalysisError(const std::string& path, int page) {
  const std::string key = editorAnalysisKey(path, page);
  std::shared_lock lock(editorMu);
  auto it = editorAnalysisErrors.find(key);
  return it == editorAnalysisErrors.end() ? std::string() : it->second;
}

EditorPageOutcome getEditorPageOutcome(const std::string& path, int page) {
  const std::string key = editorAnalysisKey(path, page);
  std::shared_lock lock(editorMu);
  // While an analysis runs, a default outcome with ended false is returned, even if an earlier
  // outcome is stored.
  if (auto p = editorAnalysisPending.find(key); p != editorAnalysisPending.end() && p->second) return {};
  auto it = editorPageOutcomes.find(key);
  return it == editorPageOutcomes.end() ? EditorPageOutcome{} : it->second;
}

void runEditorPageAnalysis(const std::string& path, int page, const std::string& key) {
  // Held for the whole analysis, so thumbnail renders wait, up to three script time-outs.
  std::lock_guard render(renderMu);
  const EditorAnalysisEnv env = currentEnv();
  // The folder name is the current Unix time in nanoseconds, which keeps separate analyses' files
  // apart.
  const WorkFolder work{dokvelaFolder(env) / "editor_previews" / std::to_string(unixNanos())};
  makeFolder(work.dir);  // a failure shows in the steps that need the folder
  const std::string workDir = pathString(work.dir);

  auto layer = env.textLayer ? env.textLayer(path, page) : extractPDFEditorTextLayerEdge(path, page);
  std::optional<std::vector<pdfEditorTextBlock>> blocks;
  // A successful but empty layer still sets blocks, so an empty list replaces blocks cached by an
  // earlier analysis.
  if (layer) blocks = *layer;

  EditorBitmap bitmap = nullptr;
  const EditorScriptRun bitmapRun = runEditorScript(bitmapScript, path, workDir, page);
  // The bitmap script runs whatever the layer gave, because the picture is needed either way.
  if (bitmapRun.status) bitmap = loadEditorPageBitmap(inFolder(workDir, "editor_page.bmp"));

  std::optional<EditorScriptRun> ocrFailed;
  if (!layer || layer->empty()) {
    EditorScriptRun ocr = runEditorScript(ocrScript, path, workDir, page);
    if (!ocr.status) {
      ocrFailed = std::move(ocr);
    } else if (auto bytes = readFile(inFolder(workDir, "ocr.json"), env.ocrLayerLimit)) {
      if (auto decoded = decodeOCRLayer(std::move(*bytes))) blocks = std::move(*decoded);
    }
  }

  // Positions from outside: fractions of the page from here on.
  if (blocks) fitTextBlocksToPage(*blocks);

  // The bitmap this analysis displaced is remembered here so it can be freed after the lock is
  // released.
  EditorBitmap replaced = nullptr;
  {
    std::unique_lock lock(editorMu);
    if (bitmap) {
      EditorBitmap& slot = editorPreviewBitmaps[key];
      replaced = slot;
      slot = bitmap;
    }
    // When blocks is unset, as after a failed layer and failed OCR, the earlier cached blocks
    // stay.
    if (blocks) editorTextBlocks[key] = *blocks;
    // The outcome names what is missing as the user knows it; the stored error keeps each step's text.
    EditorPageOutcome outcome{true, {}, {}};
    if (!bitmap) {
      // A run that succeeded but left no readable bitmap gets its own message, separate from a
      // failed or missing PowerShell.
      outcome.pictureError = bitmapRun.noPowerShell ? "Windows PowerShell topilmadi"
                             : bitmapRun.status     ? "Windows PowerShell sahifa rasmini yaratmadi"
                                                    : bitmapRun.status.error().message();
    }
    if (blocks && !blocks->empty()) {
      editorAnalysisErrors.erase(key);
    } else {
      std::string error = "PDF matn qatlami topilmadi.";
      // Each failed step adds its own text. For example, a failed layer plus failed OCR gives "PDF
      // matn qatlami topilmadi. PDF.js: … OCR: …".
      if (!layer) error += " PDF.js: " + layer.error().message();
      if (ocrFailed) error += " OCR: " + ocrFailed->status.error().message();
      if (!bitmapRun.status) error += " Preview: " + bitmapRun.status.error().message();
      editorAnalysisErrors[key] = error;
      std::string why;
      if (!layer)
        why = layer.error().message() == textLayerNoBrowserText ? layer.error().message()
                                                                 : "PDF.js: " + layer.error().message();
      if (ocrFailed) {
        why += why.empty() ? "OCR: " : "; OCR: ";
        why += ocrFailed->noPowerShell ? "Windows PowerShell topilmadi" : ocrFailed->status.error().message();
      }
      // With no failed step, the layer and OCR both succeeded but found nothing.
      outcome.textError = why.empty() ? "sahifada tanib olinadigan matn yo‘q" : why;
    }
    editorPageOutcomes[key] = outcome;
    editorAnalysisPending.erase(key);
  }
  // The UI thread may still draw the old picture in the paint under way: freed after it.
  if (replaced && replaced != bitmap) postUITask([replaced] { releaseEditorPageBitmap(replaced); });

  // Posted after editorMu is released, so the UI thread can read the results without waiting for
  // the lock.
  postWindowMessage(msgRenderDone, 0);
}
