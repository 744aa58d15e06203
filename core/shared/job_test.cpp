// The job frame over the window's test double: the start and its refusals, the hand-off, and
// the four ends (normal, failed, cancelled, a body that throws) as the window delivers them.
#include "core/shared/job.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/base/work.h"
#include "core/shared/dialogs.h"
#include "core/shared/messages.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "tests/fake_window.h"

namespace {

// Each test runs over a window double that runs bodies immediately. It records every message box
// (answering 1), every end callback, and the status kinds the callback saw.
class JobFrame : public ::testing::Test {
 protected:
  // The body runs and posts inside runJob, so deliver can hand the message over straight after.
  FakeWindow window{true};  // bodies run at once
  std::vector<MessageBoxRequest> boxes;
  ScopedDialogSeam seam{DialogSeam{[this](const MessageBoxRequest& r) {
    boxes.push_back(r);
    return 1;
  }}};
  std::vector<JobEnd> ends;
  // What the end callback saw of the frame's writes when it ran.
  std::vector<std::string> kindsAtEnd;

  // The frame's state lives in globals that outlast a test, so they are reset here. pdfTool starts
  // at Merge so a restored tool can be seen.
  void SetUp() override {
    converting = pdfBusy = ocrBusy = false;
    textStep = textProgress = pdfStep = pdfProgress = 0;
    homeStatus = pdfStatus = "before";
    homeStatusKind = pdfStatusKind = StatusKind::Normal;
    pdfTool = PDFTool::Merge;
    std::lock_guard lock(workerMu);
    workerMessage.clear();
    workerResult.clear();
    workerResultName.clear();
  }
  void TearDown() override {
    // Work left registered would make the next test's startJob fail.
    if (workState) finishWork();
    converting = pdfBusy = ocrBusy = false;
  }
  JobStart job(JobKind kind) {
    return {.kind = kind,
            .title = kind == JobKind::Text ? "Transliteratsiya" : "PDF: merge",
            .inputs = {"a.pdf"},
            .percent = 12,
            .status = "tayyorlanmoqda...",
            .ended = [this](const JobEnd& e) {
              ends.push_back(e);
              // Recorded as pdf kind, then home kind. For example, "success/normal" means the PDF
              // page already showed Success and home was untouched.
              kindsAtEnd.push_back(std::string(codeOf(pdfStatusKind)) + "/" + std::string(codeOf(homeStatusKind)));
            }};
  }
  // The last message posted to the window, handed to the frame as the window does.
  uint32_t deliver() {
    EXPECT_FALSE(window.posted.empty());
    // The last posted message is taken, because a progress report may come before the end message.
    const uint32_t m = window.posted.back().first;
    EXPECT_TRUE(handleJobMessage(m));
    return m;
  }
};

TEST_F(JobFrame, StartShowsTheJobAndIsRefusedWhileAnotherRuns) {
  ASSERT_TRUE(startJob(job(JobKind::PDF)));
  EXPECT_TRUE(pdfBusy);
  EXPECT_EQ(pdfStep, 1);
  EXPECT_EQ(pdfProgress, 12);
  EXPECT_EQ(pdfStatus, "tayyorlanmoqda...");
  EXPECT_EQ(pdfStatusKind, StatusKind::Working);
  EXPECT_TRUE(window.timerRunning(timerPDFSpinner));
  // startJob repaints exactly once.
  EXPECT_EQ(window.repaints, 1u);
  {
    std::lock_guard lock(workMu);
    ASSERT_TRUE(workState);
    EXPECT_EQ(workState->title, "PDF: merge");
    EXPECT_EQ(workState->inputs, std::vector<std::string>{"a.pdf"});
    // The mode is codeOf(pdfTool) at the start, which endJob later parses to restore the tool.
    EXPECT_EQ(workState->mode, "merge");
  }

  // A second start changes nothing, whichever page it is for.
  EXPECT_FALSE(jobIdle(JobKind::Text));
  // Refused because work is registered, so the Text page's flag, status and timer stay as they
  // were.
  EXPECT_FALSE(startJob(job(JobKind::Text)));
  EXPECT_FALSE(converting);
  EXPECT_EQ(homeStatus, "before");
  EXPECT_FALSE(window.timerRunning(timerTextSpinner));
  // OCR is refused by startWork itself, since only the work registration blocks it here.
  EXPECT_FALSE(startJob(job(JobKind::OCR)));
  EXPECT_FALSE(ocrBusy);
  // Unregistering lets the table below test the page flags alone.
  finishWork();

  // The guard also waits for a page still busy without a registered job; OCR only for itself.
  struct Case {
    bool converting, pdfBusy, ocrBusy;
    bool textIdle, pdfIdle, ocrIdle;
  } cases[] = {
      {false, false, false, true, true, true},
      {true, false, false, false, false, true},
      {false, true, false, false, false, true},
      {false, false, true, true, true, false},
  };
  for (const auto& c : cases) {
    converting = c.converting;
    pdfBusy = c.pdfBusy;
    ocrBusy = c.ocrBusy;
    EXPECT_EQ(jobIdle(JobKind::Text), c.textIdle) << c.converting << c.pdfBusy << c.ocrBusy;
    EXPECT_EQ(jobIdle(JobKind::PDF), c.pdfIdle) << c.converting << c.pdfBusy << c.ocrBusy;
    EXPECT_EQ(jobIdle(JobKind::OCR), c.ocrIdle) << c.converting << c.pdfBusy << c.ocrBusy;
  }
}

TEST_F(JobFrame, NormalEndHandsTheResultOverAndCancelsNothing) {
  ASSERT_TRUE(startJob(job(JobKind::PDF)));
  const std::stop_token token = workContext();
  // The end should put back Merge, the tool the job was registered with.
  pdfTool = PDFTool::Images;  // the user switched tools while it ran
  // The body runs at once, hands over data and name, and posts msgPDFDone.
  runJob(JobKind::PDF, [] { return Result<JobResult>(JobResult{"%PDF-1.4", "a_birlashtirilgan.pdf"}); });
  EXPECT_EQ(deliver(), msgPDFDone);

  EXPECT_EQ(pdfTool, PDFTool::Merge) << "the tool the job was started for";
  EXPECT_FALSE(pdfBusy);
  EXPECT_FALSE(window.timerRunning(timerPDFSpinner));
  EXPECT_EQ(pdfStep, 3);
  EXPECT_EQ(pdfProgress, 100);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(kindsAtEnd[0], "success/normal") << "the frame's writes come before the job's own";
  EXPECT_TRUE(ends[0].ok);
  EXPECT_FALSE(ends[0].cancelled);
  EXPECT_EQ(ends[0].result, "%PDF-1.4");
  EXPECT_EQ(ends[0].resultName, "a_birlashtirilgan.pdf");
  // A normal end must not stop the token that requests made under the job share.
  EXPECT_FALSE(token.stop_requested()) << "requests still running under the job go on";
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(workerResult.empty());
  std::lock_guard lock(workMu);
  EXPECT_FALSE(workState);
}

TEST_F(JobFrame, FailedEndShowsTheMessageAfterTheJobsOwnEnd) {
  struct Case {
    JobKind kind;
    uint32_t message;
    std::string_view statusKind;
  } cases[] = {
      {JobKind::Text, msgTextFailed, "normal/error"},
      {JobKind::PDF, msgPDFFailed, "error/normal"},
  };
  for (const auto& c : cases) {
    // SetUp is called by hand so each case starts from the same globals. The recorders and posted
    // messages are cleared next.
    SetUp();
    ends.clear();
    kindsAtEnd.clear();
    boxes.clear();
    window.posted.clear();
    ASSERT_TRUE(startJob(job(c.kind)));
    runJob(c.kind, [] { return Result<JobResult>(fail("O‘girish bajarilmadi:\n\nfayl buzilgan")); });
    EXPECT_EQ(deliver(), c.message);
    EXPECT_FALSE(converting || pdfBusy);
    // Only one page ran, so the sums check that the failed page was zeroed and the other stayed at
    // 0.
    EXPECT_EQ(textStep + pdfStep, 0);
    EXPECT_EQ(textProgress + pdfProgress, 0);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_FALSE(ends[0].ok);
    EXPECT_EQ(ends[0].message, "O‘girish bajarilmadi:\n\nfayl buzilgan");
    EXPECT_EQ(kindsAtEnd[0], c.statusKind);
    // Exactly one box is shown, and it comes after the job's own end callback.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Dokvela");
    EXPECT_EQ(boxes[0].text, "O‘girish bajarilmadi:\n\nfayl buzilgan");
    EXPECT_EQ(boxes[0].flags, mbIconError | mbTopmost);
  }
}

TEST_F(JobFrame, CancelledEndIsQuietOnBothPages) {
  ASSERT_TRUE(startJob(job(JobKind::Text)));
  const std::stop_token token = workContext();
  // A stop is requested before the body runs. The body still succeeds, but finishWork reports the
  // cancellation, so the end is quiet.
  stopWork();
  runJob(JobKind::Text, [] { return Result<JobResult>(JobResult{"half", "a.docx"}); });
  // The end message is done even though the job was cancelled.
  EXPECT_EQ(deliver(), msgTextDone);

  EXPECT_TRUE(token.stop_requested());
  EXPECT_FALSE(converting);
  EXPECT_FALSE(window.timerRunning(timerTextSpinner));
  EXPECT_EQ(homeStatus, jobCancelledStatus);
  // Both pages show the cancelled status, though only Text ran.
  EXPECT_EQ(pdfStatus, jobCancelledStatus);
  EXPECT_EQ(homeStatusKind, StatusKind::Info);
  EXPECT_EQ(pdfStatusKind, StatusKind::Info);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_TRUE(ends[0].cancelled);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(workerResult.empty());

  // A job registered some other way ends without the callback of the one before it.
  ASSERT_TRUE(startJob(job(JobKind::PDF)));
  finishWork();
  // New work with a new token is registered directly while current still holds the PDF start's
  // callback. The tokens differ, so the callback must not run, yet the page still gets step 3.
  ASSERT_TRUE(startWork("PDF: merge", {}));
  EXPECT_TRUE(handleJobMessage(msgPDFDone));
  EXPECT_EQ(ends.size(), 1u);
  EXPECT_EQ(pdfStep, 3);
}

TEST_F(JobFrame, BodyThatThrowsFailsWithItsWordingAndDropsTheHalfHandOff) {
  ASSERT_TRUE(startJob(job(JobKind::PDF)));
  runJob(
      JobKind::PDF,
      []() -> Result<JobResult> {
        {
          std::lock_guard lock(workerMu);
          // A partial hand-off is left before the throw, which runWork's failure handler must
          // clear.
          workerResult = "%PDF half";
        }
        throw std::runtime_error("buzildi");
      },
      "PDF tahrirlash bajarilmadi:\n\n");
  // The slot is already empty before delivery, because the failure handler clears it under
  // workerMu.
  EXPECT_TRUE(workerResult.empty());
  EXPECT_EQ(deliver(), msgPDFFailed);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_FALSE(ends[0].ok);
  // The message is the thrown heading followed by the generic wording and the exception's text.
  EXPECT_EQ(ends[0].message, "PDF tahrirlash bajarilmadi:\n\nDasturda kutilmagan xatolik yuz berdi. Qayta urinib ko‘ring.\n\n"
            "Texnik ma’lumot: buzildi");
  EXPECT_TRUE(ends[0].result.empty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "PDF tahrirlash bajarilmadi:\n\nDasturda kutilmagan xatolik yuz berdi. Qayta urinib ko‘ring.\n\n"
            "Texnik ma’lumot: buzildi");
}

TEST_F(JobFrame, ProgressGoesToTheJobsPage) {
  reportJobProgress(JobKind::PDF, "PDF yuklanmoqda: a.pdf (1/2)...", 1, 5);
  reportJobProgress(JobKind::Text, "DOCX fayli o‘girilmoqda...", 2, 66);
  // OCR has no progress message, so only two messages are posted.
  reportJobProgress(JobKind::OCR, "nothing", 1, 1);
  ASSERT_EQ(window.posted.size(), 2u) << "OCR reports through its own tool";
  EXPECT_EQ(pdfStep, 1);
  EXPECT_EQ(pdfProgress, 5);
  EXPECT_EQ(textStep, 2);
  EXPECT_EQ(textProgress, 66);
  // The window shows the hand-off's text as it is when the message arrives.
  EXPECT_TRUE(handleJobMessage(window.posted[0].first));
  // posted[0] is the PDF progress message, but workerMessage already holds the later Text report.
  // The PDF page therefore shows that text.
  EXPECT_EQ(pdfStatus, "DOCX fayli o‘girilmoqda...");
  EXPECT_EQ(pdfStatusKind, StatusKind::Working);
  EXPECT_EQ(homeStatusKind, StatusKind::Normal);
  // Messages that are not a job's are left to the window and return false.
  EXPECT_FALSE(handleJobMessage(msgRenderDone));
  EXPECT_FALSE(handleJobMessage(msgUITask));
}

TEST_F(JobFrame, OCREndsOnItsOwnTool) {
  JobStart s = job(JobKind::OCR);
  int startWrites = 0;
  // The count adds 1 if the page is already busy when started runs, and 100 otherwise.
  s.started = [&] { startWrites += ocrBusy ? 1 : 100; };
  ASSERT_TRUE(startJob(std::move(s)));
  EXPECT_EQ(startWrites, 1) << "the job's own start runs once it is busy";
  EXPECT_TRUE(ocrBusy);
  EXPECT_EQ(pdfStatus, "before");
  EXPECT_FALSE(window.timerRunning(timerPDFSpinner));
  pdfTool = PDFTool::Images;
  // OCR ends directly through the string overload, which wraps the text in an Error.
  endJob(JobKind::OCR, false, "Sessiya ochilmadi.");
  EXPECT_FALSE(ocrBusy);
  // Only PDF jobs restore the tool, so Images stays.
  EXPECT_EQ(pdfTool, PDFTool::Images);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].message, "Sessiya ochilmadi.");
  // OCR's Panel has errorBox false, so the failure shows no box.
  EXPECT_TRUE(boxes.empty()) << "the tool shows its failure in its own status";
  EXPECT_EQ(pdfStatus, "before");
}

}  // namespace
