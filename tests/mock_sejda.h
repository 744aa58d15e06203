#pragma once
// A loopback Sejda web editor (plain http, reached as "www.sejda.test" through the client's
// Resolve entries, so the task's "www" key is built as for the real site; "elsewhere.test" and
// "w3.sejda.test" resolve to it too, so that a request to a host named in a reply arrives and
// is counted a failure). It serves the editor page, the upload check, the upload, the task,
// the task state, the result page and the two download addresses; checks what each request
// carries (headers, cookies, form fields, multipart parts, the task body) and records it;
// knobs imitate the service's failures.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/mock_http.h"

class MockSejda {
 public:
  static constexpr const char* host = "www.sejda.test";
  static constexpr const char* taskId = "K7Q2M9XA-000000004242";
  static constexpr const char* fileToken = "3f2a9c1e-77b0-4d2e-9a51-c0ffee123456-upl";
  static constexpr const char* partner = "https://search.test/";
  enum class Step { Session, UploadCheck, Upload, Task, Poll, ResultPage, Download, Fallback };
  enum class Download { PDF, HTML, Stall, Endless };
  struct Exchange {
    std::string Method, Path, Target, Body;
    std::map<std::string, std::string> Cookies;
  };

  MockSejda();
  ~MockSejda();
  // Points the Sejda settings at the mock, trusts its host name (reached over plain http) and
  // shortens the wait (wait: the whole poll time).
  void useMock(std::chrono::milliseconds wait = std::chrono::seconds(20));
  std::string site() const;  // "http://www.sejda.test:PORT"
  std::vector<std::string> paths();     // "METHOD path" of every request, in order
  std::vector<std::string> failures();  // what the mock found wrong in the requests
  std::vector<Exchange> exchanges();
  std::vector<std::string> taskBodies();  // every task body, as sent
  std::string uploaded();                 // the file of the last upload
  int polls();

  // Knobs (set before the requests).
  std::map<Step, int> status;                  // a step's HTTP status (default 200)
  std::string sessionPage{"<html><body>editor</body></html>"};
  std::string sessionCookie;                   // "_s" set by the editor page; empty: none
  std::string expectedServerId{"18"};          // what the "_s" cookie and query must carry
  std::string uploadReply;                     // empty: {"files":[{"id":fileToken}]}
  std::string taskReply;                       // empty: {"id":taskId,"status":"queued"}
  int pollsBeforeReady{1};                     // polls answering "running" first
  std::string readyState;                      // empty: a state naming the download address
  std::string stateReply;                      // when set: every poll answers this
  bool linkOnResultPage{false};                // the result page names the download address
  std::string resultPage;                      // when set: the result page's body
  Download download{Download::PDF};            // what the download address gives (Endless: a
                                               // PDF's first line, then filler without end)
  std::string pdf{"%PDF-1.7\n% edited by the mock\n%%EOF\n"};
  std::atomic<bool> stalled{false};            // a stalled download is being sent

 private:
  void checkCommon(const httplib::Request& req, const std::string& referer);
  void checkPlain(const httplib::Request& req);
  void checkCookies(const httplib::Request& req);
  int statusOf(Step s);
  void record(const httplib::Request& req);
  std::string downloadPath() const;
  std::mutex mu_;
  std::vector<Exchange> log_;
  std::vector<std::string> failures_, tasks_;
  std::string uplid_, uploaded_;
  int polls_{0};
  std::atomic<bool> stopping_{false};
  MockHttpServer mock_;  // last: stopped (its handlers joined) before the state above goes
};
