/*
 * Tests the file job's choosing, converting, saving and refusals with the window played by the
 * test. FakeWindow runs the worker at once, so startConversion has finished and recorded its
 * posted messages by the time it returns. deliverEnd then hands the last of them to
 * handleJobMessage, as the window procedure would. The DialogSeam records each message box and
 * answers the save dialog with saveAnswer, where an empty answer means cancelled. SetUp resets the
 * shared globals the job reads and writes, so each test starts with no file, no result and a
 * normal status.
 */
#include "text/filejob.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/shared/dialogs.h"
#include "core/shared/job.h"
#include "core/base/endpoints.h"
#include "core/shared/messages.h"
#include "core/shared/settings_test_env.h"
#include "core/base/utf.h"
#include "core/shared/window_state.h"
#include "core/base/work.h"
#include "tests/fake_window.h"
#include "tests/mock_docservices.h"
#include "text/docservice.h"
#include "text/engine/document.h"

namespace {

// The job with its window side played by the test: the worker runs at once, and each posted
// end message is handled the way the window procedures handle it.
class FileJobTest : public SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    selectedFile.clear();
    readyResult.clear();
    readyResultName.clear();
    // pdfBusy left true by an earlier test would make startConversion refuse without starting a
    // job.
    converting = pdfBusy = false;
    textStep = textProgress = 0;
    homeStatus.clear();
    homeStatusKind = StatusKind::Normal;
  }
  void TearDown() override {
    // A job a test started and never ended, such as the PDF OCR one in StartRefusals, is finished
    // here so the shared work state isn't left busy for the next test.
    if (workState) finishWork();
    SettingsFolderTest::TearDown();
  }
  // The end message goes where the window sends it; the job was not cancelled.
  void deliverEnd() {
    ASSERT_FALSE(posted().empty());
    {
      // workState is shared with the worker, so it is only read under workMu; a requested stop
      // would mean the job was cancelled rather than ended on its own.
      std::lock_guard lock(workMu);
      ASSERT_TRUE(workState && !workState->ctx.stop_requested());
    }
    ASSERT_TRUE(handleJobMessage(posted().back()));
  }
  std::string source(const std::string& name, const std::string& fixture) {
    std::string p = files.file(name);
    // Copies a fixture into the temp folder under any name, so the name can differ from the
    // fixture's, for example the upper-case REPORT.DOCX.
    EXPECT_TRUE(writeFile(p, *readFile(sourcePath("tests/fixtures/documents/" + fixture))));
    return p;
  }
  DialogSeam seam() {
    DialogSeam s;
    // Every box is recorded with its flags and answered with 1.
    s.messageBox = [this](const MessageBoxRequest& r) {
      boxes.push_back(r.text);
      boxFlags.push_back(r.flags);
      return 1;
    };
    s.fileDialog = [this](const FileDialogRequest& r) {
      dialogs.push_back(r);
      // An empty saveAnswer reports the dialog as cancelled; otherwise the path goes back as
      // UTF-16.
      return FileDialogReply{!saveAnswer.empty(), toUTF16(saveAnswer)};
    };
    return s;
  }

  TempDir files;
  // The messages posted to the window, in order.
  std::vector<uint32_t> posted() {
    std::vector<uint32_t> out;
    for (const auto& p : window.posted) out.push_back(p.first);
    return out;
  }
  FakeWindow window{true};  // the worker runs at once
  std::vector<std::string> boxes;
  std::vector<unsigned> boxFlags;
  std::vector<FileDialogRequest> dialogs;
  std::string saveAnswer;
};

// progressForStep ignores current for steps 1 to 3 and returns it for any other step. The
// extension check needs the leading dot, so "docx" fails as well as .doc, .pdf and the empty
// string.
TEST(FileJobRules, ProgressAndExtensions) {
  EXPECT_EQ(progressForStep(1, 12), 24);
  EXPECT_EQ(progressForStep(2, 24), 66);
  EXPECT_EQ(progressForStep(3, 66), 92);
  EXPECT_EQ(progressForStep(0, 40), 40);
  EXPECT_EQ(progressForStep(7, 41), 41);
  for (auto e : {".docx", ".xlsx", ".pptx", ".txt"}) EXPECT_TRUE(acceptedDocumentExtension(e));
  for (auto e : {".doc", ".pdf", "", "docx"}) EXPECT_FALSE(acceptedDocumentExtension(e));
}

