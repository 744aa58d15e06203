#include "tests/mock_services.h"

#include <nlohmann/json.hpp>

#include <thread>

#include "core/base/endpoints.h"
#include "core/base/strings.h"

namespace {

MockSeen seenOf(const std::string& service, const httplib::Request& req) {
  MockSeen s;
  s.Service = service;
  s.Path = req.path;
  for (const auto& [k, v] : req.headers) s.Headers[asciiLower(k)] = v;
  s.Body = req.body;
  if (req.has_param("key")) s.Key = req.get_param_value("key");
  for (const auto& [name, f] : req.files) s.Parts.emplace_back(f.content_type, f.content);
  return s;
}

struct Checker {
  const MockSeen& s;
  std::vector<std::string> problems;
  void header(const std::string& name, const std::string& want) {
    auto it = s.Headers.find(name);
    std::string got = it == s.Headers.end() ? "<none>" : it->second;
    if (got != want) problems.push_back(s.Service + ": header " + name + " is '" + got + "', want '" + want + "'");
  }
  void absent(const std::string& name) {
    if (s.Headers.count(name)) problems.push_back(s.Service + ": header " + name + " must not be sent");
  }
  void check(bool ok, const std::string& what) {
    if (!ok) problems.push_back(s.Service + ": " + what);
  }
};

bool hasCyrillic(const std::string& s) {
  // U+0400..U+04FF are the UTF-8 lead bytes D0..D3.
  for (unsigned char c : s)
    if (c >= 0xD0 && c <= 0xD3) return true;
  return false;
}

}  // namespace

MockTextServices::MockTextServices(bool tls) : http_(tls) {
  auto& srv = http_.server();
  auto origin = [this] { return http_.url(""); };
  srv.Post("/api/v1/correct", [this, origin](const httplib::Request& req, httplib::Response& res) {
    MockSeen s = seenOf("spell", req);
    Checker c{s, {}};
    c.header("content-type", "application/json");
    c.header("accept", "application/json");
    c.header("authorization", "Bearer " + expect.SpellToken);
    c.header("origin", origin());
    c.header("referer", origin() + "/mobile");
    c.header("user-unique-id", expect.UserID);
    c.header("dnt", "1");
    auto j = nlohmann::json::parse(req.body, nullptr, false);
    bool shape = j.is_object() && j.size() == 2 && j.contains("output") && j.contains("text") &&
                 j["text"].is_array() && j["text"].size() == 1 && j["text"][0].is_string();
    c.check(shape, "body must be {\"output\":..,\"text\":[text]}: " + req.body);
    c.check(req.body.find("{\"output\":") == 0, "\"output\" must come first: " + req.body);
    if (shape) {
      auto text = j["text"][0].get<std::string>();
      c.check(j["output"] == (hasCyrillic(text) ? "cyrillic" : "latin"), "wrong script: " + req.body);
    }
    record(s, std::move(c.problems));
    answer("spell", res);
  });
  srv.Post("/app/check-grammar", [this, origin](const httplib::Request& req, httplib::Response& res) {
    MockSeen s = seenOf("grammar", req);
    Checker c{s, {}};
    c.header("content-type", "application/json");
    c.header("accept", "application/json");
    c.header("origin", origin());
    c.header("referer", origin() + "/");
    c.absent("authorization");
    c.absent("user-unique-id");
    auto j = nlohmann::json::parse(req.body, nullptr, false);
    c.check(j.is_object() && j.size() == 1 && j.contains("text") && j["text"].is_string(),
            "body must be {\"text\":..}: " + req.body);
    record(s, std::move(c.problems));
    answer("grammar", res);
  });
  srv.Post("/ocr", [this](const httplib::Request& req, httplib::Response& res) {
    MockSeen s = seenOf("ocr", req);
    Checker c{s, {}};
    c.header("authorization", expect.OCRToken);
    c.header("origin", expect.OCROrigin);
    c.header("referer", expect.OCROrigin + "/");
    c.header("accept", "application/json");
    c.header("transfer-encoding", "chunked");
    c.absent("content-length");
    c.check(s.Headers["content-type"].starts_with("multipart/form-data; boundary="), "not a multipart form");
    c.check(s.Parts.size() == 2, "want 2 parts, got " + std::to_string(s.Parts.size()));
    if (s.Parts.size() == 2) {
      // The parser keeps parts in a multimap by name; both names are bare tokens it cannot
      // read, so find them by content type.
      bool pdf = false, lang = false;
      for (const auto& [type, content] : s.Parts) {
        if (type == "application/pdf" && content.starts_with("%PDF-")) pdf = true;
        if (type.empty() && content == "uz") lang = true;
      }
      c.check(pdf && lang, "want a PDF part and lang=uz");
    }
    record(s, std::move(c.problems));
    answer("ocr", res);
  });
  auto identity = [this](const std::string& service, const httplib::Request& req, httplib::Response& res) {
    MockSeen s = seenOf(service, req);
    Checker c{s, {}};
    c.check(s.Key == expect.APIKey, "query key is '" + s.Key + "'");
    c.header("origin", expect.OCROrigin);
    c.header("referer", expect.OCROrigin + "/");
    c.absent("authorization");
    if (service == "signup") {
      c.header("content-type", "application/json");
      c.check(req.body == R"({"returnSecureToken":true})", "body " + req.body);
    } else {
      c.header("content-type", "application/x-www-form-urlencoded");
      c.check(req.body == "grant_type=refresh_token&refresh_token=" + expect.RefreshToken, "body " + req.body);
    }
    record(s, std::move(c.problems));
    answer(service, res);
  };
  srv.Post("/v1/accounts:signUp", [identity](const auto& req, auto& res) { identity("signup", req, res); });
  srv.Post("/v1/token", [identity](const auto& req, auto& res) { identity("token", req, res); });
  http_.start();
}

