// The text layer: its pieces, every way a run ends against the fake browser of the tests, what
// a stranger can and cannot reach on its server, peers that send too slowly or too much, and
// real pages read by Debian's Chromium.
#include "editor/textlayer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <latch>
#include <memory>
#include <optional>
#include <thread>

#include "core/base/fs.h"
#include "core/base/strings.h"
#include "tests/scoped_env_posix.h"
#include "tests/test_env.h"
#include "tests/text_pdf.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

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
  for (int i = 0; i < 3000; ++i) {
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

// The run's address as its browser gets it: the port and the host page's path.
struct PageAddress {
  int port{0};
  std::string token;  // the path's first part
  TextLayerPaths paths;
};
PageAddress pageAddress(const ProcessRun& r) {
  const std::string url = r.Args.empty() ? "" : r.Args.back();
  const std::string prefix = "http://127.0.0.1:";
  PageAddress a;
  if (url.rfind(prefix, 0) != 0) return a;
  a.port = std::atoi(url.c_str() + prefix.size());
  const size_t slash = url.find('/', prefix.size());
  const size_t next = slash == std::string::npos ? slash : url.find('/', slash + 1);
  if (next == std::string::npos) return a;
  a.token = url.substr(slash + 1, next - slash - 1);
  a.paths = textLayerPaths(a.token);
  return a;
}

// What a browser that is no browser does, for runs where the test itself is the peer: it waits
// until the run kills it.
Result<ProcessResult> untilKilled(const ProcessRun& r) {
  while (!r.Stop.stop_requested()) std::this_thread::sleep_for(10ms);
  return fail(cancelledError());
}

// A raw connection to the run's server, for peers that no HTTP client would be.
class Peer {
 public:
  explicit Peer(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Peer() { ::close(fd_); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // False once the server has let go of the connection.
  bool send(std::string_view bytes) {
    while (connected_ && !bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return connected_;
  }
  // Whether the server answered or closed the connection within the wait.
  bool heardWithin(std::chrono::milliseconds wait) {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(wait.count())) > 0;
  }
  // The status of the server's reply within the wait; 0 when none came.
  int status(std::chrono::milliseconds wait) {
    std::string got;
    char buf[512];
    while (got.find("\r\n") == std::string::npos && heardWithin(wait)) {
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(got.c_str() + 9) : 0;
  }

 private:
  int fd_;
  bool connected_{false};
};

// A request's head with the run's Host; `headers` are whole lines, each ending in CR LF.
std::string request(const std::string& method, const std::string& path, int port, const std::string& headers) {
  return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + headers + "\r\n";
}

// The fake browser as the run starts it, but beyond the run's kill.
Result<ProcessResult> runUnkillable(const ProcessRun& r) {
  ProcessRun unkillable = r;
  unkillable.Stop = {};
  return runProcess(unkillable);
}

// The fake browser as the run starts it, its kill held back until it has logged its pid: on a busy
// machine a short time-out may end the run before the browser has even started, and the checks of
// the teardown need that pid. The bound only stops a test whose browser never starts.
Result<ProcessResult> killedOnceLogged(const ProcessRun& r, const std::string& logPath) {
  std::stop_source kill;
  ProcessRun held = r;
  held.Stop = kill.get_token();
  std::optional<Result<ProcessResult>> ended;
  std::atomic<bool> done{false};
  std::thread browser([&] {
    ended = runProcess(held);
    done = true;
  });
  while (!r.Stop.stop_requested() && !done) std::this_thread::sleep_for(10ms);
  for (int i = 0; i < 6000 && !done && logged(readLines(logPath), "pid").empty(); ++i) std::this_thread::sleep_for(10ms);
  kill.request_stop();
  browser.join();
  return std::move(*ended);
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
  // With a runner, that runs in the fake browser's place (and may start it, unkillable with
  // "+exit").
  Result<std::vector<pdfEditorTextBlock>> run(const std::string& mode, int page = 1,
                                              std::chrono::milliseconds timeout = 12000ms,
                                              std::function<Result<ProcessResult>(const ProcessRun&)> runner = {}) {
    ScopedEnv m("DOKVELA_BROWSER_STANDIN", mode);
    ScopedEnv l("DOKVELA_BROWSER_STANDIN_LOG", logPath);
    std::error_code ec;
    fs::remove(logPath, ec);
    TextLayerEnv e = env(timeout);
    e.run = std::move(runner);
    if (mode.ends_with("+exit") && !e.run) e.run = runUnkillable;
    auto r = extractPDFEditorTextLayer(e, pdf, page);
    log = readLines(logPath);
    return r;
  }
  std::vector<std::string> log;

  // The run took the page's one block.
  static void expectThePage(const Result<std::vector<pdfEditorTextBlock>>& r) {
    ASSERT_TRUE(r) << r.error().message();
    ASSERT_EQ(r->size(), 1u);
    EXPECT_EQ(r->front().Text, "Sahifa 1");
  }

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

TEST(TextLayerPieces, EveryPathCarriesTheToken) {
  const TextLayerPaths p = textLayerPaths("k3x9");
  EXPECT_EQ(p.page, "/k3x9/extract.html");
  EXPECT_EQ(p.script, "/k3x9/pdf.min.js");
  EXPECT_EQ(p.worker, "/k3x9/pdf.worker.min.js");
  EXPECT_EQ(p.pdf, "/k3x9/input.pdf");
  EXPECT_EQ(p.result, "/k3x9/result");
}

TEST(TextLayerPieces, HostPageCarriesItsRunAndTheBlockMapping) {
  const std::string page = textLayerHostPage(textLayerPaths("k3x9"), 7);
  EXPECT_NE(page.find("<title>PDF layer</title>"), std::string::npos);
  EXPECT_NE(page.find("<script src=\"/k3x9/pdf.min.js\"></script>"), std::string::npos);
  EXPECT_NE(page.find("const resultPath = \"/k3x9/result\";"), std::string::npos);
  EXPECT_NE(page.find("const pageNo = 7;"), std::string::npos);
  EXPECT_NE(page.find("function textBlocks(content, viewport)"), std::string::npos);
  EXPECT_NE(page.find("workerSrc = \"/k3x9/pdf.worker.min.js\";"), std::string::npos);
  EXPECT_NE(page.find("url: \"/k3x9/input.pdf\","), std::string::npos);
  for (const char* placeholder : {"/*SCRIPT_PATH*/", "/*WORKER_PATH*/", "/*PDF_PATH*/", "/*RESULT_PATH*/", "/*PAGE_NO*/",
                                  "/*TEXTLAYER_BLOCKS*/"})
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

TEST(TextLayerPieces, TheTimeOutsSeconds) {
  const std::pair<std::chrono::milliseconds, const char*> cases[] = {
      {12000ms, "12"}, {60000ms, "60"}, {1500ms, "1,5"}, {300ms, "0,3"}, {20ms, "0,02"}, {1001ms, "1,001"}, {0ms, "0"},
  };
  for (const auto& [t, text] : cases) EXPECT_EQ(timeoutSecondsText(t), text) << t.count();
  EXPECT_EQ(textLayerTimeoutText(12000ms), "PDF.js matn qatlami 12 soniyada tayyor bo‘lmadi");
}

TEST(TextLayerReportsTest, FirstOfEachKindAndBlocksBeforeErrors) {
  // Each wait below ends by its reports long before this.
  const auto soon = 60s;
  {
    TextLayerReports q;
    q.blocks({pdfEditorTextBlock{"birinchi"}});
    q.blocks({pdfEditorTextBlock{"ikkinchi"}});
    q.error("xato");
    q.ended(std::nullopt, false);
    auto r = q.wait(soon);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->front().Text, "birinchi");
  }
  {
    TextLayerReports q;
    q.error("birinchi xato");
    q.error("ikkinchi xato");
    q.ended(Error{"exit status 1"}, false);
    auto r = q.wait(soon);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "birinchi xato");
  }
  {
    TextLayerReports q;
    q.ended(Error{"exit status 1"}, false);
    q.ended(std::nullopt, false);
    auto r = q.wait(soon);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "PDF.js brauzeri: exit status 1");
  }
  {
    TextLayerReports q;
    auto r = q.wait(20ms);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "PDF.js matn qatlami 0,02 soniyada tayyor bo‘lmadi");
  }
  {
    // A report that comes while the wait is on ends it.
    TextLayerReports q;
    std::thread later([&] {
      std::this_thread::sleep_for(50ms);
      q.blocks({});
    });
    auto r = q.wait(soon);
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
  auto r = run("hang", 1, 1500ms, [&](const ProcessRun& p) { return killedOnceLogged(p, logPath); });
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "PDF.js matn qatlami 1,5 soniyada tayyor bo‘lmadi");
  expectTornDown();
}

TEST_F(TextLayerFake, WhatTheBrowserStartedDiesWithIt) {
  // The page reports once the browser has started its child: the run ends by that report.
  auto r = run("child");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "Invalid page request.");
  const std::string child = logged(log, "child");
  ASSERT_FALSE(child.empty());
  EXPECT_TRUE(processGone(std::stoi(child))) << "child " << child;
  expectTornDown();
}

TEST_F(TextLayerFake, StrangersGetNothingAndThePageStillWorks) {
  struct Probe {
    std::string what, method, path;
    httplib::Headers headers;
    int status;
  };
  std::vector<std::string> failures;
  const auto runner = [&](const ProcessRun& r) {
    const PageAddress a = pageAddress(r);
    const std::string& t = a.token;
    const std::string other = t.substr(0, t.size() - 1) + (t.back() == '0' ? '1' : '0');
    httplib::Client client("127.0.0.1", a.port);
    client.set_read_timeout(5, 0);
    const auto pdf = client.Get(a.paths.pdf.c_str());
    const std::string modified = pdf ? pdf->get_header_value("Last-Modified") : "";
    const Probe probes[] = {
        {"another Host", "GET", a.paths.page, {{"Host", "localhost:" + std::to_string(a.port)}}, 403},
        {"a name for the loopback", "GET", a.paths.pdf, {{"Host", "dokvela.example"}}, 403},
        {"the old page", "GET", "/extract.html", {}, 404},
        {"the old script", "GET", "/pdf.min.js", {}, 404},
        {"the old worker", "GET", "/pdf.worker.min.js", {}, 404},
        {"the old PDF", "GET", "/input.pdf", {}, 404},
        {"the old PDF, posted to", "POST", "/input.pdf", {}, 404},
        {"the old PDF, a range", "GET", "/input.pdf", {{"Range", "bytes=0-4"}}, 404},
        {"the old result", "POST", "/result/" + t, {}, 404},
        {"no token", "GET", "//input.pdf", {}, 404},
        {"another token", "GET", "/" + other + "/input.pdf", {}, 404},
        {"another token's result", "POST", "/" + other + "/result", {}, 404},
        {"the token cut short", "GET", "/" + t.substr(0, t.size() - 1) + "/input.pdf", {}, 404},
        {"the token and more", "GET", "/" + t + "0/input.pdf", {}, 404},
        {"the token alone", "GET", "/" + t, {}, 404},
        {"the token's folder", "GET", "/" + t + "/", {}, 404},
        {"a name near the PDF's", "GET", "/" + t + "/input.pdf.bak", {}, 404},
        {"out of the folder", "GET", "/" + t + "/../../etc/passwd", {}, 404},
        // The PDF is served as a static file at its own path only.
        {"a byte range", "GET", a.paths.pdf, {{"Range", "bytes=0-4"}}, 206},
        {"a range beyond", "GET", a.paths.pdf, {{"Range", "bytes=999999999-"}}, 416},
        {"not modified", "GET", a.paths.pdf, {{"If-Modified-Since", modified}}, 304},
        {"a GET of the result", "GET", a.paths.result, {}, 405},
    };
    if (!pdf || pdf->status != 200 || !pdf->body.starts_with("%PDF-")) failures.push_back("the PDF itself");
    for (const auto& p : probes) {
      httplib::Request req;
      req.method = p.method;
      req.path = p.path;
      req.headers = p.headers;
      if (p.method == "POST") {
        req.body = R"({"blocks":[{"text":"begona"}]})";
        req.set_header("Content-Type", "application/json");
      }
      const auto got = client.send(req);
      const int status = got ? got->status : -1;
      const std::string body = got ? got->body : "";
      const bool rightBody = p.status == 206 ? body == "%PDF-" : body.find("%PDF") == std::string::npos;
      if (status != p.status || !rightBody) failures.push_back(p.what + ": " + std::to_string(status) + " " + body.substr(0, 20));
    }
    // Then the page: the fake browser, unkilled, ends after its post.
    return runUnkillable(r);
  };
  auto r = run("blocks+exit", 1, 12000ms, runner);
  EXPECT_EQ(failures, std::vector<std::string>{});
  ASSERT_NO_FATAL_FAILURE(expectThePage(r));  // no stranger's post was taken
  for (const char* what : {"GET /extract.html", "GET /pdf.min.js", "GET /pdf.worker.min.js", "GET /input.pdf"})
    EXPECT_EQ(logged(log, what), "200") << what;
  expectTornDown();
}

TEST_F(TextLayerFake, PeersThatTrickleCannotHoldTheRun) {
  // Each sends a byte every 500 ms, and would go on for 15 s: a stranger's request that never
  // ends its headers, and a slow post of a result. The server must let go of both once the run
  // is over, which it notices by the time-out.
  struct Trickle {
    std::string start;
    bool cut{false};  // the server let go before the peer was done
  };
  Trickle trickles[2];
  std::vector<std::thread> peers;
  const auto runner = [&](const ProcessRun& r) {
    const PageAddress a = pageAddress(r);
    trickles[0].start = "GET " + a.paths.pdf + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(a.port) + "\r\nX-Sekin: ";
    trickles[1].start = request("POST", a.paths.result, a.port, "Content-Length: 100\r\n") + "{";
    for (Trickle& t : trickles)
      peers.emplace_back([port = a.port, &t] {
        Peer peer(port);
        if (!peer.send(t.start)) return;
        for (int i = 0; i < 30; ++i) {
          if (!peer.send("a") || peer.heardWithin(500ms)) {
            t.cut = true;
            return;
          }
        }
      });
    return untilKilled(r);
  };
  auto r = run("", 1, 1000ms, runner);
  for (auto& p : peers) p.join();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "PDF.js matn qatlami 1 soniyada tayyor bo‘lmadi");
  EXPECT_TRUE(trickles[0].cut) << "the stranger's request";
  EXPECT_TRUE(trickles[1].cut) << "the result's post";
}

