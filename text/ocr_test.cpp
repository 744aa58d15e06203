/*
 * Tests the OCR tool's UI-thread actions against the mock services in a fake window with its own
 * settings folder. The fixture resets the tool's globals and records what setOutput receives.
 * settle runs the background job and then the UI tasks it posted, so a test can check the state
 * both while the job is registered and after it ends. The cases cover choosing, a full job, a
 * failed session, a thrown allocation failure, saving, clearing and sending to the text page.
 */
#include "text/ocr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <utility>

#include "core/base/endpoints.h"
#include "core/base/uitask.h"
#include "core/base/utf.h"
#include "core/base/work.h"
#include "core/shared/dialogs.h"
#include "core/shared/messages.h"
#include "core/shared/window_state.h"
#include "core/shared/settings_test_env.h"
#include "tests/fake_window.h"
#include "tests/mock_http.h"
#include "tests/mock_services.h"
#include "text/stores.h"
#include "text/workspace.h"

namespace {

const std::string pdfA = sourcePath("tests/fixtures/pdf/cairo-2.pdf");
const std::string pdfB = sourcePath("tests/fixtures/pdf/libreoffice-1.pdf");

struct OCRTool : SettingsFolderTest {
  MockTextServices mock;
  FakeWindow window;
  // A marker value, so a test can tell an empty setOutput call from no call at all.
  std::string output{"<untouched>"};

