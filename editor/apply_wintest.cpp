// The apply job under Wine with the real main window: a real PDF open in the editor with edits
// in its list (set directly: the editor's page view is not part of this tree yet), the PDF
// page's main button applies them against the loopback Sejda mock, the window's end message
// opens the save dialog, the edited PDF is written under the offered name; a failure of the
// service keeps the edits and a second apply sends them all again.
#include <windows.h>

#include <gtest/gtest.h>


#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/base/utf.h"
#include "core/base/utf_win.h"
#include "core/base/work.h"
#include "core/shared/dialogs.h"
#include "core/shared/results.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "core/shared/window_state_win.h"
#include "editor/apply.h"
#include "paint/frame_win.h"
#include "editor/model.h"
#include "paint/pdfpage.h"
#include "paint/sidebar.h"
#include "tests/editor_edits.h"
#include "tests/main_window_win.h"
#include "tests/screen_capture_win.h"
#include "tests/mock_sejda.h"
#include "tests/test_env.h"
#include "tests/window_probe_win.h"

namespace {

// The window as WM_PAINT draws it, written as editor-<name>.bmp into the build folder for a
// person to look at.
void snapshot(const std::string& name) {
  RECT rc;
  GetClientRect(hwndMain, &rc);
  clientWidth = rc.right;
  clientHeight = rc.bottom;
  EXPECT_TRUE(writeBMP24(binaryPath("editor-" + name + ".bmp"), paintedWindow()));
}

// The lines of the test PDF.
const EditPage testPage{"Hello", 14, 90, 30, 180, 16};
pdfEditorOperation edit(int block, const std::string& text) { return replaceEdit(testPage, block, text); }

class EditorApplyWin : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(ensureTestMainWindow());
    SetWindowPos(hwndMain, nullptr, 0, 0, 1400, 900, SWP_NOZORDER | SWP_NOMOVE);
  }
  void SetUp() override {
    SetEnvironmentVariableW(L"APPDATA", wideText(config.path()).c_str());
    appSettings = defaultSettings();
    appSettings.RememberLastFolder = false;
    appSettings.OpenFolderAfterSave = false;
    proSettings = ProSettings{};
    copyRuntimeSettings();
    currentPage = Page::Home;
    converting = pdfBusy = false;
    mock.useMock();
    DialogSeam s;
    s.messageBox = [this](const MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return 1;
    };
    s.fileDialog = [this](const FileDialogRequest& r) {
      FileDialogReply reply;
      if (r.save) offered.push_back(bufferText(r.fileName));
      if (answers.empty()) return reply;
      reply.ok = true;
      reply.buffer = toUTF16(answers.front());
      reply.buffer.append(2, u'\0');
      answers.erase(answers.begin());
      return reply;
    };
    seam.emplace(s);
    pdf = files.file("Hisobot 2024.pdf");
    ASSERT_TRUE(writeFile(pdf, *readFile(sourcePath("tests/fixtures/pdf/cairo-2.pdf"))));
    drain();
    click(navPDFRect);
    ASSERT_EQ(currentPage, Page::PDF);
    click(pdfTabEditRect);
    ASSERT_EQ(pdfTool, PDFTool::Edit);
    // What opening the PDF and editing two of its text blocks leaves behind.
    editorPath = pdf;
    editorOps = {edit(0, "Salom dunyo"), edit(2, "")};
    editorResult.clear();
    editorResultName.clear();
  }
  void TearDown() override {
    EXPECT_EQ(mock.failures(), std::vector<std::string>{});
    seam.reset();
    finishWork();
    setEndpointOverrides({});
    editorPath.clear();
    editorOps.clear();
    editorResult.clear();
    editorResultName.clear();
    drain();
  }
  static void drain() { pumpMessages(); }
  static void paint() { repaintNow(hwndMain); }
  static void click(const Rect& r) { clickCentre(hwndMain, r); }
  // Pumps the window until the job has ended (or 60 s), noting every status shown.
  void runJob() {
    EXPECT_TRUE(pdfBusy) << pdfStatus;
    for (int i = 0; i < 6000 && pdfBusy; ++i) {
      drain();
      if (seen.empty() || seen.back() != pdfStatus) seen.push_back(pdfStatus);
      Sleep(10);
    }
    drain();
    paint();
    EXPECT_FALSE(pdfBusy) << "the job did not end";
  }

  MockSejda mock;
  TempDir config, files;
  std::string pdf;
  std::vector<std::string> boxes, offered, answers, seen;
  std::optional<ScopedDialogSeam> seam;
};

}  // namespace

TEST_F(EditorApplyWin, TheMainButtonAppliesTheEditsAndSavesTheEditedPDF) {
  EXPECT_EQ(pdfMainAction(currentPDFPanelState()), PDFAction::StartEdit);
  const std::string out = files.file("natija.pdf");
  answers = {out};
  click(pdfActionRect);
  EXPECT_EQ(pdfStatus, "PDF Sejda editoriga yuborilmoqda...");
  // The worker moves the bar itself and may already be past the start's 8 (a fast session
  // reply); the status changes only when this thread handles its message.
  EXPECT_GE(pdfProgress, 8);
  snapshot("apply-started");
  runJob();
  snapshot("apply-saved");
  ASSERT_EQ(offered.size(), 1u) << "the save dialog opens at the job's end";
  EXPECT_EQ(offered[0], brandedDownloadName("Hisobot 2024_tahrirlangan.pdf"));
  EXPECT_EQ(readFile(out).value_or(""), mock.pdf);
  EXPECT_EQ(pdfStatus, "Tayyor! Tahrirlangan PDF saqlandi.");
  EXPECT_EQ(pdfStatusKind, StatusKind::Success);
  EXPECT_EQ(mock.uploaded(), *readFile(pdf)) << "the real PDF went up";
  ASSERT_EQ(mock.taskBodies().size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(mock.taskBodies()[0])["editTextOperations"].size(), 2u);
  EXPECT_TRUE(boxes.empty());
  // The result stays: the main button now saves it again.
  EXPECT_EQ(pdfMainAction(currentPDFPanelState()), PDFAction::SaveEdit);
  const std::string again = files.file("yana.pdf");
  answers = {again};
  click(pdfActionRect);
  EXPECT_EQ(readFile(again).value_or(""), mock.pdf);
  EXPECT_EQ(mock.taskBodies().size(), 1u) << "saving sends nothing";
}

TEST_F(EditorApplyWin, AServiceFailureKeepsTheEditsForASecondApply) {
  mock.status[MockSejda::Step::Task] = 500;
  click(pdfActionRect);
  runJob();
  EXPECT_EQ(pdfStatus, "PDF tahrirlash vaqtida xatolik yuz berdi.");
  EXPECT_EQ(pdfStatusKind, StatusKind::Error);
  snapshot("apply-failed");
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(offered.empty());
  ASSERT_EQ(editorOps.size(), 2u);

  mock.status.clear();
  const std::string out = files.file("natija.pdf");
  answers = {out};
  click(pdfActionRect);
  runJob();
  EXPECT_EQ(readFile(out).value_or(""), mock.pdf);
  const auto bodies = mock.taskBodies();
  ASSERT_EQ(bodies.size(), 2u);
  for (const auto& body : bodies) {
    const auto ops = nlohmann::json::parse(body)["editTextOperations"];
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0]["text"], "Salom dunyo");
    EXPECT_EQ(ops[1]["text"], "");
  }
}
