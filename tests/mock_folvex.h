#pragma once
// A loopback Folvex service over TLS (or plain http): chunked flow uploads, the processing request and the
// download addresses. It checks the headers, the page values and the form fields of every
// request and records them; `reply` picks what the processing request answers.
#include <mutex>
#include <string>
#include <vector>

#include "core/base/http.h"
#include "tests/mock_http.h"
#include "tests/mock_ilove.h"

class MockFolvex {
 public:
  enum class Reply { PDF, PublicName, HTMLLink, Foreign };
  struct Chunk {
    std::vector<std::string> FieldOrder;
    std::vector<std::pair<std::string, std::string>> Fields;
    std::string FileName;
    size_t Bytes{0};
  };
  explicit MockFolvex(bool tls = true);
  ~MockFolvex();
  // Points the Folvex settings at the mock (trusting 127.0.0.1).
  void useMock();
  // Those settings, without the trust.
  std::vector<std::pair<std::string, std::string>> settings() const;
  std::string caFile() const { return mock_.caFile(); }
  std::string url(std::string_view path) const { return mock_.url(path); }
  std::vector<Chunk> chunks();
  std::string processData();  // the "data" field of the processing request
  std::vector<std::string> paths();
  std::vector<std::string> failures();

  Reply reply{Reply::PDF};
  bool tmpAsPath{false};      // upload replies name the temporary file only inside a path
  std::string foreignLink;    // for Reply::Foreign

 private:
  std::mutex mu_;
  std::vector<Chunk> chunks_;
  std::string data_;
  std::vector<std::string> paths_, failures_;
  int files_{0};
  MockHttpServer mock_;  // last: stopped (its handlers joined) before the state above goes
};