  void SetUp() override {
    SettingsFolderTest::SetUp();
    useMockTextEndpoints(mock);
    ocrHooks().setOutput = [this](std::string_view t) { output = std::string(t); };
    ocrFiles.clear();
    ocrText.clear();
    ocrStatus.clear();
    ocrProgress = 0;
    ocrBusy = false;
    enhancedSettings = {};
  }
  void TearDown() override {
    EXPECT_TRUE(mock.violations().empty()) << ::testing::PrintToString(mock.violations());
    finishWork();
    // The hooks are global, so they are cleared for the next test.
    ocrHooks() = {};
    setEndpointOverrides({});
    SettingsFolderTest::TearDown();
  }
  // Runs the job, then the UI tasks it posted, in order.
  void settle() { window.settle(); }
};

TEST_F(OCRTool, ChoosingKeepsOnlyPDFsAndRecordsThem) {
  ocrText = "eski";
  ocrProgress = 100;
  // Only the two PDFs stay, the upper-case ".PDF" included, in the given order. The old text,
  // output and progress are cleared, and the history gains two entries.
  selectOCR({pdfA, "/tmp/izoh.txt", "/tmp/B.PDF"});
  EXPECT_EQ(ocrFiles, (std::vector<std::string>{pdfA, "/tmp/B.PDF"}));
  EXPECT_EQ(ocrStatus, "2 ta PDF tanlandi.");
  EXPECT_EQ(ocrText, "");
  EXPECT_EQ(output, "");
  EXPECT_EQ(ocrProgress, 0);
  ASSERT_EQ(proSettings.History.size(), 2u);

  selectOCR({});  // a cancelled dialog changes nothing
  EXPECT_EQ(ocrFiles.size(), 2u);
  // A non-empty list without PDFs still replaces the choice, leaving it empty with a zero count.
  selectOCR({"/tmp/a.docx"});
  EXPECT_TRUE(ocrFiles.empty());
  EXPECT_EQ(ocrStatus, "0 ta PDF tanlandi.");

  ocrBusy = true;  // while the job runs choices are ignored
  selectOCR({pdfA});
  EXPECT_TRUE(ocrFiles.empty());
}

TEST_F(OCRTool, AJobSignsUpSavesTheTokenAndShowsTheText) {
  mock.replySequence("ocr", {MockReply{200, R"({"text":"bir\fikki"})", {}, {}}, MockReply{200, R"({"text":"uch"})", {}, {}}});
  selectOCR({pdfA, pdfB});
  startOCR();
  EXPECT_TRUE(ocrBusy);
  // Before the job's first report, progress is 5 and the status is the preparing one. The work is
  // registered under ocrWorkTitle, and that registration refuses another job.
  EXPECT_EQ(ocrProgress, 5);
  EXPECT_EQ(ocrStatus, "Matn olishga tayyorlanmoqda...");
  {
    std::lock_guard lock(workMu);
    ASSERT_TRUE(workState);
    EXPECT_EQ(workState->title, "PDF OCR");
  }
  EXPECT_FALSE(startWork("boshqa", {}));  // other jobs are refused meanwhile
  settle();
  EXPECT_FALSE(ocrBusy);
  EXPECT_EQ(ocrProgress, 100);
  // The form feed becomes CR LF and the two blocks are joined by an empty line. The same text
  // reaches the result box, progress ends at 100, and the sign-up's refresh token is kept.
  EXPECT_EQ(ocrText, "--- cairo-2.pdf ---\r\nbir\r\nikki\r\n\r\n--- libreoffice-1.pdf ---\r\nuch");
  EXPECT_EQ(output, ocrText);
  EXPECT_EQ(ocrStatus, "2 / 2 fayldan matn olindi.");
  EXPECT_EQ(enhancedSettings.OCRRefresh, "refresh-1");
  {
    std::lock_guard lock(workMu);
    EXPECT_FALSE(workState);
  }
  // The next job refreshes the saved session instead of signing up again.
  enhancedSettings = {};
  loadEnhanced();
  EXPECT_EQ(enhancedSettings.OCRRefresh, "refresh-1");
  mock.reply("token", MockReply{200, R"({"id_token":"ocr-id-token","refresh_token":"refresh-1"})", {}, {}});
  startOCR();
  settle();
  EXPECT_EQ(mock.count("signup"), 1u);
  EXPECT_EQ(mock.count("token"), 1u);
}

TEST_F(OCRTool, AFailedSessionShowsItsWordingAndEndsTheJob) {
  mock.reply("signup", MockReply{429, "{}", {{"Retry-After", "9"}}, {}});
  selectOCR({pdfA});
  startOCR();
  settle();
  EXPECT_FALSE(ocrBusy);
  // Progress stays at the start's 5, the status is the error's wording, and nothing is uploaded.
  EXPECT_EQ(ocrProgress, 5);
  EXPECT_EQ(ocrStatus, "Tekshirish limiti tugagan. Keyinroq qayta urinib ko‘ring.");
  EXPECT_EQ(ocrText, "");
  EXPECT_EQ(mock.count("ocr"), 0u);
  std::lock_guard lock(workMu);
  EXPECT_FALSE(workState);
}

// A normal end aborts nothing: a request made under the job (a page thumbnail) still goes out.
TEST_F(OCRTool, ANormalEndLeavesTheJobsRequestsAlive) {
  MockHttpServer thumbnails;
  thumbnails.server().Get("/sahifa-1", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("rasm", "image/png");
  });
  thumbnails.start();
  selectOCR({pdfA});
  startOCR();
  // A request made through workRequest while the job runs. After the job ends normally, its stop
  // token is still unrequested and the request completes.
  auto req = workRequest("GET", thumbnails.url("/sahifa-1"), std::nullopt);  // bound to the job
  ASSERT_TRUE(req);
  settle();
  EXPECT_EQ(ocrStatus, "1 / 1 fayldan matn olindi.");
  EXPECT_FALSE(req->Stop.stop_requested());
  auto got = httpSend({}, *req);
  ASSERT_TRUE(got) << got.error().message();
  EXPECT_EQ(got->Body, "rasm");
}

// The job's body fails an allocation (here the post of its first UI task): the job ends as a
// failure that says so, nothing is left busy or registered, and the next job runs.
TEST_F(OCRTool, AnExceptionInTheJobEndsItAsAFailure) {
  selectOCR({pdfA});
  bool thrown = false;
  window.onPost = [&](uint32_t m, uintptr_t) {
    // std::exchange makes only the first UI-task post throw, so later posts go through.
    if (m == msgUITask && !std::exchange(thrown, true)) throw std::bad_alloc();
  };
  startOCR();
  settle();
  ASSERT_TRUE(thrown);
  EXPECT_FALSE(ocrBusy);
  EXPECT_EQ(ocrStatus, "Xotira yetmadi: kompyuterda bo‘sh xotira kam. Boshqa dasturlarni yopib, qayta urinib ko‘ring.");
  EXPECT_EQ(ocrText, "");
  {
    std::lock_guard lock(workMu);
    EXPECT_FALSE(workState);
  }
  window.onPost = nullptr;
  mock.reply("token", MockReply{200, R"({"id_token":"ocr-id-token","refresh_token":"refresh-1"})", {}, {}});
  startOCR();
  settle();
  EXPECT_EQ(ocrStatus, "1 / 1 fayldan matn olindi.");
}

