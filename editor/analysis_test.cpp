// Page analysis with the text layer and PowerShell replaced by doubles: the queueing rules,
// what is cached, when OCR runs, ocr.json, every part of the stored error, the script runs'
// arguments and files, the render lock, and what crafted positions and pictures come to.
#include "editor/analysis.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

#include "core/base/fs.h"
#include "core/base/picture.h"
#include "core/base/powershell.h"
#include "core/base/uitask.h"
#include "core/shared/messages.h"
#include "tests/analysis_world.h"
#include "editor/geometry.h"
#include "editor/textlayer.h"
#include "pdf/preview_key.h"
#include "pdf/previews.h"
#include "pdf/render_lock.h"
#include "tests/fake_window.h"
#include "tests/test_env.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using Blocks = std::vector<pdfEditorTextBlock>;

class Analysis : public ::testing::Test, protected AnalysisWorld {
 protected:
  std::string pdf = dir.file("hujjat ‘1’.pdf");
  FakeWindow window;

  void SetUp() override { ASSERT_TRUE(writeFile(pdf, "%PDF-1.4\n%%EOF\n")); }

  // Queues the page and runs what that started.
  void analyse(int page = 1) {
    queueEditorPageAnalysis(pdf, page);
    window.runBackgroundTasks();
  }
  std::vector<std::string> scriptsRun() {
    std::lock_guard lock(mu);
    std::vector<std::string> names;
    // "<ns>_<script>": the script's own name after the run's number
    for (const auto& r : runs) {
      const std::string file = pathString(toPath(arg(r, "-File")).filename());
      names.push_back(file.substr(file.find('_') + 1));
    }
    return names;
  }
  int renderDonePosts() {
    int n = 0;
    for (const auto& [m, w] : window.takePosted()) n += m == msgRenderDone && w == 0;
    return n;
  }
};

pdfEditorTextBlock block(const std::string& text) {
  return {text, 0.1, 0.2, 0.3, 0.02, "Arial", "12R", 11, true, false, "#112233"};
}

}  // namespace

TEST_F(Analysis, TheKeyIsTheFileVersionAndThePage) {
  EXPECT_EQ(editorAnalysisKey(pdf, 3), pdfPreviewFileKey(pdf) + "|editor-page=3");
  EXPECT_EQ(editorAnalysisKey(dir.file("yoq.pdf"), 12), dir.file("yoq.pdf") + "|editor-page=12");
}

TEST_F(Analysis, APageWithATextLayer) {
  layer = Blocks{block("Birinchi"), block("Ikkinchi")};
  analyse(2);
  EXPECT_EQ(getEditorTextBlocks(pdf, 2), (Blocks{block("Birinchi"), block("Ikkinchi")}));
  const EditorBitmapInfo info = editorBitmapInfo(getEditorPreviewBitmap(pdf, 2));
  EXPECT_EQ(info.width, 6);
  EXPECT_EQ(info.height, 8);
  EXPECT_EQ(getEditorAnalysisError(pdf, 2), "");
  EXPECT_EQ(scriptsRun(), (std::vector<std::string>{"render_pdf_editor_bitmap.ps1"}));
  EXPECT_EQ(renderDonePosts(), 1);
  EXPECT_TRUE(getEditorTextBlocks(pdf, 1).empty());  // other pages are other keys
  // The work folder and the script's file are gone.
  std::error_code ec;
  EXPECT_TRUE(fs::is_empty(toPath(dir.path()) / "Dokvela" / "editor_previews", ec));
  EXPECT_TRUE(fs::is_empty(toPath(powerShellScriptFolder(dir.path())), ec));
}