MockTextServices::~MockTextServices() {
  std::lock_guard lock(mu_);
  stopping_ = true;
}

void MockTextServices::reply(const std::string& service, MockReply r) {
  std::lock_guard lock(mu_);
  replies_[service] = std::move(r);
}

void MockTextServices::replySequence(const std::string& service, std::vector<MockReply> rs) {
  std::lock_guard lock(mu_);
  auto& q = sequences_[service];
  for (auto& r : rs) q.push_back(std::move(r));
}

MockReply MockTextServices::replyFor(const std::string& service) {
  std::lock_guard lock(mu_);
  if (auto it = sequences_.find(service); it != sequences_.end() && !it->second.empty()) {
    MockReply r = std::move(it->second.front());
    it->second.pop_front();
    return r;
  }
  if (auto it = replies_.find(service); it != replies_.end()) return it->second;
  MockReply r;
  if (service == "spell") r.Body = R"({"success":true,"data":{"correctedText":"tuzatilgan"}})";
  if (service == "grammar") r.Body = R"({"success":true,"hasErrors":true,"correctedText":"tuzatilgan"})";
  if (service == "ocr") r.Body = R"({"text":"sahifa matni"})";
  if (service == "signup") r.Body = R"({"idToken":"ocr-id-token","refreshToken":"refresh-1"})";
  if (service == "token") r.Body = R"({"id_token":"ocr-id-token-2","refresh_token":"refresh-2"})";
  return r;
}

void MockTextServices::answer(const std::string& service, httplib::Response& res) {
  MockReply r = replyFor(service);
  for (auto waited = std::chrono::milliseconds(0); waited < r.Delay; waited += std::chrono::milliseconds(10)) {
    {
      std::lock_guard lock(mu_);
      if (stopping_) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  res.status = r.Status;
  for (const auto& [k, v] : r.Headers) res.set_header(k, v);
  res.set_content(r.Body, "application/json");
}

void MockTextServices::record(MockSeen s, std::vector<std::string> problems) {
  std::lock_guard lock(mu_);
  seen_.push_back(std::move(s));
  for (auto& p : problems) violations_.push_back(std::move(p));
}

std::vector<MockSeen> MockTextServices::seen() const {
  std::lock_guard lock(mu_);
  return seen_;
}

size_t MockTextServices::count(const std::string& service) const {
  std::lock_guard lock(mu_);
  size_t n = 0;
  for (const auto& s : seen_) n += s.Service == service;
  return n;
}

std::vector<std::string> MockTextServices::violations() const {
  std::lock_guard lock(mu_);
  return violations_;
}

void useMockTextEndpoints(const MockTextServices& m) {
  setEndpointOverrides({
      {"trusted_hosts", "127.0.0.1"},
      {"spell.origin", m.base()},
      {"spell.user_id", m.expect.UserID},
      {"spell.default_token", m.expect.SpellToken},
      {"grammar.origin", m.base()},
      {"ocr.upload_host", m.base()},
      {"ocr.origin", m.expect.OCROrigin},
      {"ocr.identity_signup_base", m.base()},
      {"ocr.identity_token_base", m.base()},
      {"ocr.identity_api_key", m.expect.APIKey},
  });
}
