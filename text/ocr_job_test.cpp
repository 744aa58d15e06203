/*
 * Tests the OCR job's pure helpers and its loop against the mock text services. JobRun drives
 * runOCRJob on the test thread with a clock it steps by hand and a checkpoint a test can swap,
 * logging the UI reports in order. The OCRJob fixture points the endpoints at the mock and checks
 * after each test that the mock recorded no violations. The cases cover sign-up, refresh, failure
 * wording, session age, a failed session and cancellation.
 */
#include "text/ocr_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "core/base/endpoints.h"
#include "tests/mock_services.h"
#include "tests/test_env.h"

namespace {

const std::string cairoPDF = sourcePath("tests/fixtures/pdf/cairo-2.pdf");
const std::string officePDF = sourcePath("tests/fixtures/pdf/libreoffice-1.pdf");
const std::string checkLimitSentence = "Tekshirish limiti tugagan. Keyinroq qayta urinib ko‘ring.";

// A 200 reply whose JSON body carries t under "text"; the json library escapes the control
// characters.
MockReply text(std::string t) { return MockReply{200, nlohmann::json{{"text", t}}.dump(), {}, {}}; }

// Runs the loop on the test thread; every UI task runs at once, in the order posted, and what it
// did is recorded as a line.
struct JobRun {
  std::vector<std::string> log;
  std::vector<int> progress;
  std::vector<std::string> tokens;
  std::optional<OCRJobOutcome> out;
  std::optional<Error> sessionError;
  std::chrono::steady_clock::time_point clock{};
  std::chrono::seconds step{0};  // how far the clock moves at each reading
  std::function<Status()> checkpoint = [] { return Status{}; };

