// The iLovePDF client against a loopback mock over TLS, and the shared reply helpers.
#include "pdf/services/ilove.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/base/work.h"
#include "pdf/services/ilove_zip.h"
#include "pdf/services/pdfreply.h"
#include "tests/mock_ilove.h"
#include "tests/pdf_progress.h"

namespace {


// Leading white space before %PDF- still counts. The type helps only longer bodies: 10 bytes typed
// application/pdf fail, while 17 bytes with a mixed-case type and a parameter pass.
TEST(PDFReply, LooksLikePDF) {
  struct Case {
    std::string bytes, type;
    bool want;
  } cases[] = {
      {"%PDF-1.7\n...", "", true},
      {" \r\n\t%PDF-1.4", "text/html", true},
      {"0123456789", "application/pdf", false},            // too short to trust the type
      {"01234567890123456", "Application/PDF; x=1", true},  // 17 bytes
      {"<html>%PDF-</html>", "text/html", false},
      {"", "application/pdf", false},
  };
  for (const auto& c : cases) EXPECT_EQ(looksLikePDF(c.bytes, c.type), c.want) << c.bytes;
}

// Keys match without regard to case. An empty text is skipped for a deeper match, a number is
// never a match, and arrays are searched too.
TEST(PDFReply, FindJSONValueSearchesDepthFirstAndSkipsEmptyTexts) {
  auto j = nlohmann::json::parse(R"({"a":[{"x":1},{"Server_FileName":""},{"deep":{"SERVER_FILENAME":"sf9"}}]})");
  EXPECT_EQ(findJSONValue(j, "server_filename"), "sf9");
  EXPECT_EQ(findJSONValue(nlohmann::json::parse(R"({"server_filename":7})"), "server_filename"), "");
  EXPECT_EQ(findJSONValue(nlohmann::json::parse(R"(["a",{"k":"v"}])"), "K"), "v");
}

// An empty list or a blank stem gives the default name; a stem keeps its inner dots and its
// leading spaces.
TEST(PDFReply, MergeSuggestedName) {
  EXPECT_EQ(mergeSuggestedName({}), "PDF_birlashtirilgan.pdf");
  EXPECT_EQ(mergeSuggestedName({{"/x/hisobot.v2.pdf", "hisobot.v2.pdf", 1, 1}}), "hisobot.v2_birlashtirilgan.pdf");
  EXPECT_EQ(mergeSuggestedName({{"/x/ .pdf", " .pdf", 1, 1}}), "PDF_birlashtirilgan.pdf");
  EXPECT_EQ(mergeSuggestedName({{"/x/ a b.pdf", " a b.pdf", 1, 1}}), " a b_birlashtirilgan.pdf");
}

// Subdomains of an own host pass; lookalike prefixes, lookalike suffixes and non-https schemes
// fail. Plain http passes only for a host in trusted_hosts, never for its subdomains, and no
// longer once the overrides are cleared.
TEST(PDFReply, ServiceAddressesAreHttpsOnOwnHostsOnly) {
  setEndpointOverrides({{"trusted_hosts", "127.0.0.1"}});
  std::vector<std::string> own = {"ilovepdf.com"};
  EXPECT_TRUE(serviceAddressOK("https://api11.ilovepdf.com/v1", own, "x"));
  EXPECT_TRUE(serviceAddressOK("https://ilovepdf.com", own, "x"));
  EXPECT_FALSE(serviceAddressOK("http://api11.ilovepdf.com/v1", own, "x"));
  EXPECT_FALSE(serviceAddressOK("https://ilovepdf.com.evil.net", own, "x"));
  EXPECT_FALSE(serviceAddressOK("https://evilovepdf.com", own, "x"));
  EXPECT_FALSE(serviceAddressOK("ftp://ilovepdf.com/x", own, "x"));
  EXPECT_TRUE(serviceAddressOK("http://127.0.0.1:8080/x", own, "x"));  // a trusted test host
  EXPECT_FALSE(serviceAddressOK("http://a.127.0.0.1/x", own, "x"));
  setEndpointOverrides({});
  EXPECT_FALSE(serviceAddressOK("http://127.0.0.1:8080/x", own, "x"));
}

class ILove : public ::testing::Test {
 protected:
  // Every test uses the mock's client, and its CA file reaches the merge's own client through env.
  void SetUp() override {
    if (!MockHttpServer::tlsAvailable()) GTEST_SKIP() << "no TLS mocks in this build";
    mock = std::make_unique<MockILove>();
    client = mock->useMock();
    env.caFile = mock->caFile();
  }
  // The mock's recorded failures must be empty after each test. Overrides are cleared so no
  // setting leaks into the next test.
  void TearDown() override {
    if (mock) {
      EXPECT_EQ(mock->failures(), std::vector<std::string>{});
    }
    setEndpointOverrides({});
  }
  // Writes the content into the temp dir and returns a file record with the given key and page
  // count; a count of 0 leaves the size unknown.
  mergePDFFile file(const std::string& name, const std::string& content, int64_t key, int64_t pages) {
    std::string path = dir.file(name);
    EXPECT_TRUE(writeFile(path, content));
    return {path, name, key, pages};
  }
  // The label "name #n" is the text the missing-file error quotes.
  static mergePDFPage page(const mergePDFFile& f, int64_t n) {
    return {f.Key, f.Path, f.Name + " #" + std::to_string(n), n};
  }
  // Counts recorded "METHOD path" entries that contain the text.
  int count(const std::string& what) {
    int n = 0;
    for (const auto& p : mock->paths()) n += p.find(what) != std::string::npos;
    return n;
  }
  TempDir dir;
  std::unique_ptr<MockILove> mock;
  HttpClient client;
  ILoveEnv env;
};

// Pages 1..3 of a 3-page file form one whole run. Progress shows only the run step (5) and the
// single-segment finish (96).
TEST_F(ILove, WholeFileInOrderIsTakenFromDiskWithoutARequest) {
  PDFProgressLog progress;
  auto a = file("hisobot.pdf", "%PDF-A", 1, 3);
  auto r = runILovePDFPageMerge({a}, {page(a, 1), page(a, 2), page(a, 3)}, env);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->Data, "%PDF-A");
  EXPECT_EQ(r->Suggested, "hisobot_birlashtirilgan.pdf");
  EXPECT_TRUE(mock->paths().empty());
  EXPECT_EQ(progress.percents(), (std::vector<int>{5, 96}));
}

