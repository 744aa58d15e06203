// The PNG2PDF client against its loopback TLS mock.
#include "pdf/services/png2pdf.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/base/work.h"
#include "pdf/services/pdfreply.h"
#include "tests/mock_png2pdf.h"
#include "tests/pdf_progress.h"

using namespace std::chrono_literals;

namespace {

// Each test gets its own temporary folder, a virtual clock, the list of pauses the client asked
// for and a log of progress reports. SetUp skips the test when the build has no TLS mocks.
struct Png2pdfFixture : ::testing::Test {
  void SetUp() override {
    if (!MockHttpServer::tlsAvailable()) GTEST_SKIP() << "no TLS mocks in this build";
    setEndpointOverrides({{"trusted_hosts", "127.0.0.1"}});
  }
  void TearDown() override {
    setEndpointOverrides({});
    // Ends any job registered with startWork, as the cancelling test does, so it does not outlive
    // its test.
    finishWork();
  }
  // A client on virtual time: a pause moves the clock on at once.
  Png2pdfClient client(MockPng2pdf& m, size_t downloadLimit = png2pdfDownloadLimit,
                       std::chrono::milliseconds waitLimit = png2pdfWaitLimit) {
    Png2pdfEnv e;
    // Reading the time and pausing both go through the fixture's clock. A pause is recorded and
    // adds its length at once, so a 4 s deadline passes after a few polls with no real waiting.
    e.now = [this] { return clock; };
    e.sleep = [this](std::chrono::milliseconds d) {
      sleeps.push_back(d);
      clock += d;
    };
    e.caFile = m.http.caFile();
    // Given with a trailing slash. The client keeps the root without one, and the paths the mock
    // sees ("/api/convert/...") show no doubled slash.
    e.siteRoot = m.siteRoot() + "/";
    e.downloadLimit = downloadLimit;
    e.waitLimit = waitLimit;
    auto c = png2pdfNewClient(e);
    EXPECT_TRUE(c) << c.error().message();
    return *c;
  }
  std::string image(const std::string& name) {
    std::string p = dir.path() + "/" + name;
    // The PNG signature followed by text with the name, so each image's content differs. The mock
    // is given no real picture.
    EXPECT_TRUE(writeFile(p, "\x89PNG image " + name));
    return p;
  }

  TempDir dir;
  std::chrono::steady_clock::time_point clock{};
  std::vector<std::chrono::milliseconds> sleeps;
  PDFProgressLog progressLog;
  // Each report as "message @percentage".
  std::vector<std::string> progress() {
    std::vector<std::string> out;
    for (const auto& r : progressLog.records()) out.push_back(r.message + " @" + std::to_string(r.percent));
    return out;
  }
};

}  // namespace

