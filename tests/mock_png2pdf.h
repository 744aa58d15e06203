#pragma once
// A mock of PNG2PDF on loopback over TLS (test CA; plain http where the build has no TLS
// mocks, or when asked): upload (with ?sid= after the first), convert, status and download-all below the site
// root. It issues a 16-digit session id and 8-digit file ids, checks the client's headers and
// ids (problems are collected), records every request, and plays scripted status replies and
// download answers.
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/mock_http.h"

struct MockPng2pdf {
  struct Seen {
    std::string method, path, query, body;
    httplib::MultipartFormDataMap files;
  };
  struct Reply {
    int status{200};
    std::string body;
  };

  explicit MockPng2pdf(bool tls = MockHttpServer::tlsAvailable());
  void start() { http.start(); }
  std::string siteRoot() const { return http.url(""); }

  std::string sessionID{"0123456789abcdef"};
  bool changeSession{false};  // later uploads answer with another session id
  bool textUploadReply{false};  // the upload reply is text, not JSON
  std::optional<Reply> uploadFailure;  // set: every upload answers with it
  std::vector<Reply> statusReplies{{200, R"({"status":"done","progress":100})"}};  // the last repeats
  std::string pdf{"%PDF-1.6\n%\xe2\xe3\n1 0 obj<<>>endobj\n%%EOF\n"};
  std::string pdfType{"application/pdf"};
  std::atomic<bool> stallDownload{false};

  std::vector<Seen> seen() const;
  std::vector<std::string> problems() const;

 private:
  void problem(const std::string& p);  // both under mu_
  void record(const httplib::Request& req);
  mutable std::mutex mu_;
  std::vector<Seen> seen_;
  std::vector<std::string> problems_;
  int uploads_{0}, polls_{0};

 public:
  // Last: stopped (its handlers joined) before the state above goes.
  MockHttpServer http;
};
