// The PDF jobs end to end on the UI thread's side over the web services' loopback mocks: start
// guards and texts, the hand-off, the end of a job with its status and saver, and the savers
// through the dialog seam (answers given by the test, files written for real).
#include "pdf/jobs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <utility>

#include "core/base/endpoints.h"
#include "core/shared/dialogs.h"
#include "core/shared/job.h"
#include "core/shared/messages.h"
#include "core/shared/settings_test_env.h"
#include "core/shared/wording.h"
#include "core/base/utf.h"
#include "core/base/work.h"
#include "pdf/inputs.h"
#include "pdf/localoffice.h"
#include "pdf/merge_model.h"
#include "pdf/savers.h"
#include "tests/pdf_job_harness.h"

namespace fs = std::filesystem;

namespace {

// Each test starts on the PDF page with no job running, routes every dialog through a seam
// scripted by answers, and records what the dialogs were asked (offered names, boxes) for the
// checks.
class PDFJobs : public SettingsFolderTest {
 protected:
  // Records the messages the job posts to the window; endJob and the order checks read h.posted,
  // and h.percents() gives the progress percents in posting order.
  WorkerHarness h;
  PDFServiceMocks services;
  TempDir out;
  std::vector<std::string> answers;  // save dialog answers in order; "" cancels
  std::vector<std::string> offered;  // names the save dialog offered
  // Every message box request, each answered with 1.
  std::vector<MessageBoxRequest> boxes;
  // Optional so TearDown can drop the seam before the settings folder is torn down.
  std::optional<ScopedDialogSeam> seam;

  void SetUp() override {
    SettingsFolderTest::SetUp();
    // Off so saving leaves LastFolder alone; the merge test turns it on to check the folder that
    // gets recorded.
    appSettings.RememberLastFolder = false;
    DialogSeam s;
    s.messageBox = [this](const MessageBoxRequest& r) {
      boxes.push_back(r);
      return 1;
    };
    // An empty queue or a "" answer replies with ok unset, which the savers take as a cancel; a ""
    // is consumed so the next save reads the next answer.
    s.fileDialog = [this](const FileDialogRequest& r) {
      offered.push_back(bufferText(r.fileName));
      FileDialogReply reply;
      if (answers.empty() || answers.front().empty()) {
        if (!answers.empty()) answers.erase(answers.begin());
        return reply;
      }
      reply.ok = true;
      // The reply buffer ends in a NUL, as a file dialog's buffer does.
      reply.buffer = toUTF16(answers.front());
      reply.buffer.push_back(u'\0');
      answers.erase(answers.begin());
      return reply;
    };
    seam.emplace(s);
    // These are globals shared by every test, so each test must begin with no busy flag, no
    // status, and every tool's inputs and waiting results empty.
    currentPage = Page::PDF;
    pdfBusy = converting = false;
    pdfStatus.clear();
    imageFiles.clear();
    officeFiles.clear();
    compressFiles.clear();
    convertFiles.clear();
    clearMergePDFs();
    imageCombinedResult.clear();
    imageSeparateResults.clear();
    officeCombinedResult.clear();
    officeSeparateResults.clear();
    compressResults.clear();
    convertResults.clear();
  }
  void TearDown() override {
    seam.reset();
    SettingsFolderTest::TearDown();
  }
  // The end message goes where the window sends it; the job was not cancelled.
  void endJob() {
    // The job must have posted at least one message, and the last one posted is taken as its end.
    ASSERT_FALSE(h.posted.empty());
    {
      std::lock_guard lock(workMu);
      // Under workMu, the work must still be registered and not stopped, so the end handled next
      // is that of a job that ran to its end.
      ASSERT_TRUE(workState && !workState->ctx.stop_requested());
    }
    // handleJobMessage returns true for a message it handled as a job's end.
    ASSERT_TRUE(handleJobMessage(h.posted.back()));
  }
  // The path in out under the name a saver offers for this file.
  std::string branded(const std::string& name) { return out.file(brandedDownloadName(name)); }
  // Writes a file into out, by default with PDF-like bytes, and returns its path.
  std::string input(const std::string& name, const std::string& bytes = "%PDF-1.4 input") {
    std::string p = out.file(name);
    EXPECT_TRUE(writeFile(p, bytes));
    return p;
  }
};

}  // namespace

