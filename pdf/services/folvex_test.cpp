// The Folvex client against a loopback mock over TLS.
#include "pdf/services/folvex.h"

#include <gtest/gtest.h>

#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "pdf/services/pdfreply.h"
#include "tests/mock_folvex.h"
#include "tests/pdf_progress.h"

namespace {

// "%PDF-A" style inputs aside, the Cyrillic name keeps no characters and falls back to pdf. The
// temporary name comes from a nested key, a path's base name, or the raw text when it is not JSON,
// and is empty when none is found.
TEST(FolvexParts, FileIDAndTemporaryName) {
  EXPECT_EQ(folvexFileID(25000000, "hisobot 2024 (v2).pdf"), "25000000-hisobot2024v2pdf");
  EXPECT_EQ(folvexFileID(7, " [Привет] .pdf"), "7-pdfpdf");
  struct Case {
    std::string reply, want;
  } cases[] = {
      {R"({"a":{"TMP_FILENAME":"s1x.pdf"}})", "s1x.pdf"},
      {R"({"files":["/srv/up/s99file.pdf"]})", "s99file.pdf"},
      {R"(<p>saved s42_a-b.pdf</p>)", "s42_a-b.pdf"},
      {R"({"ok":true})", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(extractFolvexTmpName(c.reply), c.want) << c.reply;
}

class Folvex : public ::testing::Test {
 protected:
  // Every test is skipped when the build has no TLS mocks. Otherwise the mock is prepared for use
  // and env trusts the mock's CA file.
  void SetUp() override {
    if (!MockHttpServer::tlsAvailable()) GTEST_SKIP() << "no TLS mocks in this build";
    mock = std::make_unique<MockFolvex>();
    mock->useMock();
    env.caFile = mock->caFile();
  }
  // The mock must have recorded no failures, and the overrides are cleared so each test starts
  // from the defaults.
  void TearDown() override {
    if (mock) {
      EXPECT_EQ(mock->failures(), std::vector<std::string>{});
    }
    setEndpointOverrides({});
  }
  mergePDFFile file(const std::string& name, const std::string& content, int64_t key) {
    std::string path = dir.file(name);
    EXPECT_TRUE(writeFile(path, content));
    return {path, name, key, 2};
  }
  TempDir dir;
  std::unique_ptr<MockFolvex> mock;
  FolvexEnv env;
  PDFProgressLog progress;
};

// The pages alternate A1, B1, B2, A2, and the process data must keep that order with each file
// listed once. The progress values 5 and 22 come from the two uploads, and "6-Apdf" from the
// 6-byte file named A.
TEST_F(Folvex, PagesInUserOrderAndEachFileOnce) {
  auto a = file("A.pdf", "%PDF-A", 1), b = file("B.pdf", "%PDF-B", 2);
  auto r = runFolvexMerge({a, b}, {{1, "", "", 1}, {2, "", "", 1}, {2, "", "", 2}, {1, "", "", 2}}, env);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->Data, "%PDF-merged");
  EXPECT_EQ(r->Suggested, "A_birlashtirilgan.pdf");
  EXPECT_EQ(progress.percents(), (std::vector<int>{5, 22, 48, 88}));
  std::string data = mock->processData();
  // Re-dumping the parsed text must reproduce it, which holds only when keys were already sorted
  // at every level.
  EXPECT_EQ(data, nlohmann::json::parse(data).dump());  // keys sorted throughout
  auto j = nlohmann::json::parse(data);
  EXPECT_EQ(j["files"].size(), 2u);
  std::vector<std::string> order;
  for (const auto& p : j["pages"]) order.push_back(p["tmp_filename"].get<std::string>() + ":" + p["pagenumber"].get<std::string>());
  EXPECT_EQ(order, (std::vector<std::string>{"s10abc.pdf:1", "s20abc.pdf:1", "s20abc.pdf:2", "s10abc.pdf:2"}));
  EXPECT_EQ(j["isp"], 0);
  EXPECT_EQ(j["rp"], false);
  EXPECT_EQ(j["uid"], "u123");
  EXPECT_EQ(j["i"], "iii");
  EXPECT_EQ(j["files"][0]["fileId"], "6-Apdf");
  auto chunk = mock->chunks().at(0);
  EXPECT_EQ(chunk.FieldOrder, (std::vector<std::string>{"app_id", "uid", "checkPdfPassword", "flowChunkNumber",
                                                        "flowChunkSize", "flowCurrentChunkSize", "flowTotalSize",
                                                        "flowIdentifier", "flowFilename", "flowRelativePath",
                                                        "flowTotalChunks", "file"}));
}

// A 250000-byte file in 100000-byte chunks makes three chunks. Fields 4, 10 and 7 (flowChunkSize,
// flowTotalChunks, flowIdentifier in upload order) are the same on every chunk. Field 5 shows the
// last chunk's real 50000.
TEST_F(Folvex, LargeFileGoesInThreeChunks) {
  EXPECT_EQ(FolvexEnv{}.chunkSize, 10485760u);
  env.chunkSize = 100'000;  // the same split on smaller chunks
  mock->tmpAsPath = true;
  std::string big = "%PDF-" + std::string(250000 - 5, 'x');
  auto path = dir.file("big.pdf");
  ASSERT_TRUE(writeFile(path, big));
  HttpClient c = folvexMergeClient(env);
  auto up = folvexUploadPDF(c, path, env);
  ASSERT_TRUE(up) << up.error().message();
  EXPECT_EQ(up->FileID, "250000-bigpdf");
  EXPECT_EQ(up->TmpName, "s10abc.pdf");
  auto chunks = mock->chunks();
  ASSERT_EQ(chunks.size(), 3u);
  std::vector<size_t> sizes;
  for (const auto& ch : chunks) {
    sizes.push_back(ch.Bytes);
    EXPECT_EQ(ch.Fields[4], (std::pair<std::string, std::string>{"flowChunkSize", "100000"}));
    EXPECT_EQ(ch.Fields[10], (std::pair<std::string, std::string>{"flowTotalChunks", "3"}));
    EXPECT_EQ(ch.Fields[7].second, "250000-bigpdf");
  }
  EXPECT_EQ(sizes, (std::vector<size_t>{100000, 100000, 50000}));
  EXPECT_EQ(chunks[2].Fields[5].second, "50000");
}

// The last three GETs are the first three guessed addresses. The two path forms miss, the query
// with the escaped whole name finds the result, and the final progress is 97.
TEST_F(Folvex, ResultFoundThroughThePublicName) {
  mock->reply = MockFolvex::Reply::PublicName;
  auto a = file("A.pdf", "%PDF-A", 1);
  auto r = runFolvexMerge({a}, {{1, "", "", 1}}, env);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->Data, "%PDF-found /pdf/download?file=out%2Fr1.pdf");
  EXPECT_EQ(progress.percents().back(), 97);
  auto paths = mock->paths();
  std::vector<std::string> gets(paths.end() - 3, paths.end());
  EXPECT_EQ(gets, (std::vector<std::string>{"GET /pdf/download/r1.pdf", "GET /download/r1.pdf",
                                            "GET /pdf/download?file=out%2Fr1.pdf"}));
}

TEST_F(Folvex, ResultFoundThroughALinkInAPage) {
  mock->reply = MockFolvex::Reply::HTMLLink;
  auto a = file("A.pdf", "%PDF-A", 1);
  auto r = runFolvexMerge({a}, {{1, "", "", 1}}, env);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->Data, "%PDF-found /pdf/download/h7.pdf");
}

