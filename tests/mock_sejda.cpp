#include "tests/mock_sejda.h"

#include <chrono>
#include <regex>
#include <thread>

#include "core/base/endpoints.h"
#include "core/base/http.h"
#include "editor/sejda.h"
#include "editor/sejda_task.h"
#include "tests/mock_ilove.h"

namespace {

std::map<std::string, std::string> parseCookies(const std::string& header) {
  std::map<std::string, std::string> out;
  size_t at = 0;
  while (at < header.size()) {
    size_t end = header.find(';', at);
    std::string item = header.substr(at, end == std::string::npos ? std::string::npos : end - at);
    while (!item.empty() && item.front() == ' ') item.erase(item.begin());
    if (size_t eq = item.find('='); eq != std::string::npos) out[item.substr(0, eq)] = item.substr(eq + 1);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

bool matches(const std::string& s, const char* pattern) { return std::regex_match(s, std::regex(pattern)); }

}  // namespace

MockSejda::MockSejda() {
  auto& s = mock_.server();
  s.Get("/ru/pdf-editor", [this](const httplib::Request& req, httplib::Response& res) {
    record(req);
    checkPlain(req);
    if (!sessionCookie.empty()) res.set_header("Set-Cookie", "_s=" + sessionCookie + "; Path=/");
    res.status = statusOf(Step::Session);
    res.set_content(sessionPage, "text/html");
  });
  s.Post("/api/files/upload-check", [this](const httplib::Request& req, httplib::Response& res) {
    record(req);
    checkCommon(req, site() + "/ru/pdf-editor");
    std::lock_guard lock(mu_);
    if (req.get_header_value("Content-Type") != "application/x-www-form-urlencoded; charset=UTF-8")
      failures_.push_back("upload-check Content-Type: " + req.get_header_value("Content-Type"));
    if (!req.body.starts_with("uplid=") || !matches(req.body.substr(6), "[0-9A-Z]{12,13}"))
      failures_.push_back("upload-check body: " + req.body);
    uplid_ = req.body.substr(std::min<size_t>(6, req.body.size()));
    res.status = statusOf(Step::UploadCheck);
    res.set_content(res.status < 400 ? R"({"ok":true})" : "check refused", "application/json");
  });
  s.Post("/api/files/upload", [this](const httplib::Request& req, httplib::Response& res,
                                     const httplib::ContentReader& reader) {
    auto form = readTestForm(req, reader);
    record(req);
    checkCommon(req, site() + "/ru/pdf-editor");
    std::lock_guard lock(mu_);
    auto fail = [&](const std::string& what) { failures_.push_back("upload " + what); };
    if (req.get_param_value("_s") != expectedServerId) fail("_s: " + req.get_param_value("_s"));
    if (req.get_param_value("uplid") != uplid_) fail("uplid: " + req.get_param_value("uplid") + " vs " + uplid_);
    if (!matches(req.get_header_value("X-FileLocalId"), "qorvan_[0-9]{16,20}"))
      fail("X-FileLocalId: " + req.get_header_value("X-FileLocalId"));
    if (req.get_header_value("Content-Type").find("multipart/form-data; boundary=") != 0)
      fail("Content-Type: " + req.get_header_value("Content-Type"));
    if (form.size() != 2 || form[0].Name != "uplid" || form[0].Data != uplid_ || form[1].Name != "file" ||
        form[1].ContentType != "application/pdf") {
      fail("parts");
    } else {
      uploaded_ = form[1].Data;
      log_.back().Body = form[1].FileName;  // the file name as sent
    }
    res.status = statusOf(Step::Upload);
    if (res.status >= 400)
      res.set_content("upload refused", "text/plain");
    else
      res.set_content(uploadReply.empty() ? nlohmann::json{{"files", {{{"id", fileToken}}}}}.dump() : uploadReply,
                      "application/json");
  });
  s.Post("/api/tasks", [this](const httplib::Request& req, httplib::Response& res) {
    record(req);
    checkCommon(req, site() + "/ru/pdf-editor");
    std::lock_guard lock(mu_);
    tasks_.push_back(req.body);
    auto fail = [&](const std::string& what) { failures_.push_back("task " + what); };
    if (req.get_header_value("Content-Type") != "application/json; charset=UTF-8")
      fail("Content-Type: " + req.get_header_value("Content-Type"));
    auto j = nlohmann::ordered_json::parse(req.body, nullptr, false);
    if (!j.is_object()) {
      fail("body not a JSON object");
    } else {
      std::string previous;
      for (const auto& [k, v] : j.items()) {
        if (!previous.empty() && !(previous < k)) fail("keys out of order at " + k);
        previous = k;
      }
      if (j.size() != 35) fail("keys: " + std::to_string(j.size()));
      if (j.value("files", nlohmann::ordered_json()) != nlohmann::ordered_json::array({fileToken})) fail("files");
      if (j.value("www", "") != "www" + expectedServerId + ".sejda.test") fail("www: " + j.value("www", ""));
      if (j.value("type", "") != "edit") fail("type");
    }
    res.status = statusOf(Step::Task);
    if (res.status >= 400)
      res.set_content("task refused", "text/plain");
    else
      res.set_content(taskReply.empty() ? nlohmann::json{{"id", taskId}, {"status", "queued"}}.dump() : taskReply,
                      "application/json");
  });
  s.Get(R"(/api/tasks/([^/]+)/change)", [this](const httplib::Request& req, httplib::Response& res) {
    record(req);
    checkCommon(req, site() + "/ru/result?id=" + std::string(taskId));
    std::lock_guard lock(mu_);
    if (req.matches[1] != taskId) failures_.push_back("poll task " + std::string(req.matches[1]));
    if (!matches(req.get_param_value("_"), "[0-9]{13}")) failures_.push_back("poll _: " + req.get_param_value("_"));
    ++polls_;
    res.status = statusOf(Step::Poll);
    std::string body;
    if (!stateReply.empty())
      body = stateReply;
    else if (polls_ <= pollsBeforeReady || linkOnResultPage)
      body = R"({"status":"running","progress":40})";
    else if (!readyState.empty())
      body = readyState;
    else
      body = nlohmann::json{{"status", "done"}, {"result", {{"url", site() + downloadPath()}}}}.dump();
    res.set_content(body, "application/json");
  });
  s.Get("/ru/result", [this](const httplib::Request& req, httplib::Response& res) {
    record(req);
    checkPlain(req);
    std::lock_guard lock(mu_);
    if (req.get_param_value("id") != taskId) failures_.push_back("result page id " + req.get_param_value("id"));
    res.status = statusOf(Step::ResultPage);
    std::string page = "<html><body>Tayyorlanmoqda...</body></html>";
    if (!resultPage.empty())
      page = resultPage;
    else if (linkOnResultPage && polls_ > pollsBeforeReady)
      page = "<html><a class=\"btn\" href=\"" + downloadPath() + "?a=1&amp;b=2\">Yuklab olish</a></html>";
    res.set_content(page, "text/html");
  });
  s.Get(R"(/api/tasks/([^/]+)/download/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
    record(req);
    checkPlain(req);
    res.status = statusOf(Step::Download);
    if (res.status >= 400) return res.set_content("gone", "text/plain");
    switch (download) {
      case Download::PDF: res.set_content(pdf, "application/pdf"); break;
      case Download::HTML: res.set_content("<!DOCTYPE html><html>Kirish</html>", "text/html"); break;
      case Download::Stall:
        res.set_chunked_content_provider("application/pdf", [this](size_t offset, httplib::DataSink& sink) {
          if (offset == 0) {
            sink.write("%PDF-1.7 partial", 16);
            stalled = true;
            return true;
          }
          for (int i = 0; i < 400 && !stopping_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
          sink.done();
          return true;
        });
        break;
      case Download::Endless:
        res.set_chunked_content_provider("application/pdf", [this](size_t offset, httplib::DataSink& sink) {
          const std::string piece = offset == 0 ? std::string("%PDF-1.7\n") : std::string(65536, '0');
          return !stopping_ && sink.write(piece.data(), piece.size());
        });
        break;
    }
  });
  s.Get(R"(/api/tasks/([^/]+)/download)", [this](const httplib::Request& req, httplib::Response& res) {
    record(req);
    checkPlain(req);
    res.status = statusOf(Step::Fallback);
    if (res.status >= 400) return res.set_content("no result", "text/plain");
    res.set_content("\r\n" + pdf, "application/pdf");
  });
  recordHandlerExceptions(mock_, mu_, failures_);
  mock_.start();
  waitUntilListening(mock_);
}

MockSejda::~MockSejda() {
  stopping_ = true;
  sejdaEnv() = {};
}

std::string MockSejda::site() const { return "http://" + std::string(host) + ":" + std::to_string(mock_.port()); }

std::string MockSejda::downloadPath() const { return "/api/tasks/" + std::string(taskId) + "/download/hujjat.pdf"; }

void MockSejda::useMock(std::chrono::milliseconds wait) {
  setEndpointOverrides({{"sejda.site", site() + "/"}, {"sejda.partner", partner}, {"trusted_hosts", host}});
  SejdaEnv& env = sejdaEnv();
  env = {};
  env.wait = wait;
  env.pollPause = std::chrono::milliseconds(20);
  const std::string port = std::to_string(mock_.port());
  env.resolve = {std::string(host) + ":" + port + ":127.0.0.1", "elsewhere.test:" + port + ":127.0.0.1",
                 "w3.sejda.test:" + port + ":127.0.0.1"};
}

int MockSejda::statusOf(Step s) {
  auto it = status.find(s);
  return it == status.end() ? 200 : it->second;
}

void MockSejda::record(const httplib::Request& req) {
  std::lock_guard lock(mu_);
  log_.push_back({req.method, req.path, req.target, {}, parseCookies(req.get_header_value("Cookie"))});
  if (req.get_header_value("Host") != std::string(host) + ":" + std::to_string(mock_.port()))
    failures_.push_back(req.path + " Host: " + req.get_header_value("Host"));
}

void MockSejda::checkPlain(const httplib::Request& req) {
  std::lock_guard lock(mu_);
  if (req.get_header_value("User-Agent") != sejdaUserAgent)
    failures_.push_back(req.path + " User-Agent: " + req.get_header_value("User-Agent"));
  for (const char* h : {"Origin", "Referer", "X-Requested-With", "Accept-Language", "X-FileLocalId", "DNT"})
    if (req.has_header(h)) failures_.push_back(req.path + " has " + h);
}

void MockSejda::checkCommon(const httplib::Request& req, const std::string& referer) {
  checkCookies(req);
  std::lock_guard lock(mu_);
  auto expect = [&](const char* name, const std::string& want) {
    if (req.get_header_value(name) != want)
      failures_.push_back(req.path + " " + name + ": " + req.get_header_value(name));
  };
  expect("Accept", "application/json, text/javascript, */*; q=0.01");
  expect("Accept-Language", "uz,en-US;q=0.9,en;q=0.8,ru;q=0.7");
  expect("Origin", site());
  expect("Referer", referer);
  expect("X-Requested-With", "XMLHttpRequest");
  expect("User-Agent", std::string(sejdaUserAgent));
  if (req.has_header("DNT")) failures_.push_back(req.path + " has DNT");
}

void MockSejda::checkCookies(const httplib::Request& req) {
  auto c = parseCookies(req.get_header_value("Cookie"));
  std::lock_guard lock(mu_);
  auto fail = [&](const std::string& what) { failures_.push_back(req.path + " cookie " + what); };
  if (!matches(c["clientId"], "web-Qorvanex[0-9a-z]{10,14}")) fail("clientId: " + c["clientId"]);
  if (c["lang"] != "ru") fail("lang: " + c["lang"]);
  // httplib hands header values over percent-decoded; the jar's own value is tested apart.
  if (c["partner"] != partner) fail("partner: " + c["partner"]);
  if (c["_s"] != expectedServerId) fail("_s: " + c["_s"]);
  if (req.get_header_value("Cookie").find("_s=") != req.get_header_value("Cookie").rfind("_s="))
    fail("_s sent twice: " + req.get_header_value("Cookie"));
}

std::vector<std::string> MockSejda::paths() {
  std::lock_guard lock(mu_);
  std::vector<std::string> out;
  for (const auto& x : log_) out.push_back(x.Method + " " + x.Path);
  return out;
}

std::vector<std::string> MockSejda::failures() {
  std::lock_guard lock(mu_);
  return failures_;
}

std::vector<MockSejda::Exchange> MockSejda::exchanges() {
  std::lock_guard lock(mu_);
  return log_;
}

std::vector<std::string> MockSejda::taskBodies() {
  std::lock_guard lock(mu_);
  return tasks_;
}

std::string MockSejda::uploaded() {
  std::lock_guard lock(mu_);
  return uploaded_;
}

int MockSejda::polls() {
  std::lock_guard lock(mu_);
  return polls_;
}
