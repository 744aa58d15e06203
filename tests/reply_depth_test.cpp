// Every client's reply reader against a reply nested 100,000 levels deep: each walker over a
// parsed reply recurses once per level, so such a reply must be refused as unreadable, with
// the client's own words, before any walker sees it.
#include <gtest/gtest.h>

#include <functional>
#include <stop_token>
#include <string>

#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/base/strings.h"
#include "editor/sejda.h"
#include "pdf/services/folvex.h"
#include "pdf/services/ilove.h"
#include "pdf/services/mergeapi.h"
#include "pdf/services/pdf24.h"
#include "pdf/services/png2pdf.h"
#include "tests/mock_docservices.h"
#include "tests/mock_ilove.h"
#include "tests/mock_mergeapi.h"
#include "tests/mock_sejda.h"
#include "tests/mock_services.h"
#include "tests/test_env.h"
#include "text/docservice.h"
#include "text/services.h"

namespace {

constexpr size_t depth = 100000;

// [[[ ... inner ... ]]]
std::string deepArrays(std::string_view inner = "1") {
  return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

// {"key":{"key": ... "x" ... }}
std::string deepObjects(std::string_view key) {
  std::string open = "{\"" + std::string(key) + "\":";
  std::string s;
  s.reserve(depth * (open.size() + 1) + 3);
  for (size_t i = 0; i < depth; ++i) s += open;
  s += "\"x\"";
  s.append(depth, '}');
  return s;
}

std::string outcome(const Result<std::string>& r) { return r ? "ok: " + *r : r.error().message(); }
template <class T>
std::string outcome(const Result<T>& r) {
  return r ? "ok" : r.error().message();
}

// A whole Sejda run with the reply of one step replaced (the polls wait briefly).
std::string sejdaRun(const std::string& pdf, void (*use)(MockSejda&, const std::string&), const std::string& reply) {
  MockSejda mock;
  mock.useMock(std::chrono::milliseconds(300));
  use(mock, reply);
  pdfEditorOperation op;
  op.Kind = "replace";
  op.Page = 1;
  auto got = outcome(runSejdaPDFEdit(pdf, {op}));
  setEndpointOverrides({});
  return got;
}

struct Case {
  const char* client;
  std::string reply;
  std::function<std::string(const std::string& reply)> read;
  std::string want;  // what the client makes of it
};

}  // namespace

TEST(ReplyDepth, EveryClientRefusesADeepReplyInItsOwnWords) {
  const std::string arrays = deepArrays();
  const std::string pdfError = "{\"error\":" + arrays + "}";
  std::stop_source never;
  TempDir dir;
  const std::string pdf = dir.path() + "/sahifa.pdf";
  ASSERT_TRUE(writeFile(pdf, "%PDF-1.4\n%%EOF\n"));

  const Case cases[] = {
      {"spelling", arrays, [](const std::string& r) { return outcome(parseSpell(r)); },
       "Imlo xizmati JSON qaytarmadi"},
      {"grammar", arrays, [](const std::string& r) { return outcome(parseGrammar(r)); },
       "Grammatika xizmati JSON qaytarmadi"},
      {"OCR identity", arrays, [](const std::string& r) { return outcome(parseOCRSession(r, true)); },
       "OCR avtorizatsiya javobi noto‘g‘ri"},
      {"OCR", arrays,
       [&](const std::string& r) {
         MockTextServices mock;
         useMockTextEndpoints(mock);
         mock.reply("ocr", {200, r, {}, {}});
         auto c = newServices(mock.expect.SpellToken);
         c.OCRToken = mock.expect.OCRToken;
         auto got = outcome(c.OCR(never.get_token(), pdf));
         setEndpointOverrides({});
         return got;
       },
       "OCR xizmati JSON qaytarmadi"},
      {"document service", arrays,
       [](const std::string& r) {
         return outcome(parseAPIResponse(r, "application/json", "", 200, "https://doc.example"));
       },
       "serverdan noto‘g‘ri JSON javob: " + compact(arrays)},
      {"Tavrexa", deepObjects("result"),
       [&](const std::string& r) {
         DocServicesMock mock;
         mock.configureEndpoints();
         setDocServiceCAFile(mock.http().caFile());
         mock.textBody = r;
         auto got = outcome(translateText(never.get_token(), "matn", Direction::LatToCyr));
         setEndpointOverrides({});
         setDocServiceCAFile("");
         return got;
       },
       "Tavrexa javobi JSON emas"},
      {"merge API", arrays,
       [](const std::string& r) {
         if (!MockHttpServer::tlsAvailable()) return std::string("skipped");
         MockMergeAPI mock;
         mock.reply = r;
         mock.start();
         setEndpointOverrides({{"trusted_hosts", "127.0.0.1"}});
         auto got = outcome(mergePDFsTachytelic({"%PDF-a", "%PDF-b"}, {mock.http.caFile(), mock.address() + "/"}));
         setEndpointOverrides({});
         return got;
       },
       MockHttpServer::tlsAvailable() ? "birlashtirish serveridan noto‘g‘ri javob: " + compact(arrays) : "skipped"},
      {"PNG2PDF upload", arrays, [](const std::string& r) { return outcome(parsePNG2PDFUpload(r, "")); },
       "upload javobidan sessiya/fayl ID topilmadi: " + compact(arrays)},
      {"PNG2PDF status", pdfError, [](const std::string& r) { return outcome(decodePNG2PDFStatus(r)); },
       "status JSON noto‘g‘ri: " + compact(pdfError)},
      // Folvex reads a reply it cannot decode as text: the name is still found in it.
      {"Folvex upload", deepArrays("\"/tmp/s1234abc.pdf\""),
       [](const std::string& r) { return extractFolvexTmpName(r); }, "s1234abc.pdf"},
      {"Folvex result", arrays,
       [](const std::string& r) { return outcome(folvexDownloadFromResponse(HttpClient{}, r, FolvexEnv{})); },
       "Folvex natija manzilini aniqlab bo‘lmadi. Server javobi: " + compact(arrays)},
      {"PDF24 upload", arrays, [](const std::string& r) { return outcome(parsePDF24UploadInfo(r)); },
       "PDF24 upload JSON noto‘g‘ri: " + compact(arrays)},
      {"PDF24 job", arrays, [](const std::string& r) { return parsePDF24JobID(r).value_or("no job id"); },
       "no job id"},
      {"iLovePDF start", arrays,
       [](const std::string& r) {
         if (!MockHttpServer::tlsAvailable()) return std::string("skipped");
         MockILove mock;
         HttpClient client = mock.useMock();
         mock.startReply = r;
         auto got = outcome(iloveStartTask(client, "compress"));
         setEndpointOverrides({});
         return got;
       },
       MockHttpServer::tlsAvailable() ? "start javobi noto‘g‘ri: " + compact(arrays) : "skipped"},
      {"iLovePDF upload", arrays,
       [](const std::string& r) {
         if (!MockHttpServer::tlsAvailable()) return std::string("skipped");
         MockILove mock;
         HttpClient client = mock.useMock();
         mock.uploadReply = r;
         auto got = outcome(iloveUploadBytes(client, mock.url(""), "t1", "a.pdf", false, "%PDF-"));
         setEndpointOverrides({});
         return got;
       },
       MockHttpServer::tlsAvailable() ? "server_filename topilmadi: " + compact(arrays) : "skipped"},
      {"Sejda upload", arrays,
       [&](const std::string& r) {
         return sejdaRun(pdf, [](MockSejda& m, const std::string& r) { m.uploadReply = r; }, r);
       },
       "Sejda upload javobidan fayl identifikatori topilmadi: " + compact(arrays)},
      {"Sejda task", arrays,
       [&](const std::string& r) {
         return sejdaRun(pdf, [](MockSejda& m, const std::string& r) { m.taskReply = r; }, r);
       },
       "Sejda task ID topilmadi: " + compact(arrays)},
      // A poll that cannot be read is no answer: the wait goes on to its deadline.
      {"Sejda poll", deepObjects("url"),
       [&](const std::string& r) {
         return sejdaRun(pdf, [](MockSejda& m, const std::string& r) { m.stateReply = r; }, r);
       },
       "Sejda natija yuklash manzili 4 daqiqada topilmadi. Oxirgi holat: " + compact(deepObjects("url"))},
  };
  for (const auto& c : cases) EXPECT_EQ(c.read(c.reply), c.want) << c.client;
}