TEST_F(FileJobTest, ChoosingAFile) {
  ScopedDialogSeam s(seam());
  // An empty path is refused without touching the status.
  EXPECT_FALSE(validateAndSetFile(""));
  EXPECT_EQ(homeStatus, "");

  std::string pdf = files.file("a.pdf");
  ASSERT_TRUE(writeFile(pdf, "%PDF-1.4"));
  EXPECT_FALSE(validateAndSetFile(pdf));
  EXPECT_EQ(homeStatus, "Bu fayl turi hozircha qo‘llab-quvvatlanmaydi.");
  EXPECT_EQ(homeStatusKind, StatusKind::Error);
  EXPECT_EQ(boxes, std::vector<std::string>{"DOCX, XLSX, PPTX yoki TXT faylini tanlang."});
  EXPECT_TRUE(boxFlags.back() & mbIconInformation);

  boxes.clear();
  // A missing file gets the read-failure status but no box, unlike the unsupported type above.
  EXPECT_FALSE(validateAndSetFile(files.file("gone.docx")));
  EXPECT_EQ(homeStatus, "Faylni o‘qib bo‘lmadi.");
  EXPECT_TRUE(boxes.empty());

  std::string big = files.file("big.txt");
  // The comma expression creates the empty file before toPath is taken, and resize_file then grows
  // it to one byte over documentSizeLimit. Shrinking it to exactly the limit afterwards shows the
  // limit itself is accepted.
  std::filesystem::resize_file((writeFile(big, ""), toPath(big)), documentSizeLimit + 1);
  EXPECT_FALSE(validateAndSetFile(big));
  EXPECT_EQ(homeStatus, "Fayl hajmi 50 MB dan katta.");
  EXPECT_EQ(boxes, std::vector<std::string>{"Fayl hajmi 50 MB dan katta. Kichikroq fayl tanlang."});
  std::filesystem::resize_file(toPath(big), documentSizeLimit);
  EXPECT_TRUE(validateAndSetFile(big));

  // A stale result from an earlier conversion must be dropped once a new file is chosen.
  readyResult = "old";
  // The upper-case name shows that the extension check ignores case.
  std::string doc = source("REPORT.DOCX", "letter.docx");
  EXPECT_TRUE(validateAndSetFile(doc));
  EXPECT_EQ(selectedFile, doc);
  EXPECT_TRUE(readyResult.empty());
  EXPECT_EQ(homeStatus, "Fayl tayyor. Endi “Tarjima qilish” tugmasini bosing.");
  EXPECT_EQ(homeStatusKind, StatusKind::Success);
  EXPECT_EQ(appSettings.LastFolder, files.path());
  ASSERT_FALSE(proSettings.History.empty());
  EXPECT_EQ(proSettings.History[0].Action, "Ochilgan");
  EXPECT_EQ(proSettings.History[0].Path, doc);

  clearSelectedFile();
  EXPECT_TRUE(selectedFile.empty());
  EXPECT_EQ(homeStatus, "Faylni tanlang yoki oynaga sudrab tashlang.");
  EXPECT_EQ(homeStatusKind, StatusKind::Normal);
}