// The whole job for two images: upload, convert and wait for each, then one download of both. That
// makes eight requests in all, in that order.
TEST_F(Png2pdfFixture, TwoImagesInOneSessionThenOneDownload) {
  MockPng2pdf mock;
  // The mock answers status requests in this order and then repeats its last reply. Image a's
  // first poll reads 40 and its second 100, and b's only poll reads 100 again. " Processing ",
  // with spaces and a capital, still counts as not finished.
  mock.statusReplies = {{200, R"({"status":" Processing ","progress":40})"}, {200, R"({"status":"done","progress":100})"}};
  mock.start();
  auto c = client(mock);

  // An empty session id starts a new session, so the first upload carries no sid query.
  auto first = png2pdfUploadImage(c, image("a.PNG"), "");
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_EQ(first->SessionID, "0123456789abcdef");
  EXPECT_EQ(first->FileID, "a0b0c0d0");
  ASSERT_TRUE(png2pdfConvert(c, first->SessionID, first->FileID));
  ASSERT_TRUE(png2pdfWaitReady(c, first->SessionID, first->FileID, 0, 2, "a.PNG"));
  // A double quote in the file name reaches the service as an apostrophe (b'c.jpeg). ".jpeg" gives
  // image/jpeg, as ".PNG" gave image/png.
  auto second = png2pdfUploadImage(c, image("b\"c.jpeg"), first->SessionID);
  ASSERT_TRUE(second) << second.error().message();
  EXPECT_EQ(second->SessionID, first->SessionID);
  ASSERT_TRUE(png2pdfConvert(c, second->SessionID, second->FileID));
  ASSERT_TRUE(png2pdfWaitReady(c, second->SessionID, second->FileID, 1, 2, "b\"c.jpeg"));
  auto pdf = png2pdfDownloadAll(c, first->SessionID, {first->FileID, second->FileID}, {"a", "b\"c"});
  ASSERT_TRUE(pdf) << pdf.error().message();
  EXPECT_EQ(*pdf, mock.pdf);
  EXPECT_TRUE(mock.problems().empty()) << mock.problems().front();

  auto seen = mock.seen();
  // Indexes: 0 upload a, 1 convert a, 2 and 3 status of a, 4 upload b, 5 convert b, 6 status of b,
  // 7 the download.
  ASSERT_EQ(seen.size(), 8u);
  EXPECT_EQ(seen[0].query, "");
  auto file = seen[0].files.find("file")->second;
  EXPECT_EQ(file.content_type, "image/png");
  EXPECT_EQ(seen[1].path, "/api/convert/0123456789abcdef/a0b0c0d0");
  EXPECT_EQ(seen[2].path, "/api/status/0123456789abcdef/a0b0c0d0");
  EXPECT_EQ(seen[4].query, "sid=0123456789abcdef");
  file = seen[4].files.find("file")->second;
  EXPECT_EQ(file.filename, "b'c.jpeg");
  EXPECT_EQ(file.content_type, "image/jpeg");
  EXPECT_EQ(seen[7].path, "/api/download-all/0123456789abcdef");
  // The display names go in unchanged, joined with commas and percent-encoded (the quote becomes
  // %22). The file ids go in upload order as "order".
  EXPECT_EQ(seen[7].query, "names=a%2Cb%22c&order=a0b0c0d0%2Ca0b0c0d1&site=png2pdf");
  // Image 1 of 2 at 40% is reported at 24 and at 100% at 44; image 2 at 100% is reported at 76.
  EXPECT_EQ(progress(), (std::vector<std::string>{"PDF tayyorlanmoqda: 1/2 - a.PNG (40%) @24",
                                                "PDF tayyorlanmoqda: 1/2 - a.PNG (100%) @44",
                                                "PDF tayyorlanmoqda: 2/2 - b\"c.jpeg (100%) @76"}));
  // One pause of 850 ms, between a's two polls. Image b was done at its first poll, so no pause
  // followed.
  EXPECT_EQ(sleeps, std::vector<std::chrono::milliseconds>{850ms});
}

// A plain-text upload reply still yields both ids. A session id that differs from the one sent is
// returned unchanged for the caller to judge.
TEST_F(Png2pdfFixture, TextRepliesAndAChangedSessionIDComeBackAsTheServiceGaveThem) {
  MockPng2pdf mock;
  mock.textUploadReply = true;
  mock.start();
  auto c = client(mock);
  auto first = png2pdfUploadImage(c, image("a.webp"), "");
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_EQ(first->SessionID, "0123456789abcdef");
  EXPECT_EQ(first->FileID, "a0b0c0d0");
  mock.textUploadReply = false;
  mock.changeSession = true;  // the job refuses the changed id; the client reports it as given
  auto second = png2pdfUploadImage(c, image("b.gif"), first->SessionID);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->SessionID, "fedcba9876543210");
  EXPECT_EQ(mock.seen()[1].files.find("file")->second.content_type, "image/gif");
}