TEST_F(PDFJobs, StartGuardsAndEmptyInputs) {
  pdfTool = PDFTool::Compress;
  startCompressPDFConversion();
  EXPECT_EQ(pdfStatus, "Avval kamida bitta PDF faylini tanlang.");
  EXPECT_EQ(pdfStatusKind, StatusKind::Error);

  pdfTool = PDFTool::Merge;
  // The file is listed but mergePages has no entry for it, so the merge has no page to work on and
  // counts as having no input.
  mergeFiles.push_back({"C:\\a.pdf", "a.pdf", 1, 1});  // files but every page deleted
  startMergePDFConversion();
  EXPECT_EQ(pdfStatus, "Avval kamida bitta PDF faylini qo‘shing.");

  // A running job (also the home page's conversion) makes every start do nothing at all.
  compressFiles = {"C:\\a.pdf"};
  pdfTool = PDFTool::Compress;
  pdfStatus = "untouched";
  // Pass 0 sets converting as the home page's conversion does; pass 1 registers other work through
  // startWork. In both passes the start must leave the status untouched and post nothing.
  for (int which = 0; which < 2; ++which) {
    converting = which == 0;
    if (which == 1) {
      ASSERT_TRUE(startWork("PDF: ocr", {}));
    }
    startCompressPDFConversion();
    EXPECT_EQ(pdfStatus, "untouched");
    EXPECT_TRUE(h.posted.empty());
    // Releases the work so later starts in this suite are not refused.
    if (which == 1) finishWork();
  }
}

TEST_F(PDFJobs, OfficeCombinedEndsWithTheModeItStartedWith) {
  officeFiles = {input("Hisobot.docx"), input("Reja.xlsx")};
  // Seam for the Office conversion: on the last file (k == n - 1, here k = 1 of n = 2) it changes
  // the mode and tool. The job still ends as Combined: it joins through the merge mock and offers
  // one name built from the first file's stem.
  officeToPDF = [](const std::string&, int k, int n) -> Result<std::string> {
    if (k == n - 1) {
      officePDFMode = PDFMode::Separate;  // the user changes the mode while the job runs
      pdfTool = PDFTool::Images;          // and the tool
    }
    return std::string("%PDF-one");
  };
  services.mergeAPI.reply = MockMergeAPI::replyOf("%PDF-joined");
  pdfTool = PDFTool::Office;
  officePDFMode = PDFMode::Combined;
  // A stale separate result from an earlier job; starting the job must clear it.
  officeSeparateResults.push_back({"old", "old.pdf", "x"});
  answers = {out.file("Umumiy.pdf")};
  startOfficePDFConversion();
  EXPECT_TRUE(officeSeparateResults.empty()) << "old results go at the start";
  EXPECT_TRUE(pdfBusy);
  endJob();
  EXPECT_FALSE(pdfBusy);
  // A successful end leaves step 3 and progress 100.
  EXPECT_EQ(pdfStep, 3);
  EXPECT_EQ(pdfProgress, 100);
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0], brandedDownloadName("Hisobot_birlashtirilgan.pdf"));
  EXPECT_EQ(readFile(out.file("Umumiy.pdf")).value_or(""), "%PDF-joined");
  EXPECT_EQ(pdfStatus, "Tayyor! Umumiy PDF muvaffaqiyatli saqlandi.");
  // The combined result was written to the chosen path, so nothing stays waiting.
  EXPECT_TRUE(officeCombinedResult.empty());
  ASSERT_FALSE(proSettings.History.empty());
  // The job's action is recorded at the front of History.
  EXPECT_EQ(proSettings.History.front().Action, "Office → PDF");
}

