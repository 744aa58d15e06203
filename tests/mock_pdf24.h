#pragma once
// A mock of PDF24 on loopback over TLS (test CA): the session page, upload, conversion start,
// status polls and download attempts, as the client drives them. It checks the headers and
// bodies the client sends (problems are collected in `problems`) and records every request.
// Behaviour is set before start(); the defaults run one conversion to a PDF.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tests/mock_http.h"

struct MockPdf24 {
  struct Seen {
    std::string method, action, target, host, body, cookie;
    httplib::MultipartFormDataMap files;
  };

  MockPdf24();
  void start() { http.start(); }
  // "127.0.0.1:PORT" (or another host name of the loopback certificate).
  std::string host(const std::string& name = "127.0.0.1") const;
  std::string siteRoot() const { return http.url(""); }

  // Behaviour.
  std::vector<std::string> refuseUploadHosts;  // host names (no port) whose uploads get 503
  std::string replyHost;                       // the `host` of the upload reply
  std::function<std::string(const Seen&)> uploadReply;  // default: one file object
  std::string convertReply{R"({"jobId":"convertToPdf_job-7"})"};
  std::vector<std::string> statusReplies{R"({"status":"done"})"};  // one per poll, the last repeats
  int notReadyDownloads{1};                    // download attempts answered 404 first
  std::string pdf{"%PDF-1.7\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n"};
  std::string pdfType{"application/pdf"};
  std::atomic<bool> stallStatus{false};        // status replies hang until the client leaves

  // Recorded.
  std::vector<Seen> seen() const;
  std::vector<std::string> problems() const;

 private:
  void record(const Seen& s);
  void problem(const std::string& p);
  void handle(const httplib::Request& req, httplib::Response& res);
  mutable std::mutex mu_;
  std::vector<Seen> seen_;
  std::vector<std::string> problems_;
  int polls_{0};
  int downloads_{0};

 public:
  // Last: stopped (its handlers joined) before the state above goes.
  MockHttpServer http{true};
};
