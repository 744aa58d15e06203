#include "tests/mock_docservices.h"

#include <sodium.h>

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/base/path.h"
#include "text/docservice.h"
#include "text/engine/document.h"

namespace {

std::string base64(std::string_view bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

// The engine's conversion of an uploaded file, through a temporary copy with its name.
std::string convertUpload(const MockUpload& u, Direction direction) {
  TempDir dir;
  std::string path = dir.file(u.FileName.empty() ? "upload.bin" : u.FileName);
  if (!writeFile(path, u.FileBytes)) return {};
  SmartOptions options;
  auto out = smartFileChecked(path, direction, options, {});
  return out ? *out : std::string();
}

}  // namespace

DocServicesMock::DocServicesMock(bool tls) : server_(tls) {
  auto& s = server_.server();
  s.Post("/file/convert-file/", [this](const httplib::Request& req, httplib::Response& res) { upload(req, res, false); });
  s.Post("/api/translate-file", [this](const httplib::Request& req, httplib::Response& res) { upload(req, res, true); });
  s.Get(R"(/files/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
    ++downloads_;
    if (req.get_header_value("User-Agent") != docDownloadUserAgent) problem("download: User-Agent");
    for (const char* h : {"Origin", "Referer", "Accept-Language", "DNT", "Cookie", "Accept"})
      if (req.has_header(h)) problem(std::string("download: unexpected header ") + h);
    size_t n = std::stoul(req.matches[1]);
    std::lock_guard lock(mu_);
    if (n >= files_.size()) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      return;
    }
    res.set_content(files_[n], "application/octet-stream");
  });
  s.Post("/api/translate", [this](const httplib::Request& req, httplib::Response& res) {
    ++textRequests_;
    if (req.get_header_value("Content-Type") != "application/json") problem("text: Content-Type");
    if (req.get_header_value("Accept") != "application/json") problem("text: Accept");
    if (req.get_header_value("Origin") != root()) problem("text: Origin");
    if (req.get_header_value("Referer") != root() + "/") problem("text: Referer");
    if (req.has_header("User-Agent")) problem("text: a User-Agent was sent");
    auto j = nlohmann::ordered_json::parse(req.body, nullptr, false);
    std::vector<std::string> keys;
    if (j.is_object())
      for (auto& [k, v] : j.items()) keys.push_back(k);
    if (keys != std::vector<std::string>{"ignoreHtml", "mod", "text"} || !j["ignoreHtml"].is_boolean() ||
        !j["ignoreHtml"].get<bool>())
      problem("text: body " + req.body);
    if (req.body.find(' ') < req.body.find("\"text\"")) problem("text: body not compact");
    res.status = textStatus;
    std::string body;
    {
      std::lock_guard lock(mu_);
      body = textBody;
    }
    if (body.empty() && j.is_object()) {
      const std::string mod = j.value("mod", "");
      auto dir = parseChoice<Direction>(mod);
      if (!dir) problem("text: mod " + mod);
      const std::string result = smartText(j.value("text", ""), dir.value_or(Direction::LatToCyr), SmartOptions{});
      body = nlohmann::json({{"result", result}}).dump();
    }
    res.set_content(body, "application/json");
  });
  server_.start();
}

std::string DocServicesMock::root() const {
  std::string u = server_.url("");
  return u;
}

void DocServicesMock::configureEndpoints() const {
  setEndpointOverrides({{std::string(docServiceAPIHostKey), root()},
                        {std::string(docServiceSiteRootKey), root()},
                        {std::string(pptServiceSiteRootKey), root()},
                        {std::string(tavrexaSiteRootKey), root()},
                        {"trusted_hosts", "127.0.0.1"}});
}

std::vector<std::string> DocServicesMock::problems() const {
  std::lock_guard lock(mu_);
  return problems_;
}

std::vector<MockUpload> DocServicesMock::uploads() const {
  std::lock_guard lock(mu_);
  return uploads_;
}

void DocServicesMock::problem(std::string text) {
  std::lock_guard lock(mu_);
  problems_.push_back(std::move(text));
}