// Each link, whether another local TLS server, an outside host or a file URL, is refused by the
// host check. So every run ends in the address error, and the other server counts no hits.
TEST_F(Folvex, LinksOffTheProcessingHostAreNeverFetched) {
  MockHttpServer other(true);
  int hits = 0;
  other.server().Get(R"(.*)", [&](const httplib::Request&, httplib::Response& res) {
    ++hits;
    res.set_content("%PDF-elsewhere", "application/pdf");
  });
  other.start();
  waitUntilListening(other);
  for (std::string link : {other.url("/result.pdf"), std::string("https://evil.example/download/r.pdf"),
                           std::string("file:///etc/passwd.pdf")}) {
    mock->reply = MockFolvex::Reply::Foreign;
    mock->foreignLink = link;
    auto a = file("A.pdf", "%PDF-A", 1);
    auto r = runFolvexMerge({a}, {{1, "", "", 1}}, env);
    ASSERT_FALSE(r) << link;
    EXPECT_TRUE(r.error().message().starts_with("Folvex natija manzilini aniqlab bo‘lmadi. Server javobi: "));
  }
  EXPECT_EQ(hits, 0);
}

// A page with key 9 has no uploaded file. Then, with only the trusted hosts and the processing
// host set, folvex.site is reported as the first missing value.
TEST_F(Folvex, NotConfiguredAndMissingSources) {
  auto a = file("A.pdf", "%PDF-A", 1);
  auto lost = runFolvexMerge({a}, {{9, "", "", 1}}, env);
  EXPECT_EQ(lost.error().message(), "sahifa manbasi yuklanmagan");
  setEndpointOverrides({{"trusted_hosts", "127.0.0.1"}, {"folvex.host", mock->url("")}});
  auto r = runFolvexMerge({a}, {{1, "", "", 1}}, env);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "Folvex xizmati sozlanmagan: folvex.site qiymati ko‘rsatilmagan");
}

// An 8-byte limit cuts the processing reply, which must fail with the Cut kind.
TEST_F(Folvex, ProcessingReplyCutAtItsLimitIsAnError) {
  env.replyLimit = 8;
  auto a = file("A.pdf", "%PDF-A", 1);
  auto r = runFolvexMerge({a}, {{1, "", "", 1}}, env);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is(ErrorKind::Cut)) << r.error().message();
}

}  // namespace
