#include "tests/mock_png2pdf.h"

#include <chrono>
#include <thread>

void MockPng2pdf::problem(const std::string& p) { problems_.push_back(p); }

void MockPng2pdf::record(const httplib::Request& req) {
  auto q = req.target.find('?');
  seen_.push_back({req.method, req.path, q == std::string::npos ? "" : req.target.substr(q + 1), req.body, req.files});
}

std::vector<MockPng2pdf::Seen> MockPng2pdf::seen() const {
  std::lock_guard lock(mu_);
  return seen_;
}
std::vector<std::string> MockPng2pdf::problems() const {
  std::lock_guard lock(mu_);
  return problems_;
}

MockPng2pdf::MockPng2pdf(bool tls) : http(tls) {
  auto& s = http.server();
  // Every request: headers checked before routing; recorded (with its body) by its handler.
  s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
    std::lock_guard lock(mu_);
    auto want = [&](const char* name, const std::string& value) {
      if (req.get_header_value(name) != value) problem(req.path + ": " + name + " = " + req.get_header_value(name));
    };
    std::string root = siteRoot();
    want("Accept", "*/*");
    want("Accept-Language", "en-US,en;q=0.9,ru;q=0.8,uz;q=0.7");
    want("DNT", "1");
    want("Origin", root);
    want("Referer", root + "/");
    want("User-Agent", expectedBrowserAgent);
    return httplib::Server::HandlerResponse::Unhandled;
  });
  s.Post("/api/upload", [this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mu_);
    record(req);
    int n = uploads_++;
    if (!req.has_file("file")) problem("upload without a file part");
    if (n == 0 && req.has_param("sid")) problem("first upload with a session id");
    if (n > 0 && req.get_param_value("sid") != sessionID) problem("upload with session " + req.get_param_value("sid"));
    if (uploadFailure) {
      res.status = uploadFailure->status;
      res.set_content(uploadFailure->body, "text/plain");
      return;
    }
    std::string sid = n > 0 && changeSession ? "fedcba9876543210" : sessionID;
    char fid[16];
    std::snprintf(fid, sizeof fid, "%08x", 0xa0b0c0d0u + n);
    if (textUploadReply)
      res.set_content("session " + sid + " file " + fid + " stored", "text/plain");
    else
      res.set_content(R"({"sid":")" + sid + R"(","fileId":")" + fid + R"("})", "application/json");
  });
  s.Post(R"(/api/convert/([^/]+)/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mu_);
    record(req);
    if (req.matches[1] != sessionID) problem("convert in session " + std::string(req.matches[1]));
    res.set_content(R"({"ok":true})", "application/json");
  });
  s.Get(R"(/api/status/([^/]+)/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mu_);
    record(req);
    const Reply& r = statusReplies[std::min<size_t>(polls_++, statusReplies.size() - 1)];
    res.status = r.status;
    res.set_content(r.body, "application/json");
  });
  s.Get(R"(/api/download-all/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(mu_);
      record(req);
      if (req.matches[1] != sessionID) problem("download of session " + std::string(req.matches[1]));
    }
    if (stallDownload) {
      res.set_chunked_content_provider("application/pdf", [this](size_t, httplib::DataSink& sink) {
        sink.write("%PDF-", 5);
        for (int i = 0; i < 3000 && stallDownload && sink.is_writable(); ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sink.done();
        return true;
      });
      return;
    }
    res.set_content(pdf, pdfType);
  });
}
