#include "tests/mock_pdf24.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

MockPdf24::MockPdf24() {
  auto& s = http.server();
  s.Get("/en/word-to-pdf", [this](const httplib::Request& req, httplib::Response& res) {
    record({req.method, "session", req.target, req.get_header_value("Host"), req.body, req.get_header_value("Cookie"), {}});
    if (req.get_header_value("User-Agent") != expectedBrowserAgent) problem("session page: User-Agent");
    if (req.get_header_value("Accept-Language") != "en-US,en;q=0.9,ru;q=0.8,uz;q=0.7") problem("session page: Accept-Language");
    if (req.has_header("Origin") || req.has_header("DNT")) problem("session page: browser headers beyond UA and language");
    res.set_header("Set-Cookie", "pdf24sess=s1; Path=/");
    res.set_content("<html>tools</html>", "text/html");
  });
  s.Post("/client.php", [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
  s.Get("/client.php", [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
}

std::string MockPdf24::host(const std::string& name) const { return name + ":" + std::to_string(http.port()); }

void MockPdf24::record(const Seen& s) {
  std::lock_guard lock(mu_);
  seen_.push_back(s);
}
void MockPdf24::problem(const std::string& p) {
  std::lock_guard lock(mu_);
  problems_.push_back(p);
}
std::vector<MockPdf24::Seen> MockPdf24::seen() const {
  std::lock_guard lock(mu_);
  return seen_;
}
std::vector<std::string> MockPdf24::problems() const {
  std::lock_guard lock(mu_);
  return problems_;
}

void MockPdf24::handle(const httplib::Request& req, httplib::Response& res) {
  Seen s{req.method, req.get_param_value("action"), req.target, req.get_header_value("Host"), req.body,
         req.get_header_value("Cookie"), req.files};
  record(s);
  auto want = [&](const char* name, const std::string& value) {
    if (req.get_header_value(name) != value) problem(s.action + ": " + name + " = " + req.get_header_value(name));
  };
  std::string root = siteRoot();
  want("Accept-Language", "en-US,en;q=0.9,ru;q=0.8,uz;q=0.7");
  want("DNT", "1");
  want("Origin", root);
  want("Referer", root + "/");
  want("User-Agent", expectedBrowserAgent);
  // The session page's cookie belongs to the site's host only.
  if (s.host == host() && s.cookie.find("pdf24sess=s1") == std::string::npos) problem(s.action + ": no session cookie");

  if (s.action == "upload") {
    want("Accept", "application/json");
    if (req.method != "POST" || !req.is_multipart_form_data() || !req.has_file("file")) problem("upload: no file part");
    for (const auto& refused : refuseUploadHosts)
      if (s.host.substr(0, s.host.find(':')) == refused) {
        res.status = 503;
        res.set_content("busy", "text/plain");
        return;
      }
    if (uploadReply) {
      res.set_content(uploadReply(s), "application/json");
      return;
    }
    auto f = req.get_file_value("file");
    nlohmann::ordered_json j{{"file", "up-1.bin"}, {"size", f.content.size()}, {"ctime", "1700000000"},
                             {"host", replyHost}, {"name", f.filename}};
    res.set_content(j.dump(), "application/json");
  } else if (s.action == "convertToPdf") {
    want("Accept", "*/*");
    want("Content-Type", "application/json; charset=UTF-8");
    res.set_content(convertReply, "application/json");
  } else if (s.action == "getStatus") {
    want("Accept", "*/*");
    want("Content-Type", "application/x-www-form-urlencoded; charset=UTF-8");
    if (stallStatus) {
      res.set_chunked_content_provider("application/json", [this](size_t, httplib::DataSink& sink) {
        for (int i = 0; i < 3000 && stallStatus && sink.is_writable(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sink.done();
        return true;
      });
      return;
    }
    std::string reply;
    {
      std::lock_guard lock(mu_);
      reply = statusReplies[std::min<size_t>(polls_++, statusReplies.size() - 1)];
    }
    res.set_content(reply, "application/json");
  } else if (s.action == "downloadJobResult") {
    want("Accept", "application/pdf,application/octet-stream,*/*");
    bool ready;
    {
      std::lock_guard lock(mu_);
      ready = downloads_++ >= notReadyDownloads;
    }
    if (!ready) {
      res.status = 404;
      res.set_content("not ready", "text/plain");
      return;
    }
    res.set_content(pdf, pdfType);
  } else {
    problem("unknown action " + s.action);
    res.status = 400;
  }
}
