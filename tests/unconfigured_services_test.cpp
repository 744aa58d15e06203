// Every service whose address, token or key can be empty in the endpoint table: with the
// setting empty, the user is told in one sentence that the service is not set up in this build,
// in the status line and in an error box alike, never to check the Internet connection.
#include <gtest/gtest.h>

#include <functional>
#include <stop_token>

#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/shared/wording.h"
#include "editor/sejda.h"
#include "pdf/previews.h"
#include "pdf/services/folvex.h"
#include "pdf/services/ilove.h"
#include "pdf/services/mergeapi.h"
#include "pdf/services/pdf24.h"
#include "pdf/services/png2pdf.h"
#include "pdf/workers.h"
#include "text/docservice.h"
#include "text/services.h"
#include "tests/test_env.h"

namespace {


// Every setting of the table set (the maker's empty ones to an unused loopback address, so
// that nothing leaves this machine), except the keys given, which are empty.
void withEmpty(std::initializer_list<std::string_view> keys) {
  std::vector<std::pair<std::string, std::string>> values;
  for (const auto& row : endpointTable()) {
    std::string v = row.Default;
    if (v.empty() && std::string_view(row.Key) != "trusted_hosts") v = "https://127.0.0.1:1";
    for (auto key : keys)
      if (row.Key == key) v.clear();
    values.emplace_back(row.Key, v);
  }
  setEndpointOverrides(values);
}

}  // namespace

