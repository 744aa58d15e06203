#include "tests/mock_ilove.h"

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>
#include <zip.h>

#include "core/base/endpoints.h"

std::string makeTestZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
  zip_source_keep(src);
  zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &err);
  for (const auto& [name, data] : entries) {
    zip_source_t* entry = zip_source_buffer(za, data.data(), data.size(), 0);
    const zip_int64_t index = zip_file_add(za, name.c_str(), entry, ZIP_FL_ENC_UTF_8);
    // A fixed time: two packages of the same entries are the same bytes, whenever they are made.
    if (index >= 0) zip_file_set_mtime(za, static_cast<zip_uint64_t>(index), 1700000000, 0);
  }
  zip_close(za);
  zip_source_open(src);
  zip_source_seek(src, 0, SEEK_END);
  zip_int64_t size = zip_source_tell(src);
  zip_source_seek(src, 0, SEEK_SET);
  std::string bytes(static_cast<size_t>(size), '\0');
  zip_source_read(src, bytes.data(), size);
  zip_source_close(src);
  zip_source_free(src);
  zip_error_fini(&err);
  return bytes;
}

std::vector<TestFormPart> readTestForm(const httplib::Request& req, const httplib::ContentReader& reader) {
  std::vector<TestFormPart> parts;
  if (!req.is_multipart_form_data()) return parts;
  reader(
      [&](const httplib::MultipartFormData& file) {
        parts.push_back({file.name, file.filename, file.content_type, {}});
        return true;
      },
      [&](const char* data, size_t n) {
        parts.back().Data.append(data, n);
        return true;
      });
  return parts;
}