// What Edge sends for the PDF: a head as a browser makes it, with the run's paths.
std::string browserHead(const PageAddress& a) {
  const std::string host = "127.0.0.1:" + std::to_string(a.port);
  return "GET " + a.paths.pdf + " HTTP/1.1\r\nHost: " + host +
         "\r\nConnection: keep-alive\r\nsec-ch-ua-platform: \"Windows\"\r\nUser-Agent: Mozilla/5.0 (Windows NT 10.0; "
         "Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36 Edg/120.0.0.0\r\n"
         "sec-ch-ua: \"Not_A Brand\";v=\"8\", \"Chromium\";v=\"120\", \"Microsoft Edge\";v=\"120\"\r\n"
         "sec-ch-ua-mobile: ?0\r\nAccept: */*\r\nSec-Fetch-Site: same-origin\r\nSec-Fetch-Mode: cors\r\n"
         "Sec-Fetch-Dest: empty\r\nReferer: http://" + host + a.paths.page +
         "\r\nAccept-Encoding: identity\r\nAccept-Language: uz-UZ,uz;q=0.9,ru;q=0.8,en-US;q=0.7,en;q=0.6\r\n"
         "Range: bytes=0-4\r\n\r\n";
}

// "bytes=0-0,0-0,..." of exactly n bytes (n >= 9).
std::string longRange(size_t n) {
  std::string r = "bytes=0-0";
  while (r.size() + 4 <= n) r += ",0-0";
  r.resize(n, ' ');
  return r;
}

