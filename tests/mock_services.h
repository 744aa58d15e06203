#pragma once
// Loopback mocks of the spelling, grammar and OCR services and of the OCR identity provider,
// one server for all four (paths as the client sends them). Every request is recorded and
// checked against what the client must send (method, path, headers, body, query key "key");
// each departure is added to violations(), which a test expects empty. Replies are set per
// service: a status, a body, extra headers and an optional delay (a slow reply, cut short
// when the mock is destroyed).
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/http.h"
#include "tests/mock_http.h"

struct MockReply {
  int Status{200};
  std::string Body;
  HttpHeaders Headers;
  std::chrono::milliseconds Delay{0};
};

struct MockSeen {
  std::string Service;  // "spell", "grammar", "ocr", "signup", "token"
  std::string Path;
  std::map<std::string, std::string> Headers;  // names lower-cased
  std::string Body;                            // raw body (the OCR form: its parts, see below)
  std::string Key;                             // query key "key"
  // OCR only: the parts as the server parsed them (content type and content).
  std::vector<std::pair<std::string, std::string>> Parts;
};

class MockTextServices {
 public:
  // What the client must send; the defaults match useMockTextEndpoints.
  struct Expect {
    std::string SpellToken{"spell-secret"};  // sent as "Bearer " + it
    std::string UserID{"0b6f3c4e-8d2a-4f51-9e07-1c2d3e4f5a6b"};
    std::string OCRToken{"ocr-id-token"};
    std::string APIKey{"AIzaTestKeyTestKeyTestKeyTestKeyTestKey"};
    std::string OCROrigin{"https://ocr-site.example"};
    std::string RefreshToken{"refresh-1"};
  };

  explicit MockTextServices(bool tls = false);
  ~MockTextServices();

  void reply(const std::string& service, MockReply r);
  // Replies given one per request, in order, before the one set by reply() takes over again
  // (per-file answers of a job).
  void replySequence(const std::string& service, std::vector<MockReply> rs);
  std::vector<MockSeen> seen() const;
  size_t count(const std::string& service) const;
  std::vector<std::string> violations() const;
  MockHttpServer& http() { return http_; }
  std::string base() const { return http_.url(""); }
  Expect expect;

 private:
  void record(MockSeen s, std::vector<std::string> problems);
  MockReply replyFor(const std::string& service);
  void answer(const std::string& service, httplib::Response& res);

  mutable std::mutex mu_;
  std::map<std::string, MockReply> replies_;
  std::map<std::string, std::deque<MockReply>> sequences_;
  std::vector<MockSeen> seen_;
  std::vector<std::string> violations_;
  bool stopping_{false};
  MockHttpServer http_;  // last: stopped (its handlers joined) before the state above goes
};

// Points the service settings at the mock (and trusts 127.0.0.1 through "trusted_hosts").
void useMockTextEndpoints(const MockTextServices& m);
