// The apply job on the UI thread's side against the loopback Sejda mock: its start checks and
// texts, the hand-off, both ends, and the saver through the dialog seam (answers given by the
// test, files written for real).
#include "editor/apply.h"

#include <gtest/gtest.h>

#include "core/base/endpoints.h"
#include "core/base/utf.h"
#include "core/base/work.h"
#include "core/shared/dialogs.h"
#include "core/shared/messages.h"
#include "core/shared/settings_test_env.h"
#include "editor/model.h"
#include "paint/editor.h"
#include "core/shared/job.h"
#include "tests/editor_edits.h"
#include "tests/mock_sejda.h"
#include "tests/pdf_job_harness.h"

namespace {

// The lines of the test PDF.
const EditPage testPage{"asl", 12, 100, 20, 200, 14};
pdfEditorOperation edit(int block, const std::string& text) { return replaceEdit(testPage, block, text); }

class EditorApply : public SettingsFolderTest {
 protected:
  MockSejda mock;
  WorkerHarness h;
  TempDir out;
  std::vector<std::string> answers;  // save dialog answers in order; "" cancels
  std::vector<std::string> offered;  // names the save dialog offered
  std::vector<MessageBoxRequest> boxes;
  std::vector<std::vector<std::string>> explorer;
  std::optional<ScopedDialogSeam> seam;
  // The state when the background task was handed over.
  struct AtStart {
    bool busy{false}, spinner{false};
    int progress{0}, step{0};
    std::string status;
    StatusKind kind{StatusKind::Normal};
  } atStart;

  void SetUp() override {
    SettingsFolderTest::SetUp();
    mock.useMock();
    appSettings.RememberLastFolder = false;
    appSettings.OpenFolderAfterSave = false;
    // The start's repaint comes just before the background task is handed over.
    h.window.onRepaint = [this] {
      if (!atStart.busy && pdfBusy)
        atStart = {pdfBusy, h.window.timerRunning(timerPDFSpinner), pdfProgress, pdfStep, pdfStatus, pdfStatusKind};
    };
    resultHooks().startExplorer = [this](const std::vector<std::string>& args) { explorer.push_back(args); };
    DialogSeam s;
    s.messageBox = [this](const MessageBoxRequest& r) {
      boxes.push_back(r);
      return 1;
    };
    s.fileDialog = [this](const FileDialogRequest& r) {
      offered.push_back(bufferText(r.fileName));
      FileDialogReply reply;
      const std::string answer = answers.empty() ? "" : answers.front();
      if (!answers.empty()) answers.erase(answers.begin());
      if (answer.empty()) return reply;
      reply.ok = true;
      reply.buffer = toUTF16(answer);
      reply.buffer.push_back(u'\0');
      return reply;
    };
    seam.emplace(s);
    currentPage = Page::PDF;
    pdfTool = PDFTool::Edit;
    pdfBusy = converting = false;
    pdfStatus.clear();
    pdfProgress = pdfStep = 0;
    editorPath = out.file("hisobot.pdf");
    ASSERT_TRUE(writeFile(editorPath, "%PDF-1.4\n<< /MediaBox [0 0 612 792] >>\n%%EOF\n"));
    editorOps = {edit(0, "yangi"), edit(3, "")};
    editorResult.clear();
    editorResultName.clear();
  }
  void TearDown() override {
    EXPECT_EQ(mock.failures(), std::vector<std::string>{});
    seam.reset();
    setEndpointOverrides({});
    editorPath.clear();
    editorOps.clear();
    editorResult.clear();
    editorResultName.clear();
    SettingsFolderTest::TearDown();
  }
  // The end message goes where the window sends it; the job was not cancelled.
  void endJob() {
    ASSERT_FALSE(h.posted.empty());
    {
      std::lock_guard lock(workMu);
      ASSERT_TRUE(workState && !workState->ctx.stop_requested());
      EXPECT_EQ(workState->title, "PDF: edit");
      EXPECT_EQ(workState->inputs, std::vector<std::string>{editorPath});
    }
    ASSERT_TRUE(handleJobMessage(h.posted.back()));
  }
};

}  // namespace

