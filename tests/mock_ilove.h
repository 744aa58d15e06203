#pragma once
// A loopback iLovePDF service over TLS (plain http where the build has no TLS mocks, or when
// asked), speaking
// the task protocol step by step: start (both addresses), upload (multipart), process (JSON),
// download. It checks what every request carries (token, headers, fields) and records each
// exchange; knobs imitate the failures.
// Results are synthetic PDFs naming what was asked: a split gives "%PDF-split[<file>|<ranges>]",
// a merge "%PDF-merge[<seg>+<seg>...]", any other tool "%PDF-<tool>[<file>]".
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/http.h"
#include "tests/mock_http.h"

// A ZIP archive of (name, bytes) entries, in the order given.
std::string makeTestZip(const std::vector<std::pair<std::string, std::string>>& entries);

// One part of a multipart/form-data body, as sent.
struct TestFormPart {
  std::string Name, FileName, ContentType, Data;
};
// The parts of a multipart request in the order sent (httplib's own map loses the order).
std::vector<TestFormPart> readTestForm(const httplib::Request& req, const httplib::ContentReader& reader);
// Waits until the mock's listening loop runs, so that stopping it early cannot hang.
void waitUntilListening(MockHttpServer& mock);
// A handler that throws answers 500, and "<path> threw <message>" joins failures (under mu).
void recordHandlerExceptions(MockHttpServer& mock, std::mutex& mu, std::vector<std::string>& failures);

class MockILove {
 public:
  static constexpr const char* token = "test.jwt.token";
  struct Exchange {
    std::string Method, Path, Body;
    std::multimap<std::string, std::string> Fields;  // multipart fields in order of arrival
    std::vector<std::string> FieldOrder;
    std::string FileName, FileType;                  // the "file" part
  };
  enum class Download { PDF, Zip, NotPDF, Big, Stall };

  explicit MockILove(bool tls = MockHttpServer::tlsAvailable());
  ~MockILove();
  // Points the iLovePDF settings at the mock (trusting 127.0.0.1) and returns a client.
  HttpClient useMock();
  // Those settings, without the trust.
  std::vector<std::pair<std::string, std::string>> settings() const;
  std::string caFile() const { return mock_.caFile(); }
  std::string url(std::string_view path) const { return mock_.url(path); }
  std::vector<Exchange> exchanges();
  std::vector<std::string> paths();  // "METHOD path" of every request, in order
  std::vector<std::string> failures();  // what the mock found wrong in the requests

  // Knobs (set before the requests).
  int firstStartStatus{200};      // the first start address (without "/eu")
  std::string startServer;        // "server" of start replies; empty: the mock itself, no scheme
  std::string startReply;         // raw body of start replies; empty: server and task as above
  int uploadStatus{200};
  bool uploadNested{false};       // server_filename only nested, in another letter case
  std::string uploadReply;        // raw body of upload replies; empty: a server_filename
  int processStatus{200};
  std::string processBody{"{}"};
  int downloadStatus{200};
  Download download{Download::PDF};
  std::vector<std::pair<std::string, std::string>> zipEntries;  // for Download::Zip
  // When set, every download answers (body, content type) for the name of the task's first file.
  std::function<std::pair<std::string, std::string>(const std::string& fileName)> reply;
  std::atomic<bool> stalled{false};  // set once a stalled download is being sent

 private:
  void check(const httplib::Request& req, bool json);
  std::mutex mu_;
  std::vector<Exchange> log_;
  std::vector<std::string> failures_;
  std::map<std::string, std::string> uploaded_;  // server_filename -> bytes
  std::map<std::string, std::string> results_;   // task -> result
  std::map<std::string, std::string> names_;     // task -> its first file's name
  int tasks_{0}, files_{0};
  std::atomic<bool> stopping_{false};
  MockHttpServer mock_;  // last: stopped (its handlers joined) before the state above goes
};