TEST_F(FileJobTest, LocalConversionSavedBesideTheSourceWithUniqueNames) {
  ScopedDialogSeam s(seam());
  // With AutoSave on, the result is written beside the source and no save dialog opens, as the
  // empty dialogs list confirms.
  appSettings.AutoSave = true;
  std::string doc = source("letter.docx", "letter.docx");
  const std::string original = *readFile(doc);
  ASSERT_TRUE(validateAndSetFile(doc));
  direction = Direction::LatToCyr;
  startConversion();
  EXPECT_TRUE(converting);
  EXPECT_TRUE(window.timerRunning(timerTextSpinner));
  EXPECT_EQ(homeStatus, "Fayl tayyorlanmoqda...");
  ASSERT_EQ(posted(), std::vector<uint32_t>{msgTextDone}) << "the local path sends no steps";
  deliverEnd();
  EXPECT_FALSE(converting);
  EXPECT_FALSE(window.timerRunning(timerTextSpinner));
  // The end handler sets step 3 and 100% itself, since the local path posts no progress steps.
  EXPECT_EQ(textStep, 3);
  EXPECT_EQ(textProgress, 100);

  const std::string saved = files.file(brandedDownloadName("letter_kirill.docx"));
  // The expected bytes come from running the converter directly with the same direction and
  // SmartOptions{true, true, defaultRules()}.
  EXPECT_EQ(*readFile(saved), *smartFileChecked(doc, Direction::LatToCyr, SmartOptions{true, true, defaultRules()}, {}));
  EXPECT_EQ(*readFile(doc), original);
  EXPECT_EQ(homeStatus, "Tayyor! Fayl muvaffaqiyatli saqlandi.");
  EXPECT_TRUE(readyResult.empty());
  EXPECT_EQ(proSettings.History[0].Action, "Transliteratsiya");
  EXPECT_TRUE(dialogs.empty());

  // Clearing the recorded posts makes deliverEnd's non-empty check apply to the second run only.
  window.posted.clear();
  startConversion();
  deliverEnd();
  auto second = splitExtension(saved);
  // The second result finds the name taken and gets " (1)" before the extension, while the first
  // file keeps its content.
  EXPECT_TRUE(std::filesystem::exists(toPath(second.Stem + " (1)" + second.Extension)));
  EXPECT_EQ(*readFile(saved), *readFile(second.Stem + " (1)" + second.Extension));
}

TEST_F(FileJobTest, SaveDialogCancelledKeepsTheResult) {
  ScopedDialogSeam s(seam());
  // AutoSave is not set here, so the end opens a save dialog, and the still empty saveAnswer
  // answers it as cancelled.
  std::string txt = files.file("matn.txt");
  ASSERT_TRUE(writeFile(txt, "Шаҳар"));
  ASSERT_TRUE(validateAndSetFile(txt));
  direction = Direction::CyrToLat;
  startConversion();
  deliverEnd();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_TRUE(dialogs[0].save);
  EXPECT_EQ(fromUTF16(dialogs[0].fileName), brandedDownloadName("matn_lotin.txt"));
  EXPECT_EQ(homeStatus, "Tarjima tayyor. “Natijani saqlash” tugmasi orqali saqlashingiz mumkin.");
  // CyrToLat turns "Шаҳар" into "Shahar", which is kept in readyResult for a later save.
  EXPECT_EQ(readyResult, "Shahar");

  // A path in a folder that doesn't exist makes the write fail, and the result must survive for
  // another try.
  saveAnswer = files.file("no-such-folder/out.txt");
  saveReadyResult();
  EXPECT_EQ(homeStatus, "Tayyor faylni saqlashda xatolik yuz berdi.");
  ASSERT_FALSE(boxes.empty());
  // rfind(prefix, 0) == 0 checks that the box text starts with the heading, whatever detail
  // follows it.
  EXPECT_EQ(boxes.back().rfind("Faylni saqlab bo‘lmadi:\n", 0), 0u) << boxes.back();
  EXPECT_EQ(readyResult, "Shahar");

  saveAnswer = files.file("out.txt");
  saveReadyResult();
  EXPECT_EQ(*readFile(saveAnswer), "Shahar");
  EXPECT_EQ(homeStatus, "Tayyor! Fayl muvaffaqiyatli saqlandi.");
  EXPECT_TRUE(readyResult.empty());
}