TEST_F(EditorApply, ChecksBeforeAnythingStarts) {
  const std::string path = editorPath;
  editorPath.clear();
  startPDFEditorApply();
  EXPECT_EQ(pdfStatus, "Avval tahrirlash uchun PDF faylini tanlang.");
  EXPECT_EQ(pdfStatusKind, StatusKind::Error);
  editorPath = path;
  editorOps.clear();
  startPDFEditorApply();
  EXPECT_EQ(pdfStatus, "Hali hech qanday tahrir qo‘shilmagan.");
  EXPECT_EQ(pdfStatusKind, StatusKind::Error);
  editorOps = {edit(0, "x")};
  // A running job (the home page's conversion, a PDF job, or any registered one): nothing at all.
  pdfStatus = "untouched";
  converting = true;
  startPDFEditorApply();
  converting = false;
  pdfBusy = true;
  startPDFEditorApply();
  pdfBusy = false;
  ASSERT_TRUE(startWork("PDF: ocr", {}));
  startPDFEditorApply();
  finishWork();
  EXPECT_EQ(pdfStatus, "untouched");
  EXPECT_TRUE(h.posted.empty());
  EXPECT_TRUE(mock.paths().empty());
}

TEST_F(EditorApply, ASuccessOpensTheSaveDialogAtOnceAndKeepsTheResult) {
  appSettings.RememberLastFolder = true;
  appSettings.OpenFolderAfterSave = true;
  editorResult = "stale";
  const std::string target = out.file("natija.pdf");
  answers = {target};
  // A double click still waiting for the page's text is dropped: it would open the prompt after
  // the job has taken the edit list (its save dialog's loop delivers the analysis' end).
  editorPendingClickX = editorPendingClickY = 300;
  editorOpenAfterAnalysis = true;
  startPDFEditorApply();
  EXPECT_EQ(editorPendingClickX, 0);
  EXPECT_FALSE(editorOpenAfterAnalysis);
  EXPECT_TRUE(atStart.busy);
  EXPECT_TRUE(atStart.spinner);
  EXPECT_EQ(atStart.progress, 8);
  EXPECT_EQ(atStart.step, 1);
  EXPECT_EQ(atStart.status, "PDF Sejda editoriga yuborilmoqda...");
  EXPECT_EQ(atStart.kind, StatusKind::Working);
  EXPECT_EQ(h.percents(), (std::vector<int>{18, 48, 68, 92}));
  EXPECT_EQ(h.posted.back(), msgPDFDone);
  endJob();
  EXPECT_FALSE(h.window.timerRunning(timerPDFSpinner));
  EXPECT_FALSE(pdfBusy);
  EXPECT_EQ(pdfProgress, 100);
  EXPECT_EQ(pdfStep, 3);
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0], brandedDownloadName("hisobot_tahrirlangan.pdf"));
  EXPECT_EQ(readFile(target).value_or(""), mock.pdf);
  EXPECT_EQ(pdfStatus, "Tayyor! Tahrirlangan PDF saqlandi.");
  EXPECT_EQ(pdfStatusKind, StatusKind::Success);
  EXPECT_EQ(editorResult, mock.pdf) << "kept after saving";
  EXPECT_TRUE(editorResultSaved) << "opening another PDF no longer speaks of losing it";
  EXPECT_EQ(editorResultName, "hisobot_tahrirlangan.pdf");
  EXPECT_TRUE(pdfEditorPanel().hasResult) << "the main button now saves";
  EXPECT_EQ(appSettings.LastFolder, out.path());
  ASSERT_EQ(explorer.size(), 1u);
  EXPECT_EQ(explorer[0], explorerSelectArgs(target));
  ASSERT_FALSE(proSettings.History.empty());
  EXPECT_EQ(proSettings.History.front().Action, "PDF tahrirlangan");
  // Saving again writes the same result again, under a name chosen again.
  const std::string second = out.file("ikkinchi.pdf");
  answers = {second};
  saveEditorPDFResult();
  EXPECT_EQ(readFile(second).value_or(""), mock.pdf);
  EXPECT_EQ(offered.size(), 2u);
}