// A single cut run needs one split and no merge task, and the page order 5,3,4 reaches the split
// ranges unchanged.
TEST_F(ILove, OneRunIsCutBySplitAlone) {
  PDFProgressLog progress;
  auto a = file("a.pdf", "%PDF-A", 1, 0);  // page count unknown: even 1..3 is cut
  auto r = runILovePDFPageMerge({a}, {page(a, 1), page(a, 2), page(a, 3)}, env);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->Data, "\r\n  %PDF-split[%PDF-A|1,2,3]");  // leading white space kept as received
  auto b = file("b.pdf", "%PDF-B", 2, 5);
  r = runILovePDFPageMerge({b}, {page(b, 5), page(b, 3), page(b, 4)}, env);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->Data, "\r\n  %PDF-split[%PDF-B|5,3,4]");
  EXPECT_EQ(count("/v1/start/merge"), 0);
  EXPECT_EQ(progress.percents().back(), 96);
}

// Expected progress: the runs at 5 + j*55/3 give 5, 23 and 41, then 68 before the merge, the
// uploads at 68 + a*18/3 give 68, 74 and 80, then 97. So records()[3] is the merge message.
TEST_F(ILove, InterleavedPagesGiveThreeSplitsJoinedInOrder) {
  PDFProgressLog progress;
  mock->download = MockILove::Download::PDF;
  auto a = file("A.pdf", "%PDF-A", 1, 2), b = file("B.pdf", "%PDF-B", 2, 2);
  auto r = runILovePDFPageMerge({a, b}, {page(a, 1), page(b, 1), page(a, 2)}, env);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->Data, "\r\n  %PDF-merge[\r\n  %PDF-split[%PDF-A|1]+\r\n  %PDF-split[%PDF-B|1]+\r\n  %PDF-split[%PDF-A|2]]");
  EXPECT_EQ(r->Suggested, "A_birlashtirilgan.pdf");
  EXPECT_EQ(count("/v1/start/split"), 3);
  EXPECT_EQ(count("/v1/start/merge"), 1);
  std::vector<std::string> mergeNames;
  bool merging = false;
  for (const auto& x : mock->exchanges()) {
    if (x.Path == "/v1/start/merge") merging = true;
    if (merging && x.Path == "/v1/upload") mergeNames.push_back(x.FileName);
    // Without preview, each upload carries only the five base fields, with the file last.
    if (x.Path == "/v1/upload") {
      EXPECT_EQ(x.FileType, "application/pdf");
      EXPECT_EQ(x.FieldOrder, (std::vector<std::string>{"name", "chunk", "chunks", "task", "file"}));
      EXPECT_EQ(x.Fields.find("chunks")->second, "1");
    }
    if (x.Path == "/v1/process") {
      // Keys sorted: the body is exactly its own sorted re-encoding.
      EXPECT_EQ(x.Body, nlohmann::json::parse(x.Body).dump());
      auto j = nlohmann::json::parse(x.Body);
      if (j["tool"] == "split") {
        EXPECT_EQ(j["split_mode"], "ranges");
        EXPECT_EQ(j["merge_after"], true);
      }
    }
  }
  EXPECT_EQ(mergeNames, (std::vector<std::string>{"segment_001.pdf", "segment_002.pdf", "segment_003.pdf"}));
  EXPECT_EQ(progress.percents(), (std::vector<int>{5, 23, 41, 68, 68, 74, 80, 97}));
  EXPECT_EQ(progress.records()[3].message, "3 ta sahifa segmenti bitta PDFga birlashtirilmoqda...");
}

