// The PDF24 client against its loopback TLS mock.
#include "pdf/services/pdf24.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/base/work.h"
#include "pdf/services/pdfreply.h"
#include "tests/mock_pdf24.h"
#include "tests/pdf_progress.h"

using namespace std::chrono_literals;

namespace {

// Virtual time: a pause moves the clock on at once.
struct Pdf24Fixture : ::testing::Test {
  void SetUp() override {
    if (!MockHttpServer::tlsAvailable()) GTEST_SKIP() << "no TLS mocks in this build";
    // Marks the mock's loopback names as trusted test hosts, so the host rules accept them.
    // TearDown clears the override again so that later tests see the real settings.
    setEndpointOverrides({{"trusted_hosts", "127.0.0.1, localhost"}});
  }
  void TearDown() override {
    setEndpointOverrides({});
    // Ends any job a test has registered, such as the one started in the cancellation test.
    finishWork();
  }
  Pdf24Env env() {
    Pdf24Env e;
    // The clock is virtual: each pause is recorded in sleeps and moves the clock on by exactly
    // that amount, so waits take no real time and the deadline arithmetic can be checked exactly.
    e.now = [this] { return clock; };
    e.sleep = [this](std::chrono::milliseconds d) {
      sleeps.push_back(d);
      clock += d;
    };
    e.caFile = mock.http.caFile();
    e.siteRoot = mock.siteRoot();
    e.uploadHosts = std::vector<std::string>{mock.host()};
    return e;
  }
  std::string office(const std::string& name) {
    std::string p = dir.path() + "/" + name;
    // The content begins with the ZIP signature that Office files carry and is 17 bytes long,
    // which is the size the conversion start sends back.
    EXPECT_TRUE(writeFile(p, "PK\x03\x04 office bytes"));
    return p;
  }
  // Returns the mock's recorded requests for one client.php action, in the order they arrived.
  std::vector<MockPdf24::Seen> of(const std::string& action) {
    std::vector<MockPdf24::Seen> out;
    for (auto& s : mock.seen())
      if (s.action == action) out.push_back(s);
    return out;
  }

  MockPdf24 mock;
  TempDir dir;
  std::chrono::steady_clock::time_point clock{};
  std::vector<std::chrono::milliseconds> sleeps;
  PDFProgressLog progressLog;
};

}  // namespace