TEST_F(TextLayerFake, AHeadTooLongForThePageIsRefusedBeforeAnyParser) {
  // httplib parses a Range header before the request is routed, by a regular expression that
  // recurses once per byte: 6,000 bytes of it overflow a thread of the Windows build (2 MiB of
  // stack; analysis_wintest.cpp sends them there). Here a head is refused by its length alone.
  struct Case {
    std::string what;
    std::function<std::string(const PageAddress&)> head;
    bool taken;  // answered as a request (206), else refused (431)
  };
  const auto withRange = [](const std::string& path, size_t n) {
    return [path, n](const PageAddress& a) {
      return request("GET", path.empty() ? a.paths.pdf : path, a.port, "Range: " + longRange(n) + "\r\n");
    };
  };
  const Case cases[] = {
      {"8,000 bytes of Range without the token", withRange("/input.pdf", 8000), false},
      {"8,000 bytes of Range with it", withRange("", 8000), false},
      {"a head of many short lines",
       [](const PageAddress& a) {
         std::string pad;
         while (pad.size() <= textLayerHeadLimit) pad += "X-Pad: aaaaaaaaaaaaaaaa\r\n";
         return request("GET", a.paths.pdf, a.port, pad);
       },
       false},
      {"a browser's head", browserHead, true},
      {"the longest head taken, a Range nearly all of it",
       [](const PageAddress& a) {
         const std::string rest = request("GET", a.paths.pdf, a.port, "Range: \r\n");
         return request("GET", a.paths.pdf, a.port, "Range: " + longRange(textLayerHeadLimit - rest.size()) + "\r\n");
       },
       true},
  };
  std::vector<std::string> failures;
  const auto runner = [&](const ProcessRun& r) {
    const PageAddress a = pageAddress(r);
    for (const Case& c : cases) {
      const std::string head = c.head(a);
      if (c.taken != (head.size() <= textLayerHeadLimit))
        failures.push_back(c.what + ": a head of " + std::to_string(head.size()));
      Peer peer(a.port);
      peer.send(head);
      const int status = peer.status(60s);
      if (status != (c.taken ? 206 : 431)) failures.push_back(c.what + ": " + std::to_string(status));
    }
    // Then the page itself.
    return runUnkillable(r);
  };
  auto r = run("blocks+exit", 1, 60000ms, runner);
  EXPECT_EQ(failures, std::vector<std::string>{});
  ASSERT_NO_FATAL_FAILURE(expectThePage(r));
  expectTornDown();
}