// Both runs are whole, so no split happens and each file is uploaded under its own name. The
// double quotes in the second name arrive as single quotes.
TEST_F(ILove, TwoWholeFilesAreUploadedUnderTheirNames) {
  auto a = file("A.pdf", "%PDF-A", 1, 1), b = file("B \"x\".pdf", "%PDF-B", 2, 1);
  auto r = runILovePDFPageMerge({a, b}, {page(a, 1), page(b, 1)}, env);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->Data, "\r\n  %PDF-merge[%PDF-A+%PDF-B]");
  EXPECT_EQ(count("split"), 0);
  std::vector<std::string> names;
  for (const auto& x : mock->exchanges())
    if (x.Path == "/v1/upload") names.push_back(x.FileName);
  EXPECT_EQ(names, (std::vector<std::string>{"A.pdf", "B 'x'.pdf"}));
}

// A 500 from the first start URL moves to the "/eu" URL. The mock names its server without a
// scheme.
TEST_F(ILove, StartFallsBackToEuAndAddsTheScheme) {
  mock->firstStartStatus = 500;
  auto t = iloveStartTask(client, "compress", env);
  ASSERT_TRUE(t) << t.error().message();
  EXPECT_EQ(t->Task, "eu1");
  EXPECT_EQ(t->Server, mock->url(""));  // "127.0.0.1:port" got "https://"
  EXPECT_EQ(mock->paths(), (std::vector<std::string>{"GET /v1/start/compress", "GET /v1/start/compress/eu"}));
}

