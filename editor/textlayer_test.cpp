// The text layer: its pieces, every way a run ends against the fake browser of the tests, what
// a stranger can and cannot reach on its server, and real pages read by Debian's Chromium.
#include "editor/textlayer.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "core/base/fs.h"
#include "tests/test_env.h"
#include "tests/text_pdf.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Sets an environment variable for the scope (the fake browser inherits it).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (saved_)
      ::setenv(name_, saved_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

std::vector<std::string> readLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The value after "<key> " on the log's first line that has it, or "".
std::string logged(const std::vector<std::string>& log, const std::string& key) {
  for (const auto& l : log)
    if (l.rfind(key + " ", 0) == 0) return l.substr(key.size() + 1);
  return "";
}

bool processGone(int pid) {
  for (int i = 0; i < 200; ++i) {
    if (::kill(pid, 0) != 0) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const size_t close = text.rfind(')');
    if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z') return true;  // dead, not reaped
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

class TextLayerFake : public ::testing::Test {
 protected:
  TempDir dir;
  std::string logPath = dir.file("browser.log");
  std::string pdf = dir.file("hujjat.pdf");

  void SetUp() override { ASSERT_TRUE(writeFile(pdf, textPDF({{{72, 700, 24, "Birinchi sahifa"}}}))); }

  TextLayerEnv env(std::chrono::milliseconds timeout = 12000ms) {
    return TextLayerEnv{binaryPath("browser_standin"), {}, timeout, dir.path()};
  }
  // One run with the fake browser in the mode; its log afterwards in `log`.
  // With a mode ending "+exit" the browser ends by itself after its posts and is not killed,
  // so that its log holds the answers to all of them.
  Result<std::vector<pdfEditorTextBlock>> run(const std::string& mode, int page = 1,
                                              std::chrono::milliseconds timeout = 12000ms) {
    ScopedEnv m("DOKVELA_BROWSER_STANDIN", mode);
    ScopedEnv l("DOKVELA_BROWSER_STANDIN_LOG", logPath);
    std::error_code ec;
    fs::remove(logPath, ec);
    TextLayerEnv e = env(timeout);
    if (mode.ends_with("+exit"))
      e.run = [](const ProcessRun& r) {
        ProcessRun unkillable = r;
        unkillable.Stop = {};
        return runProcess(unkillable);
      };
    auto r = extractPDFEditorTextLayer(e, pdf, page);
    log = readLines(logPath);
    return r;
  }
  std::vector<std::string> log;

  // Nothing of the run is left: the browser, its profile folder, the listener.
  void expectTornDown() {
    const std::string pid = logged(log, "pid");
    ASSERT_FALSE(pid.empty());
    EXPECT_TRUE(processGone(std::stoi(pid))) << "browser " << pid;
    std::string profile;
    for (const auto& l : log)
      if (l.rfind("arg --user-data-dir=", 0) == 0) profile = l.substr(20);
    ASSERT_FALSE(profile.empty());
    EXPECT_EQ(toPath(profile).parent_path(), toPath(dir.path()) / "Dokvela" / "pdfjs_browser");
    EXPECT_FALSE(fs::exists(toPath(profile))) << profile;
    std::string pageURL;
    for (const auto& l : log)
      if (l.rfind("arg http://127.0.0.1:", 0) == 0) pageURL = l.substr(4);
    ASSERT_FALSE(pageURL.empty());
    const int port = std::atoi(pageURL.c_str() + std::string("http://127.0.0.1:").size());
    httplib::Client probe("127.0.0.1", port);
    probe.set_connection_timeout(1, 0);
    EXPECT_FALSE(probe.Get("/extract.html")) << "still listening on " << port;
  }
};

}  // namespace

TEST(TextLayerPieces, BrowserArgumentsInOrder) {
  EXPECT_EQ(pdfjsBrowserArgs("/tmp/Dokvela/pdfjs_browser/abc", "http://127.0.0.1:4100/extract.html"),
            (std::vector<std::string>{"--headless=new", "--disable-gpu", "--disable-extensions", "--disable-sync",
                                      "--disable-background-networking", "--no-first-run",
                                      "--no-default-browser-check",
                                      "--user-data-dir=/tmp/Dokvela/pdfjs_browser/abc",
                                      "http://127.0.0.1:4100/extract.html"}));
}

TEST(TextLayerPieces, HostPageCarriesItsRunAndTheBlockMapping) {
  const std::string page = textLayerHostPage("/result/k3x9", 7);
  EXPECT_NE(page.find("<title>PDF layer</title>"), std::string::npos);
  EXPECT_NE(page.find("<script src=\"/pdf.min.js\"></script>"), std::string::npos);
  EXPECT_NE(page.find("const resultPath = \"/result/k3x9\";"), std::string::npos);
  EXPECT_NE(page.find("const pageNo = 7;"), std::string::npos);
  EXPECT_NE(page.find("function textBlocks(content, viewport)"), std::string::npos);
  EXPECT_NE(page.find("workerSrc = \"/pdf.worker.min.js\""), std::string::npos);
  for (const char* placeholder : {"/*RESULT_PATH*/", "/*PAGE_NO*/", "/*TEXTLAYER_BLOCKS*/"})
    EXPECT_EQ(page.find(placeholder), std::string::npos) << placeholder;
  // The mapping sits inside a script element: nothing in it may close that element early.
  const size_t start = page.find("function transformProduct");
  EXPECT_EQ(page.find("</script>", start), page.find("</script>\n</head>"));
}

TEST(TextLayerPieces, TokensAreFreshAndOnlyDigitsAndLetters) {
  EXPECT_EQ(base36(0), "0");
  EXPECT_EQ(base36(35), "z");
  EXPECT_EQ(base36(36), "10");
  EXPECT_EQ(base36(1767225600000000000ull), "dfct6ww35s00");
  const std::string a = textLayerToken(), b = textLayerToken();
  EXPECT_NE(a, b);
  EXPECT_GE(a.size(), 12u + 32u);  // the time, then 128 random bits
  for (char c : a) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) << a;
  EXPECT_NE(a.substr(a.size() - 32), b.substr(b.size() - 32));
}

TEST(TextLayerPieces, PostedBodies) {
  struct Case {
    const char* body;
    int status;
    std::optional<size_t> blocks;
    std::optional<std::string> error;
  };
  const Case cases[] = {
      {R"({"blocks":[{"text":"a"},{"text":"b"}]})", 204, 2, std::nullopt},
      {R"({"blocks":[]})", 204, 0, std::nullopt},
      {R"({"error":"Invalid page request."})", 204, std::nullopt, "Invalid page request."},
      {R"({"error":"  Xato  "})", 204, std::nullopt, "  Xato  "},  // as it stands
      {R"({"error":" \t ","blocks":[{"text":"a"}]})", 204, 1, std::nullopt},
      {R"({"error":""})", 204, 0, std::nullopt},
      {R"({"ERROR":"katta harf"})", 204, std::nullopt, "katta harf"},
      {R"({})", 204, 0, std::nullopt},
      {"null", 204, 0, std::nullopt},
      {"<html>Xato</html>", 400, std::nullopt, "PDF.js natijasi JSON emas"},
      {R"({"blocks":[)", 400, std::nullopt, "PDF.js natijasi JSON emas"},
      {"[1,2]", 400, std::nullopt, "PDF.js natijasi JSON emas"},
      {"", 400, std::nullopt, "PDF.js natijasi JSON emas"},
  };
  for (const auto& c : cases) {
    const TextLayerPost p = decodeTextLayerPost(c.body);
    EXPECT_EQ(p.status, c.status) << c.body;
    EXPECT_EQ(p.blocks ? std::optional(p.blocks->size()) : std::nullopt, c.blocks) << c.body;
    EXPECT_EQ(p.error, c.error) << c.body;
  }
  const auto full = decodeTextLayerPost(
      R"({"blocks":[{"text":"O‘zbek","x":0.1,"y":0.2,"w":0.3,"h":0.04,"font":"Arial","fontId":"12R",)"
      R"("fontSize":11.5,"bold":true,"italic":false,"color":"#000000"}]})");
  ASSERT_TRUE(full.blocks && full.blocks->size() == 1);
  EXPECT_EQ(full.blocks->front(), (pdfEditorTextBlock{"O‘zbek", 0.1, 0.2, 0.3, 0.04, "Arial", "12R", 11.5, true, false,
                                                      "#000000"}));
}

TEST(TextLayerReportsTest, FirstOfEachKindAndBlocksBeforeErrors) {
  const auto soon = [] { return std::chrono::steady_clock::now() + 5s; };
  {
    TextLayerReports q;
    q.blocks({pdfEditorTextBlock{"birinchi"}});
    q.blocks({pdfEditorTextBlock{"ikkinchi"}});
    q.error("xato");
    q.ended(std::nullopt, false);
    auto r = q.wait(soon());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->front().Text, "birinchi");
  }
  {
    TextLayerReports q;
    q.error("birinchi xato");
    q.error("ikkinchi xato");
    q.ended(Error{"exit status 1"}, false);
    auto r = q.wait(soon());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "birinchi xato");
  }
  {
    TextLayerReports q;
    q.ended(Error{"exit status 1"}, false);
    q.ended(std::nullopt, false);
    auto r = q.wait(soon());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "PDF.js brauzeri: exit status 1");
  }
  {
    TextLayerReports q;
    auto r = q.wait(std::chrono::steady_clock::now() + 20ms);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "PDF.js matn qatlami 12 soniyada tayyor bo‘lmadi");
  }
  {
    // A report that comes while the wait is on ends it.
    TextLayerReports q;
    std::thread later([&] {
      std::this_thread::sleep_for(50ms);
      q.blocks({});
    });
    auto r = q.wait(soon());
    later.join();
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->empty());
  }
}

