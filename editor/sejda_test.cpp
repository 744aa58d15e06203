// The Sejda client: the task object against a golden text, the reply readers as tables, and
// whole runs against the loopback mock (its checks of every request, its failures, the wait
// and its cancellation).
#include "editor/sejda.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/base/strings.h"
#include "core/base/work.h"
#include "editor/geometry.h"
#include "editor/sejda_task.h"
#include "tests/mock_sejda.h"
#include "tests/pdf_job_harness.h"

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

pdfEditorOperation deletion() {
  pdfEditorOperation op;
  op.Kind = "replace";
  op.Page = 2;
  op.OriginalText = "Eski matn";
  op.Font = "  Times New Roman ";
  op.FontSize = 12;
  op.Color = "#1A2b3C";
  op.Align = "left";
  op.SourceBlock = 4;
  op.X = 72;
  op.Y = 100;
  op.Width = 200.4;
  op.Height = 14.5;
  return op;
}

std::vector<std::string> keysOf(const ordered_json& j) {
  std::vector<std::string> keys;
  for (const auto& [k, v] : j.items()) keys.push_back(k);
  return keys;
}

SejdaTaskInputs inputs() {
  SejdaTaskInputs in;
  in.fileToken = "tok-1";
  in.serverId = "7";
  in.baseDomain = "sejda.test";
  in.traceNanos = 1765900000123456789;
  in.pageHeight = [](int page) { return page == 2 ? 792.0 : 0.0; };
  return in;
}

TEST(SejdaTask, GoldenBodyWithItsKeysInByteOrder) {
  const std::string golden = R"({"appendAttachmentOperations":[],"appendDraw":[],"appendEmbeddedFileOperations":[],)"
      R"("appendFormFieldOperations":[],"appendLine":[],"appendLinkOperations":[],"appendTextOperations":[],)"
      R"("consoleLogs":[],"cvts":"1.51","deleteAttachmentOperations":[],"deleteEmbeddedFileOperations":[],)"
      R"("deleteFormFieldOperations":[],"deleteHighlightOperations":[],"deleteImageOperations":[],)"
      R"("deleteLinkOperations":[],"deletePageOperations":[],"editHighlightOperations":[],"editLinkOperations":[],)"
      R"("editTextOperations":[{"area":{"height":15,"width":200,"x":72,"y":100},"bold":false,"color":"#1A2b3C",)"
      R"("font":"Times New Roman","fontSize":"12.00","italic":false,"lineHeight":"12.00","originalText":"Eski matn",)"
      R"("pages":"2","position":{"x":76,"y":680},"strikethrough":false,"text":"","textAlign":"left","underline":false}],)"
      R"("elapsedTime":1,"files":["tok-1"],"highlightTextOperations":[],"imageOperations":[],"insertPageOperations":[],)"
      R"("libsCache":"644","outputFilenamePattern":"","pdfjs":"bebd506c3","recovered":false,"rotatePageOperations":[],)"
      R"("shapeOperations":[],"traceId":"tr-1765900000123456789","type":"edit","uri":"/pdf-editor",)"
      R"("userAgent":"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/152 Safari/537.36",)"
      R"("www":"www7.sejda.test"})";
  const std::string body = sejdaTaskBody(sejdaTaskJSON({deletion()}, inputs()));
  const auto got = ordered_json::parse(body), want = ordered_json::parse(golden);
  EXPECT_EQ(got, want) << body;
  EXPECT_EQ(keysOf(got), keysOf(want));
  EXPECT_EQ(got.size(), 35u);
  EXPECT_EQ(keysOf(got["editTextOperations"][0]), keysOf(want["editTextOperations"][0]));
  EXPECT_EQ(body, golden) << "written compactly, as sent";
  // Integers where the numbers are whole, texts where "%.2f" is asked for.
  EXPECT_TRUE(got["elapsedTime"].is_number_integer());
  EXPECT_TRUE(got["editTextOperations"][0]["area"]["width"].is_number_integer());
  EXPECT_TRUE(got["editTextOperations"][0]["fontSize"].is_string());
}

