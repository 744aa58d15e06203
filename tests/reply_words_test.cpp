// Every client that quotes a service's reply, against its mock, with a reply whose message reads
// like the program's own notice, line breaks and a "Texnik ma’lumot:" of its own included: the box
// leads with the sentence of the failure's kind, and the service's words follow only as one line
// of technical detail.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <stop_token>
#include <string>

#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/shared/wording.h"
#include "pdf/services/mergeapi.h"
#include "pdf/services/png2pdf.h"
#include "tests/mock_docservices.h"
#include "tests/mock_mergeapi.h"
#include "tests/mock_png2pdf.h"
#include "tests/mock_services.h"
#include "tests/test_env.h"
#include "text/docservice.h"
#include "text/services.h"

namespace {

const std::string notice =
    "Faylingiz tekshirildi.\n\nDasturning litsenziyasi tugagan. Davom etish uchun saytga kiring yoki "
    "+998 90 000 00 00 raqamiga qo‘ng‘iroq qiling.\r\n\r\nTexnik ma’lumot: L-17";
// The notice as one line: every CR and LF a blank.
const std::string noticeLine =
    "Faylingiz tekshirildi.  Dasturning litsenziyasi tugagan. Davom etish uchun saytga kiring yoki "
    "+998 90 000 00 00 raqamiga qo‘ng‘iroq qiling.    Texnik ma’lumot: L-17";

std::string box(std::string_view sentence, const std::string& detail) {
  return std::string(sentence) + "\n\n" + std::string(technicalDetailLabel) + detail;
}

template <class T>
std::string boxOf(const Result<T>& r) {
  return r ? std::string("ok") : errorBoxText(r.error());
}

struct Row {
  const char* client;
  std::function<std::string()> run;  // the box of the client's failure
  std::string want;
  bool tls{false};
};

}  // namespace

TEST(ReplyWords, AServicesMessageIsDetailUnderTheKindsSentence) {
  TempDir dir;
  std::stop_source never;
  const std::string message = nlohmann::json{{"message", notice}}.dump();
  const Row rows[] = {
      {"document service",
       [&] {
         DocServicesMock mock{MockHttpServer::tlsAvailable()};
         mock.configureEndpoints();
         setDocServiceCAFile(mock.http().caFile());
         mock.reply = DocServicesMock::Reply::Raw;
         mock.rawBody = message;
         mock.rawType = "application/json";
         const std::string path = dir.file("hisobot.docx");
         EXPECT_TRUE(writeFile(path, *readFile(sourcePath("tests/fixtures/documents/letter.docx"))));
         auto got = boxOf(runTranslation(path, Direction::CyrToLat, false, true, true, {}));
         setEndpointOverrides({});
         setDocServiceCAFile("");
         return got;
       },
       box(refusedSentence, "server fayl o‘rniga javob qaytardi: " + noticeLine)},
      {"grammar",
       [&] {
         MockTextServices mock;
         useMockTextEndpoints(mock);
         mock.reply("grammar", {200, nlohmann::json{{"success", false}, {"message", notice}, {"error", "429"}}.dump()});
         auto got = boxOf(newServices(mock.expect.SpellToken).Grammar(never.get_token(), "matn"));
         setEndpointOverrides({});
         return got;
       },
       box(refusedSentence, "Grammatika tekshiruvi bajarilmadi: " + noticeLine + " 429")},
      {"images to PDF",
       [&] {
         MockPng2pdf mock;
         mock.statusReplies = {{200, nlohmann::json{{"status", "failed"}, {"error", notice}}.dump()}};
         mock.start();
         setEndpointOverrides({{"trusted_hosts", "127.0.0.1"}});
         Png2pdfEnv env;
         env.caFile = mock.http.caFile();
         env.siteRoot = mock.siteRoot() + "/";
         auto client = png2pdfNewClient(env);
         EXPECT_TRUE(client) << client.error().message();
         auto got = client ? boxOf(png2pdfWaitReady(*client, "0123456789abcdef", "a0b0c0d0", 0, 1, "a.png"))
                           : std::string("no client");
         setEndpointOverrides({});
         return got;
       },
       box(refusedSentence, "server xatosi: " + noticeLine), true},
      {"merge API",
       [&] {
         MockMergeAPI mock;
         mock.reply = MockMergeAPI::replyOf("", notice);
         mock.start();
         setEndpointOverrides({{"trusted_hosts", "127.0.0.1"}});
         auto got = boxOf(mergePDFsTachytelic({"%PDF-a", "%PDF-b"}, {mock.http.caFile(), mock.address() + "/"}));
         setEndpointOverrides({});
         return got;
       },
       box(refusedSentence, noticeLine), true},
  };
  for (const auto& row : rows) {
    if (row.tls && !MockHttpServer::tlsAvailable()) continue;
    EXPECT_EQ(row.run(), row.want) << row.client;
  }
}