  void operator()(std::string refresh, std::vector<std::string> files,
                  std::stop_token ctx = {}) {
    OCRJobEvents ev;
    // Posting runs the task at once, so the log order is exactly the order the loop posted in.
    ev.Post = [](std::function<void()> f) { f(); };
    // Each reading returns the current time and then advances it by step, so with step 0 the
    // session never ages.
    ev.Now = [this] {
      auto t = clock;
      clock += step;
      return t;
    };
    ev.Checkpoint = [this] { return checkpoint(); };
    ev.RefreshToken = [this](const std::string& t) {
      tokens.push_back(t);
      log.push_back("token " + t);
    };
    ev.Progress = [this](int p, const std::string& s) {
      progress.push_back(p);
      log.push_back(std::to_string(p) + " " + s);
    };
    ev.SessionFailed = [this](const Error& e) { sessionError = e; };
    ev.Finished = [this](const OCRJobOutcome& o) { out = o; };
    runOCRJob(newServices("spell-secret"), ctx, std::move(refresh), std::move(files), ev);
  }
};

struct OCRJob : ::testing::Test {
  MockTextServices mock;
  void SetUp() override { useMockTextEndpoints(mock); }
  void TearDown() override {
    EXPECT_TRUE(mock.violations().empty()) << ::testing::PrintToString(mock.violations());
    setEndpointOverrides({});
  }
};

TEST(OCRJobText, ProgressBlocksAndStatus) {
  EXPECT_EQ(ocrFileProgress(0, 1), 10);
  std::vector<int> four;
  // File i of 4 gives 10 + 80·i/4, which is 10, 30, 50 and 70. File 2 of 3 gives 10 + 160/3 = 63.
  for (size_t i = 0; i < 4; ++i) four.push_back(ocrFileProgress(i, 4));
  EXPECT_EQ(four, (std::vector<int>{10, 30, 50, 70}));
  EXPECT_EQ(ocrFileProgress(2, 3), 63);

  EXPECT_EQ(ocrResultBlock("C:\\Hujjat\\a.pdf", " bir\n"), "--- a.pdf ---\r\n bir\n");
  EXPECT_EQ(ocrFinalText({"--- a.pdf ---\r\n1\f2", "--- b.pdf ---\r\n3"}),
            "--- a.pdf ---\r\n1\r\n2\r\n\r\n--- b.pdf ---\r\n3");
  EXPECT_EQ(ocrFinalText({}), "");

  EXPECT_EQ(ocrFinishStatus(2, 2, 0, "", false), "2 / 2 fayldan matn olindi.");
  EXPECT_EQ(ocrFinishStatus(1, 2, 1, "Tanlangan PDFda matn aniqlanmadi.", false),
            "1 / 2 fayldan matn olindi. 1 ta fayl bajarilmadi. Tanlangan PDFda matn aniqlanmadi.");
  EXPECT_EQ(ocrFinishStatus(1, 3, 0, "", true), "OCR bekor qilindi. Oldin tugagan natijalar saqlab qolindi.");
}

TEST_F(OCRJob, SignsUpThenSendsEachFileInOrder) {
  // The second reply is only whitespace, so that file counts as failed with the no-text wording
  // and adds no block.
  mock.replySequence("ocr", {text("birinchi\fikkinchi"), text(" \n\t ")});
  JobRun run;
  run("", {cairoPDF, officePDF});
  ASSERT_TRUE(run.out);
  EXPECT_EQ(mock.count("signup"), 1u);
  EXPECT_EQ(mock.count("token"), 0u);
  EXPECT_EQ(mock.count("ocr"), 2u);
  // The token is stored before the first file is reported.
  EXPECT_EQ(run.log, (std::vector<std::string>{"token refresh-1", "10 1 / 2: cairo-2.pdf",
                                               "50 2 / 2: libreoffice-1.pdf"}));
  EXPECT_EQ(run.out->Files, 2u);
  EXPECT_EQ(run.out->Blocks, (std::vector<std::string>{"--- cairo-2.pdf ---\r\nbirinchi\fikkinchi"}));
  EXPECT_EQ(run.out->Failed, 1u);
  EXPECT_EQ(run.out->LastFailure, "Tanlangan PDFda matn aniqlanmadi.");
  EXPECT_EQ(ocrFinalText(run.out->Blocks), "--- cairo-2.pdf ---\r\nbirinchi\r\nikkinchi");
}

TEST_F(OCRJob, StoredTokenRefreshesAndFailuresAreCountedWithTheLastWording) {
  // The second session keeps the same ID token, which the mock expects on every upload.
  mock.reply("token", MockReply{200, R"({"id_token":"ocr-id-token","refresh_token":"refresh-2"})", {}, {}});
  // The 503 and the 429 both fail, and the 429's wording is the last one kept. Progress for three
  // files is 10, 10 + 80/3 = 36 and 10 + 160/3 = 63.
  mock.replySequence("ocr", {MockReply{503, "down", {}, {}}, text("matn"),
                             MockReply{429, "{}", {{"Retry-After", "30"}}, {}}});
  JobRun run;
  run("refresh-1", {cairoPDF, officePDF, cairoPDF});
  ASSERT_TRUE(run.out);
  EXPECT_EQ(mock.count("signup"), 0u);
  EXPECT_EQ(mock.count("token"), 1u);
  EXPECT_EQ(run.tokens, (std::vector<std::string>{"refresh-2"}));
  EXPECT_EQ(run.progress, (std::vector<int>{10, 36, 63}));
  EXPECT_EQ(run.out->Blocks.size(), 1u);
  EXPECT_EQ(run.out->Failed, 2u);
  EXPECT_EQ(run.out->LastFailure, checkLimitSentence);
}

TEST_F(OCRJob, ASessionOlderThanFortyFiveMinutesIsRefreshedBeforeTheNextFile) {
  mock.reply("token", MockReply{200, R"({"id_token":"ocr-id-token","refresh_token":"refresh-1"})", {}, {}});
  JobRun run;
  // Opening reads the clock twice (0, then 1000, which becomes the session's start). The files
  // therefore see ages of 1000, 2000 and 3000, and only 3000 exceeds 2700 and refreshes.
  run.step = std::chrono::seconds(1000);  // opened at 0; files read at 1000, 2000, 3000
  run("", {cairoPDF, cairoPDF, cairoPDF});
  ASSERT_TRUE(run.out);
  EXPECT_EQ(mock.count("signup"), 1u);
  EXPECT_EQ(mock.count("token"), 1u);  // before the third file only
  EXPECT_EQ(run.log, (std::vector<std::string>{"token refresh-1", "10 1 / 3: cairo-2.pdf",
                                               "36 2 / 3: cairo-2.pdf", "63 3 / 3: cairo-2.pdf",
                                               "token refresh-1"}));
  EXPECT_EQ(run.out->Blocks.size(), 3u);
  EXPECT_EQ(run.out->Failed, 0u);
}

TEST_F(OCRJob, AFailedRefreshCountsTheRestAsFailedAndKeepsTheBlocks) {
  mock.reply("token", MockReply{429, "{}", {{"Retry-After", "5"}}, {}});
  JobRun run;
  // By the same readings, the second file sees 4500 − 1500 = 3000 > 2700. The refresh gets a 429,
  // so files 2 and 3 count as failed and only the first upload happens.
  run.step = std::chrono::seconds(1500);  // opened at 0; 1500, then 3000 at the second file
  run("", {cairoPDF, officePDF, cairoPDF});
  ASSERT_TRUE(run.out);
  EXPECT_EQ(mock.count("ocr"), 1u);
  EXPECT_EQ(run.out->Blocks.size(), 1u);
  EXPECT_EQ(run.out->Failed, 2u);
  EXPECT_EQ(run.out->LastFailure, checkLimitSentence);
}

TEST_F(OCRJob, AFailedSessionEndsTheJobBeforeAnyUpload) {
  // Sign-up fails, so SessionFailed is posted, Finished never is, and no progress is reported.
  mock.reply("signup", MockReply{500, "boom", {}, {}});
  JobRun run;
  run("", {cairoPDF});
  EXPECT_FALSE(run.out);
  ASSERT_TRUE(run.sessionError);
  EXPECT_TRUE(run.log.empty());
  EXPECT_EQ(mock.count("ocr"), 0u);
}

TEST_F(OCRJob, CancellingDropsTheFileInFlightAndStopsAtTheCheckpoint) {
  // The second reply is held for 20 seconds. Once the mock has seen that upload, the thread makes
  // the checkpoint fail and requests the stop, so the late text is dropped without counting and
  // the third file is never sent.
  mock.replySequence("ocr", {text("tayyor"), MockReply{200, R"({"text":"kech"})", {}, std::chrono::seconds(20)}});
  std::stop_source job;
  std::atomic<bool> stopped{false};
  JobRun run;
  run.checkpoint = [&]() -> Status {
    if (stopped) return std::unexpected(cancelledError());
    return {};
  };
  std::thread canceller([&] {
    while (mock.count("ocr") < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stopped = true;
    job.request_stop();
  });
  run("", {cairoPDF, officePDF, cairoPDF}, job.get_token());
  canceller.join();
  ASSERT_TRUE(run.out);
  EXPECT_EQ(run.out->Blocks, (std::vector<std::string>{"--- cairo-2.pdf ---\r\ntayyor"}));
  EXPECT_EQ(run.out->Failed, 0u);
  EXPECT_EQ(mock.count("ocr"), 2u);
}

}  // namespace