// A start reply that does not decode as its record, a field of the wrong type included, is
// "start javobi noto‘g‘ri"; one that decodes without a server or task is the other error.
TEST_F(ILove, StartRepliesThatDoNotDecode) {
  struct Case {
    std::string reply, error;
  };
  // The first three replies fail decoding. The null server decodes and then fails the emptiness
  // check.
  for (const Case& c : {
           Case{R"({"server":7,"task":"t1"})", R"(start javobi noto‘g‘ri: {"server":7,"task":"t1"})"},
           Case{R"({"server":"s","task":["t1"]})", R"(start javobi noto‘g‘ri: {"server":"s","task":["t1"]})"},
           Case{R"(["s","t"])", R"(start javobi noto‘g‘ri: ["s","t"])"},
           Case{R"({"server":null,"task":"t1"})", R"(server yoki task olinmadi: {"server":null,"task":"t1"})"},
       }) {
    mock->startReply = c.reply;
    auto t = iloveStartTask(client, "compress", env);
    ASSERT_FALSE(t) << c.reply;
    EXPECT_EQ(t.error().message(), c.error);
  }
}

TEST_F(ILove, StartReplyNamingAnotherHostIsRefusedBeforeTheTokenGoesThere) {
  // A foreign host and an own host over plain http are both refused before any upload.
  for (std::string server : {"api9.evil.example", "http://api9.ilovepdf.com"}) {
    mock->startServer = server;
    auto t = iloveStartTask(client, "split", env);
    ASSERT_FALSE(t);
    EXPECT_NE(t.error().message().find("iLovePDF serveri"), std::string::npos) << t.error().message();
  }
  // Uploads never reach a server that the settings do not own.
  auto up = iloveUploadBytes(client, "https://api9.evil.example", "t", "a.pdf", false, "%PDF-", env);
  ASSERT_FALSE(up);
  EXPECT_EQ(count("/v1/upload"), 0);
}

// The override sets the API base but no token, so the start fails with no request made.
TEST_F(ILove, NotConfiguredWithoutToken) {
  setEndpointOverrides({{"trusted_hosts", "127.0.0.1"}, {"ilove.api", mock->url("")}});
  auto t = iloveStartTask(client, "split", env);
  ASSERT_FALSE(t);
  EXPECT_EQ(t.error().message(), "iLovePDF xizmati sozlanmagan: kirish tokeni ko‘rsatilmagan");
  EXPECT_TRUE(mock->paths().empty());
}

TEST_F(ILove, UploadFindsANestedServerFilenameAndSendsPreviewFields) {
  // The mock nests server_filename, so findJSONValue supplies it. Preview adds five fields before
  // the file part.
  mock->uploadNested = true;
  auto sf = iloveUploadBytes(client, mock->url("/"), "t1", "a.pdf", true, "%PDF-", env);
  ASSERT_TRUE(sf) << sf.error().message();
  EXPECT_EQ(*sf, "sf1");
  EXPECT_EQ(mock->exchanges().at(0).FieldOrder,
            (std::vector<std::string>{"name", "chunk", "chunks", "task", "preview", "pdfinfo", "pdfforms",
                                      "pdfresetforms", "v", "file"}));
}

// Page 2 of a 2-page file is not whole, so it goes to split, and the process error comes back
// prefixed with the file name. An empty page list and a page keyed 99 fail before any request.
TEST_F(ILove, FailuresCarryTheirStatusAndBody) {
  auto a = file("A.pdf", "%PDF-A", 1, 2);
  mock->processStatus = 400;
  mock->processBody = R"({"error":{"message":"bad ranges"}})";
  auto r = runILovePDFPageMerge({a}, {page(a, 2)}, env);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "A.pdf sahifalarini tayyorlashda xatolik: process HTTP 400: " + mock->processBody);
  mock->processStatus = 200;
  mock->uploadStatus = 413;
  auto up = iloveUploadBytes(client, mock->url(""), "t", "a.pdf", false, "%PDF-", env);
  ASSERT_FALSE(up);
  EXPECT_EQ(up.error().message(), "upload HTTP 413: upload refused");
  mock->downloadStatus = 500;
  auto d = iloveDownloadPDF(client, mock->url(""), "t9", env);
  ASSERT_FALSE(d);
  EXPECT_EQ(d.error().message(), "download HTTP 500: no such task");
  auto empty = runILovePDFPageMerge({a}, {}, env);
  EXPECT_EQ(empty.error().message(), "birlashtirish uchun sahifalar yo‘q");
  auto lost = runILovePDFPageMerge({a}, {{99, "", "X #1", 1}}, env);
  EXPECT_EQ(lost.error().message(), "X #1 sahifasining manba PDF fayli topilmadi");
}

