/*
 * Tests the document-service layer in two groups. The first group checks the pure helpers
 * directly: the file-type table, output names, URL resolution and reply parsing. The second group
 * runs the network paths against a DocServicesMock whose endpoints SetUp installs and whose CA
 * file the service is pointed at. Each mock test sets `mock.reply`, and sometimes the raw body and
 * type, before calling a conversion. It then compares the result with the local engine's output or
 * with an exact error message. TearDown resets the overrides and CA file and fails the test if the
 * mock logged problems.
 */
#include "text/docservice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/shared/messages.h"
#include "core/shared/window_state.h"
#include "core/base/work.h"
#include "tests/fake_window.h"
#include "core/base/strings.h"
#include "tests/mock_docservices.h"
#include "text/engine/document.h"
#include "text/filejob.h"
#include "text/translate.h"

namespace {

// Each supported extension has a type name, a PowerPoint flag and a field value per direction.
// Only PowerPoint uses the cyr2lat/lat2cyr pair; the others use latin/cyril.
TEST(DocService, FileTypesAndFieldValues) {
  struct Case {
    const char* ext;
    const char* type;
    bool ppt;
    const char* toLatin;
    const char* toCyrillic;
  };
  for (const Case& c : {Case{".txt", "TXT", false, "latin", "cyril"}, Case{".docx", "Word", false, "latin", "cyril"},
                        Case{".xlsx", "Excel", false, "latin", "cyril"},
                        Case{".pptx", "PowerPoint", true, "cyr2lat", "lat2cyr"}}) {
    const DocFileType* t = docFileType(c.ext);
    ASSERT_NE(t, nullptr) << c.ext;
    EXPECT_EQ(t->TypeName, c.type);
    EXPECT_EQ(t->PowerPoint, c.ppt);
    EXPECT_EQ(docFieldValue(*t, Direction::CyrToLat), c.toLatin);
    EXPECT_EQ(docFieldValue(*t, Direction::LatToCyr), c.toCyrillic);
  }
  // An unknown extension has no type, yet its content type still falls back to the generic binary
  // one.
  EXPECT_EQ(docFileType(".pdf"), nullptr);
  EXPECT_EQ(docContentType(".pdf"), "application/octet-stream");
  EXPECT_EQ(docContentType(".txt"), "text/plain");
}

// The suffix goes before the last dot of the file name alone, and the directory part is dropped
// whatever its separator. For example, "x.tar.txt" gives "x.tar_kirill.txt", while "C:\a.b\noext"
// has no extension and gives "noext_lotin".
TEST(DocService, SuggestedOutputName) {
  EXPECT_EQ(suggestedOutputName("C:\\Hujjat\\Report.docx", Direction::CyrToLat), "Report_lotin.docx");
  EXPECT_EQ(suggestedOutputName("/home/u/REPORT.DOCX", Direction::LatToCyr), "REPORT_kirill.DOCX");
  EXPECT_EQ(suggestedOutputName("C:\\a.b\\noext", Direction::CyrToLat), "noext_lotin");
  EXPECT_EQ(suggestedOutputName("x.tar.txt", Direction::LatToCyr), "x.tar_kirill.txt");
}

// In these cases a relative reference replaces the last segment of the base path, "../" climbs
// from /a/ to the root and keeps the query, and surrounding whitespace is trimmed. A
// scheme-relative reference borrows the base's scheme, and an unparsable base returns the
// reference unchanged.
TEST(DocService, ResolveURL) {
  struct Case {
    const char* base;
    const char* ref;
    const char* want;
  };
  for (const Case& c : {
           Case{"https://api.example/", "/files/1.docx", "https://api.example/files/1.docx"},
           Case{"https://api.example/a/b", "c.docx", "https://api.example/a/c.docx"},
           Case{"https://api.example/a/b", "../c?x=1", "https://api.example/c?x=1"},
           Case{"https://api.example/", "  http://cdn.example/r.docx \n", "http://cdn.example/r.docx"},
           Case{"https://api.example/", "//cdn.example/r", "https://cdn.example/r"},
           Case{"https://api.example/", "ftp://x.example/r", "ftp://x.example/r"},
           Case{"not a url", "/files/1", "/files/1"},
       })
    EXPECT_EQ(resolveURL(c.base, c.ref), c.want) << c.base << " + " << c.ref;
}

// A bare JSON string is the result itself, and "result" is looked for at the top and inside
// "data". A non-string "result" falls through to "translation", and keys match case-sensitively.
// An array or a number gives no result.
TEST(DocService, TavrexaResult) {
  struct Case {
    const char* json;
    std::optional<std::string> want;
  };
  for (const Case& c : {Case{R"("salom")", "salom"}, Case{R"("")", ""}, Case{R"({"result":"a","text":"b"})", "a"},
                        Case{R"({"data":{"result":"ichki"}})", "ichki"}, Case{R"(["x"])", std::nullopt},
                        Case{R"({"Result":"case matters"})", std::nullopt},
                        Case{R"({"result":5,"translation":"t"})", "t"}, Case{R"(42)", std::nullopt}})
    EXPECT_EQ(tavrexaResult(nlohmann::json::parse(c.json)), c.want) << c.json;
}

// Replies that never reach the network.
TEST(DocService, ParseAPIResponseOffline) {
  // Exactly one of want and error is used: an empty error means the reply must parse into want.
  struct Case {
    std::string body;
    std::string type;
    std::string want;   // the bytes, or
    std::string error;  // the start of the error
  };
  // These cases show the order of checks. An empty body fails, and a body opening with "PK" passes
  // whatever its type says. HTML passes when labelled octet-stream but fails with no type. JSON
  // base64 is decoded even with padding spaces, while bad base64 fails and quotes "detail" when
  // present.
  const std::string html = "<html><body>x</body></html>";
  for (const Case& c : std::vector<Case>{
           {"", "application/octet-stream", "", "server bo‘sh javob qaytardi"},
           {"  PK\x03\x04zip ", "text/html", "  PK\x03\x04zip ", ""},
           {html, "application/octet-stream", html, ""},
           {html, "", "", "server HTML javob qaytardi: <html>"},
           {"plain words", "", "plain words", ""},
           {"hello", "text/plain; charset=utf-8", "hello", ""},
           {R"({"base64":"aGVsbG8="})", "application/json", "hello", ""},
           {R"({"data":" aGk= "})", "", "hi", ""},
           {R"({"base64":"***"})", "", "", R"(server fayl o‘rniga javob qaytardi: {"base64":"***"})"},
           {R"({"base64":"***","detail":"band"})", "", "", "server fayl o‘rniga javob qaytardi: band"},
           {"[1,2]", "", "", "server fayl o‘rniga javob qaytardi: [1,2]"},
           {"{oops", "application/json", "", "serverdan noto‘g‘ri JSON javob: {oops"},
           {R"({"errors":"limit"})", "application/problem+json", "", "server fayl o‘rniga javob qaytardi: limit"},
       }) {
    // Every case is parsed with status 200 and the same base URL, so only body and content type
    // vary.
    auto r = parseAPIResponse(c.body, c.type, "", 200, "https://api.example/");
    if (c.error.empty()) {
      ASSERT_TRUE(r) << c.body << ": " << r.error().message();
      EXPECT_EQ(*r, c.want);
    } else {
      ASSERT_FALSE(r) << c.body;
      // Only the prefix is compared, since the message goes on with the quoted body.
      EXPECT_EQ(r.error().message().substr(0, c.error.size()), c.error) << r.error().message();
    }
  }
}

// A link is fetched only over https from the service's own hosts; none of these is asked.
TEST(DocService, DownloadOnlyFromTheServiceOverHttps) {
  struct Case {
    const char* link;
    std::string error;
  };
  // The scheme is refused first, then plain http to the service's own host, then any other host.
  // That last check covers a scheme-relative link, a loopback address and a name that merely
  // begins with the service's host.
  const Case cases[] = {
      {"file:///etc/passwd", "tayyor fayl havolasi http yoki https emas: file:///etc/passwd"},
      {"ftp://127.0.0.1/x", "tayyor fayl havolasi http yoki https emas: ftp://127.0.0.1/x"},
      {"javascript:alert(1)", "tayyor fayl havolasi http yoki https emas: javascript:alert(1)"},
      {"http://api.example/files/1", "Tayyor fayl serveriga faqat https orqali ulaniladi: http://api.example/files/1"},
      {"https://evil.example/files/1", "Tayyor fayl serveri xizmatning o‘z manzili emas: evil.example"},
      {"//evil.example/files/1", "Tayyor fayl serveri xizmatning o‘z manzili emas: evil.example"},
      {"http://127.0.0.1:9/files/1", "Tayyor fayl serveri xizmatning o‘z manzili emas: 127.0.0.1"},
      {"https://api.example.evil.example/f",
       "Tayyor fayl serveri xizmatning o‘z manzili emas: api.example.evil.example"},
  };
  for (const auto& c : cases) {
    // The link is wrapped as a JSON "url" field so that parsing takes the link-following branch.
    auto r = parseAPIResponse(std::string(R"({"url":")") + c.link + "\"}", "application/json", "", 200,
                              "https://api.example/");
    ASSERT_FALSE(r) << c.link;
    EXPECT_EQ(r.error().message(), c.error) << c.link;
  }
}

// Every test here shares one mock server and a temporary folder that lives as long as the test.
class DocServiceMockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mock.configureEndpoints();
    // Pointing the service at the mock's CA file lets the HTTPS-only paths reach the local server.
    setDocServiceCAFile(mock.http().caFile());
  }
  void TearDown() override {
    // Overrides a test sets, such as an emptied host, must not leak into the next test.
    setEndpointOverrides({});
    setDocServiceCAFile("");
    EXPECT_TRUE(mock.problems().empty()) << ::testing::PrintToString(mock.problems());
  }
  // The copy takes the name `as`, so the uploaded file name and the extension that picks the
  // service come from it.
  std::string copyFixture(const std::string& name, const std::string& as) {
    std::string path = dir.file(as);
    EXPECT_TRUE(writeFile(path, *readFile(sourcePath("tests/fixtures/documents/" + name))));
    return path;
  }
  // The expected output: the local engine with default options and no checkpoint. Results from the
  // mock must equal it byte for byte.
  std::string local(const std::string& path, Direction dir) {
    return *smartFileChecked(path, dir, SmartOptions{}, {});
  }

  DocServicesMock mock{MockHttpServer::tlsAvailable()};
  TempDir dir;
};