TEST_F(TextLayerFake, BlocksPostedByThePage) {
  ScopedEnv text("DOKVELA_BROWSER_STANDIN_TEXT", "Birinchi qator\nIkkinchi qator");
  auto r = run("blocks+exit", 3);
  ASSERT_TRUE(r) << r.error().message();
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ((*r)[0], (pdfEditorTextBlock{"Birinchi qator", 0.1, 0.1, 0.5, 0.02, "Liberation Serif", "12R", 12, false,
                                          true, "#000000"}));
  EXPECT_EQ((*r)[1].Text, "Ikkinchi qator");
  // The page it got asks for the page given, and every file it fetched was there.
  EXPECT_EQ(logged(log, "page"), "3");
  for (const char* what : {"GET /extract.html", "GET /pdf.min.js", "GET /pdf.worker.min.js", "GET /input.pdf"})
    EXPECT_EQ(logged(log, what), "200") << what;
  EXPECT_EQ(logged(log, "POST result"), "204");
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l == "input.pdf is no PDF"; }), 0);
  expectTornDown();
}

TEST_F(TextLayerFake, EachWayARunEnds) {
  struct Case {
    const char* mode;
    const char* error;  // nullptr: success
    size_t blocks;
    const char* postStatus;  // nullptr: killed before it could tell
  };
  const Case cases[] = {
      {"error+exit", "Invalid page request.", 0, "204"},
      {"empty+exit", nullptr, 0, "204"},
      {"blankerror+exit", nullptr, 0, "204"},
      {"notjson+exit", "PDF.js natijasi JSON emas", 0, "400"},
      {"error", "Invalid page request.", 0, nullptr},
      {"notjson", "PDF.js natijasi JSON emas", 0, nullptr},
      {"exit0", "PDF.js brauzeri natijasiz yopildi", 0, ""},
      {"exit3", "PDF.js brauzeri: exit status 3", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    auto r = run(c.mode);
    if (c.error) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().message(), c.error);
    } else {
      ASSERT_TRUE(r) << r.error().message();
      EXPECT_EQ(r->size(), c.blocks);
    }
    if (c.postStatus) {
      EXPECT_EQ(logged(log, "POST result"), c.postStatus);
    }
    expectTornDown();
  }
}