TEST_F(Pdf24Fixture, FirstHostRefusesSecondConvertsAndTheJobRunsWhereTheReplySays) {
  // Uploads to localhost are refused, so the first host set below fails and the second one takes
  // the file.
  mock.refuseUploadHosts = {"localhost"};
  // The three polls get these replies in order. The second has a blank after its colon, which
  // keeps it from matching as an error marker.
  mock.statusReplies = {R"({"status":"queued"})", R"({"status": "error"})", R"({"status":"done"})"};
  mock.notReadyDownloads = 1;  // 404 on the second poll, the PDF on the third
  mock.start();
  auto e = env();
  e.uploadHosts = std::vector<std::string>{mock.host("localhost"), mock.host()};
  // The name holds a double quote and an upper-case extension. The upload sends it as
  // re'port.PPTX, the lower-cased ".pptx" picks the presentation MIME type and the powerpointToPdf
  // page, and the progress messages keep the name as given.
  std::string path = office("re\"port.PPTX");

  // The file has index 1 of a job with 3 files, which sets the progress percentages checked below.
  auto pdf = pdf24ConvertOne(path, 1, 3, e);
  ASSERT_TRUE(pdf) << pdf.error().message();
  EXPECT_EQ(*pdf, mock.pdf);
  EXPECT_TRUE(mock.problems().empty()) << mock.problems().front();

  auto uploads = of("upload");
  ASSERT_EQ(uploads.size(), 2u);
  EXPECT_EQ(uploads[0].host, mock.host("localhost"));
  EXPECT_EQ(uploads[1].host, mock.host());
  auto file = uploads[1].files.find("file")->second;
  EXPECT_EQ(file.filename, "re'port.PPTX");
  EXPECT_EQ(file.content_type, "application/vnd.openxmlformats-officedocument.presentationml.presentation");
  EXPECT_EQ(file.content, "PK\x03\x04 office bytes");

  auto convert = of("convertToPdf");
  ASSERT_EQ(convert.size(), 1u);
  EXPECT_EQ(convert[0].host, mock.host());  // the reply named no host: the one that took the file
  EXPECT_EQ(convert[0].target, "/client.php?action=convertToPdf&srcPageId=powerpointToPdf");
  // The size 17 is the length of the file's bytes, and host is empty because the upload reply
  // named none.
  EXPECT_EQ(convert[0].body, R"({"files":[{"file":"up-1.bin","size":17,"ctime":"1700000000","host":"","name":"re'port.PPTX"}],"language":"en-US"})");

  auto polls = of("getStatus");
  ASSERT_EQ(polls.size(), 3u);  // " \"status\": \"error\"" with a blank is no error marker
  EXPECT_EQ(polls[0].body, "jobId=convertToPdf_job-7");
  auto downloads = of("downloadJobResult");
  // No download is tried on the first poll. The second poll's attempt gets a 404 and the third
  // gets the PDF. That makes two downloads and two 1.2 s pauses, one before each later poll.
  ASSERT_EQ(downloads.size(), 2u);
  EXPECT_EQ(downloads[0].target, "/client.php?action=downloadJobResult&jobId=convertToPdf_job-7&mode=download");
  EXPECT_EQ(sleeps, (std::vector<std::chrono::milliseconds>{1200ms, 1200ms}));

  auto progress = progressLog.records();
  ASSERT_EQ(progress.size(), 4u);
  EXPECT_EQ(progress[0].message, "re\"port.PPTX yuklandi. PDFga aylantirish boshlandi...");
  // With integer division this is 18 + 23 = 41.
  EXPECT_EQ(progress[0].percent, 18 + 70 / 3);
  EXPECT_EQ(progress[1].message, "re\"port.PPTX PDFga aylantirilmoqda...");
  EXPECT_EQ(progress[1].step, 2);
  // That is 28 + 20 = 48, at step 2.
  EXPECT_EQ(progress[1].percent, 28 + 60 / 3);
}

TEST_F(Pdf24Fixture, TheJobHostNamedByTheUploadReplyOnlyWhenItIsPDF24s) {
  struct Case {
    std::string replyHost, jobHost;
  };
  mock.start();
  // A reply host that is the mock's localhost is used even with blanks around it. A foreign name,
  // or one with "@" before a foreign name, falls back to the host that took the upload.
  for (const Case& c : {Case{mock.host("localhost"), mock.host("localhost")},
                        Case{"  " + mock.host("localhost") + " ", mock.host("localhost")},
                        Case{"evil.example", mock.host()},
                        Case{"127.0.0.1@evil.example", mock.host()}}) {
    mock.replyHost = c.replyHost;
    auto s = pdf24NewSession(env());
    ASSERT_TRUE(s);
    auto up = pdf24UploadOfficeFile(*s, office("a.docx"));
    ASSERT_TRUE(up) << up.error().message();
    EXPECT_EQ(up->JobHost, c.jobHost) << c.replyHost;
    // The reply's host text is kept exactly as received, blanks included, because it goes back in
    // the conversion start.
    EXPECT_EQ(up->Info.Host, c.replyHost);  // sent back as received
  }
}

TEST_F(Pdf24Fixture, StatusErrorMarkerEndsTheWaitAtOnce) {
  // An error marker nested in the reply ends the wait after one poll, and the error message
  // carries the raw body.
  mock.statusReplies = {R"({"job":{"State":"FAILED","msg":"bad file"}})"};
  mock.start();
  auto r = pdf24ConvertOne(office("a.xlsx"), 0, 1, env());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), R"(PDF24 konvertatsiya xatosi: {"job":{"State":"FAILED","msg":"bad file"}})");
  EXPECT_EQ(of("getStatus").size(), 1u);
  // An .xlsx file starts its job on the excelToPdf page.
  EXPECT_EQ(of("convertToPdf")[0].target, "/client.php?action=convertToPdf&srcPageId=excelToPdf");
}

TEST_F(Pdf24Fixture, AJobThatNeverFinishesEndsAtTheDeadline) {
  mock.statusReplies = {R"({"status":"working"})"};
  // This is large enough that no download in the test ever succeeds.
  mock.notReadyDownloads = 1 << 30;
  mock.start();
  Pdf24Env e = env();
  // A 6 s limit on the virtual clock gives the deadline after a few 1.2 s pauses rather than after
  // 150.
  e.waitLimit = 6s;
  auto r = pdf24ConvertOne(office("a.docx"), 0, 1, e);
  ASSERT_FALSE(r);
  // The message names 3 minutes even when the limit is shorter.
  EXPECT_EQ(r.error().message(), "PDF24 konvertatsiyasi 3 daqiqa ichida yakunlanmadi");
  EXPECT_EQ(of("getStatus").size(), 5u);  // 6 s of 1.2 s pauses
  // Downloads start from the second poll, so five polls give four attempts.
  EXPECT_EQ(of("downloadJobResult").size(), 4u);
  EXPECT_EQ(Pdf24Env{}.waitLimit, 180s);
}