TEST_F(PDFJobs, ProgressArrivesInOrderBeforeTheEnd) {
  compressFiles = {input("a.pdf"), input("b.pdf")};
  services.ilove.reply = [](const std::string&) { return std::pair<std::string, std::string>{"%PDF-c", "application/pdf"}; };
  pdfTool = PDFTool::Compress;
  // Cancels the save, so both results stay waiting and the status offers a later save.
  answers = {""};
  startCompressPDFConversion();
  // The harness has run the worker by the time start returns: five progress posts, then the done
  // message.
  EXPECT_EQ(h.posted, (std::vector<uint32_t>{msgPDFProgress, msgPDFProgress, msgPDFProgress, msgPDFProgress,
                                               msgPDFProgress, msgPDFDone}));
  // Percents are compared in posting order exactly, including the drop from 67 to 22.
  EXPECT_EQ(h.percents(), (std::vector<int>{5, 67, 22, 90, 98}));
  endJob();
  EXPECT_EQ(compressResults.size(), 2u);
  EXPECT_EQ(pdfStatus, "2 ta natija tayyor. Saqlash tugmasi orqali keyinroq saqlashingiz mumkin.");
  EXPECT_EQ(pdfStatusKind, StatusKind::Success);
}

TEST_F(PDFJobs, AFailureShowsTheHeadingAndTheToolsStatus) {
  convertFiles = {input("Kitob.pdf")};
  // The native build has no PowerShell: the conversion fails here as on a computer without it.
  const std::string cause = convertPDFToExcelLocal(convertFiles[0]).error().message();
  ASSERT_EQ(cause, "Windows PowerShell kompyuterda topilmadi. PDF → Excel uchun Windows PowerShell kerak.");
  pdfTool = PDFTool::Convert;
  pdfConvertTarget = ConvertTarget::Excel;
  startPDFFormatConversion();
  EXPECT_EQ(pdfStatus, "1 ta PDF → Excel konvertatsiyasiga tayyorlanmoqda...");
  // Changed after the start: the end still reports Excel, the target the job started with.
  pdfConvertTarget = ConvertTarget::Word;  // changed during the job
  endJob();
  EXPECT_EQ(pdfStatus, "PDF → Excel vaqtida xatolik yuz berdi.");
  EXPECT_EQ(pdfStatusKind, StatusKind::Error);
  // A failed job leaves step 0.
  EXPECT_EQ(pdfStep, 0);
  ASSERT_EQ(boxes.size(), 1u);
  // The box holds the job's heading, a blank line, then a line per failed file with its name and
  // the cause.
  EXPECT_EQ(boxes[0].text, "PDF → Excel bajarilmadi:\n\nKitob.pdf → Excel bajarilmadi: " + cause);
  EXPECT_EQ(boxes[0].caption, "Dokvela");
  EXPECT_TRUE(boxes[0].flags & mbIconError);
}

// A worker that runs out of memory ends its job as a failure that says so; nothing stays busy.
TEST_F(PDFJobs, AnExceptionInTheWorkerEndsTheJobAsAFailure) {
  convertFiles = {input("Kitob.pdf")};
  // The worker's first report runs out of memory.
  bool thrown = false;
  // Wraps the harness's recorder: every post is still recorded, and the first progress post throws
  // bad_alloc; std::exchange makes it throw only once.
  h.window.onPost = [&thrown, record = h.window.onPost](uint32_t m, uintptr_t w) {
    record(m, w);
    if (m == msgPDFProgress && !std::exchange(thrown, true)) throw std::bad_alloc();
  };
  pdfTool = PDFTool::Convert;
  pdfConvertTarget = ConvertTarget::Word;
  startPDFFormatConversion();
  // The worker's exception still ends the job with msgPDFFailed.
  ASSERT_EQ(h.posted.back(), msgPDFFailed);
  endJob();
  EXPECT_FALSE(pdfBusy);
  // The spinner timer is stopped at the end, failure included.
  EXPECT_FALSE(h.window.timerRunning(timerPDFSpinner));
  EXPECT_EQ(pdfStatus, "PDF → Word vaqtida xatolik yuz berdi.");
  EXPECT_EQ(pdfStatusKind, StatusKind::Error);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Xotira yetmadi: kompyuterda bo‘sh xotira kam. Boshqa dasturlarni yopib, qayta urinib ko‘ring.");
  // A failed job opens no save dialog.
  EXPECT_TRUE(offered.empty());
}