TEST_F(DocServiceMockTest, DocumentServiceLinkedResult) {
  std::string path = copyFixture("letter.docx", "Xat \"yangi\".docx");
  std::vector<std::pair<std::string, int>> progress;
  FakeWindow window;
  // Each post must be a progress message. The message and step are read under workerMu so that
  // they pair up.
  window.onPost = [&](uint32_t m, uintptr_t) {
    ASSERT_EQ(m, msgTextProgress);
    std::lock_guard lock(workerMu);
    progress.emplace_back(workerMessage, textStep.load());
  };
  auto r = runTranslation(path, Direction::LatToCyr, false, true, true, {});
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(*r, local(path, Direction::LatToCyr));
  ASSERT_EQ(mock.uploads().size(), 1u);
  const MockUpload u = mock.uploads()[0];
  EXPECT_EQ(u.Path, "/file/convert-file/");
  // The double quotes in the local name reach the service as single quotes.
  EXPECT_EQ(u.FileName, "Xat 'yangi'.docx");
  EXPECT_EQ(u.FieldValue, "cyril");
  EXPECT_EQ(u.FileBytes, *readFile(path));
  EXPECT_EQ(mock.downloads(), 1);
  using P = std::vector<std::pair<std::string, int>>;
  // Progress arrives as three steps numbered 1 to 3, in send, convert and receive order.
  EXPECT_EQ(progress, (P{{"Word fayli serverga yuborilmoqda...", 1},
                         {"Word fayli o‘girilmoqda...", 2},
                         {"Natija qabul qilindi. Saqlash uchun tayyorlanmoqda...", 3}}));
}