void waitUntilListening(MockHttpServer& mock) {
  while (!mock.server().is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void recordHandlerExceptions(MockHttpServer& mock, std::mutex& mu, std::vector<std::string>& failures) {
  mock.server().set_exception_handler([&mu, &failures](const httplib::Request& req, httplib::Response& res,
                                                      std::exception_ptr ep) {
    std::string what = "?";
    try {
      std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      what = e.what();
    }
    std::lock_guard lock(mu);
    failures.push_back(req.path + " threw " + what);
    res.status = 500;
  });
}

MockILove::MockILove(bool tls) : mock_(tls) {
  auto& s = mock_.server();
  auto start = [this](const httplib::Request& req, httplib::Response& res) {
    check(req, false);
    std::lock_guard lock(mu_);
    log_.push_back({req.method, req.path, req.body, {}, {}, {}, {}});
    bool eu = req.path.ends_with("/eu");
    if (!eu && firstStartStatus != 200) {
      res.status = firstStartStatus;
      res.set_content("start failed", "text/plain");
      return;
    }
    if (!startReply.empty()) {
      res.set_content(startReply, "application/json");
      return;
    }
    std::string server = startServer.empty() ? "127.0.0.1:" + std::to_string(mock_.port()) : startServer;
    nlohmann::json j = {{"server", server}, {"task", (eu ? "eu" : "t") + std::to_string(++tasks_)}};
    res.set_content(j.dump(), "application/json");
  };
  s.Get(R"(/v1/start/([^/]+))", start);
  s.Get(R"(/v1/start/([^/]+)/eu)", start);
  s.Post("/v1/upload", [this](const httplib::Request& req, httplib::Response& res,
                              const httplib::ContentReader& reader) {
    auto form = readTestForm(req, reader);
    check(req, false);
    std::lock_guard lock(mu_);
    Exchange x{req.method, req.path, {}, {}, {}, {}, {}};
    std::string fileBytes;
    for (const auto& part : form) {
      x.FieldOrder.push_back(part.Name);
      if (part.Name == "file") {
        x.FileName = part.FileName;
        x.FileType = part.ContentType;
        fileBytes = part.Data;
      } else {
        x.Fields.emplace(part.Name, part.Data);
      }
    }
    if (req.get_header_value("Accept") != "application/json") failures_.push_back("upload Accept");
    if (!req.is_multipart_form_data()) failures_.push_back("upload not multipart");
    log_.push_back(x);
    if (uploadStatus != 200) {
      res.status = uploadStatus;
      res.set_content("upload refused", "text/plain");
      return;
    }
    if (!uploadReply.empty()) {
      res.set_content(uploadReply, "application/json");
      return;
    }
    std::string sf = "sf" + std::to_string(++files_);
    uploaded_[sf] = fileBytes;
    nlohmann::json j = uploadNested ? nlohmann::json{{"data", {{"items", {{{"Server_FileName", sf}}}}}}}
                                    : nlohmann::json{{"server_filename", sf}};
    res.set_content(j.dump(), "application/json");
  });
  s.Post("/v1/process", [this](const httplib::Request& req, httplib::Response& res) {
    check(req, true);
    std::lock_guard lock(mu_);
    log_.push_back({req.method, req.path, req.body, {}, {}, {}, {}});
    auto j = nlohmann::json::parse(req.body, nullptr, false);
    if (j.is_discarded()) {
      failures_.push_back("process body not JSON");
      res.status = 400;
      return;
    }
    if (processStatus != 200) {
      res.status = processStatus;
      res.set_content(processBody, "application/json");
      return;
    }
    std::string tool = j.value("tool", ""), result;
    std::vector<std::string> contents;
    for (const auto& f : j["files"]) contents.push_back(uploaded_[f.value("server_filename", "")]);
    if (!j["files"].empty()) names_[j.value("task", "")] = j["files"][0].value("filename", "");
    if (tool == "split") {
      result = "%PDF-split[" + contents.at(0) + "|" + j.value("ranges", "") + "]";
    } else if (tool == "merge") {
      result = "%PDF-merge[";
      for (size_t i = 0; i < contents.size(); ++i) result += (i ? "+" : "") + contents[i];
      result += "]";
    } else {
      result = "%PDF-" + tool + "[" + contents.at(0) + "]";
    }
    results_[j.value("task", "")] = result;
    res.set_content(processBody, "application/json");
  });
  s.Get(R"(/v1/download/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
    check(req, false);
    std::string result, name;
    {
      std::lock_guard lock(mu_);
      log_.push_back({req.method, req.path, {}, {}, {}, {}, {}});
      result = results_[req.matches[1]];
      name = names_[req.matches[1]];
    }
    if (downloadStatus != 200) {
      res.status = downloadStatus;
      res.set_content("no such task", "text/plain");
      return;
    }
    if (reply) {
      auto [body, type] = reply(name);
      res.set_content(body, type);
      return;
    }
    switch (download) {
      case Download::PDF: res.set_content("\r\n  " + result, "application/pdf"); break;
      case Download::Zip: res.set_content(makeTestZip(zipEntries), "application/zip"); break;
      case Download::NotPDF: res.set_content("0123456789", "application/pdf"); break;
      case Download::Big: res.set_content("%PDF-" + std::string(4096, 'x'), "application/pdf"); break;
      case Download::Stall:
        res.set_chunked_content_provider("application/pdf", [this](size_t offset, httplib::DataSink& sink) {
          if (offset == 0) {
            sink.write("%PDF-1.7 partial", 16);
            stalled = true;
            return true;
          }
          for (int i = 0; i < 200 && !stopping_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
          sink.done();
          return true;
        });
        break;
    }
  });
  recordHandlerExceptions(mock_, mu_, failures_);
  mock_.start();
  waitUntilListening(mock_);
}

MockILove::~MockILove() { stopping_ = true; }

void MockILove::check(const httplib::Request& req, bool json) {
  std::lock_guard lock(mu_);
  auto expect = [&](const char* name, const std::string& want) {
    if (req.get_header_value(name) != want)
      failures_.push_back(req.path + " " + name + ": " + req.get_header_value(name));
  };
  expect("Authorization", std::string("Bearer ") + token);
  expect("Accept-Language", "en-US,en;q=0.9,ru;q=0.8,uz;q=0.7");
  expect("Origin", "https://site.test");
  expect("Referer", "https://site.test/");
  expect("DNT", "1");
  if (req.get_header_value("User-Agent").find("Chrome/152.0.0.0") == std::string::npos)
    failures_.push_back(req.path + " User-Agent");
  if (json) expect("Content-Type", "application/json");
}

std::vector<std::pair<std::string, std::string>> MockILove::settings() const {
  return {{"ilove.api", mock_.url("")}, {"ilove.site", "https://site.test/"}, {"ilove.token", token}};
}

HttpClient MockILove::useMock() {
  auto all = settings();
  all.insert(all.begin(), {"trusted_hosts", "127.0.0.1"});
  setEndpointOverrides(all);
  HttpClient c;
  c.CAFile = mock_.caFile();
  return c;
}

std::vector<MockILove::Exchange> MockILove::exchanges() {
  std::lock_guard lock(mu_);
  return log_;
}

std::vector<std::string> MockILove::paths() {
  std::lock_guard lock(mu_);
  std::vector<std::string> out;
  for (const auto& x : log_) out.push_back(x.Method + " " + x.Path);
  return out;
}

std::vector<std::string> MockILove::failures() {
  std::lock_guard lock(mu_);
  return failures_;
}