TEST_F(TextLayerFake, PeersThatNeverEndTheirHeadsCannotHoldTheWorkers) {
  // More peers than the server has workers, each sending a byte of its head every 200 ms and
  // never its end: they are let go, and the page's requests are served within the run's time-out.
  const size_t count = CPPHTTPLIB_THREAD_POOL_COUNT + 2;
  std::vector<std::thread> peers;
  std::atomic<size_t> cut{0};
  const auto runner = [&](const ProcessRun& r) {
    const PageAddress a = pageAddress(r);
    std::latch started(static_cast<std::ptrdiff_t>(count));
    for (size_t i = 0; i < count; ++i)
      peers.emplace_back([&, port = a.port] {
        Peer peer(port);
        const bool sent = peer.send("GET " + a.paths.pdf + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                    "\r\nX-Sekin: ");
        started.count_down();
        // Until the server lets go (at the latest when the run ends).
        while (sent && peer.send("a") && !peer.heardWithin(200ms)) {
        }
        ++cut;
      });
    started.wait();
    return runUnkillable(r);
  };
  auto r = run("blocks+exit", 1, 12000ms, runner);
  for (auto& p : peers) p.join();
  EXPECT_EQ(cut, count);
  ASSERT_NO_FATAL_FAILURE(expectThePage(r));
  expectTornDown();
}