TEST_F(Analysis, TheScriptRunsArgumentsAndFiles) {
  setEditorAnalysisEnv([&] {
    EditorAnalysisEnv env;
    env.textLayer = [](const std::string&, int) -> Result<Blocks> { return Blocks{}; };
    env.powerShell = "/Windows/System32/WindowsPowerShell/v1.0/powershell.exe";
    env.run = [this](const ProcessRun& r) {
      // The scripts as they are when PowerShell starts, with the parts they share.
      const std::string script = arg(r, "-File");
      auto text = readFile(script);
      const std::string file = pathString(toPath(script).filename());
      const auto want = powerShellScriptText(file.substr(file.find('_') + 1));
      EXPECT_TRUE(want && text && *text == *want);
      EXPECT_TRUE(text && text->find("function Save-PageBitmap") != std::string::npos);
      EXPECT_EQ(fs::status(toPath(script)).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
      EXPECT_TRUE(fs::is_directory(toPath(arg(r, "-OutDir"))));
      return powerShell(r);
    };
    env.tempDir = dir.path();
    return env;  // the default time-out
  }());
  ocrScript.ocrJson = R"({"blocks":[]})";
  analyse(7);
  ASSERT_EQ(runs.size(), 2u);
  const fs::path dokvela = toPath(dir.path()) / "Dokvela";
  const fs::path scripts = toPath(powerShellScriptFolder(dir.path()));
  EXPECT_EQ(fs::status(scripts).permissions() & fs::perms::all, fs::perms(0755));
  EXPECT_EQ(scriptsRun(), (std::vector<std::string>{"render_pdf_editor_bitmap.ps1", "render_pdf_editor_page.ps1"}));
  for (size_t i = 0; i < 2; ++i) {
    const ProcessRun& r = runs[i];
    const std::string script = arg(r, "-File");
    EXPECT_EQ(toPath(script).parent_path(), scripts);
    EXPECT_FALSE(fs::exists(toPath(script)));  // removed after its run
    const std::string work = arg(r, "-OutDir");
    EXPECT_EQ(r.Program, "/Windows/System32/WindowsPowerShell/v1.0/powershell.exe");
    EXPECT_EQ(r.Args, (std::vector<std::string>{"-NoLogo", "-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass",
                                                "-File", script, "-PdfPath", pdf, "-OutDir", work, "-PageNo", "7"}));
    EXPECT_EQ(r.Timeout, 12000ms);
    EXPECT_EQ(toPath(work).parent_path(), dokvela / "editor_previews");
    const std::string name = pathString(toPath(work).filename());
    EXPECT_EQ(name.find_first_not_of("0123456789"), std::string::npos) << name;
    EXPECT_FALSE(fs::exists(toPath(work)));
  }
  EXPECT_EQ(arg(runs[0], "-OutDir"), arg(runs[1], "-OutDir"));
}

TEST_F(Analysis, QueueingRules) {
  queueEditorPageAnalysis("   ", 1);
  queueEditorPageAnalysis(pdf, 0);
  queueEditorPageAnalysis(pdf, -3);
  EXPECT_TRUE(window.background.empty());

  // Pending: a second request starts nothing.
  layer = Blocks{block("Matn")};
  queueEditorPageAnalysis(pdf, 1);
  queueEditorPageAnalysis(pdf, 1);
  EXPECT_EQ(window.background.size(), 1u);
  window.runBackgroundTasks();
  EXPECT_EQ(layerCalls(), 1);

  // Complete (picture and blocks): never analysed again.
  queueEditorPageAnalysis(pdf, 1);
  EXPECT_TRUE(window.background.empty());

  // Blocks without a picture: the whole analysis again.
  bitmapScript.kind = ScriptDouble::Fail;
  analyse(2);
  EXPECT_EQ(getEditorTextBlocks(pdf, 2).size(), 1u);
  EXPECT_EQ(getEditorPreviewBitmap(pdf, 2), nullptr);
  EXPECT_EQ(getEditorAnalysisError(pdf, 2), "");  // blocks found: no error, even without a picture
  bitmapScript.kind = ScriptDouble::Ok;
  analyse(2);
  EXPECT_EQ(layerCalls(), 3);
  EXPECT_NE(getEditorPreviewBitmap(pdf, 2), nullptr);

  // The file saved again by another program: every page is a new key.
  fs::last_write_time(toPath(pdf), fs::last_write_time(toPath(pdf)) + 3s);
  EXPECT_TRUE(getEditorTextBlocks(pdf, 1).empty());
  analyse(1);
  EXPECT_EQ(layerCalls(), 4);
  EXPECT_EQ(getEditorTextBlocks(pdf, 1).size(), 1u);
}

TEST_F(Analysis, AScannedPageGetsTheOCRLines) {
  const std::string lines =
      R"({"blocks":[{"text":"Skanerlangan sahifa","x":0.12,"y":0.08,"w":0.5,"h":0.02},)"
      R"({"text":"Ikkinchi qator","x":0.12,"y":0.11,"w":0.4,"h":0.02,"font":"Arial","color":"#ff0000"}]})";
  for (const std::string bom : {"\xEF\xBB\xBF", ""}) {
    SCOPED_TRACE(bom.empty() ? "without BOM" : "with BOM");
    clearCaches();
    ocrScript.ocrJson = bom + lines;
    analyse();
    const Blocks got = getEditorTextBlocks(pdf, 1);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (pdfEditorTextBlock{"Skanerlangan sahifa", 0.12, 0.08, 0.5, 0.02, "Liberation Serif", "", 0,
                                           false, false, "#000000"}));
    EXPECT_EQ(got[1].Font, "Arial");
    EXPECT_EQ(got[1].Color, "#ff0000");
    EXPECT_EQ(getEditorAnalysisError(pdf, 1), "");
    EXPECT_NE(getEditorPreviewBitmap(pdf, 1), nullptr);
  }
  EXPECT_EQ(scriptsRun(), (std::vector<std::string>{"render_pdf_editor_bitmap.ps1", "render_pdf_editor_page.ps1",
                                                    "render_pdf_editor_bitmap.ps1", "render_pdf_editor_page.ps1"}));
}