TEST(SejdaTask, EntryRules) {
  struct Case {
    const char* name;
    void (*change)(pdfEditorOperation&);
    double height;
    const char* key;
    json want;  // null: the key is absent
  } cases[] = {
      {"a font id of digits and R", [](auto& o) { o.FontID = " 12R "; }, 792, "fontId", "12R"},
      {"another font id", [](auto& o) { o.FontID = "F1"; }, 792, "fontId", nullptr},
      {"no font id", [](auto&) {}, 792, "fontId", nullptr},
      {"a colour that is not #RRGGBB", [](auto& o) { o.Color = "#12345"; }, 792, "color", "#000000"},
      {"a named colour", [](auto& o) { o.Color = "red"; }, 792, "color", "#000000"},
      {"a blank font", [](auto& o) { o.Font = " \t"; }, 792, "font", "Liberation Serif"},
      {"a blank alignment", [](auto& o) { o.Align = ""; }, 792, "textAlign", "left"},
      {"halves round away from zero", [](auto& o) { o.X = 72.5; }, 792, "position", {{"x", 77}, {"y", 680}}},
      {"a position under the page's bottom edge", [](auto& o) { o.Y = 780; o.FontSize = 40; }, 792, "position",
       {{"x", 76}, {"y", 0}}},
      {"a page height that is not positive", [](auto&) {}, 0, "position", {{"x", 76}, {"y", 730}}},
      {"two decimals", [](auto& o) { o.FontSize = 10.776; }, 792, "fontSize", "10.78"},
      {"two decimals for line height", [](auto& o) { o.FontSize = 96; }, 792, "lineHeight", "96.00"},
      {"page as text", [](auto& o) { o.Page = 13; }, 792, "pages", "13"},
      {"the text as it stands", [](auto& o) { o.Text = "  Yangi  "; }, 792, "text", "  Yangi  "},
      {"negative area halves", [](auto& o) { o.X = -2.5; }, 792, "area", {{"height", 15}, {"width", 200}, {"x", -3}, {"y", 100}}},
  };
  for (const auto& c : cases) {
    auto op = deletion();
    c.change(op);
    const json e = sejdaEditTextOperation(op, c.height);
    if (c.want.is_null())
      EXPECT_FALSE(e.contains(c.key)) << c.name;
    else
      EXPECT_EQ(e.value(c.key, json()), c.want) << c.name;
  }
}

TEST(SejdaTask, OnlyReplacementsInEditListOrderAndInvalidTextReplaced) {
  auto a = deletion(), b = deletion(), other = deletion();
  a.Text = "birinchi";
  b.Text = std::string("bad \xff\xfe byte");
  b.Page = 1;
  other.Kind = "append";
  json task;
  std::string body;
  ASSERT_NO_THROW({
    task = sejdaTaskJSON({a, other, b}, inputs());
    body = sejdaTaskBody(task);
  });
  const auto j = json::parse(body);
  ASSERT_EQ(j["editTextOperations"].size(), 2u);
  EXPECT_EQ(j["editTextOperations"][0]["text"], "birinchi");
  EXPECT_EQ(j["editTextOperations"][1]["text"], "bad \xEF\xBF\xBD\xEF\xBF\xBD byte");
  EXPECT_EQ(j["editTextOperations"][1]["position"]["y"], 842 - 100 - 12) << "page 1 has no height: 842";
}

TEST(SejdaTask, NumbersWithoutTheLocale) {
  EXPECT_EQ(fixed2(12), "12.00");
  EXPECT_EQ(fixed2(10.775), "10.78");  // 10.775 is stored a little above
  EXPECT_EQ(fixed2(0.005), "0.01");
  EXPECT_EQ(fixed2(-1.5), "-1.50");
  EXPECT_EQ(fixed2(std::nan("")), "0.00");
  EXPECT_EQ(roundHalfAway(2.5), 3);
  EXPECT_EQ(roundHalfAway(-2.5), -3);
  EXPECT_EQ(roundHalfAway(14.49), 14);
  EXPECT_EQ(base36(0, false), "0");
  EXPECT_EQ(base36(35, true), "Z");
  EXPECT_EQ(base36(36 * 36 + 10, false), "10a");
}