TEST_F(TextLayerFake, HeadsTooLongCannotStarveThePage) {
  // Any local process may open 64 connections a second, each with a head as long as the limit
  // and no blank line, and hold each open for 4 s after the refusal: more than the workers can
  // take if each held one a second from its refusal, so that the connections waiting for a
  // worker (the page's among them) would wait ever longer. The browser starts once a second's
  // worth of junk has gone out, however long a busy machine took for it, and the junk goes on
  // until the page has been read: the page still gets through.
  constexpr size_t aSecondsWorth = 64;
  std::atomic<bool> done{false};
  std::thread junk;
  std::atomic<size_t> sent{0}, tried{0};
  const auto runner = [&](const ProcessRun& r) {
    const PageAddress a = pageAddress(r);
    std::string head = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(a.port) + "\r\nX-Junk: ";
    head.resize(textLayerHeadLimit, 'a');
    junk = std::thread([&done, &sent, &tried, head, port = a.port] {
      std::deque<std::pair<std::chrono::steady_clock::time_point, std::unique_ptr<Peer>>> open;
      for (auto next = std::chrono::steady_clock::now(); !done; next += std::chrono::microseconds(1000000 / aSecondsWorth)) {
        std::this_thread::sleep_until(next);
        const auto now = std::chrono::steady_clock::now();
        while (!open.empty() && now - open.front().first > 4000ms) open.pop_front();
        auto peer = std::make_unique<Peer>(port);
        if (peer->send(head)) ++sent;
        ++tried;
        open.emplace_back(now, std::move(peer));
      }
    });
    // Counted, not timed; a junk that cannot be sent at all ends the wait too.
    while (sent < aSecondsWorth && tried < 10 * aSecondsWorth) std::this_thread::sleep_for(5ms);
    auto ended = runUnkillable(r);
    done = true;
    return ended;
  };
  // A starved page never gets through while the junk goes on; a slow one does, in its own time.
  auto r = run("blocks+exit", 1, 60000ms, runner);
  done = true;
  if (junk.joinable()) junk.join();
  EXPECT_GE(sent.load(), aSecondsWorth) << "the junk's heads went out";
  ASSERT_NO_FATAL_FAILURE(expectThePage(r));
  expectTornDown();
}