TEST_F(Pdf24Fixture, DownloadsThatAreNoPDFOrCutAreErrors) {
  struct Case {
    std::string body, type;
    size_t limit;
    std::string error;  // empty: the body is the result
  };
  // The body is 2013 bytes long, and the error shows its first 700 bytes followed by "...".
  std::string html = "<html>" + std::string(2000, 'x') + "</html>";
  std::string big = "%PDF-1.4\n" + std::string(5000, 'p');
  // An application/pdf content type on its own does not make a result: the HTML body is rejected.
  // A 5009-byte PDF read with a 1000-byte limit is reported as cut, and white space before "%PDF-"
  // is accepted, with the body returned unchanged.
  for (const Case& c : {Case{html, "application/pdf", pdf24DownloadLimit, "PDF24 natijasi PDF emas: " + html.substr(0, 700) + "..."},
                        Case{big, "application/octet-stream", 1000,
                             "PDF24 natijasini yuklab bo‘lmadi: javob 1000 bayt chegarasiga yetdi"},
                        Case{"  \n" + big, "application/octet-stream", pdf24DownloadLimit, ""}}) {
    // Each case gets its own mock so that the served body and type can differ, and the environment
    // is pointed at that mock's certificate, root and host.
    MockPdf24 m;
    m.pdf = c.body;
    m.pdfType = c.type;
    m.start();
    Pdf24Env e = env();
    e.caFile = m.http.caFile();
    e.siteRoot = m.siteRoot();
    e.uploadHosts = std::vector<std::string>{m.host()};
    e.downloadLimit = c.limit;
    auto r = pdf24ConvertOne(office("a.docx"), 0, 1, e);
    if (c.error.empty()) {
      ASSERT_TRUE(r) << r.error().message();
      EXPECT_EQ(*r, c.body);
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().message(), c.error);
    }
  }
}

TEST_F(Pdf24Fixture, UploadAndConversionFailures) {
  mock.refuseUploadHosts = {"127.0.0.1"};
  mock.start();
  auto e = env();
  e.uploadHosts = std::vector<std::string>{"127.0.0.1:1", mock.host()};
  auto r = pdf24ConvertOne(office("a.docx"), 0, 1, e);
  ASSERT_FALSE(r);
  // Port 1 on the loopback address is not expected to answer, so the first host fails and the
  // refusal from the second host is the one reported.
  EXPECT_EQ(r.error().message(), "upload HTTP 503: busy");  // the last host's error

  // An empty host list fails before any upload is attempted.
  e.uploadHosts = std::vector<std::string>{};
  r = pdf24ConvertOne(office("a.docx"), 0, 1, e);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "PDF24 upload serveri topilmadi");

  // With only the unreachable host, the network failure itself is reported.
  e.uploadHosts = std::vector<std::string>{"127.0.0.1:1"};
  r = pdf24ConvertOne(office("a.docx"), 0, 1, e);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().message().starts_with("upload tarmoq xatosi: ")) << r.error().message();

  // A file that cannot be read fails the conversion.
  r = pdf24ConvertOne(dir.path() + "/missing.docx", 0, 1, env());
  EXPECT_FALSE(r);

  auto plain = env();
  plain.siteRoot = "http://tools.example.org";  // not https, not a test host
  EXPECT_FALSE(pdf24NewSession(plain));
}

TEST_F(Pdf24Fixture, ConversionStartReplies) {
  mock.start();
  auto s = pdf24NewSession(env());
  ASSERT_TRUE(s);
  pdf24FileInfo info{"f", 1, "c", "", "n"};
  // A job host that is only blanks is rejected before any request is sent.
  EXPECT_EQ(pdf24StartConvertJob(*s, "  ", ".docx", info).error().message(), "PDF24 server hosti topilmadi");
  // The job id is read from the mock's reply to the conversion start, and a .docx file uses the
  // wordToPdf page.
  auto id = pdf24StartConvertJob(*s, mock.host(), ".docx", info);
  ASSERT_TRUE(id);
  EXPECT_EQ(*id, "convertToPdf_job-7");
  EXPECT_EQ(of("convertToPdf").back().target, "/client.php?action=convertToPdf&srcPageId=wordToPdf");
}