TEST_F(TextLayerFake, BrowserExitIsKeptAsTheCause) {
  auto r = run("exit3");
  ASSERT_FALSE(r);
  ASSERT_TRUE(r.error().Cause);
  EXPECT_EQ(r.error().Cause->message(), "exit status 3");
}

TEST_F(TextLayerFake, GetOnTheResultPathIsRefusedAndTheWaitGoesOn) {
  auto r = run("get");
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(logged(log, "GET result"), "405");
  ASSERT_EQ(r->size(), 1u);
  EXPECT_EQ(r->front().Text, "Sahifa 1");
}

TEST_F(TextLayerFake, OnlyTheFirstReportCounts) {
  auto r = run("twice+exit");
  ASSERT_TRUE(r) << r.error().message();
  ASSERT_EQ(r->size(), 1u);
  EXPECT_EQ(r->front().Text, "birinchi");
  // Both posts were answered.
  EXPECT_EQ(std::count(log.begin(), log.end(), "POST result 204"), 2);
}

TEST_F(TextLayerFake, APageThatNeverReportsTimesOut) {
  auto r = run("hang", 1, 1500ms);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "PDF.js matn qatlami 12 soniyada tayyor bo‘lmadi");
  expectTornDown();
}

TEST_F(TextLayerFake, WhatTheBrowserStartedDiesWithIt) {
  auto r = run("child", 1, 1500ms);
  ASSERT_FALSE(r);
  const std::string child = logged(log, "child");
  ASSERT_FALSE(child.empty());
  EXPECT_TRUE(processGone(std::stoi(child))) << "child " << child;
  expectTornDown();
}