// Each case runs against a fresh mock with a 4 s wait limit. The poll count is every status
// request the mock saw, since it repeats its last reply.
TEST_F(Png2pdfFixture, WaitingForAConversion) {
  using R = MockPng2pdf::Reply;
  struct Case {
    std::vector<R> replies;
    std::string error;  // empty: ready
    size_t polls;
  };
  // A ready status with a result ends the wait whatever its progress. A 502 between polls does not
  // end it, and progress of -5 or 140 is accepted.
  for (const Case& c : {
           // Failure states end the wait at the first poll. The message carries the service's
           // error text and code when present, and a null error counts as none.
           Case{{{200, R"({"status":"failed","error":"bad image","errorCode":415})"}}, "server xatosi: bad image (kod: 415)", 1},
           Case{{{200, R"({"status":"ERROR","error":null})"}}, "server PDF yaratishda xatolik qaytardi", 1},
           Case{{{200, R"({"status":"cancelled","errorCode":"E1"})"}}, "server PDF yaratishda xatolik qaytardi (kod: E1)", 1},
           // Polls at 0, 0.85, ..., 3.4 s; past the 4 s deadline the wait ends.
           Case{{{200, R"({"status":"completed","progress":0,"result":" "})"}}, "PDF tayyorlanishini kutish vaqti tugadi", 5},
           Case{{{200, R"({"status":"ready","progress":7,"result":"x.pdf"})"}}, "", 1},
           Case{{{200, R"({"status":"queued","progress":-5})"}, {502, "gateway"}, {200, R"({"status":"done","progress":140})"}}, "", 3},
           Case{{{500, "oops"}}, "status HTTP 500: oops", 4},
           Case{{{200, R"({"status":"done","progress":40.5})"}}, R"(status JSON noto‘g‘ri: {"status":"done","progress":40.5})", 4},
           Case{{{200, R"({"status":7})"}}, R"(status JSON noto‘g‘ri: {"status":7})", 4},
           Case{{{200, R"({"progress":100})"}}, R"(status javobida holat topilmadi: {"progress":100})", 4},
       }) {
    MockPng2pdf mock;
    mock.statusReplies = c.replies;
    mock.start();
    // With 850 ms pauses, the 4 s limit allows polls at 0, 0.85, 1.7, 2.55 and 3.4 s: five for a
    // status that never finishes. An unreadable reply (HTTP 500, a fractional or non-text field,
    // no status) ends the wait after four polls with its own error.
    auto cl = client(mock, png2pdfDownloadLimit, 4s);
    auto r = png2pdfWaitReady(cl, "0123456789abcdef", "a0b0c0d0", 0, 1, "a.png");
    if (c.error.empty()) {
      EXPECT_TRUE(r) << r.error().message();
    } else {
      ASSERT_FALSE(r) << c.replies[0].body;
      EXPECT_EQ(r.error().message(), c.error);
    }
    EXPECT_EQ(mock.seen().size(), c.polls) << c.replies[0].body;
  }
  // The default wait limit, which the cases above shorten to 4 s.
  EXPECT_EQ(Png2pdfEnv{}.waitLimit, 240s);
}

TEST_F(Png2pdfFixture, DownloadsMustBeWholePDFs) {
  struct Case {
    std::string body, type;
    size_t limit;
    std::string error;  // empty: the body is the result
  };
  std::string page = "<html><body>Sahifa</body></html>";
  for (const Case& c : {
           // An HTML page fails whatever its content type and is quoted in the error, while an
           // empty body fails without a quote. A body starting " %PDF" passes even when labelled
           // JSON. A PDF longer than the limit fails, since it was not read whole.
           Case{page, "text/html; charset=utf-8", png2pdfDownloadLimit, "server PDF o‘rniga javob qaytardi: " + page},
           Case{page, "application/octet-stream", png2pdfDownloadLimit, "server PDF o‘rniga javob qaytardi: " + page},
           Case{"", "application/pdf", png2pdfDownloadLimit, "server PDF o‘rniga javob qaytardi"},
           Case{" %PDF-1.4 body", "application/json", png2pdfDownloadLimit, ""},
           Case{"%PDF-1.4 " + std::string(3000, 'x'), "application/pdf", 1000,
                "PDF yuklash xatosi: javob 1000 bayt chegarasiga yetdi"},
       }) {
    MockPng2pdf mock;
    mock.pdf = c.body;
    mock.pdfType = c.type;
    mock.start();
    auto r = png2pdfDownloadAll(client(mock, c.limit), mock.sessionID, {"a0b0c0d0"}, {"a"});
    if (c.error.empty()) {
      ASSERT_TRUE(r) << r.error().message();
      EXPECT_EQ(*r, c.body);
    } else {
      ASSERT_FALSE(r) << c.body;
      EXPECT_EQ(r.error().message(), c.error);
    }
  }
}