TEST(Pdf24Replies, UploadInfo) {
  struct Case {
    const char* body;
    const char* file;  // nullptr: error
    int64_t size;
    const char* host;
    const char* name;
  };
  for (const Case& c : {
           Case{R"({"file":"a","size":5,"ctime":"t","host":"h","name":"n"})", "a", 5, "h", "n"},
           Case{R"({"FILE":"a","Size":5})", "a", 5, "", ""},  // a record: keys in any case
           Case{R"( [{"file":"b","size":7.9,"ctime":"t","host":"h2","name":"x.docx"}] )", "b", 7, "h2", "x.docx"},
           Case{R"({"data":{"files":[{"file":""},{"file":"c","size":"9","host":3}]}})", "c", 0, "", ""},
           // A field of the wrong type: not the record, so the search by the exact key decides.
           Case{R"({"file":"d","size":12.7,"host":"h"})", "d", 12, "h", ""},
           Case{R"({"file":"e","size":"12","name":"e.docx"})", "e", 0, "", "e.docx"},
           Case{R"({"FILE":"f","Size":"12"})", nullptr, 0, "", ""},
           Case{R"({"ok":true})", nullptr, 0, "", ""},
           Case{"not json", nullptr, 0, "", ""},
       }) {
    auto r = parsePDF24UploadInfo(c.body);
    if (!c.file) {
      EXPECT_FALSE(r) << c.body;
      continue;
    }
    ASSERT_TRUE(r) << c.body << ": " << r.error().message();
    EXPECT_EQ(r->File, c.file);
    EXPECT_EQ(r->Size, c.size) << c.body;
    EXPECT_EQ(r->Host, c.host) << c.body;
    EXPECT_EQ(r->Name, c.name) << c.body;
  }
  // Both errors quote the reply body after their sentence.
  EXPECT_EQ(parsePDF24UploadInfo("not json").error().message(), "PDF24 upload JSON noto‘g‘ri: not json");
  EXPECT_EQ(parsePDF24UploadInfo(R"({"ok":true})").error().message(),
            R"(PDF24 upload javobidan fayl ma’lumoti topilmadi: {"ok":true})");
}

TEST(Pdf24Replies, JobID) {
  struct Case {
    const char* body;
    const char* id;  // nullptr: none
  };
  // An id is "convertToPdf_" followed by letters, digits, "_" or "-", found anywhere in plain
  // text. "convertToPdf" with nothing after it, another prefix, or an empty body gives none.
  for (const Case& c : {Case{"job started: convertToPdf_Ab9_-x done", "convertToPdf_Ab9_-x"},
                        Case{R"({"jobId":"convertToPdf_1"})", "convertToPdf_1"},
                        Case{R"({"data":{"ID":"convertToPdf"}})", nullptr},
                        Case{R"({"jobId":"other_1"})", nullptr}, Case{"", nullptr}}) {
    auto id = parsePDF24JobID(c.body);
    if (c.id) {
      ASSERT_TRUE(id) << c.body;
      EXPECT_EQ(*id, c.id);
    } else {
      EXPECT_FALSE(id) << c.body;
    }
  }
  EXPECT_EQ(pdf24PageID(".pptx"), "powerpointToPdf");
  EXPECT_EQ(mimeForExt(".txt"), "text/plain");
  // Extensions outside the table, ".doc" among them, get the generic binary type.
  EXPECT_EQ(mimeForExt(".doc"), "application/octet-stream");
}

TEST_F(Pdf24Fixture, CancellingTheJobAbortsAStalledPollAndEndsTheWait) {
  // The mock holds each status reply, so the poll blocks until the job is stopped.
  mock.stallStatus = true;
  mock.start();
  // The job is registered so that stopWork from the other thread has something to cancel.
  ASSERT_TRUE(startWork("PDF: office", {}));
  std::thread canceller([this] {
    // Until the poll has come: the bound only ends a test whose poll never comes.
    for (int i = 0; i < 6000 && of("getStatus").empty(); ++i) std::this_thread::sleep_for(10ms);
    stopWork();
  });
  auto r = pdf24ConvertOne(office("a.docx"), 0, 1, env());
  // Releases the mock's stalled reply before joining, so the server side can finish.
  mock.stallStatus = false;
  canceller.join();
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is(ErrorKind::Cancelled)) << r.error().message();
  // The cancelled poll is the only one; no second poll follows the cancellation.
  EXPECT_EQ(of("getStatus").size(), 1u);
  EXPECT_TRUE(finishWork());
}