// A PowerPoint file goes to its own path with the cyr2lat field value. A TXT result then arrives
// as JSON base64 and must decode to the same local output.
TEST_F(DocServiceMockTest, PowerPointServiceAndBase64) {
  std::string pptx = copyFixture("slides.pptx", "slides.pptx");
  auto r = convertPowerPoint(pptx, Direction::CyrToLat);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(*r, local(pptx, Direction::CyrToLat));
  EXPECT_EQ(mock.uploads().back().Path, "/api/translate-file");
  EXPECT_EQ(mock.uploads().back().FieldValue, "cyr2lat");

  mock.reply = DocServicesMock::Reply::JsonBase64;
  std::string txt = dir.file("matn.TXT");
  ASSERT_TRUE(writeFile(txt, "Salom, dunyo! Shahar."));
  auto t = convertDocument(txt, Direction::LatToCyr);
  ASSERT_TRUE(t) << t.error().message();
  EXPECT_EQ(*t, local(txt, Direction::LatToCyr));
  // The extension ".TXT" is matched without regard to case, so the upload is still typed
  // text/plain.
  EXPECT_EQ(mock.uploads().back().FileContentType, "text/plain");
}

TEST_F(DocServiceMockTest, ServiceFailures) {
  std::string path = copyFixture("table.xlsx", "table.xlsx");
  using R = DocServicesMock::Reply;
  struct Case {
    R reply;
    std::string error;
  };
  // Each failing reply maps to one exact message. A missing linked file is reported as the HTTP
  // status of the download.
  for (const Case& c : std::vector<Case>{
           {R::Status500, "server HTTP 500 qaytardi: Internal Server Error"},
           {R::Status404, R"(server HTTP 404 qaytardi: {"detail":"Not Found"})"},
           {R::NotJSON, "serverdan noto‘g‘ri JSON javob: {not json"},
           {R::Html, "server HTML javob qaytardi: <html><body>busy</body></html>"},
           {R::MissingLink, "tayyor faylni yuklashda HTTP 404"},
           {R::BadLinkScheme, "tayyor fayl havolasi http yoki https emas: file:///etc/passwd"},
       }) {
    mock.reply = c.reply;
    auto r = runTranslation(path, Direction::CyrToLat, false, true, true, {});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), c.error);
  }
}