TEST_F(PDFJobs, SeveralResultsGoIntoOneFolderUnderUniqueNames) {
  compressFiles = {input("a.pdf"), input("b.pdf"), input("c.pdf")};
  services.ilove.reply = [](const std::string& name) {
    return std::pair<std::string, std::string>{"%PDF-" + inputStem(name), "application/pdf"};
  };
  // The branded name for b is already taken, so b's result must go to the " (1)" name, leaving the
  // existing file untouched.
  ASSERT_TRUE(writeFile(branded("b_compressed.pdf"), "taken"));
  pdfTool = PDFTool::Compress;
  // Only one answer: the first result goes to the chosen path, and the rest go into that folder
  // under their branded names.
  answers = {out.file("first.pdf")};
  startCompressPDFConversion();
  endJob();
  EXPECT_EQ(readFile(out.file("first.pdf")).value_or(""), "%PDF-a");
  const std::string b = brandedDownloadName("b_compressed.pdf");
  // Drops ".pdf" (4 characters) from the branded name and adds " (1).pdf".
  EXPECT_EQ(readFile(out.file(b.substr(0, b.size() - 4) + " (1).pdf")).value_or(""), "%PDF-b");
  EXPECT_EQ(readFile(branded("b_compressed.pdf")).value_or(""), "taken");
  EXPECT_EQ(readFile(branded("c_compressed.pdf")).value_or(""), "%PDF-c");
  EXPECT_EQ(pdfStatus, "Tayyor! siqilgan PDFlar - 3 ta fayl saqlandi.");
  EXPECT_TRUE(compressResults.empty());
}

TEST_F(PDFJobs, ALaterFileThatCannotBeWrittenKeepsTheWholeList) {
  imageSeparateResults = {{"%PDF-1", "a.pdf", "C:\\a.png"}, {"%PDF-2", "b.pdf", "C:\\b.png"}, {"%PDF-3", "c.pdf", "C:\\c.png"}};
  // Every name for b is taken: uniquePath gives up rather than overwrite.
  const std::string b = brandedDownloadName("b.pdf");
  const std::string stem = b.substr(0, b.size() - 4);
  ASSERT_TRUE(writeFile(out.file(b), "x"));
  // Occupies the base name and " (1)" through " (999)".
  for (int i = 1; i <= 999; ++i) ASSERT_TRUE(writeFile(out.file(stem + " (" + std::to_string(i) + ").pdf"), "x"));
  answers = {out.file("a.pdf")};
  // a is saved to the answer, b fails, c is never written, and all three results are kept.
  saveImageSeparateResults();
  EXPECT_EQ(pdfStatus, "1 ta PDF saqlandi, lekin " + b + " faylida xatolik yuz berdi.");
  EXPECT_EQ(pdfStatusKind, StatusKind::Error);
  EXPECT_EQ(imageSeparateResults.size(), 3u);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].text.starts_with("PDF faylni saqlab bo‘lmadi:\n"));
  EXPECT_FALSE(fs::exists(toPath(out.file(brandedDownloadName("c.pdf")))));

  // A later cancel keeps the list, and the status again says the results wait to be saved.
  answers = {""};
  saveImageSeparateResults();
  EXPECT_EQ(pdfStatus, "3 ta alohida PDF tayyor. “PDFlarni saqlash” tugmasi orqali keyinroq saqlashingiz mumkin.");
}

