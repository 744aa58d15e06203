#pragma once
// Test helper of the page analysis (editor/analysis.h): the text layer answers what the test
// sets, PowerShell is a double that writes the scripts' files or fails as each script is told,
// the work files go to a folder of the test, and the caches start and end empty. Native build;
// the analyses themselves run when the test runs the FakeWindow's background tasks. The Windows
// tests use its cache reset.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/base/fs.h"
#include "core/base/picture.h"
#include "editor/analysis.h"
#include "tests/test_env.h"

// Every page picture, text and outcome the analysis keeps, gone.
inline void clearEditorAnalysisCaches() {
  std::unique_lock lock(editorMu);
  for (auto& [key, b] : editorPreviewBitmaps) releaseEditorPageBitmap(b);
  editorPreviewBitmaps.clear();
  editorTextBlocks.clear();
  editorAnalysisPending.clear();
  editorAnalysisErrors.clear();
  editorPageOutcomes.clear();
}

// What the PowerShell double does for one script. Silent: ends well and writes nothing, as a
// PowerShell that is only a stand-in of itself (Wine's).
struct ScriptDouble {
  enum Kind { Ok, Fail, Hang, CannotStart, Silent } kind{Ok};
  std::string ocrJson;  // OCR: written as ocr.json unless empty
};

class AnalysisWorld {
 public:
  using Blocks = std::vector<pdfEditorTextBlock>;
  static constexpr const char* program = "/Windows/System32/WindowsPowerShell/v1.0/powershell.exe";

  AnalysisWorld() {
    clearCaches();
    setEditorAnalysisEnv(env());
  }
  ~AnalysisWorld() {
    clearCaches();
    setEditorAnalysisEnv({});
  }
  AnalysisWorld(const AnalysisWorld&) = delete;
  AnalysisWorld& operator=(const AnalysisWorld&) = delete;

  // The text layer and the PowerShell double of this world, the test's folder, 300 ms a run.
  EditorAnalysisEnv env() {
    EditorAnalysisEnv e;
    e.textLayer = [this](const std::string& path, int page) {
      std::lock_guard lock(mu);
      layerAsked.emplace_back(path, page);
      return layerOf ? layerOf(path, page) : layer;
    };
    e.powerShell = program;
    e.run = [this](const ProcessRun& r) { return powerShell(r); };
    e.tempDir = dir.path();
    e.scriptTimeout = std::chrono::milliseconds(300);
    return e;
  }

  static void clearCaches() { clearEditorAnalysisCaches(); }

  static std::string arg(const ProcessRun& r, const std::string& name) {
    for (size_t i = 0; i + 1 < r.Args.size(); ++i)
      if (r.Args[i] == name) return r.Args[i + 1];
    return "";
  }

  // The double: a 6 × 8 white editor_page.bmp (and ocr.json) in -OutDir, or the script's failure.
  Result<ProcessResult> powerShell(const ProcessRun& r) {
    {
      std::lock_guard lock(mu);
      runs.push_back(r);
    }
    const bool ocr = arg(r, "-File").ends_with("render_pdf_editor_page.ps1");
    const ScriptDouble& d = ocr ? ocrScript : bitmapScript;
    const std::string out = arg(r, "-OutDir");
    switch (d.kind) {
      case ScriptDouble::CannotStart:
        return fail("dasturni ishga tushirib bo‘lmadi: " + r.Program + ": No such file or directory");
      case ScriptDouble::Hang:
        std::this_thread::sleep_for(r.Timeout);
        return fail("dastur ishlash vaqti tugadi: " + r.Program, ErrorKind::TimedOut);
      case ScriptDouble::Fail:
        return ProcessResult{1, ocr ? "\r\n  OCR dvigateli yo‘q \r\n" : "  Exception calling \"RenderToStreamAsync\"\r\n"};
      case ScriptDouble::Silent:
        return ProcessResult{0, ""};
      case ScriptDouble::Ok:
        break;
    }
    Picture p{6, 8, std::vector<uint8_t>(6 * 8 * 4, 0xFF)};
    EXPECT_TRUE(writeBMP24(out + "/editor_page.bmp", p));
    if (ocr && !d.ocrJson.empty()) {
      EXPECT_TRUE(writeFile(out + "/ocr.json", d.ocrJson));
    }
    return ProcessResult{0, ""};
  }

  int layerCalls() {
    std::lock_guard lock(mu);
    return int(layerAsked.size());
  }

  TempDir dir;
  std::mutex mu;
  std::vector<ProcessRun> runs;  // every PowerShell run, in order
  ScriptDouble bitmapScript, ocrScript;
  Result<Blocks> layer = Blocks{};
  // When set, the text layer of each page (in place of `layer`).
  std::function<Result<Blocks>(const std::string& path, int page)> layerOf;
  std::vector<std::pair<std::string, int>> layerAsked;  // every text layer asked for, in order
};