TEST(SejdaReplies, FindJSONStringAndFileToken) {
  auto j = json::parse(R"({"a":[1,true,null,{"b":"short"}],"c":"x-y-z-w-v-0123456789abcdef0123456789"})");
  EXPECT_EQ(findJSONString(j, [](std::string_view v) { return v.size() > 10; }), "x-y-z-w-v-0123456789abcdef0123456789");
  EXPECT_EQ(findJSONString(j, [](std::string_view v) { return v == "none"; }), "");
  EXPECT_EQ(findJSONString(json::parse(R"({"keyonly-key-key-key-key-0123456789abcdef":1})"),
                           [](std::string_view) { return true; }),
            "")
      << "keys are not tested";

  struct Case {
    const char* reply;
    const char* want;
  } cases[] = {
      {R"(  "bare-token"  )", "bare-token"},
      {R"({"files":[{"name":"a.pdf","id":"0b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0"}]})",
       "0b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0"},
      {R"({"u":"https://x-y-z-w-v.test/0123456789abcdef0123456789"})", ""},  // holds "http"
      {R"(<p>file 0b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0_extra ok</p>)", "0b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0_extra"},
      {R"(id=0b1c2d3e-4f50-6172-8394-a5b6c7d8)", ""},  // 11 characters after the last hyphen
      {R"({"id":"short-one"})", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(extractSejdaFileToken(c.reply), c.want) << c.reply;
}

TEST(SejdaReplies, ServerIdTaskIdAndResultPageLinks) {
  struct IdCase {
    const char* page;
    const char* want;
  } ids[] = {
      {R"(var cfg = {"serverId":7};)", "7"},
      {R"(window._s='23';)", "23"},
      {R"(serverId\":\"1234)", "123"},
      {R"(serverId = 18)", ""},
      {R"(_s: x 9)", ""},
      {"no id here", ""},
  };
  for (const auto& c : ids) EXPECT_EQ(sejdaServerIdInPage(c.page), c.want) << c.page;

  EXPECT_EQ(sejdaTaskIdIn(R"({"id":"AB12CD34-000000000001"})", json::parse(R"({"id":"AB12CD34-000000000001"})")),
            "AB12CD34-000000000001");
  EXPECT_EQ(sejdaTaskIdIn("task ZZ99ZZ99-123456789012 queued", json()), "ZZ99ZZ99-123456789012");
  EXPECT_EQ(sejdaTaskIdIn(R"({"id":"ab12cd34-000000000001"})", json::parse(R"({"id":"ab12cd34-000000000001"})")), "");

  const std::string site = "https://www.sejda.test";
  struct LinkCase {
    const char* page;
    const char* want;
  } links[] = {
      {R"(<a href="https:\/\/w3.sejda.test\/api\/tasks\/T1\/download\/f.pdf?x=1&amp;y=2">)",
       "https://w3.sejda.test/api/tasks/T1/download/f.pdf?x=1&y=2"},
      {R"(<a data-url='/api/tasks/T1/download/f.pdf'>)", "https://www.sejda.test/api/tasks/T1/download/f.pdf"},
      {R"(<a href="/api/tasks/T1/download/">)", ""},  // nothing after /download/
      {R"(<a href="/api/tasks/T1/download/f.pdf)", ""},  // not closed
      {R"(<a href="/other">x</a> <a href="/api/tasks/T/download/x">)", "https://www.sejda.test/api/tasks/T/download/x"},
      {R"(http:///api/tasks/T/download/x)", ""},
      // The leftmost whole link: a start broken by a blank gives way to a later one.
      {R"(http://h/api/tasks/ x "https://h/api/tasks/T/download/f" https://h/api/tasks/U/download/g)",
       "https://h/api/tasks/T/download/f"},
      // An absolute link is taken before an attribute that comes earlier.
      {R"(<a href="/api/tasks/A/download/a"> https://h/api/tasks/B/download/b)", "https://h/api/tasks/B/download/b"},
      {"https://h/api/tasks/T/download/f\xff\xfe\vrest", "https://h/api/tasks/T/download/f\xff\xfe"},
      {R"(https://h/api/tasks/T/download/f?a=1&amp;amp;b)", "https://h/api/tasks/T/download/f?a=1&amp;b"},
      {"nothing", ""},
  };
  for (const auto& c : links) EXPECT_EQ(sejdaDownloadURLInPage(c.page, site), c.want) << c.page;
}

TEST(SejdaReplies, EditedNameAndPageSizes) {
  EXPECT_EQ(sejdaEditedName("C:\\Hujjatlar\\hisobot.2024.pdf"), "hisobot.2024_tahrirlangan.pdf");
  EXPECT_EQ(sejdaEditedName("/tmp/hisobot"), "hisobot_tahrirlangan.pdf");
  EXPECT_EQ(sejdaEditedName("C:\\a.b\\hisobot"), "hisobot_tahrirlangan.pdf");

  struct Case {
    std::string bytes;
    int page;
    double w, h;
  } cases[] = {
      {"%PDF-1.4 no boxes", 1, 595, 842},
      {"/MediaBox [0 0 612 792]", 1, 612, 792},
      {"/MediaBox[612 792 0 0]", 1, 612, 792},
      {"/MediaBox [0 0 5 800]", 1, 595, 842},
      {"/MediaBox [0 0 100 200] /MediaBox [0 0 300 400] /MediaBox [0 0 500 600]", 2, 300, 400},
      {"/MediaBox [0 0 100 200] /MediaBox [0 0 300 400] /MediaBox [0 0 500 600]", 7, 100, 200},
      {"/MediaBox [0 0 100 200] /MediaBox [0 0 300 400]", 0, 100, 200},
      {"/MediaBox [0 0 1.2.3 200] /MediaBox [+0 -0 +612.5 792]", 2, 612.5, 792},
      {"/MediaBox [0 0 1.2.3 200]", 1, 595, 842},  // a width of 0
      {"/MediaBox [ 0 0 612 ] /MediaBox [0\n0\r612\t792 ]", 1, 612, 792},
  };
  for (const auto& c : cases) {
    auto s = estimatePDFPageDimensionsOf(c.bytes, c.page);
    EXPECT_EQ(s.width, c.w) << c.bytes << " page " << c.page;
    EXPECT_EQ(s.height, c.h) << c.bytes << " page " << c.page;
  }
  EXPECT_EQ(estimatePDFPageDimensions("/no/such/file.pdf", 1), (PageSize{595, 842}));
}

// --- Whole runs against the mock ---

class SejdaRun : public ::testing::Test {
 protected:
  MockSejda mock;
  WorkerHarness harness;
  TempDir dir;
  std::string pdfPath;
  std::string pdfBytes = "%PDF-1.4\n1 0 obj << /MediaBox [0 0 612 792] >> endobj\n"
                         "2 0 obj << /MediaBox [0 0 612 792] >> endobj\n%%EOF\n";

  void SetUp() override {
    mock.useMock();
    pdfPath = dir.file("hisobot \"yangi\".pdf");
    ASSERT_TRUE(writeFile(pdfPath, pdfBytes));
  }
  void TearDown() override {
    EXPECT_EQ(mock.failures(), std::vector<std::string>{});
    setEndpointOverrides({});
  }
  Result<SejdaEdited> run() { return runSejdaPDFEdit(pdfPath, {deletion()}); }
};

TEST_F(SejdaRun, EveryRequestInOrderAndTheEditedPDF) {
  auto r = run();
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->data, mock.pdf);
  EXPECT_EQ(r->name, "hisobot \"yangi\"_tahrirlangan.pdf");
  const std::string task = std::string("/api/tasks/") + MockSejda::taskId;
  EXPECT_EQ(mock.paths(), (std::vector<std::string>{"GET /ru/pdf-editor", "POST /api/files/upload-check",
                                                    "POST /api/files/upload", "POST /api/tasks",
                                                    "GET " + task + "/change", "GET /ru/result",
                                                    "GET " + task + "/change", "GET " + task + "/download/hujjat.pdf"}));
  EXPECT_EQ(mock.uploaded(), pdfBytes);
  EXPECT_EQ(mock.exchanges()[2].Body, "hisobot 'yangi'.pdf") << "quotes of the file name become apostrophes";
  ASSERT_EQ(mock.taskBodies().size(), 1u);
  const auto body = json::parse(mock.taskBodies()[0]);
  EXPECT_EQ(body["editTextOperations"][0]["position"]["y"], 680) << "page 2 of the file is 792 high";
  EXPECT_EQ(harness.percents(), (std::vector<int>{18, 48, 68, 92}));
  EXPECT_EQ(harness.progress[0].message, "Sejda sessiyasi tayyor. PDF yuklanmoqda...");
  EXPECT_EQ(harness.progress[2], (ProgressRecord{"Tahrirlar PDFga qo‘llanmoqda...", 2, 68}));
  // A new run is a new session: a new client id.
  auto first = mock.exchanges()[1].Cookies["clientId"];
  ASSERT_TRUE(run());
  EXPECT_NE(mock.exchanges()[9].Cookies["clientId"], first);
}

TEST_F(SejdaRun, SessionCookiesAreSetForTheSiteOnly) {
  mock.sessionCookie = "23";
  mock.expectedServerId = "23";
  auto s = newSejdaClient();
  ASSERT_TRUE(s) << s.error().message();
  EXPECT_EQ(s->site, mock.site());
  EXPECT_EQ(s->baseDomain, "sejda.test");
  EXPECT_EQ(s->serverId, "23");
  const HttpCookieJar& jar = *s->client.Cookies;
  EXPECT_EQ(jar.valueFor(MockSejda::host, "partner"), "https%3A%2F%2Fsearch.test%2F");
  EXPECT_EQ(jar.valueFor(MockSejda::host, "lang"), "ru");
  EXPECT_EQ(jar.valueFor(MockSejda::host, "_s"), "23");
  EXPECT_EQ(jar.valueFor("sejda.test", "clientId"), std::nullopt);
  EXPECT_EQ(s->client.Timeout, std::chrono::seconds(240));
}

TEST_F(SejdaRun, ServerIdFromThePageThenTheCookieThenEighteen) {
  mock.sessionCookie = "18";
  mock.sessionPage = R"(<script>var app = {"serverId":7};</script>)";
  mock.expectedServerId = "7";
  ASSERT_TRUE(run());
  mock.sessionPage = "<html></html>";
  mock.sessionCookie = "23";
  mock.expectedServerId = "23";
  ASSERT_TRUE(run());
  mock.sessionCookie.clear();
  mock.expectedServerId = "18";
  ASSERT_TRUE(run());
}

TEST_F(SejdaRun, FailuresOfEachStep) {
  struct Case {
    const char* name;
    void (*setup)(MockSejda&);
    std::string want;  // the error's text starts with this
  } cases[] = {
      {"editor page", [](MockSejda& m) { m.status[MockSejda::Step::Session] = 503; }, "Sejda editor HTTP 503"},
      {"upload check", [](MockSejda& m) { m.status[MockSejda::Step::UploadCheck] = 429; },
       "Sejda upload-check HTTP 429: check refused"},
      {"upload", [](MockSejda& m) { m.status[MockSejda::Step::Upload] = 500; }, "Sejda upload HTTP 500: upload refused"},
      {"no token", [](MockSejda& m) { m.uploadReply = R"({"ok":true})"; },
       "Sejda upload javobidan fayl identifikatori topilmadi: {\"ok\":true}"},
      {"task", [](MockSejda& m) { m.status[MockSejda::Step::Task] = 400; }, "Sejda task HTTP 400: task refused"},
      {"no task id", [](MockSejda& m) { m.taskReply = R"({"status":"queued"})"; },
       "Sejda task ID topilmadi: {\"status\":\"queued\"}"},
      {"failed task", [](MockSejda& m) { m.stateReply = R"({"status":"error","message":"Task failed"})"; }, ""},
      {"no PDF anywhere",
       [](MockSejda& m) {
         m.download = MockSejda::Download::HTML;
         m.status[MockSejda::Step::Fallback] = 404;
       },
       "Sejda tahrirlangan PDF faylini yuklab bo‘lmadi"},
  };
  for (const auto& c : cases) {
    MockSejda fresh;
    fresh.useMock();
    c.setup(fresh);
    auto r = runSejdaPDFEdit(pdfPath, {deletion()});
    ASSERT_FALSE(r) << c.name;
    if (std::string(c.name) == "failed task")
      EXPECT_TRUE(r.error().message() == "error" || r.error().message() == "Task failed") << r.error().message();
    else
      EXPECT_EQ(r.error().message().substr(0, c.want.size()), c.want) << c.name << ": " << r.error().message();
    EXPECT_EQ(fresh.failures(), std::vector<std::string>{}) << c.name;
  }
  mock.useMock();
}

TEST_F(SejdaRun, UnreachableSiteAndUnreadableFile) {
  setEndpointOverrides({{"sejda.site", "http://127.0.0.1:1"}});
  auto r = run();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message().rfind("Sejda serveriga ulanishda xatolik: ", 0), 0u) << r.error().message();
  mock.useMock();
  auto missing = runSejdaPDFEdit(dir.file("yoq.pdf"), {deletion()});
  ASSERT_FALSE(missing);
  EXPECT_EQ(mock.paths().back(), "POST /api/files/upload-check") << "the file is read after the check";
}

TEST_F(SejdaRun, DownloadAddressesFromRepliesAndTheFallBack) {
  {  // an HTML page at the address: the fall-back address gives the PDF
    mock.download = MockSejda::Download::HTML;
    auto r = run();
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(r->data, "\r\n" + mock.pdf) << "returned as read";
    EXPECT_EQ(mock.paths().back(), "GET /api/tasks/" + std::string(MockSejda::taskId) + "/download");
    mock.download = MockSejda::Download::PDF;
  }
  {  // the address on the result page, relative, with an entity in its query
    mock.linkOnResultPage = true;
    auto r = run();
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(mock.exchanges().back().Target,
              "/api/tasks/" + std::string(MockSejda::taskId) + "/download/hujjat.pdf?a=1&b=2");
    mock.linkOnResultPage = false;
  }
  {  // a task reply that already names the address: no waiting
    const int polls = mock.polls();
    mock.taskReply = nlohmann::json{{"id", MockSejda::taskId},
                                    {"downloadUrl", mock.site() + "/api/tasks/" + MockSejda::taskId + "/download/hujjat.pdf"}}
                         .dump();
    ASSERT_TRUE(run());
    EXPECT_EQ(mock.polls(), polls);
    mock.taskReply.clear();
  }
  {  // an address of another scheme is never fetched: the fall-back is used
    mock.readyState = R"({"url":"file:///C:/Windows/win.ini#/download/"})";
    auto r = run();
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(mock.paths().back(), "GET /api/tasks/" + std::string(MockSejda::taskId) + "/download");
  }
  {  // an address on another host is never fetched: the fall-back is used
    mock.readyState = nlohmann::json{{"url", "http://elsewhere.test:" + mock.site().substr(mock.site().rfind(':') + 1) +
                                                 "/api/tasks/" + MockSejda::taskId + "/download/hujjat.pdf"}}
                          .dump();
    auto r = run();
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(mock.paths().back(), "GET /api/tasks/" + std::string(MockSejda::taskId) + "/download");
  }
}

TEST_F(SejdaRun, OnlyAddressesOnSejdasOwnHostsOverHttpsAreFetched) {
  auto s = newSejdaClient();
  ASSERT_TRUE(s) << s.error().message();
  const std::string port = mock.site().substr(mock.site().rfind(':') + 1);
  const std::string file = "/api/tasks/" + std::string(MockSejda::taskId) + "/download/hujjat.pdf";
  const std::string fallBack = "GET /api/tasks/" + std::string(MockSejda::taskId) + "/download";
  struct Case {
    std::string address;
    std::string fetched;  // the one request made
  } cases[] = {
      {mock.site() + file, "GET " + file},  // the site itself, a trusted test host
      {file, "GET " + file},                // relative to the site
      {"http://elsewhere.test:" + port + file, fallBack},
      {"http://w3.sejda.test:" + port + file, fallBack},  // Sejda's own domain, but not over https
      {"http://www.sejda.test.elsewhere.test:" + port + file, fallBack},
      {"file:///C:/Windows/win.ini#/download/", fallBack},
  };
  for (const auto& c : cases) {
    const size_t before = mock.paths().size();
    auto r = sejdaDownloadPDF(*s, c.address, MockSejda::taskId);
    ASSERT_TRUE(r) << c.address << ": " << r.error().message();
    const auto paths = mock.paths();
    EXPECT_EQ(std::vector<std::string>(paths.begin() + std::ptrdiff_t(before), paths.end()),
              std::vector<std::string>{c.fetched})
        << c.address;
  }
}

TEST_F(SejdaRun, AResultThatReachesTheLimitIsAnErrorAndNoFallBack) {
  mock.pdf = "%PDF-1.7\n" + std::string(4000, 'p') + "\n%%EOF\n";
  struct Case {
    const char* name;
    MockSejda::Download download;
    size_t limit;
    bool result;
  } cases[] = {
      {"a byte under the limit", MockSejda::Download::PDF, mock.pdf.size() + 1, true},
      {"exactly the limit", MockSejda::Download::PDF, mock.pdf.size(), false},
      {"a download without end", MockSejda::Download::Endless, 1 << 20, false},
  };
  for (const auto& c : cases) {
    mock.download = c.download;
    sejdaEnv().downloadLimit = c.limit;
    auto r = run();
    if (c.result) {
      ASSERT_TRUE(r) << c.name << ": " << r.error().message();
      EXPECT_EQ(r->data, mock.pdf) << c.name;
      continue;
    }
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().message(),
              "Sejda tahrirlangan PDF faylini yuklab bo‘lmadi: javob " + std::to_string(c.limit) + " bayt chegarasiga yetdi")
        << c.name;
    EXPECT_TRUE(r.error().is(ErrorKind::Cut)) << c.name;
    EXPECT_EQ(mock.paths().back(), "GET /api/tasks/" + std::string(MockSejda::taskId) + "/download/hujjat.pdf") << c.name;
  }
}