TEST_F(Analysis, ATextLayerNeverRunsOCR) {
  layer = Blocks{block("Matn")};
  bitmapScript.kind = ScriptDouble::Fail;
  analyse();
  EXPECT_EQ(scriptsRun(), (std::vector<std::string>{"render_pdf_editor_bitmap.ps1"}));
  EXPECT_EQ(getEditorAnalysisError(pdf, 1), "");
}

TEST_F(Analysis, TheStoredErrorNamesEachFailedStep) {
  const std::string noBrowser = "Microsoft Edge yoki Google Chrome topilmadi";
  struct Case {
    const char* name;
    Result<Blocks> layer;
    ScriptDouble bitmap, ocr;
    std::string error;
  };
  const Case cases[] = {
      {"no browser, OCR failing", fail(noBrowser), {}, {ScriptDouble::Fail},
       "PDF matn qatlami topilmadi. PDF.js: " + noBrowser +
           " OCR: PDF tahrirlash OCR fallback xatosi: exit status 1 - OCR dvigateli yo‘q"},
      {"no browser, OCR and picture failing", fail(noBrowser), {ScriptDouble::Fail}, {ScriptDouble::Fail},
       "PDF matn qatlami topilmadi. PDF.js: " + noBrowser +
           " OCR: PDF tahrirlash OCR fallback xatosi: exit status 1 - OCR dvigateli yo‘q"
           " Preview: PDF preview xatosi: exit status 1 - Exception calling \"RenderToStreamAsync\""},
      {"nothing recognised", Blocks{}, {}, {ScriptDouble::Ok, R"({"blocks":[]})"}, "PDF matn qatlami topilmadi."},
      {"no ocr.json", Blocks{}, {}, {ScriptDouble::Ok, ""}, "PDF matn qatlami topilmadi."},
      {"ocr.json no JSON", Blocks{}, {}, {ScriptDouble::Ok, "\xEF\xBB\xBF<html>"}, "PDF matn qatlami topilmadi."},
      {"both scripts hang", Blocks{}, {ScriptDouble::Hang}, {ScriptDouble::Hang},
       "PDF matn qatlami topilmadi. OCR: OCR fallback 0,3 soniyada yakunlanmadi"
       " Preview: PDF sahifasini render qilish 0,3 soniyada yakunlanmadi"},
      {"no PowerShell", fail("PDF.js matn qatlami 12 soniyada tayyor bo‘lmadi"), {ScriptDouble::CannotStart},
       {ScriptDouble::CannotStart},
       "PDF matn qatlami topilmadi. PDF.js: PDF.js matn qatlami 12 soniyada tayyor bo‘lmadi"
       " OCR: PDF tahrirlash OCR fallback xatosi: dasturni ishga tushirib bo‘lmadi: "
       "/Windows/System32/WindowsPowerShell/v1.0/powershell.exe: No such file or directory - "
       " Preview: PDF preview xatosi: dasturni ishga tushirib bo‘lmadi: "
       "/Windows/System32/WindowsPowerShell/v1.0/powershell.exe: No such file or directory - "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearCaches();
    layer = c.layer;
    bitmapScript = c.bitmap;
    ocrScript = c.ocr;
    analyse();
    EXPECT_EQ(getEditorAnalysisError(pdf, 1), c.error);
    EXPECT_TRUE(getEditorTextBlocks(pdf, 1).empty());
    EXPECT_EQ(renderDonePosts(), 1);
    // Failed: the next request analyses it again, its error deleted first.
    queueEditorPageAnalysis(pdf, 1);
    EXPECT_EQ(getEditorAnalysisError(pdf, 1), "");
    EXPECT_EQ(window.background.size(), 1u);
    window.background.clear();
  }
}

// What an ended analysis could not make, for the editor's status line: the picture's reason
// and the text's, apart, a missing program by the name the user knows; nothing while an
// analysis runs.
TEST_F(Analysis, TheOutcomeSaysWhyThePictureOrTheTextIsMissing) {
  const std::string noBrowser = "Microsoft Edge yoki Google Chrome topilmadi";
  const std::string noPicture = "PDF preview xatosi: exit status 1 - Exception calling \"RenderToStreamAsync\"";
  struct Case {
    const char* name;
    Result<Blocks> layer;
    ScriptDouble bitmap, ocr;
    std::string picture, text;
  };
  const Case cases[] = {
      {"all made", Blocks{block("Matn")}, {}, {}, "", ""},
      {"no picture", Blocks{block("Matn")}, {ScriptDouble::Fail}, {}, noPicture, ""},
      {"no text", fail(noBrowser), {}, {ScriptDouble::Fail}, "",
       noBrowser + "; OCR: PDF tahrirlash OCR fallback xatosi: exit status 1 - OCR dvigateli yo‘q"},
      {"the text layer failing", fail(std::string("PDF.js brauzeri: exit status 3")), {},
       {ScriptDouble::Ok, R"({"blocks":[]})"}, "", "PDF.js: PDF.js brauzeri: exit status 3"},
      // The double's PowerShell is no file here: the runs that cannot start have none.
      {"no browser, no PowerShell", fail(noBrowser), {ScriptDouble::CannotStart}, {ScriptDouble::CannotStart},
       "Windows PowerShell topilmadi", noBrowser + "; OCR: Windows PowerShell topilmadi"},
      {"a PowerShell that does nothing", fail(noBrowser), {ScriptDouble::Silent}, {ScriptDouble::Silent},
       "Windows PowerShell sahifa rasmini yaratmadi", noBrowser},
      {"neither", Blocks{}, {ScriptDouble::Fail}, {ScriptDouble::Fail}, noPicture,
       "OCR: PDF tahrirlash OCR fallback xatosi: exit status 1 - OCR dvigateli yo‘q"},
      {"a page without text", Blocks{}, {}, {ScriptDouble::Ok, R"({"blocks":[]})"}, "",
       "sahifada tanib olinadigan matn yo‘q"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearCaches();
    EXPECT_FALSE(getEditorPageOutcome(pdf, 1).ended);
    layer = c.layer;
    bitmapScript = c.bitmap;
    ocrScript = c.ocr;
    queueEditorPageAnalysis(pdf, 1);
    EXPECT_FALSE(getEditorPageOutcome(pdf, 1).ended);  // running
    window.runBackgroundTasks();
    const EditorPageOutcome o = getEditorPageOutcome(pdf, 1);
    EXPECT_TRUE(o.ended);
    EXPECT_EQ(o.pictureError, c.picture);
    EXPECT_EQ(o.textError, c.text);
  }
}

TEST_F(Analysis, AFailedRunKeepsTheBlocksItCouldNotReplace) {
  layer = Blocks{block("Avvalgi")};
  bitmapScript.kind = ScriptDouble::Fail;
  analyse();
  layer = fail(std::string("PDF.js brauzeri natijasiz yopildi"));
  ocrScript.kind = ScriptDouble::Fail;
  analyse();
  EXPECT_EQ(getEditorTextBlocks(pdf, 1), Blocks{block("Avvalgi")});
  EXPECT_TRUE(getEditorAnalysisError(pdf, 1).starts_with("PDF matn qatlami topilmadi. PDF.js: PDF.js brauzeri natijasiz yopildi OCR: "));

  // An empty list from the text layer does replace them.
  layer = Blocks{};
  ocrScript = {ScriptDouble::Ok, ""};
  analyse();
  EXPECT_TRUE(getEditorTextBlocks(pdf, 1).empty());
}

TEST_F(Analysis, ANewPictureReplacesTheOldOneWhichIsFreedOnTheUIThread) {
  analyse();  // no blocks: analysed again at the next request
  const EditorBitmap first = getEditorPreviewBitmap(pdf, 1);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(window.postedUITask());
  analyse();
  const EditorBitmap second = getEditorPreviewBitmap(pdf, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  ASSERT_TRUE(window.postedUITask());
  window.runUITasks();  // frees the first (the sanitizer build checks it is freed once)
  EXPECT_FALSE(window.postedUITask());
  EXPECT_EQ(editorBitmapInfo(second).width, 6);
}

TEST_F(Analysis, WithoutItsOwnPictureThePageShowsItsThumbnail) {
  // The page thumbnails' render leaves a picture of page 4 only.
  int thumb = 0;
  const PreviewEnv saved = previewEnv();
  previewEnv().tempDir = dir.path();
  previewEnv().renderLocal = [](const std::string&, const std::string& outDir, int pages) -> Status {
    for (int n = 1; n <= pages; ++n)
      if (auto w = writeFile(outDir + "/page_000" + std::to_string(n) + ".bmp", "BM"); !w) return w;
    return {};
  };
  previewEnv().renderILove = [](const std::string&, int, const std::string&)
      -> Result<std::map<int, PreviewBitmap>> { return fail("no renderer in tests"); };
  previewEnv().loadBitmap = [&](const std::string& file) -> PreviewBitmap {
    return file.ends_with("page_0004.bmp") ? static_cast<PreviewBitmap>(&thumb) : nullptr;
  };
  previewEnv().deleteBitmap = [](PreviewBitmap) {};
  renderPDFPreviews(pdf, 5);
  EXPECT_EQ(getEditorPreviewBitmap(pdf, 4), &thumb);
  EXPECT_EQ(getEditorPreviewBitmap(pdf, 5), nullptr);
  cleanupPDFPreviewBitmaps();
  EXPECT_EQ(getEditorPreviewBitmap(pdf, 4), nullptr);
  previewEnv() = saved;
}

TEST_F(Analysis, AnalysesWaitForTheRenderLock) {
  layer = Blocks{block("Matn")};
  queueEditorPageAnalysis(pdf, 1);
  std::function<void()> task = std::move(window.background.front());
  window.background.clear();
  std::unique_lock render(renderMu);  // a thumbnail render is running
  std::thread analysis(task);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(layerCalls(), 0);
  EXPECT_EQ(renderDonePosts(), 0);
  render.unlock();
  analysis.join();
  EXPECT_EQ(layerCalls(), 1);
  EXPECT_EQ(renderDonePosts(), 1);
  EXPECT_EQ(getEditorTextBlocks(pdf, 1).size(), 1u);
}

TEST(OCRLayer, Decoding) {
  auto withBOM = decodeOCRLayer("\xEF\xBB\xBF{\"blocks\":[{\"text\":\"a\",\"x\":0.5}]}");
  ASSERT_TRUE(withBOM);
  ASSERT_EQ(withBOM->size(), 1u);
  EXPECT_EQ(withBOM->front(), (pdfEditorTextBlock{"a", 0.5, 0, 0, 0, "Liberation Serif", "", 0, false, false, "#000000"}));
  EXPECT_TRUE(decodeOCRLayer("{\"Blocks\":[]}") && decodeOCRLayer("{\"Blocks\":[]}")->empty());
  EXPECT_TRUE(decodeOCRLayer("{}") && decodeOCRLayer("{}")->empty());
  for (const char* bad : {"", "\xEF\xBB\xBF", "[{\"text\":\"a\"}]", "{\"blocks\":["})
    EXPECT_FALSE(decodeOCRLayer(bad)) << bad;
}

// Positions from outside (the text layer's report, ocr.json) reach the editor only as fractions
// of the page: each crafted block is cut to the page, so the screen arithmetic stays on the page
// drawn; a block with a number that is not finite is left out.
TEST_F(Analysis, CraftedPositionsAreCutToThePage) {
  struct Case {
    const char* name;
    std::string block;            // one block's JSON
    std::array<double, 4> want;   // X, Y, W, H
  };
  const Case cases[] = {
      {"on the page", R"({"x":0.1,"y":0.2,"w":0.3,"h":0.02})", {0.1, 0.2, 0.3, 0.02}},
      {"huge", R"({"x":1e308,"y":1e308,"w":1e308,"h":1e308})", {1, 1, 0, 0}},
      {"huge both ways", R"({"x":-1e308,"y":-1.7e308,"w":1e308,"h":1.7e308})", {0, 0, 0, 0}},
      {"a far end", R"({"x":0.5,"y":0.5,"w":1.7e308,"h":1.7e308})", {0.5, 0.5, 0.5, 0.5}},
      {"off the right and the bottom", R"({"x":0.75,"y":0.5,"w":0.5,"h":2})", {0.75, 0.5, 0.25, 0.5}},
      {"left of and above the page", R"({"x":-0.25,"y":-1,"w":0.5,"h":1.5})", {0, 0, 0.25, 0.5}},
      {"negative sizes", R"({"x":0.5,"y":0.5,"w":-0.1,"h":-1e308})", {0.5, 0.5, 0, 0}},
      {"past the far edge", R"({"x":3,"y":0.5,"w":0.1,"h":0.1})", {1, 0.5, 0, 0.1}},
  };
  const Rect page{0, 0, 1800, 2329};
  for (const bool ocr : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (ocr ? " in ocr.json" : " in the text layer's report"));
      clearCaches();
      const std::string json = R"({"blocks":[)" + c.block + "]}";
      if (ocr) {
        layer = Blocks{};
        ocrScript.ocrJson = json;
      } else {
        layer = decodeTextLayerPost(json).blocks.value();
      }
      analyse();
      const Blocks got = getEditorTextBlocks(pdf, 1);
      ASSERT_EQ(got.size(), 1u);
      EXPECT_NEAR(got[0].X, c.want[0], 1e-12);
      EXPECT_NEAR(got[0].Y, c.want[1], 1e-12);
      EXPECT_NEAR(got[0].W, c.want[2], 1e-12);
      EXPECT_NEAR(got[0].H, c.want[3], 1e-12);
      const Rect r = textBlockScreenRect(page, got[0]);
      EXPECT_TRUE(r.X >= 0 && r.Y >= 0 && r.X + r.W <= page.W + 2 && r.Y + r.H <= page.H + 2) << r.X << " " << r.Y;
    }
  }
  // JSON carries no infinity, but a text layer might: such blocks are left out, the others kept.
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  Blocks crafted(5, block("a"));
  crafted[0].X = inf;
  crafted[1].H = -inf;
  crafted[2].W = nan;
  crafted[3].FontSize = inf;
  crafted[4].Text = "qoldi";
  clearCaches();
  layer = crafted;
  analyse();
  EXPECT_EQ(getEditorTextBlocks(pdf, 1), Blocks{block("qoldi")});
}

// ocr.json is read to a limit: a file beyond it is no OCR result (a page's lines are a few KiB).
TEST_F(Analysis, AnOversizedOCRFileGivesNoBlocks) {
  EditorAnalysisEnv lowered = env();
  lowered.ocrLayerLimit = 4096;  // the program's 4 MiB, lowered
  setEditorAnalysisEnv(lowered);
  for (const bool over : {false, true}) {
    clearCaches();
    const std::string head = R"({"blocks":[{"text":")", tail = R"("}]})";
    ocrScript.ocrJson = head + std::string(lowered.ocrLayerLimit - head.size() - tail.size() + over, 'a') + tail;
    analyse();
    EXPECT_EQ(getEditorTextBlocks(pdf, 1).size(), over ? 0u : 1u) << (over ? "one byte over" : "at the limit");
  }
}

// An analysis that ends by an exception ends like a failed one: its error is stored, the page is
// free to be analysed again, the render lock and the work folder are let go.
TEST_F(Analysis, AnAnalysisThatThrowsEndsLikeAFailedOne) {
  EditorAnalysisEnv env;
  env.textLayer = [](const std::string&, int) -> Result<Blocks> { throw std::bad_alloc(); };
  env.run = [this](const ProcessRun& r) { return powerShell(r); };
  env.tempDir = dir.path();
  setEditorAnalysisEnv(env);
  analyse();
  EXPECT_EQ(renderDonePosts(), 1);
  EXPECT_EQ(getEditorAnalysisError(pdf, 1),
            "PDF matn qatlami topilmadi. Xotira yetmadi: kompyuterda bo‘sh xotira kam. Boshqa dasturlarni yopib, qayta "
            "urinib ko‘ring.");
  {
    std::shared_lock lock(editorMu);
    EXPECT_FALSE(editorAnalysisPending.count(editorAnalysisKey(pdf, 1)));
  }
  EXPECT_TRUE(renderMu.try_lock());
  renderMu.unlock();
  std::error_code ec;
  EXPECT_TRUE(fs::is_empty(toPath(dir.path()) / "Dokvela" / "editor_previews", ec));
}

// The native BMP reader: a top-down picture (negative height) is read; a height of INT32_MIN,
// which has no positive counterpart, is refused.
TEST(PageBitmap, CraftedHeights) {
  TempDir dir;
  const std::string path = dir.file("editor_page.bmp");
  Picture p{6, 8, std::vector<uint8_t>(6 * 8 * 4, 0xFF)};
  std::string bmp = bmp24Bytes(p);
  const auto height = [&](int32_t h) {
    for (int i = 0; i < 4; ++i) bmp[22 + size_t(i)] = char((uint32_t(h) >> (8 * i)) & 0xFF);
    EXPECT_TRUE(writeFile(path, bmp));
    return loadEditorPageBitmap(path);
  };
  EditorBitmap topDown = height(-8);
  ASSERT_NE(topDown, nullptr);
  EXPECT_EQ(editorBitmapInfo(topDown).height, 8);
  releaseEditorPageBitmap(topDown);
  EXPECT_EQ(height(std::numeric_limits<int32_t>::min()), nullptr);
}
