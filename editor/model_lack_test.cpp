// The editor's status line when the shown page's picture or text could not be made: it says
// which is missing and why, once for each analysis of the page, and only on the edit tool. The
// analyses run over doubles of the text layer and PowerShell; the thumbnails' render has failed.
#include "editor/model.h"

#include <gtest/gtest.h>

#include <map>

#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "editor/textlayer.h"
#include "pdf/previews.h"
#include "tests/analysis_world.h"
#include "tests/fake_window.h"

namespace {

using Blocks = AnalysisWorld::Blocks;

class EditorLack : public ::testing::Test {
 protected:
  FakeWindow window;
  AnalysisWorld world;
  PreviewEnv savedPreviews = previewEnv();

  void SetUp() override {
    editorPath = "C:\\Hujjatlar\\xat.pdf";
    // The page thumbnails could not be drawn either: a page without its own picture shows none.
    previewEnv().renderLocal = [](const std::string&, const std::string&, int) -> Status { return fail("yo‘q"); };
    previewEnv().renderILove = [](const std::string&, int, const std::string&)
        -> Result<std::map<int, PreviewBitmap>> { return fail("yo‘q"); };
    previewEnv().tempDir = world.dir.path();
    renderPDFPreviews(editorPath, 2);
    editorPage = 1;
    editorPageCount = 2;
    currentPage = Page::PDF;
    pdfTool = PDFTool::Edit;
    pdfBusy = false;
    pdfStatus = "xat.pdf ochildi.";
    pdfStatusKind = StatusKind::Success;
  }
  void TearDown() override {
    editorEnv() = {};
    editorLastClickTime.reset();
    previewEnv() = savedPreviews;
    editorPath.clear();
    editorPage = editorPageCount = 1;
  }
  // The analysis asked for ends with the text layer and the scripts as given.
  void analysisEnds(Result<Blocks> layer, ScriptDouble bitmap, ScriptDouble ocr) {
    world.layer = std::move(layer);
    world.bitmapScript = std::move(bitmap);
    world.ocrScript = std::move(ocr);
    window.runBackgroundTasks();
  }
  // Page 1 analysed (again) that way.
  void pageOneAnalysed(Result<Blocks> layer, ScriptDouble bitmap, ScriptDouble ocr) {
    queueEditorPageAnalysis(editorPath, 1);
    analysisEnds(std::move(layer), std::move(bitmap), std::move(ocr));
  }
};

// What is missing, in the user's words.
const std::string noPowerShell = "Windows PowerShell topilmadi";
const std::string noBrowser = "Microsoft Edge yoki Google Chrome topilmadi";
// The text layer without a browser; a script PowerShell cannot start (there is none: the
// double's PowerShell is no file here); a run that draws the page and writes no ocr.json (no
// lines, and no reason given); an OCR run that finds no lines.
const Result<Blocks> browserMissing = fail(std::string(textLayerNoBrowserText));
const ScriptDouble cannotStart{ScriptDouble::CannotStart, ""}, pictureOnly{ScriptDouble::Ok, ""},
    noLines{ScriptDouble::Ok, R"({"blocks":[]})"};
const Blocks oneBlock{{"Matn", 0.1, 0.1, 0.3, 0.02, "Arial", "", 12, false, false, "#000000"}};

TEST_F(EditorLack, SaysWhatIsMissingAndWhyOncePerAnalysis) {
  // Nothing missing, or not known yet: the status stays.
  editorReportPageLack();
  EXPECT_EQ(pdfStatus, "xat.pdf ochildi.");

  EXPECT_EQ(editorMissingPictureText(), "");  // the page area still says it is being prepared
  pageOneAnalysed(oneBlock, cannotStart, pictureOnly);
  editorReportPageLack();
  EXPECT_EQ(pdfStatus, "Sahifa rasmini yaratib bo‘lmadi, shuning uchun sahifa ko‘rinmaydi. Sabab: " + noPowerShell);
  EXPECT_EQ(pdfStatusKind, StatusKind::Error);
  EXPECT_EQ(editorMissingPictureText(), pdfStatus);  // and the page area says so too
  // Said once: a later end of another render leaves what the user did since alone.
  pdfStatus = "Matn tanlandi.";
  editorReportPageLack();
  EXPECT_EQ(pdfStatus, "Matn tanlandi.");
  // What is known grows (the text too): said again.
  pageOneAnalysed(browserMissing, cannotStart, pictureOnly);
  editorReportPageLack();
  EXPECT_EQ(pdfStatus, "Sahifa rasmi ham, matni ham tayyorlanmadi. Rasm: " + noPowerShell + "; matn: " + noBrowser);

  // The next page's own analysis says its own.
  showNextEditorPage();
  EXPECT_EQ(window.background.size(), 1u);  // its analysis is asked for
  analysisEnds(Blocks{}, pictureOnly, noLines);
  editorReportPageLack();
  EXPECT_EQ(pdfStatus,
            "Sahifadagi matnni aniqlab bo‘lmadi, tahrirlanadigan matn yo‘q. Sabab: sahifada tanib olinadigan matn yo‘q");
  EXPECT_EQ(editorMissingPictureText(), "");  // the picture is there
  // Back on page 1, its analysis runs again and ends as before: said again.
  showPrevEditorPage();
  analysisEnds(browserMissing, cannotStart, pictureOnly);
  editorReportPageLack();
  EXPECT_EQ(pdfStatus, "Sahifa rasmi ham, matni ham tayyorlanmadi. Rasm: " + noPowerShell + "; matn: " + noBrowser);
}

// A double click that waited on an analysis that found no text keeps its own answer; the page's
// lack is said for a page no click waits on.
TEST_F(EditorLack, AWaitingClickKeepsItsAnswer) {
  editorEnv().now = [] { return EditorClock::time_point(std::chrono::hours(1)); };
  editorCanvasClick(300, 200);
  editorCanvasClick(300, 200);  // a double click before the page's text is known
  ASSERT_TRUE(editorOpenAfterAnalysis);
  analysisEnds(browserMissing, cannotStart, pictureOnly);
  const std::string answer =
      "Ushbu sahifada PDF matn qatlami topilmadi. Skanerlangan sahifalarda OCR fallback ishlatiladi; matn ustiga qayta "
      "ikki marta bosib urinishingiz mumkin.";
  // msgRenderDone, as the window handles it; then another, as when the thumbnails' render ends.
  for (int i = 0; i < 2; ++i) {
    editorRenderDone();
    editorReportPageLack();
    EXPECT_EQ(pdfStatus, answer) << i;
    EXPECT_EQ(pdfStatusKind, StatusKind::Error);
  }
  // The next page, no click waiting on it: its lack is said.
  showNextEditorPage();
  analysisEnds(browserMissing, pictureOnly, pictureOnly);
  editorRenderDone();
  editorReportPageLack();
  EXPECT_EQ(pdfStatus, "Sahifadagi matnni aniqlab bo‘lmadi, tahrirlanadigan matn yo‘q. Sabab: " + noBrowser);
}

TEST_F(EditorLack, OnlyOnTheEditToolWithoutAJob) {
  pageOneAnalysed(browserMissing, pictureOnly, pictureOnly);  // the picture is made, the text is not
  for (auto [tool, busy] : {std::pair{PDFTool::Merge, false}, std::pair{PDFTool::Edit, true}}) {
    pdfTool = tool;
    pdfBusy = busy;
    editorReportPageLack();
    EXPECT_EQ(pdfStatus, "xat.pdf ochildi.") << codeOf(tool);
  }
  pdfTool = PDFTool::Edit;
  pdfBusy = false;
  editorPath.clear();
  editorReportPageLack();
  EXPECT_EQ(pdfStatus, "xat.pdf ochildi.");
}

TEST(EditorLackStatus, ReasonsOnOneLine) {
  EXPECT_EQ(editorPageLackStatus({}), "");
  // A script's empty output leaves its failure text ending in " - ": not shown.
  EXPECT_EQ(editorPageLackStatus({"renderer xatosi: exit status 1 - ", ""}),
            "Sahifa rasmini yaratib bo‘lmadi, shuning uchun sahifa ko‘rinmaydi. Sabab: renderer xatosi: exit status 1");
  EXPECT_EQ(editorPageLackStatus({"", "OCR: xato\r\nikkinchi qator"}),
            "Sahifadagi matnni aniqlab bo‘lmadi, tahrirlanadigan matn yo‘q. Sabab: OCR: xato  ikkinchi qator");
}

}  // namespace