// The archive with the uncompressed size of its first entry rewritten, in the local header and
// in the central directory, as a hostile sender would.
std::string withDeclaredSize(std::string zip, uint32_t size) {
  // Writes size little-endian into the uncompressed-size field at offset 22 of the local header
  // and offset 24 of the last central directory header. In a one-entry archive both belong to the
  // same entry.
  auto put = [&](size_t at) {
    for (int i = 0; i < 4; ++i) zip[at + i] = char((size >> (8 * i)) & 0xFF);
  };
  put(22);
  put(zip.rfind(std::string("PK\x01\x02", 4)) + 24);
  return zip;
}

// The entry is 9 bytes plus 2 MiB. A limit one byte below fails with Cut, and a false declared
// size of 1000 changes nothing. A 1 MiB limit fails even though the declared size fits.
TEST(ILoveZip, APDFEntryIsTakenWholeOrNotAtAll) {
  const std::string pdf = "%PDF-1.7\n" + std::string(2 << 20, 'x');
  const std::string zip = makeTestZip({{"big.pdf", pdf}});
  const std::string lying = withDeclaredSize(zip, 1000);
  struct Case {
    const char* name;
    std::string archive;
    size_t entryLimit;
    std::string want;  // the PDF, or the error
  };
  const Case cases[] = {
      {"within the limit", zip, pdf.size(), pdf},
      {"one byte over", zip, pdf.size() - 1,
       "big.pdf " + std::to_string(pdf.size() - 1) + " bayt chegarasiga yetdi: natija to‘liq yuklab olinmadi"},
      // The archive claims 1000 bytes: the entry still comes whole, never cut at the claim.
      {"declared smaller than it is", lying, pdf.size(), pdf},
      {"declared small, over the limit", lying, 1 << 20,
       "big.pdf 1048576 bayt chegarasiga yetdi: natija to‘liq yuklab olinmadi"},
  };
  for (const auto& c : cases) {
    auto got = firstPDFInZip(c.archive, c.entryLimit);
    if (got) {
      EXPECT_TRUE(*got == c.want) << c.name << ": " << got->size() << " bytes";
    } else {
      EXPECT_EQ(got.error().message(), c.want) << c.name;
      EXPECT_TRUE(got.error().is(ErrorKind::Cut)) << c.name;
    }
  }
}

// 10.pdf wins because it is the first PDF entry in archive order. readme.txt is passed over
// although its bytes begin with %PDF-, and so are the short 1.pdf and the HTML merged.pdf.
TEST_F(ILove, ZipReplyGivesTheFirstPDFEntryInArchiveOrder) {
  mock->download = MockILove::Download::Zip;
  mock->zipEntries = {{"readme.txt", "%PDF-not a pdf entry"},
                      {"1.pdf", "0123456789"},
                      {"merged.pdf", "<!DOCTYPE html><html><body>502 Bad Gateway</body></html>"},
                      {"10.pdf", "%PDF-ten"},
                      {"11.pdf", "%PDF-eleven"},
                      {"2.pdf", "%PDF-two"}};
  auto d = iloveDownloadPDF(client, mock->url(""), "t", env);
  ASSERT_TRUE(d) << d.error().message();
  EXPECT_EQ(*d, "%PDF-ten");
  // The raw download hands the archive over untouched, with its type.
  auto raw = iloveDownloadRaw(client, mock->url(""), "t", env);
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->Data, makeTestZip(mock->zipEntries));
  EXPECT_EQ(raw->ContentType, "application/zip");
  // No entry whose bytes are a PDF, whatever the names say: no result.
  for (const auto& entries : std::vector<std::vector<std::pair<std::string, std::string>>>{
           {{"a.txt", "hello"}},
           {{"merged.pdf", "<!DOCTYPE html><html><body>502 Bad Gateway</body></html>"}},
           {{"merged.pdf", std::string(64, 'x')}, {"b.PDF", " \n%PDF"}}}) {
    mock->zipEntries = entries;
    d = iloveDownloadPDF(client, mock->url(""), "t", env);
    ASSERT_FALSE(d) << entries[0].first;
    EXPECT_TRUE(d.error().message().starts_with("PDF o‘rniga noma’lum javob olindi: PK")) << d.error().message();
  }
}