TEST_F(TextLayerFake, ABodyIsReadOnlyForTheResultAndWithinItsLimit) {
  const std::string overLimit = std::to_string(textLayerBodyLimit + 1);
  // A result of exactly the limit: one block and blanks.
  std::string atLimit = R"({"blocks":[{"text":"to‘la"}]})";
  atLimit.resize(textLayerBodyLimit, ' ');
  const auto chunked = [](size_t size) {
    std::string body;
    const std::string chunk = "10000\r\n" + std::string(0x10000, ' ') + "\r\n";
    for (size_t sent = 0; sent < size; sent += 0x10000) body += chunk;
    return body;  // never ended: the server must stop reading first
  };
  struct Case {
    const char* what;
    bool result;  // posted to the result path, else to the host page
    std::string headers, body;
    int status;  // 0: not checked (the server may close before its answer is read)
    const char* error;  // the run's error; nullptr: the one block
  };
  const Case cases[] = {
      {"a length over the limit", true, "Content-Length: " + overLimit + "\r\n", "", 413, "PDF.js natijasi juda katta"},
      {"a length of 3 GiB", true, "Content-Length: 3221225472\r\n", "", 413, "PDF.js natijasi juda katta"},
      {"chunks past the limit", true, "Transfer-Encoding: chunked\r\n", chunked(textLayerBodyLimit + 0x10000), 0,
       "PDF.js natijasi juda katta"},
      {"exactly the limit", true, "Content-Length: " + std::to_string(atLimit.size()) + "\r\n", atLimit, 204, nullptr},
      // Anywhere else a body is never read: the answer comes before it.
      {"chunks to the host page", false, "Transfer-Encoding: chunked\r\n", "", 200, "PDF.js brauzeri natijasiz yopildi"},
      {"3 GiB to the host page", false, "Content-Length: 3221225472\r\n", "", 200, "PDF.js brauzeri natijasiz yopildi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int status = -1;
    const auto runner = [&](const ProcessRun& r) -> Result<ProcessResult> {
      const PageAddress a = pageAddress(r);
      Peer peer(a.port);
      peer.send(request("POST", c.result ? a.paths.result : a.paths.page, a.port, c.headers));
      peer.send(c.body);
      // The answer ends the wait; the bound only stops a test that would hang.
      status = peer.status(60s);
      if (c.result) return untilKilled(r);
      return ProcessResult{0, ""};
    };
    // The run ends by its report (or the browser's end), never by this time-out.
    auto r = run("", 1, 60000ms, runner);
    if (c.status) {
      EXPECT_EQ(status, c.status);
    }
    if (c.error) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().message(), c.error);
    } else {
      ASSERT_TRUE(r) << r.error().message();
      ASSERT_EQ(r->size(), 1u);
      EXPECT_EQ(r->front().Text, "to‘la");
    }
  }
}

