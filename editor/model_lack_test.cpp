// The editor's status line when the shown page's picture or text could not be made: it says
// which is missing and why, once for each analysis of the page, and only on the edit tool.
#include "editor/model.h"

#include <gtest/gtest.h>

#include <map>

#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "tests/fake_window.h"

namespace {

class EditorLack : public ::testing::Test {
 protected:
  FakeWindow window;
  std::map<int, EditorPageLack> lacks;
  int analyses = 0;

  void SetUp() override {
    EditorEnv& env = editorEnv();
    env.pageLack = [this](const std::string&, int page) { return lacks[page]; };
    env.queueAnalysis = [this](const std::string&, int) { ++analyses; };
    editorPath = "C:\\Hujjatlar\\xat.pdf";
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
    editorPath.clear();
    editorPage = editorPageCount = 1;
  }
};

const std::string noPowerShell = "PDF preview xatosi: dasturni ishga tushirib bo‘lmadi: powershell.exe: File not found";
const std::string noBrowser = "PDF.js: Microsoft Edge yoki Google Chrome topilmadi";

TEST_F(EditorLack, SaysWhatIsMissingAndWhyOncePerAnalysis) {
  // Nothing missing, or not known yet: the status stays.
  editorReportPageLack();
  EXPECT_EQ(pdfStatus, "xat.pdf ochildi.");

  EXPECT_EQ(editorMissingPictureText(), "");  // the page area still says it is being prepared
  lacks[1].picture = noPowerShell;
  editorReportPageLack();
  EXPECT_EQ(pdfStatus, "Sahifa rasmini yaratib bo‘lmadi, shuning uchun sahifa ko‘rinmaydi. Sabab: " + noPowerShell);
  EXPECT_EQ(pdfStatusKind, StatusKind::Error);
  EXPECT_EQ(editorMissingPictureText(), pdfStatus);  // and the page area says so too
  // Said once: a later end of another render leaves what the user did since alone.
  pdfStatus = "Matn tanlandi.";
  editorReportPageLack();
  EXPECT_EQ(pdfStatus, "Matn tanlandi.");
  // What is known grows (the text too): said again.
  lacks[1].text = noBrowser;
  editorReportPageLack();
  EXPECT_EQ(pdfStatus, "Sahifa rasmi ham, matni ham tayyorlanmadi. Rasm: " + noPowerShell + "; matn: " + noBrowser);

  // The next page's own analysis says its own.
  lacks[2].text = "sahifada tanib olinadigan matn yo‘q";
  showNextEditorPage();
  EXPECT_EQ(analyses, 1);
  editorReportPageLack();
  EXPECT_EQ(pdfStatus,
            "Sahifadagi matnni aniqlab bo‘lmadi, tahrirlanadigan matn yo‘q. Sabab: sahifada tanib olinadigan matn yo‘q");
  EXPECT_EQ(editorMissingPictureText(), "");  // the picture is there
  // Back on page 1, its analysis runs again and ends as before: said again.
  showPrevEditorPage();
  editorReportPageLack();
  EXPECT_EQ(pdfStatus, "Sahifa rasmi ham, matni ham tayyorlanmadi. Rasm: " + noPowerShell + "; matn: " + noBrowser);
}

TEST_F(EditorLack, OnlyOnTheEditToolWithoutAJob) {
  lacks[1].text = noBrowser;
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
