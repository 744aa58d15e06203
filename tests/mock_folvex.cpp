#include "tests/mock_folvex.h"

#include "core/base/endpoints.h"

MockFolvex::MockFolvex(bool tls) : mock_(tls) {
  auto& s = mock_.server();
  auto check = [this](const httplib::Request& req) {
    paths_.push_back(req.method + " " + req.target);
    auto expect = [&](const char* name, const std::string& want) {
      if (req.get_header_value(name) != want) failures_.push_back(req.path + " " + name + ": " + req.get_header_value(name));
    };
    expect("Origin", "https://folvex.test");
    expect("Referer", "https://folvex.test/");
    expect("DNT", "1");
    expect("Accept", "*/*");
    expect("Accept-Language", "en-US,en;q=0.9,ru;q=0.8,uz;q=0.7");
    if (req.has_header("Authorization")) failures_.push_back("Authorization sent");
  };
  s.Post("/pdf/upload/flow/", [this, check](const httplib::Request& req, httplib::Response& res,
                                             const httplib::ContentReader& reader) {
    auto form = readTestForm(req, reader);
    std::lock_guard lock(mu_);
    check(req);
    Chunk c;
    std::string number, total;
    for (const auto& p : form) {
      c.FieldOrder.push_back(p.Name);
      if (p.Name == "file") {
        c.FileName = p.FileName;
        c.Bytes = p.Data.size();
        if (p.ContentType != "application/pdf") failures_.push_back("chunk type " + p.ContentType);
      } else {
        c.Fields.emplace_back(p.Name, p.Data);
      }
      if (p.Name == "uid" && p.Data != "u123") failures_.push_back("uid " + p.Data);
      if (p.Name == "flowChunkNumber") number = p.Data;
      if (p.Name == "flowTotalChunks") total = p.Data;
    }
    chunks_.push_back(c);
    if (number != total) {
      res.set_content("{}", "application/json");
      return;
    }
    std::string tmp = "s" + std::to_string(++files_) + "0abc.pdf";
    res.set_content(tmpAsPath ? R"({"data":{"location":"\/srv\/tmp\/)" + tmp + R"("}})"
                              : R"({"result":{"tmp_filename":")" + tmp + R"("}})",
                    "application/json");
  });
  s.Post("/pdf/process_massive", [this, check](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mu_);
    check(req);
    if (req.get_header_value("Content-Type") != "application/x-www-form-urlencoded; charset=UTF-8")
      failures_.push_back("process Content-Type");
    data_ = req.get_param_value("data");
    switch (reply) {
      case Reply::PDF: res.set_content("%PDF-merged", "application/pdf"); break;
      case Reply::PublicName:
        res.set_content(R"({"status":"ok","public_filename":"out\/r1.pdf","browser_filename":"Natija.pdf"})",
                        "application/json");
        break;
      case Reply::HTMLLink:
        res.set_content(R"(<html><a href='/pdf/download/h7.pdf'>yuklab olish</a></html>)", "text/html");
        break;
      case Reply::Foreign: res.set_content(R"({"link":")" + foreignLink + R"("})", "application/json"); break;
    }
  });
  auto download = [this, check](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mu_);
    check(req);
    if (req.target == "/pdf/download?file=out%2Fr1.pdf" || req.path == "/pdf/download/h7.pdf") {
      res.set_content("%PDF-found " + req.target, "application/pdf");
      return;
    }
    res.status = 404;
  };
  s.Get(R"(/pdf/download.*)", download);
  s.Get(R"(/download/.*)", download);
  mock_.start();
  waitUntilListening(mock_);
}

MockFolvex::~MockFolvex() = default;

std::vector<std::pair<std::string, std::string>> MockFolvex::settings() const {
  return {{"folvex.host", mock_.url("")}, {"folvex.site", "https://folvex.test"}, {"folvex.uid", "u123"},
          {"folvex.i", "iii"},           {"folvex.f", "fff"},                     {"folvex.g", "ggg"}};
}

void MockFolvex::useMock() {
  auto all = settings();
  all.insert(all.begin(), {"trusted_hosts", "127.0.0.1"});
  setEndpointOverrides(all);
}

std::vector<MockFolvex::Chunk> MockFolvex::chunks() {
  std::lock_guard lock(mu_);
  return chunks_;
}
std::string MockFolvex::processData() {
  std::lock_guard lock(mu_);
  return data_;
}
std::vector<std::string> MockFolvex::paths() {
  std::lock_guard lock(mu_);
  return paths_;
}
std::vector<std::string> MockFolvex::failures() {
  std::lock_guard lock(mu_);
  return failures_;
}