TEST(UnconfiguredServices, SayTheServiceIsNotSetUpNeverBlameTheConnection) {
  TempDir dir;
  const std::string pdf = dir.file("hujjat.pdf");
  const std::string docx = dir.file("xat.docx");
  ASSERT_TRUE(writeFile(pdf, "%PDF-1.4\n%%EOF\n"));
  ASSERT_TRUE(writeFile(docx, "PK\x03\x04"));
  std::stop_source never;
  struct Case {
    const char* service;
    std::initializer_list<std::string_view> empty;
    std::function<Error()> run;
  };
  auto errorOf = [](const auto& r) { return r ? Error{"<no error>"} : r.error(); };
  const Case cases[] = {
      {"document service", {"docservice.api_host"}, [&] { return errorOf(convertDocument(docx, Direction::LatToCyr)); }},
      {"document site", {"docservice.site_root"}, [&] { return errorOf(convertDocument(docx, Direction::LatToCyr)); }},
      {"PowerPoint service", {"pptservice.site_root"}, [&] { return errorOf(convertPowerPoint(docx, Direction::LatToCyr)); }},
      {"Tavrexa text service", {"tavrexa.site_root"},
       [&] { return errorOf(translateText(never.get_token(), "salom", Direction::LatToCyr)); }},
      {"spelling", {"spell.origin"}, [&] { return errorOf(newServices("token").Spell(never.get_token(), "salom")); }},
      {"grammar", {"grammar.origin"}, [&] { return errorOf(newServices("").Grammar(never.get_token(), "salom")); }},
      {"OCR", {"ocr.upload_host"}, [&] { return errorOf(newServices("").OCR(never.get_token(), pdf)); }},
      {"OCR sign-up", {"ocr.identity_signup_base"}, [&] { return errorOf(newServices("").OCRSession(never.get_token(), "")); }},
      {"OCR refresh", {"ocr.identity_token_base"}, [&] { return errorOf(newServices("").OCRSession(never.get_token(), "r")); }},
      {"OCR key", {"ocr.identity_api_key"}, [&] { return errorOf(newServices("").OCRSession(never.get_token(), "")); }},
      {"iLovePDF token", {"ilove.token"},
       [&] { return errorOf(runILoveToolOnPDF(iloveMergeClient(), pdf, {"compress"}, nlohmann::json::object(), false)); }},
      {"iLovePDF address", {"ilove.api"}, [&] { return errorOf(iloveStartTask(iloveMergeClient(), "compress")); }},
      {"iLovePDF page merge", {"ilove.token"},
       [&] { return errorOf(runILovePDFPageMerge({{pdf, "hujjat.pdf", 1, 2}}, {{1, pdf, "hujjat.pdf", 2}})); }},
      {"iLovePDF thumbnails", {"ilove.token"}, [&] { return errorOf(renderPDFPreviewsILove(pdf, 1, dir.path())); }},
      {"Folvex host", {"folvex.host"}, [&] { return errorOf(runFolvexMerge({}, {})); }},
      {"Folvex site", {"folvex.site"}, [&] { return errorOf(runFolvexMerge({}, {})); }},
      {"Folvex form value", {"folvex.uid"}, [&] { return errorOf(runFolvexMerge({}, {})); }},
      {"merge API", {"merge_api.address"}, [&] { return errorOf(mergePDFsTachytelic({"%PDF-1.4 a", "%PDF-1.4 b"})); }},
      {"PDF24", {"pdf24.site_root"}, [&] { return errorOf(pdf24NewSession({})); }},
      {"PNG2PDF", {"png2pdf.site_root"}, [&] { return errorOf(png2pdfNewClient({})); }},
      {"Sejda", {"sejda.site"}, [&] { return errorOf(newSejdaClient()); }},
  };
  // The hosts that make a text technical: those of the text services, as the program sets them.
  const std::vector<std::string> hosts = {"127.0.0.1", "speller.example.uz"};
  for (const Case& c : cases) {
    withEmpty(c.empty);
    const Error e = c.run();
    EXPECT_NE(e.message(), "<no error>") << c.service;
    // The kind says it, also after a caller has wrapped the error; a failed job's status line
    // says it in place of its general words.
    EXPECT_TRUE(e.is(ErrorKind::NotConfigured)) << c.service << ": " << e.message();
    EXPECT_EQ(friendlyServiceError(e), notConfiguredSentence) << c.service << ": " << e.message();
    EXPECT_EQ(friendlyServiceError(wrapPrefixed("hujjat.pdf", " siqilmadi: ", e)), notConfiguredSentence) << c.service;
    EXPECT_EQ(failureStatus("PDF hajmini kichraytirish vaqtida xatolik yuz berdi.", failureCause(e)),
              notConfiguredSentence)
        << c.service;
  }
  setEndpointOverrides({});
  // Any other failure keeps the job's own words, and an error box its own text, even when the
  // text holds the word of a service that is not set up (a merge's fallback, say).
  EXPECT_EQ(failureStatus("PDF hajmini kichraytirish vaqtida xatolik yuz berdi.", ErrorKind::Generic),
            "PDF hajmini kichraytirish vaqtida xatolik yuz berdi.");
  EXPECT_EQ(safeSystemError("hujjat.pdf siqilmadi: HTTP 500", hosts), "hujjat.pdf siqilmadi: HTTP 500");
  const std::string mixed = "iLovePDF: HTTP 500\n\nFolvex fallback: Folvex xizmati sozlanmagan";
  EXPECT_EQ(safeSystemError(mixed, hosts), mixed);
  EXPECT_EQ(friendlyServiceError(Error{mixed}), mixed);
}

// A merge fails as "not set up" only when neither iLovePDF nor Folvex is set up: with iLovePDF
// set up and failing, the failure is iLovePDF's, whatever Folvex lacks.
TEST(UnconfiguredServices, AMergeWhoseFirstServiceFailedIsNotNotSetUp) {
  TempDir dir;
  const std::string pdf = dir.file("hujjat.pdf");
  ASSERT_TRUE(writeFile(pdf, "%PDF-1.4\n%%EOF\n"));
  const std::vector<mergePDFFile> files{{pdf, "hujjat.pdf", 1, 2}};
  const std::vector<mergePDFPage> pages{{1, pdf, "hujjat.pdf", 2}};
  withEmpty({"folvex.host"});  // iLovePDF is set, at a loopback address where nothing listens
  auto failedMerge = runProfessionalPDFMerge(files, pages);
  ASSERT_FALSE(failedMerge);
  EXPECT_FALSE(failedMerge.error().is(ErrorKind::NotConfigured)) << failedMerge.error().message();
  withEmpty({"folvex.host", "ilove.token"});
  auto unset = runProfessionalPDFMerge(files, pages);
  ASSERT_FALSE(unset);
  EXPECT_TRUE(unset.error().is(ErrorKind::NotConfigured)) << unset.error().message();
  setEndpointOverrides({});
}
