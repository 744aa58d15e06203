#pragma once
// A mock of the merge API on loopback over TLS (test CA), or plain http: POST /api/merge with
// {"PdfFiles": [base64...]}. It checks the headers and the body (problems are collected),
// keeps the decoded PDFs it received, and answers with `reply` when set, else with the inputs
// joined under a "%PDF-" header, base64-encoded.
#include <mutex>
#include <string>
#include <vector>

#include "tests/mock_http.h"

struct MockMergeAPI {
  explicit MockMergeAPI(bool tls = true);
  void start() { http.start(); }
  std::string address() const { return http.url(""); }

  int status{200};
  std::string reply;  // raw reply body; empty: the joined PDF
  size_t padding{0};  // blanks appended to the reply body (to reach a read limit)

  std::vector<std::string> received() const;
  std::vector<std::string> problems() const;
  int requests() const;
  // What the default reply holds for these inputs.
  static std::string joined(const std::vector<std::string>& pdfs);
  // A reply body carrying pdf (base64-encoded) and error.
  static std::string replyOf(const std::string& pdf, const std::string& error = "");

 private:
  mutable std::mutex mu_;
  std::vector<std::string> received_, problems_;
  int requests_{0};

 public:
  // Last: stopped (its handlers joined) before the state above goes.
  MockHttpServer http;
};