TEST_F(PDFJobs, ImagesSeparateWithOneImageAndMergeSaving) {
  imageFiles = {input("rasm.png", "png")};
  pdfTool = PDFTool::Images;
  imagePDFMode = PDFMode::Separate;
  // Cancelling keeps the single separate result waiting.
  answers = {""};
  startImagePDFConversion();
  endJob();
  EXPECT_EQ(imageSeparateResults.size(), 1u);
  EXPECT_EQ(offered.at(0), brandedDownloadName("rasm.pdf"));
  EXPECT_EQ(pdfStatus, "1 ta alohida PDF tayyor. “PDFlarni saqlash” tugmasi orqali keyinroq saqlashingiz mumkin.");

  // The merge: the dialog was cancelled once, the later save writes it and empties it.
  // One whole file in its own order: iLovePDF's result is the file itself.
  mergeFiles.push_back({input("Asosiy.pdf", "%PDF-m"), "Asosiy.pdf", 1, 1});
  mergePages.push_back({1, mergeFiles[0].Path, "Asosiy.pdf", 1});
  pdfTool = PDFTool::Merge;
  answers = {""};
  // Cleared so the last posted message endJob reads is the merge's own end.
  h.posted.clear();
  startMergePDFConversion();
  endJob();
  EXPECT_EQ(pdfStatus, "Birlashtirilgan PDF tayyor. “PDFni saqlash” tugmasi orqali keyinroq saqlashingiz mumkin.");
  EXPECT_EQ(mergeResult, "%PDF-m");
  // Turned on so the save records the chosen file's folder, out.path(), as LastFolder.
  appSettings.RememberLastFolder = true;
  answers = {out.file("sub.pdf")};
  saveMergePDFResult();
  EXPECT_EQ(pdfStatus, "Tayyor! PDF sahifalari tanlangan tartibda muvaffaqiyatli saqlandi.");
  EXPECT_TRUE(mergeResult.empty());
  EXPECT_EQ(appSettings.LastFolder, out.path());
}

TEST_F(PDFJobs, AFailedWriteKeepsTheSingleResult) {
  imageCombinedResult = "%PDF-x";
  imageCombinedName = "x.pdf";
  // The folder does not exist, so the write fails and the result stays for another try.
  answers = {out.file("no/such/folder/x.pdf")};
  saveCombinedPDFResult();
  EXPECT_EQ(pdfStatus, "PDF faylni saqlashda xatolik yuz berdi.");
  EXPECT_EQ(imageCombinedResult, "%PDF-x");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].text.starts_with("PDF faylni saqlab bo‘lmadi:\n" + folderNotWritableText("x.pdf"))) << boxes[0].text;
}