TEST_F(FileJobTest, StartRefusals) {
  ScopedDialogSeam s(seam());
  startConversion();
  EXPECT_EQ(homeStatus, "Avval tarjima qilinadigan faylni tanlang.");

  std::string doc = source("letter.docx", "letter.docx");
  ASSERT_TRUE(validateAndSetFile(doc));
  // While pdfBusy is set, no job is started at all.
  pdfBusy = true;
  startConversion();
  EXPECT_FALSE(workState.has_value());
  pdfBusy = false;
  // Another job holding the work slot makes startConversion refuse before anything is posted.
  ASSERT_TRUE(startWork("PDF OCR", {}));
  startConversion();
  EXPECT_TRUE(posted().empty());
  finishWork();

  // The file vanished after it was chosen: the start is refused with a box, and neither a job nor
  // the converting flag is left behind.
  std::filesystem::remove(toPath(doc));
  startConversion();
  EXPECT_EQ(homeStatus, "Tanlangan faylni o‘qib bo‘lmadi.");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("Faylni o‘qib bo‘lmadi:\n", 0), 0u);
  EXPECT_FALSE(workState.has_value());
  EXPECT_FALSE(converting);
}

TEST_F(FileJobTest, BadInputFailsWithTheConversionMessage) {
  ScopedDialogSeam s(seam());
  appSettings.AutoSave = true;
  struct Case {
    const char* name;
    std::string content;
    std::string box;  // the sentence first, the ZIP reader's words only as detail
  };
  const std::string heading = "O‘girish bajarilmadi:\n\n";
  // For fake.docx the box holds the heading, then the sentence naming the DOCX type, then the ZIP
  // reader's "Not a zip archive" as technical detail. An empty .txt has no ZIP layer, so only the
  // converter's own message follows the heading.
  for (const Case& c : {Case{"fake.docx", "bu zip emas", heading + "Fayl DOCX emas yoki buzilgan.\n\nTexnik ma’lumot: Not a zip archive"},
                        Case{"empty.txt", "", heading + "o‘girilgan fayl bo‘sh: faylda matn yo‘q"},
                        Case{"empty.xlsx", "", heading + "Fayl XLSX emas yoki buzilgan.\n\nTexnik ma’lumot: Not a zip archive"}}) {
    std::string p = files.file(c.name);
    ASSERT_TRUE(writeFile(p, c.content));
    ASSERT_TRUE(validateAndSetFile(p));
    // Clearing the posts and boxes for each case makes deliverEnd and the box count see this case
    // alone.
    window.posted.clear();
    boxes.clear();
    startConversion();
    deliverEnd();
    EXPECT_EQ(homeStatus, "Tarjima vaqtida xatolik yuz berdi.") << c.name;
    EXPECT_EQ(homeStatusKind, StatusKind::Error);
    // A failure resets step and percent to zero rather than leaving them where the job stopped.
    EXPECT_EQ(textStep, 0);
    EXPECT_EQ(textProgress, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], c.box) << c.name;
    EXPECT_EQ(selectedFile, p) << "the file stays selected";
  }
  // Only the three sources are in the folder: nothing was written.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(toPath(files.path())), {}), 3);
}

TEST_F(FileJobTest, ServicePathReportsSteps) {
  ScopedDialogSeam s(seam());
  // The mock runs with TLS when the platform allows it, and the CA file lets the doc service
  // accept the mock's certificate.
  DocServicesMock mock(MockHttpServer::tlsAvailable());
  mock.configureEndpoints();
  setDocServiceCAFile(mock.http().caFile());
  // With Smart off the conversion goes to the mocked service, whose three step reports arrive
  // before the end message.
  proSettings.Smart = false;
  appSettings.AutoSave = true;
  std::string doc = source("letter.docx", "letter.docx");
  ASSERT_TRUE(validateAndSetFile(doc));
  startConversion();
  EXPECT_EQ(posted(), (std::vector<uint32_t>{msgTextProgress, msgTextProgress, msgTextProgress, msgTextDone}));
  deliverEnd();
  // Endpoint overrides and the CA file are process-wide, so they are put back before later tests
  // run.
  setEndpointOverrides({});
  setDocServiceCAFile("");
  // The service's result is expected to equal a local run with default SmartOptions.
  EXPECT_EQ(*readFile(files.file(brandedDownloadName("letter_kirill.docx"))),
            *smartFileChecked(doc, Direction::LatToCyr, SmartOptions{}, {}));
  EXPECT_TRUE(mock.problems().empty());
}

}  // namespace