TEST_F(SejdaRun, TheWaitEndsAtItsDeadlineWithTheLastState) {
  mock.useMock(std::chrono::milliseconds(300));
  mock.stateReply = R"({"status":"running","limit":"none"})";  // "limit" without "error": not a failure
  auto r = run();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(),
            "Sejda natija yuklash manzili 4 daqiqada topilmadi. Oxirgi holat: {\"status\":\"running\",\"limit\":\"none\"}");
  EXPECT_TRUE(r.error().is(ErrorKind::TimedOut));  // the box says the time ran out, not that the line is down
  EXPECT_GT(mock.polls(), 1);
}

TEST_F(SejdaRun, ClosingTheWindowEndsTheWaitAndAStalledDownload) {
  for (bool stall : {false, true}) {
    mock.useMock(std::chrono::seconds(60));
    mock.stateReply = stall ? "" : R"({"status":"running"})";
    mock.download = stall ? MockSejda::Download::Stall : MockSejda::Download::PDF;
    mock.stalled = false;
    ASSERT_TRUE(startWork("PDF: edit", {pdfPath}));
    std::thread closer([&] {
      if (stall)
        while (!mock.stalled) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      else
        while (mock.polls() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::lock_guard lock(workMu);
      workState->cancel();
    });
    auto r = run();
    closer.join();
    finishWork();
    ASSERT_FALSE(r) << (stall ? "stall" : "wait");
    EXPECT_TRUE(r.error().is(ErrorKind::Cancelled)) << r.error().message();
    mock.stateReply.clear();
  }
}

}  // namespace