TEST_F(TextLayerFake, StrangersGetNothing) {
  auto r = run("probe");
  ASSERT_TRUE(r) << r.error().message();
  const std::map<std::string, std::string> want{
      {"probe host localhost", "403"}, {"probe host other", "403"},  {"probe other path", "404"},
      {"probe near path", "404"},      {"probe other file", "404"},  {"probe other token", "404"},
      {"probe range", "206"},          {"probe range beyond", "416"}, {"probe not modified", "304"},
  };
  for (const auto& [what, status] : want) EXPECT_EQ(logged(log, what), status) << what;
  EXPECT_EQ(logged(log, "range body"), "%PDF-");
  ASSERT_EQ(r->size(), 1u);
  EXPECT_EQ(r->front().Text, "Sahifa 1");  // the other token's post was not taken
  expectTornDown();
}

TEST_F(TextLayerFake, NoBrowserOrOneThatDoesNotStart) {
  auto none = extractPDFEditorTextLayer(TextLayerEnv{"", {}, 12000ms, dir.path()}, pdf, 1);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "Microsoft Edge yoki Google Chrome topilmadi");

  auto missing = extractPDFEditorTextLayer(TextLayerEnv{dir.file("yoq/chrome"), {}, 12000ms, dir.path()}, pdf, 1);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().message().starts_with("PDF.js brauzerini ishga tushirib bo‘lmadi: ")) << missing.error().message();
  EXPECT_TRUE(missing.error().Cause);
  // Its profile folder is gone all the same.
  std::error_code ec;
  EXPECT_TRUE(fs::is_empty(toPath(dir.path()) / "Dokvela" / "pdfjs_browser", ec));
}

TEST_F(TextLayerFake, TheRunnerGetsTheBrowserAndItsArguments) {
  ProcessRun seen;
  TextLayerEnv e = env();
  e.run = [&](const ProcessRun& r) -> Result<ProcessResult> {
    seen = r;
    return ProcessResult{0, ""};
  };
  auto r = extractPDFEditorTextLayer(e, pdf, 1);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "PDF.js brauzeri natijasiz yopildi");
  EXPECT_EQ(seen.Program, e.browser);
  ASSERT_EQ(seen.Args.size(), 9u);
  EXPECT_TRUE(seen.Args[7].starts_with("--user-data-dir=" + pathString(toPath(dir.path()) / "Dokvela" / "pdfjs_browser")));
  EXPECT_TRUE(seen.Args[8].starts_with("http://127.0.0.1:")) << seen.Args[8];
  EXPECT_TRUE(seen.Args[8].ends_with("/extract.html")) << seen.Args[8];
}