// A failure keeps its kind through the job's heading to the box: an unreachable service says so
// and keeps what happened, without the address, as detail; a service this build lacks says that.
TEST_F(PDFJobs, TheBoxSpeaksOfTheFailuresKindInEveryJob) {
  const std::string nowhere = "http://127.0.0.1:1";
  struct Job {
    const char* heading;
    std::string status;
    std::function<void()> start;
  };
  const Job jobs[] = {
      {"Rasmlarni PDF qilish bajarilmadi:", "Rasmlarni PDF qilish vaqtida xatolik yuz berdi.",
       [&] {
         imageFiles = {input("rasm1.png", "png")};
         pdfTool = PDFTool::Images;
         startImagePDFConversion();
       }},
      {"Office fayllarini PDF qilish bajarilmadi:", "Office fayllarini PDF qilish vaqtida xatolik yuz berdi.",
       [&] {
         officeFiles = {input("Hisobot.docx", "PK")};
         pdfTool = PDFTool::Office;
         officePDFMode = PDFMode::Separate;
         startOfficePDFConversion();
       }},
      {"PDFlarni birlashtirish bajarilmadi:", "PDFlarni birlashtirish vaqtida xatolik yuz berdi.",
       [&] {
         // Each kind runs every job, so the merge lists are emptied before they are refilled.
         clearMergePDFs();  // two files: one whole file alone needs no service
         mergeFiles.push_back({input("Asosiy.pdf", "%PDF-m"), "Asosiy.pdf", 1, 1});
         mergeFiles.push_back({input("Ilova.pdf", "%PDF-n"), "Ilova.pdf", 2, 1});
         mergePages.push_back({1, mergeFiles[0].Path, "Asosiy.pdf", 1});
         mergePages.push_back({2, mergeFiles[1].Path, "Ilova.pdf", 1});
         pdfTool = PDFTool::Merge;
         startMergePDFConversion();
       }},
  };
  struct Kind {
    const char* name;
    std::vector<std::pair<std::string, std::string>> settings;
    std::string_view sentence;
    bool detail;
  } kinds[] = {
      {"offline",
       {{"png2pdf.site_root", nowhere}, {"pdf24.site_root", nowhere}, {"pdf24.upload_hosts", "127.0.0.1:1"},
        {"ilove.api", nowhere}, {"ilove.token", "t"}, {"folvex.host", nowhere}, {"folvex.site", nowhere},
        {"folvex.uid", "u"}, {"folvex.i", "i"}, {"folvex.f", "f"}, {"folvex.g", "g"}},
       offlineSentence, true},
      {"not set up",
       {{"png2pdf.site_root", ""}, {"pdf24.site_root", ""}, {"ilove.token", ""}, {"folvex.host", ""}},
       notConfiguredSentence, false},
  };
  // For each kind, endpoint overrides point the services at the kind's settings, with the loopback
  // host listed as trusted ahead of them.
  for (const Kind& k : kinds) {
    auto settings = k.settings;
    settings.insert(settings.begin(), {"trusted_hosts", "127.0.0.1"});
    setEndpointOverrides(settings);
    for (const Job& j : jobs) {
      const std::string what = std::string(k.name) + ", " + j.heading;
      boxes.clear();
      h.posted.clear();
      j.start();
      endJob();
      ASSERT_EQ(boxes.size(), 1u) << what;
      const std::string& box = boxes[0].text;
      // The box starts with the job's heading, a blank line, then the kind's sentence.
      EXPECT_TRUE(box.starts_with(std::string(j.heading) + "\n\n" + std::string(k.sentence))) << what << "\n" << box;
      // The endpoint's host never appears in the box.
      EXPECT_EQ(box.find("127.0.0.1"), std::string::npos) << what << "\n" << box;
      if (k.detail) {
        EXPECT_NE(box.find("\n\nTexnik ma’lumot: "), std::string::npos) << what << "\n" << box;
      }
      // When the services are not set up, the status is that sentence itself; offline, it is the
      // job's own failure status.
      EXPECT_EQ(pdfStatus, k.sentence == notConfiguredSentence ? std::string(notConfiguredSentence) : j.status) << what;
      EXPECT_EQ(pdfStatusKind, StatusKind::Error) << what;
    }
  }
}

TEST(PDFJobTexts, HumanBytesAndCompressionSummary) {
  struct Case {
    int64_t n;
    const char* text;
  };
  // 1023 stays in bytes, 1024 gives 1.0 KB, and 1048575 stays in KB as 1024.0 KB, while 1048576
  // switches to MB with two decimals.
  const Case cases[] = {{1023, "1023 B"}, {1024, "1.0 KB"}, {1048575, "1024.0 KB"}, {1048576, "1.00 MB"}, {1073741824, "1.00 GB"}};
  for (const auto& c : cases) EXPECT_EQ(humanBytes(c.n), c.text);
  EXPECT_EQ(compressionSummary({{"", "", "", 2097152, 1048576}}), "1 ta PDF tayyor: 2.00 MB → 1.00 MB (50.0% kichikroq).");
  // A result larger than its input shows 0.0%, never a negative saving.
  EXPECT_EQ(compressionSummary({{"", "", "", 100, 200}}), "1 ta PDF tayyor: 100 B → 200 B (0.0% kichikroq).");
  // With two results, one of them zero-sized, only the count is given.
  EXPECT_EQ(compressionSummary({{"", "", "", 0, 0}, {}}), "2 ta PDF tayyor.");
}