TEST_F(TextLayerFake, AThrowLeavesNothingOfTheRunBehind) {
  // What the browser's runner throws ends the call the same way, once the run is torn down.
  PageAddress a;
  const auto runner = [&](const ProcessRun& r) -> Result<ProcessResult> {
    a = pageAddress(r);
    throw std::runtime_error("ishga tushirilmadi");
  };
  EXPECT_THROW(run("", 1, 60000ms, runner), std::runtime_error);
  ASSERT_GT(a.port, 0);
  std::error_code ec;
  EXPECT_TRUE(fs::is_empty(toPath(dir.path()) / "Dokvela" / "pdfjs_browser", ec));
  httplib::Client probe("127.0.0.1", a.port);
  probe.set_connection_timeout(1, 0);
  EXPECT_FALSE(probe.Get(a.paths.page)) << "still listening on " << a.port;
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
  // The page's path carries the run's token, which also names the profile folder.
  const PageAddress a = pageAddress(seen);
  EXPECT_GE(a.token.size(), 12u + 32u) << seen.Args[8];
  EXPECT_TRUE(seen.Args[8].ends_with(":" + std::to_string(a.port) + a.paths.page)) << seen.Args[8];
  EXPECT_TRUE(seen.Args[7].ends_with(a.token)) << seen.Args[7];
}

// --- Debian's Chromium and pdf.js on real PDFs ---

// One Chromium for several runs: the first run starts it as a run does, with a DevTools port
// and a profile that outlive the run; each later run opens its host page in a new tab of it
// through the DevTools address, and closes the tab when the run kills its browser. A browser's
// start is most of a run's time; a tab gets the same page, scripts and PDF from its run.
class SharedChromium {
 public:
  explicit SharedChromium(std::string profile) : profile_(std::move(profile)) {}
  ~SharedChromium() {
    stop_.request_stop();
    if (browser_.joinable()) browser_.join();
  }
  SharedChromium(const SharedChromium&) = delete;
  SharedChromium& operator=(const SharedChromium&) = delete;

  // In a run's browser's place (TextLayerEnv::run).
  Result<ProcessResult> open(const ProcessRun& r) {
    if (!browser_.joinable()) {
      ProcessRun run = r;
      for (auto& a : run.Args)
        if (a.starts_with("--user-data-dir=")) a = "--user-data-dir=" + profile_;
      run.Args.insert(run.Args.end() - 1, "--remote-debugging-port=0");
      run.Stop = stop_.get_token();
      browser_ = std::thread([run] { (void)runProcess(run); });
      return untilKilled(r);
    }
    // The browser writes its DevTools port on the first line of this file once it listens.
    int port = 0;
    for (int i = 0; i < 200 && port == 0; ++i) {
      std::ifstream active(toPath(profile_) / "DevToolsActivePort");
      if (!(active >> port)) port = 0;
      if (port == 0) std::this_thread::sleep_for(50ms);
    }
    httplib::Client devtools("127.0.0.1", port);
    const auto tab = devtools.Put("/json/new?" + r.Args.back());
    if (!tab || tab->status != 200) return fail("DevTools: no new tab");
    const std::string id = nlohmann::json::parse(tab->body, nullptr, false).value("id", "");
    auto killed = untilKilled(r);
    devtools.Get("/json/close/" + id);
    return killed;
  }

 private:
  std::string profile_;
  std::stop_source stop_;
  std::thread browser_;
};

class TextLayerChromium : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists("/usr/bin/chromium")) << "chromium is installed by tools/install-deps.sh";
  }
  TempDir dir;
  // Chromium on Linux keeps its singleton socket in a folder of the temporary folder, which a
  // killed browser leaves behind: here it goes into the test's own folder.
  ScopedEnv tmp{"TMPDIR", dir.path()};
  // A browser's start may take long on a busy machine: the program's 12 s are no part of what is
  // tested here.
  TextLayerEnv env() { return TextLayerEnv{sourcePath("tests/chromium_no_sandbox.sh"), {}, 30000ms, dir.path()}; }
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
  // The first run starts the browser, the other two read their pages in tabs of it.
  SharedChromium chromium(dir.file("shared"));
  TextLayerEnv tabs = env();
  tabs.run = [&](const ProcessRun& r) { return chromium.open(r); };
  auto r = extractPDFEditorTextLayer(tabs, pdf, 1);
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

  auto blank = extractPDFEditorTextLayer(tabs, pdf, 2);
  ASSERT_TRUE(blank) << blank.error().message();
  EXPECT_TRUE(blank->empty());

  auto beyond = extractPDFEditorTextLayer(tabs, pdf, 3);
  ASSERT_FALSE(beyond);
  EXPECT_EQ(beyond.error().message(), "Invalid page request.");
}