// --- Debian's Chromium and pdf.js on real PDFs ---

class TextLayerChromium : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists("/usr/bin/chromium")) << "chromium is installed by tools/install-deps.sh";
  }
  TempDir dir;
  // Chromium on Linux keeps its singleton socket in a folder of the temporary folder, which a
  // killed browser leaves behind: here it goes into the test's own folder.
  ScopedEnv tmp{"TMPDIR", dir.path()};
  TextLayerEnv env() { return TextLayerEnv{sourcePath("tests/chromium_no_sandbox.sh"), {}, 12000ms, dir.path()}; }
};

TEST_F(TextLayerChromium, ALineOfAPDFMadeByAnOfficeSuite) {
  // LibreOffice's page: "Sahifa 1: ..." at 56.8, 773.989 in 12-point DejaVu Serif (embedded) on
  // a 595.3 x 841.9 point page.
  auto r = extractPDFEditorTextLayer(env(), sourcePath("tests/fixtures/pdf/libreoffice-1.pdf"), 1);
  ASSERT_TRUE(r) << r.error().message();
  ASSERT_EQ(r->size(), 1u);
  const pdfEditorTextBlock& b = r->front();
  EXPECT_EQ(b.Text, "Sahifa 1: Oʻzbekcha matn, ўзбекча матн.");
  EXPECT_NEAR(b.X, 56.8 / 595.304, 0.001);
  // The top lies one ascent of the font above the baseline: DejaVu Serif's 1901/2048 em.
  EXPECT_NEAR(b.Y, (841.890 - 773.989 - 12 * 1901.0 / 2048) / 841.890, 0.0005);
  EXPECT_NEAR(b.H, 12.0 / 841.890, 0.0005);
  EXPECT_GT(b.W, 0.3);
  EXPECT_LT(b.W, 0.6);
  EXPECT_EQ(b.Font, "Liberation Serif");
  EXPECT_EQ(b.FontID, "");
  EXPECT_DOUBLE_EQ(b.FontSize, 12);
  EXPECT_FALSE(b.Bold);
  EXPECT_FALSE(b.Italic);
  EXPECT_EQ(b.Color, "#000000");
}

TEST_F(TextLayerChromium, LinesAtKnownPlacesAndAPageWithoutText) {
  const std::string pdf = dir.file("ikki sahifa.pdf");
  ASSERT_TRUE(writeFile(pdf, textPDF({{{72, 700, 24, "O‘zbekiston Respublikasi"}, {300, 100, 10, "Toshkent shahri"}}, {}})));
  auto r = extractPDFEditorTextLayer(env(), pdf, 1);
  ASSERT_TRUE(r) << r.error().message();
  ASSERT_EQ(r->size(), 2u);
  const pdfEditorTextBlock& a = (*r)[0];
  EXPECT_EQ(a.Text, "O‘zbekiston Respublikasi");
  EXPECT_NEAR(a.X, 72.0 / 612, 1e-4);
  EXPECT_NEAR(a.Y, (92 - 24 * textPDFAscent) / 792, 1e-3);
  EXPECT_NEAR(a.H, 24.0 / 792, 1e-4);
  EXPECT_EQ(a.Font, "Liberation Serif");
  EXPECT_EQ(a.FontID, "");
  EXPECT_DOUBLE_EQ(a.FontSize, 24);
  EXPECT_EQ(a.Color, "#000000");
  const pdfEditorTextBlock& t = (*r)[1];
  EXPECT_EQ(t.Text, "Toshkent shahri");
  EXPECT_NEAR(t.X, 300.0 / 612, 1e-4);
  EXPECT_NEAR(t.Y, (692 - 10 * textPDFAscent) / 792, 1e-3);

  auto blank = extractPDFEditorTextLayer(env(), pdf, 2);
  ASSERT_TRUE(blank) << blank.error().message();
  EXPECT_TRUE(blank->empty());

  auto beyond = extractPDFEditorTextLayer(env(), pdf, 3);
  ASSERT_FALSE(beyond);
  EXPECT_EQ(beyond.error().message(), "Invalid page request.");
}