TEST_F(DocServiceMockTest, AnOfficeResultMustBeAZipPackage) {
  using R = DocServicesMock::Reply;
  const std::string xlsx = copyFixture("table.xlsx", "table.xlsx");
  const std::string pptx = copyFixture("slides.pptx", "slides.pptx");
  const std::string html = "<!DOCTYPE html><html><body>Xizmat band</body></html>";
  struct Case {
    const char* name;
    std::string path;
    R reply;
    std::string body, type;
  };
  const Case cases[] = {
      {"plain-text failure", xlsx, R::Raw, "Internal Server Error", "text/plain"},
      {"HTML page sent as a file", xlsx, R::Raw, html, "application/octet-stream"},
      {"PK and no archive", xlsx, R::Raw, "PK not an archive", "application/octet-stream"},
      {"a linked page", xlsx, R::LinkToRaw, html, "text/html"},
      {"PowerPoint plain-text failure", pptx, R::Raw, "Internal Server Error", "text/plain"},
  };
  // An Office result must be a real zip package. Plain text, an HTML page, a body that only starts
  // with "PK", or a linked HTML page all fail, with the compacted body in the message.
  for (const auto& c : cases) {
    mock.reply = c.reply;
    mock.rawBody = c.body;
    mock.rawType = c.type;
    auto r = runTranslation(c.path, Direction::CyrToLat, false, true, true, {});
    // The streamed size is evaluated only when the assertion fails, that is, when a result was
    // wrongly returned.
    ASSERT_FALSE(r) << c.name << ": saved " << r->size() << " bytes";
    EXPECT_EQ(r.error().message(), "server fayl o‘rniga javob qaytardi: " + compact(c.body)) << c.name;
  }
  // A TXT result is any text, and a real package passes.
  std::string txt = dir.file("matn.txt");
  ASSERT_TRUE(writeFile(txt, "Salom"));
  mock.reply = R::Raw;
  mock.rawBody = "Internal Server Error";
  // With value_or(""), a failure yields "" and the expectation reports a mismatch instead of
  // throwing.
  EXPECT_EQ(runTranslation(txt, Direction::LatToCyr, false, true, true, {}).value_or(""), "Internal Server Error");
  mock.reply = R::LinkToRaw;
  mock.rawBody = *readFile(xlsx);
  // A genuine xlsx fetched through a link comes back unchanged.
  EXPECT_EQ(runTranslation(xlsx, Direction::CyrToLat, false, true, true, {}).value_or(""), mock.rawBody);
}

// Nor from another name of this machine, which is no trusted host, nor through a redirect to one.
TEST_F(DocServiceMockTest, AResultLinkStaysWithTheService) {
  const std::string path = copyFixture("table.xlsx", "table.xlsx");
  // The same mock server under the host name "localhost", which is not one of the service's hosts.
  const std::string elsewhere = mock.http().url("/files/0", "localhost");
  std::atomic<int> hops{0};
  MockHttpServer hop;  // stops before what its handler uses goes
  hop.server().Get("/moved", [&](const httplib::Request&, httplib::Response& res) {
    ++hops;
    res.set_redirect(elsewhere);
  });
  hop.start();
  mock.reply = DocServicesMock::Reply::Raw;
  mock.rawType = "application/json";
  // A direct link and a redirect to it must both fail with the redirected host's name.
  for (const std::string& link : {elsewhere, hop.url("/moved")}) {
    mock.rawBody = nlohmann::json{{"download_url", link}}.dump();
    auto r = runTranslation(path, Direction::CyrToLat, false, true, true, {});
    ASSERT_FALSE(r) << link;
    EXPECT_EQ(r.error().message(), "Tayyor fayl serveri xizmatning o‘z manzili emas: localhost") << link;
  }
  // The redirect was followed exactly once, and the refused target was never downloaded.
  EXPECT_EQ(hops, 1);
  EXPECT_EQ(mock.downloads(), 0);
}