// A 10-byte non-PDF is an unknown reply. A big body over a 1024-byte limit is a Cut error for both
// the PDF and the raw download.
TEST_F(ILove, ShortOrCutDownloadsAreNoResult) {
  mock->download = MockILove::Download::NotPDF;
  auto d = iloveDownloadPDF(client, mock->url(""), "t", env);
  ASSERT_FALSE(d);
  EXPECT_EQ(d.error().message(), "PDF o‘rniga noma’lum javob olindi: 0123456789");
  mock->download = MockILove::Download::Big;
  env.downloadPDFLimit = env.downloadRawLimit = 1024;
  d = iloveDownloadPDF(client, mock->url(""), "t", env);
  ASSERT_FALSE(d);
  EXPECT_TRUE(d.error().is(ErrorKind::Cut));
  EXPECT_EQ(d.error().message(), "download javobi 1024 bayt chegarasiga yetdi: natija to‘liq yuklab olinmadi");
  EXPECT_FALSE(iloveDownloadRaw(client, mock->url(""), "t", env));
}

// The process body shows the option merged in and the keys sorted.
TEST_F(ILove, ToolRunnerCopiesOptionsAndReturnsTheRawResult) {
  auto a = file("kitob.pdf", "%PDF-K", 1, 1);
  auto r = runILoveToolOnPDF(client, a.Path, {"compress"}, {{"compression_level", "extreme"}}, false, env);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->Data, "\r\n  %PDF-compress[%PDF-K]");
  EXPECT_EQ(r->ContentType, "application/pdf");
  for (const auto& x : mock->exchanges()) {
    if (x.Path != "/v1/process") continue;
    EXPECT_EQ(x.Body, R"({"compression_level":"extreme","files":[{"filename":"kitob.pdf","server_filename":"sf1"}],)"
                        R"("task":"t1","tool":"compress"})");
  }
  auto none = runILoveToolOnPDF(client, a.Path, {}, nlohmann::json::object(), false, env);
  EXPECT_EQ(none.error().message(), "iLovePDF vositasi topilmadi");
  // Every tool failing gives the last error.
  mock->uploadStatus = 500;
  auto bad = runILoveToolOnPDF(client, a.Path, {"pdfjpg", "compress"}, {{"pdfjpg_mode", "pages"}}, true, env);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "upload HTTP 500: upload refused");
  EXPECT_EQ(count("/v1/start/pdfjpg"), 1);
}

// The canceller waits until the mock reports the download stalled, then cancels the registered job
// under workMu. The blocked read then returns Cancelled.
TEST_F(ILove, CancellingTheJobAbortsAStalledDownload) {
  mock->download = MockILove::Download::Stall;
  ASSERT_TRUE(startWork("PDF: Birlashtirish", {}));
  std::thread canceller([&] {
    while (!mock->stalled) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::lock_guard lock(workMu);
    workState->cancel();
  });
  auto d = iloveDownloadPDF(client, mock->url(""), "t", env);
  canceller.join();
  finishWork();
  ASSERT_FALSE(d);
  EXPECT_TRUE(d.error().is(ErrorKind::Cancelled)) << d.error().message();
}

}  // namespace