TEST_F(OCRTool, SavedTextIsUTF8WithoutBOMWithCRLF) {
  std::filesystem::create_directories(folder());
  const std::string path = folder() + "/natija.txt";
  std::string shown;
  ScopedDialogSeam dialogs(DialogSeam{[&](const MessageBoxRequest& r) {
                                        shown = r.text;
                                        return 1;
                                      },
                                      [&](const FileDialogRequest& r) {
                                        EXPECT_TRUE(r.save);
                                        // The file dialog answers with the path as a
                                        // null-terminated UTF-16 buffer. The message-box seam
                                        // records any box, and none must appear.
                                        return FileDialogReply{true, toUTF16(path) + u'\0'};
                                      },
                                      nullptr});
  ocrText = "--- a.pdf ---\r\nqator\nko‘p";
  saveOCR();
  EXPECT_EQ(shown, "");
  // The lone LF becomes CR LF while the existing CR LF stays single, and "ko‘p" keeps its UTF-8
  // bytes with no mark before the text.
  EXPECT_EQ(read(path), "--- a.pdf ---\r\nqator\r\nko‘p");
  ASSERT_FALSE(proSettings.History.empty());
}

TEST_F(OCRTool, ClearingEmptiesTheChoiceAndTheResult) {
  selectOCR({pdfA});
  ocrText = "x";
  ocrProgress = 100;
  clearOCR();
  EXPECT_TRUE(ocrFiles.empty());
  EXPECT_EQ(ocrText, "");
  EXPECT_EQ(output, "");
  EXPECT_EQ(ocrProgress, 0);
  EXPECT_EQ(ocrStatus, "PDF faylini tanlang.");
}

TEST_F(OCRTool, SendingToTheTextPageTranslatesAndNeverCutsALongText) {
  std::string input;
  std::vector<size_t> limits;
  textHooks().setInput = [&](std::string_view t) { input = std::string(t); };
  ocrHooks().fitTextInput = [&](size_t n) { limits.push_back(n); };
  currentPage = Page::PDF;
  textMode = "grammar";
  ocrText = "--- a.pdf ---\r\nmatn";
  sendOCRToText();
  EXPECT_EQ(currentPage, Page::Text);
  EXPECT_EQ(textMode, "translate");
  EXPECT_EQ(input, ocrText);
  EXPECT_TRUE(window.timerRunning(timerTextDebounce));  // converted after the usual delay
  ASSERT_EQ(limits.size(), 1u);
  // Even a short text raises the limit, to textControlLimit, which is the floor of ocrInputLimit.
  EXPECT_EQ(limits[0], size_t(textControlLimit));

  // Longer than the input's own limit: the limit grows to the whole text as the control gets
  // it (LF becomes CR LF; "ў" is one UTF-16 unit, "😀" two).
  ocrText = std::string(textControlLimit, 'a') + "\nў😀";
  sendOCRToText();
  ASSERT_EQ(limits.size(), 2u);
  // The extra 5 units come from the LF growing to CR LF (2), "ў" (1) and "😀" (2). The input hook
  // still receives ocrText itself with its LF intact.
  EXPECT_EQ(limits[1], size_t(textControlLimit) + 2 + 1 + 2);
  EXPECT_EQ(input.size(), ocrText.size());

  ocrBusy = true;  // inactive while the job runs
  currentPage = Page::PDF;
  sendOCRToText();
  // While the job is busy, sending leaves the page unchanged. The text hooks and the page are then
  // reset for later tests.
  EXPECT_EQ(currentPage, Page::PDF);
  textHooks() = {};
  currentPage = Page::Home;
}

}  // namespace