TEST_F(DocServiceMockTest, SlowReplyCancelledWithTheJob) {
  std::string path = copyFixture("letter.docx", "letter.docx");
  mock.reply = DocServicesMock::Reply::Slow;
  // The job must be started before stopWork can cancel the translation running on this thread.
  ASSERT_TRUE(startWork("Transliteratsiya", {path}));
  std::thread closer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Stopping after 200 ms lands while the slow reply is still held open.
    stopWork();
  });
  auto r = runTranslation(path, Direction::LatToCyr, false, true, true, {});
  closer.join();
  // Releasing the held reply after the join lets the mock's handler return before TearDown.
  mock.releaseSlow = true;
  EXPECT_TRUE(finishWork());
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is(ErrorKind::Cancelled)) << r.error().message();
}

// An emptied host override yields the "not configured" message, and an http PowerPoint root is
// refused. Neither attempt uploads anything.
TEST_F(DocServiceMockTest, EndpointsMustBeConfiguredAndSecure) {
  std::string path = copyFixture("letter.docx", "letter.docx");
  setEndpointOverrides({{std::string(docServiceAPIHostKey), ""}});
  auto r = convertDocument(path, Direction::LatToCyr);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "Hujjat xizmati manzili sozlanmagan");
  setEndpointOverrides({{std::string(pptServiceSiteRootKey), "http://ppt.example"}});
  auto p = convertPowerPoint(copyFixture("slides.pptx", "s.pptx"), Direction::LatToCyr);
  ASSERT_FALSE(p);
  EXPECT_EQ(p.error().message(), "PowerPoint xizmati faqat https orqali ochiladi: http://ppt.example");
  EXPECT_TRUE(mock.uploads().empty());
}

TEST_F(DocServiceMockTest, TranslateTextThroughTavrexa) {
  std::stop_source never;
  // The default mock text reply must equal the local smartText conversion with default options.
  auto r = translateText(never.get_token(), "Salom dunyo", Direction::LatToCyr);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(*r, smartText("Salom dunyo", Direction::LatToCyr, SmartOptions{}));

  struct Case {
    int status;
    std::string body;
    std::string want, error;
  };
  // Only status 200 is accepted, even for a 201 carrying a result. An empty JSON string is a valid
  // empty translation.
  for (const Case& c : std::vector<Case>{
           {200, R"({"data":{"result":"ичкари"}})", "ичкари", ""},
           {200, R"("")", "", ""},
           {201, R"({"result":"x"})", "", "Tavrexa: HTTP 201"},
           {200, R"(["x"])", "", "Tavrexa javobida natija topilmadi"},
           {200, "<html>", "", "Tavrexa javobi JSON emas"},
       }) {
    mock.textStatus = c.status;
    mock.textBody = c.body;
    auto t = translateText(never.get_token(), "x", Direction::CyrToLat);
    if (c.error.empty()) {
      ASSERT_TRUE(t) << t.error().message();
      EXPECT_EQ(*t, c.want);
    } else {
      ASSERT_FALSE(t);
      EXPECT_EQ(t.error().message(), c.error);
    }
  }
}

// The live conversion's routine: the engine with the smart switch on (the service hears
// nothing), the service with it off; a cancelled context stops either path before any work.
TEST_F(DocServiceMockTest, TranslateForTextTakesTheEngineOrTheService) {
  // A distinct service reply shows which path produced the result.
  mock.textBody = R"({"result":"xizmatdan"})";
  std::stop_source s;
  auto engine = translateForText(s.get_token(), "Shahar", Direction::LatToCyr, true, true, true, {});
  ASSERT_TRUE(engine) << engine.error().message();
  EXPECT_EQ(*engine, "Шаҳар");
  // The engine path answered without any request reaching the service.
  EXPECT_EQ(mock.textRequests(), 0);
  auto service = translateForText(s.get_token(), "Shahar", Direction::LatToCyr, false, true, true, {});
  ASSERT_TRUE(service) << service.error().message();
  EXPECT_EQ(*service, "xizmatdan");
  EXPECT_EQ(mock.textRequests(), 1);

  // Once stop is requested, both paths return Cancelled before sending anything, so the count
  // stays at 1.
  s.request_stop();
  for (bool smart : {true, false}) {
    auto c = translateForText(s.get_token(), "Shahar", Direction::LatToCyr, smart, true, true, {});
    ASSERT_FALSE(c) << smart;
    EXPECT_TRUE(c.error().is(ErrorKind::Cancelled)) << smart;
  }
  EXPECT_EQ(mock.textRequests(), 1);
}

}  // namespace