TEST_F(EditorApply, ACancelledDialogLeavesTheResultAndAFailedWriteKeepsIt) {
  answers = {""};
  startPDFEditorApply();
  endJob();
  EXPECT_EQ(pdfStatus, "Tahrirlangan PDF tayyor. Keyinroq saqlashingiz mumkin.");
  EXPECT_EQ(pdfStatusKind, StatusKind::Success) << "the kind stays";
  EXPECT_EQ(editorResult, mock.pdf);
  EXPECT_TRUE(boxes.empty());

  answers = {out.file("yoq-papka/natija.pdf")};
  saveEditorPDFResult();
  EXPECT_EQ(pdfStatus, "Tahrirlangan PDFni saqlab bo‘lmadi.");
  EXPECT_EQ(pdfStatusKind, StatusKind::Error);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Dokvela");
  EXPECT_EQ(boxes[0].text.rfind("PDFni saqlab bo‘lmadi:\n", 0), 0u) << boxes[0].text;
  EXPECT_TRUE(boxes[0].flags & mbIconError);
  EXPECT_EQ(editorResult, mock.pdf);
  EXPECT_TRUE(proSettings.History.empty());

  // Without a name of its own the result is named after the open PDF.
  editorResultName.clear();
  answers = {""};
  saveEditorPDFResult();
  EXPECT_EQ(offered.back(), brandedDownloadName("hisobot_tahrirlangan.pdf"));
  // Nothing to save: no dialog.
  editorResult.clear();
  saveEditorPDFResult();
  EXPECT_EQ(offered.size(), 3u);
}

TEST_F(EditorApply, AFailureKeepsTheEditsAndASecondApplySendsThemAllAgain) {
  mock.status[MockSejda::Step::Task] = 500;
  startPDFEditorApply();
  EXPECT_EQ(h.posted.back(), msgPDFFailed);
  endJob();
  EXPECT_FALSE(pdfBusy);
  EXPECT_EQ(pdfProgress, 0);
  EXPECT_EQ(pdfStep, 0);
  EXPECT_EQ(pdfStatus, "PDF tahrirlash vaqtida xatolik yuz berdi.");
  EXPECT_EQ(pdfStatusKind, StatusKind::Error);
  ASSERT_EQ(boxes.size(), 1u);
  {
    std::lock_guard lock(workerMu);
    EXPECT_EQ(workerMessage, "PDF tahrirlash bajarilmadi:\n\nSejda task HTTP 500: task refused");
  }
  // The service refused: its sentence, and Sejda's words after it; no word of a connection.
  EXPECT_EQ(boxes[0].text, "PDF tahrirlash bajarilmadi:\n\nXizmat so‘rovni bajarmadi. Keyinroq qayta urinib ko‘ring.\n\n"
                           "Texnik ma’lumot: Sejda task HTTP 500: task refused");
  EXPECT_TRUE(boxes[0].flags & mbIconError);
  EXPECT_EQ(boxes[0].caption, "Dokvela");
  EXPECT_TRUE(offered.empty());
  EXPECT_EQ(editorOps.size(), 2u);
  EXPECT_TRUE(editorResult.empty());

  mock.status.clear();
  answers = {out.file("natija.pdf")};
  startPDFEditorApply();
  endJob();
  EXPECT_EQ(pdfStatus, "Tayyor! Tahrirlangan PDF saqlandi.");
  const auto bodies = mock.taskBodies();
  ASSERT_EQ(bodies.size(), 2u);
  for (const auto& body : bodies) {
    const auto ops = nlohmann::json::parse(body)["editTextOperations"];
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0]["text"], "yangi");
    EXPECT_EQ(ops[1]["text"], "");
    EXPECT_EQ(ops[1]["originalText"], "asl 3");
  }
}
