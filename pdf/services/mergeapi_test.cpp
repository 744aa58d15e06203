// The merge API client against its loopback TLS mock.
#include "pdf/services/mergeapi.h"

#include <gtest/gtest.h>

#include "core/base/endpoints.h"
#include "tests/mock_mergeapi.h"

namespace {

struct MergeAPIFixture : ::testing::Test {
  void SetUp() override {
    if (!MockHttpServer::tlsAvailable()) GTEST_SKIP() << "no TLS mocks in this build";
    // The override lets the loopback mock's address pass the host checks; TearDown clears it so
    // later tests see the normal endpoints.
    setEndpointOverrides({{"trusted_hosts", "127.0.0.1"}});
  }
  void TearDown() override { setEndpointOverrides({}); }
  // The trailing "/" on the mock's address means every test also goes through mergeAPIAddress's
  // slash trimming.
  MergeAPIEnv env() { return {mock.http.caFile(), mock.address() + "/"}; }
  MockMergeAPI mock;
};

// pdfA is built with an explicit length of 12 so its NUL and 0xFF bytes are kept. This tests that
// binary content survives the base64 round trip, which a C-string constructor would cut at the
// NUL.
const std::string pdfA("%PDF-1.4 a\x00\xff", 12), pdfB = "%PDF-1.5 bb";

}  // namespace

TEST_F(MergeAPIFixture, JoinsInOrder) {
  mock.start();
  // pdfA appears twice, so both the output order and repeated inputs are checked against what the
  // mock received and joined.
  std::vector<std::string> in = {pdfA, pdfB, pdfA};
  auto r = mergePDFsTachytelic(in, env());
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(*r, MockMergeAPI::joined(in));
  EXPECT_EQ(mock.received(), in);
  EXPECT_TRUE(mock.problems().empty()) << mock.problems().front();
}

// Each call here must be settled before the network; both request counts staying at 0 show that.
TEST_F(MergeAPIFixture, ListsThatNeedNoRequest) {
  mock.start();
  EXPECT_EQ(mergePDFsTachytelic({}, env()).error().message(), "birlashtirish uchun PDF fayllar yo‘q");
  EXPECT_EQ(mergePDFsTachytelic({pdfA}, env()).value(), pdfA);
  EXPECT_EQ(mergePDFsTachytelic({pdfA, ""}, env()).error().message(), "bo‘sh PDF natijasi topildi");
  EXPECT_EQ(mock.requests(), 0);
  MergeAPIEnv none = env();
  // An empty address given in the env takes the place of the setting and so reads as not
  // configured.
  none.address = "";
  EXPECT_EQ(mergePDFsTachytelic({pdfA, pdfB}, none).error().message(), "birlashtirish serveri manzili sozlanmagan");
  MergeAPIEnv plain = env();
  plain.address = "http://merge.example.net";  // https only, but for a test host
  // Plain http to a host that is not trusted is refused by the address check, so the request count
  // stays 0.
  EXPECT_FALSE(mergePDFsTachytelic({pdfA, pdfB}, plain));
  EXPECT_EQ(mock.requests(), 0);
}

TEST_F(MergeAPIFixture, Replies) {
  struct Case {
    int status;
    std::string reply;
    size_t padding;
    std::string error;
  };
  std::string notPDF = R"({"MergedPdf":"aGVsbG8gd29ybGQ="})";  // "hello world"
  // Each case sets the mock's status, body and padding, then expects the exact error text. The
  // cases follow the order of the client's checks: HTTP status, JSON shape, field types, service
  // error, missing data, base64 and PDF content, and finally the size limit.
  for (const Case& c : {
           Case{500, "down", 0, "birlashtirish serveri HTTP 500 qaytardi: down"},
           Case{200, "[1]", 0, "birlashtirish serveridan noto‘g‘ri javob: [1]"},
           Case{200, "<html>", 0, "birlashtirish serveridan noto‘g‘ri javob: <html>"},
           // A field of the wrong type: the reply does not decode as its record.
           Case{200, R"({"MergedPdf":12,"Error":""})", 0, R"(birlashtirish serveridan noto‘g‘ri javob: {"MergedPdf":12,"Error":""})"},
           Case{200, R"({"MergedPdf":"","Error":{"code":5}})", 0,
                R"(birlashtirish serveridan noto‘g‘ri javob: {"MergedPdf":"","Error":{"code":5}})"},
           Case{200, R"({"MergedPdf":"","Error":"limit reached"})", 0, "limit reached"},
           Case{200, R"({"mergedpdf":"  ","error":" "})", 0, "birlashtirilgan PDF ma’lumoti kelmadi"},
           Case{200, R"({"MergedPdf":"***"})", 0, "birlashtirilgan PDFni dekodlab bo‘lmadi"},
           Case{200, notPDF, 0, "birlashtirish serveri PDF o‘rniga boshqa ma’lumot qaytardi"},
           Case{200, "", 2000, "birlashtirilgan PDF ma’lumoti kelmadi: javob 1000 bayt chegarasiga yetdi"},
       }) {
    mock.status = c.status;
    mock.reply = c.reply;
    mock.padding = c.padding;
    // The mock is started once on the first case, while its port is still 0; later cases only
    // change what it replies.
    if (!mock.http.port()) mock.start();
    auto e = env();
    // With a 1000-byte limit, 2000 bytes of padding make the reply cut, and the limit's number
    // appears in the message.
    if (c.padding) e.replyLimit = 1000;
    auto r = mergePDFsTachytelic({pdfA, pdfB}, e);
    ASSERT_FALSE(r) << c.reply;
    EXPECT_EQ(r.error().message(), c.error);
  }
}