TEST_F(Png2pdfFixture, CancellingTheJobAbortsASlowDownload) {
  MockPng2pdf mock;
  mock.stallDownload = true;
  mock.start();
  auto c = client(mock);
  // Registers a job, so that stopWork from the other thread cancels the download running in it.
  ASSERT_TRUE(startWork("PDF: images", {}));
  std::thread canceller([&] {
    // Until the download has begun: the bound only ends a test whose request never comes.
    for (int i = 0; i < 6000 && mock.seen().empty(); ++i) std::this_thread::sleep_for(10ms);
    // A further 50 ms after the request arrives, so the stop comes while the mock is holding back
    // the download.
    std::this_thread::sleep_for(50ms);
    stopWork();
  });
  auto r = png2pdfDownloadAll(c, mock.sessionID, {"a0b0c0d0"}, {"a"});
  // The stall is lifted only once the call has returned, so the call can have ended only through
  // the cancel.
  mock.stallDownload = false;
  canceller.join();
  ASSERT_FALSE(r);
  // The error keeps the cancel's kind, and its message still starts with the download error's
  // prefix.
  EXPECT_TRUE(r.error().is(ErrorKind::Cancelled)) << r.error().message();
  EXPECT_TRUE(r.error().message().starts_with("PDF yuklash xatosi: ")) << r.error().message();
}

// JSON replies are read under several key spellings and nestings. Otherwise the text is searched
// for a 16-digit hexadecimal session id and an 8-digit file id, upper case included.
TEST(Png2pdfReplies, UploadIDs) {
  struct Case {
    const char* body;
    const char* known;
    const char* sid;  // nullptr: error
    const char* fid;
  };
  // With a known session, a file_id alone is enough. A lone 16-digit run yields no file id,
  // because its digits are never split into one.
  for (const Case& c : {
           Case{R"({"sid":"s-1","fileId":"f-1"})", "", "s-1", "f-1"},
           Case{R"({"data":{"SessionId":"s-1","FID":"f-2"}})", "", "s-1", "f-2"},
           Case{R"({"file_id":"f-3"})", "known", "known", "f-3"},
           // "id" equal to the known session: no file id from JSON; the text search finds none.
           Case{R"({"id":"0123456789abcdef"})", "0123456789abcdef", nullptr, nullptr},
           Case{R"({"id":"0123456789abcdef","n":"deadbeef"})", "0123456789abcdef", "0123456789abcdef", "deadbeef"},
           Case{"ok 0123456789ABCDEF stored as 89abcdef", "", "0123456789ABCDEF", "89abcdef"},
           // The known session id is removed before the file id is looked for.
           Case{"0123456789abcdef 01234567 then", "0123456789abcdef", "0123456789abcdef", "01234567"},
           // Every copy goes, also where a copy stands against the file id or another copy.
           Case{"0123456789abcdefdeadbeef0123456789abcdef0123456789abcdef", "0123456789abcdef", "0123456789abcdef",
                "deadbeef"},
           Case{"session=0123456789abcdef", "", nullptr, nullptr},
           Case{"nothing here", "", nullptr, nullptr},
       }) {
    auto r = parsePNG2PDFUpload(c.body, c.known);
    if (!c.sid) {
      ASSERT_FALSE(r) << c.body;
      EXPECT_EQ(r.error().message(), std::string("upload javobidan sessiya/fayl ID topilmadi: ") + c.body);
      continue;
    }
    ASSERT_TRUE(r) << c.body << ": " << r.error().message();
    EXPECT_EQ(r->SessionID, c.sid) << c.body;
    EXPECT_EQ(r->FileID, c.fid) << c.body;
  }
}

TEST(Png2pdfReplies, NamesAndTypes) {
  // Trimming comes before replacing: "   " trims to empty and becomes "image".
  EXPECT_EQ(safePDFName("  a:b?c  "), "a_b_c");
  EXPECT_EQ(safePDFName("   "), "image");
  EXPECT_EQ(safePDFName(R"(x\y/z*"<>|)"), "x_y_z_____");
  // Extensions are passed in lower case with their dot. An unknown one, such as .heic, falls back
  // to application/octet-stream.
  for (auto [ext, type] : {std::pair{".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"}, {".bmp", "image/bmp"},
                           {".tif", "image/tiff"}, {".tiff", "image/tiff"}, {".heic", "application/octet-stream"}})
    EXPECT_EQ(imageMimeForExt(ext), type);
}