void DocServicesMock::checkBrowserHeaders(const httplib::Request& req) {
  const std::pair<const char*, std::string> expected[] = {
      {"Accept", "*/*"},
      {"Accept-Language", "en-US,en;q=0.9,ru;q=0.8,uz;q=0.7"},
      {"DNT", "1"},
      {"Origin", root()},
      {"Referer", root() + "/"},
      {"User-Agent", std::string(docUploadUserAgent)},
  };
  for (const auto& [name, value] : expected)
    if (req.get_header_value(name) != value) problem(std::string("upload: header ") + name + " = " + req.get_header_value(name));
  if (req.get_header_value("Content-Type").rfind("multipart/form-data; boundary=", 0) != 0)
    problem("upload: Content-Type " + req.get_header_value("Content-Type"));
  if (req.has_header("Cookie")) problem("upload: a cookie was sent");
}

void DocServicesMock::upload(const httplib::Request& req, httplib::Response& res, bool ppt) {
  checkBrowserHeaders(req);
  MockUpload u;
  u.Path = req.path;
  u.FieldName = ppt ? "mode" : "latincyril";
  if (req.files.size() != 2) problem("upload: " + std::to_string(req.files.size()) + " parts");
  if (!req.has_file("file")) {
    problem("upload: no part \"file\"");
  } else {
    auto f = req.get_file_value("file");
    u.FileName = f.filename;
    u.FileContentType = f.content_type;
    u.FileBytes = f.content;
    const std::string ext = lowerExtension(f.filename);
    if (f.content_type != docContentType(ext)) problem("upload: part type " + f.content_type);
    if (ppt != (ext == ".pptx")) problem("upload: " + ext + " sent to the wrong service");
  }
  if (!req.has_file(u.FieldName)) {
    problem("upload: no field " + u.FieldName);
  } else {
    u.FieldValue = req.get_file_value(u.FieldName).content;
    bool ok = ppt ? (u.FieldValue == "cyr2lat" || u.FieldValue == "lat2cyr")
                  : (u.FieldValue == "latin" || u.FieldValue == "cyril");
    if (!ok) problem("upload: field value " + u.FieldValue);
  }
  {
    std::lock_guard lock(mu_);
    uploads_.push_back(u);
  }
  answer(u, ppt, res);
}

void DocServicesMock::answer(const MockUpload& u, bool ppt, httplib::Response& res) {
  const bool toLatin = u.FieldValue == "latin" || u.FieldValue == "cyr2lat";
  auto converted = [&] { return convertUpload(u, toLatin ? Direction::CyrToLat : Direction::LatToCyr); };
  auto link = [&](std::string bytes) {
    std::lock_guard lock(mu_);
    files_.push_back(std::move(bytes));
    return "/files/" + std::to_string(files_.size() - 1);
  };
  Reply r = reply;
  if (r == Reply::Convert) r = ppt ? Reply::FileItself : Reply::JsonLink;
  switch (r) {
    case Reply::FileItself: res.set_content(converted(), "application/octet-stream"); return;
    case Reply::JsonLink:
      res.set_content(nlohmann::json({{"status", "ok"}, {"result", {{"download_url", link(converted())}}}}).dump(),
                      "application/json");
      return;
    case Reply::JsonBase64:
      res.set_content(nlohmann::json({{"file_base64", base64(converted())}}).dump(), "application/json");
      return;
    case Reply::Status500: res.status = 500; res.set_content("Internal\nServer Error", "text/plain"); return;
    case Reply::Status404: res.status = 404; res.set_content("{\"detail\":\"Not Found\"}", "application/json"); return;
    case Reply::NotJSON: res.set_content("{not json", "application/json"); return;
    case Reply::Html: res.set_content("<html><body>busy</body></html>", "text/html"); return;
    case Reply::MissingLink:
      res.set_content(nlohmann::json({{"url", "/files/999"}}).dump(), "application/json");
      return;
    case Reply::BadLinkScheme:
      res.set_content(nlohmann::json({{"url", "file:///etc/passwd"}}).dump(), "application/json");
      return;
    case Reply::Slow:
      for (int i = 0; i < 400 && !releaseSlow; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      res.set_content(converted(), "application/octet-stream");
      return;
    case Reply::Raw: res.set_content(rawBody, rawType); return;
    case Reply::LinkToRaw:
      res.set_content(nlohmann::json({{"download_url", link(rawBody)}}).dump(), "application/json");
      return;
    case Reply::Convert: return;
  }
}
