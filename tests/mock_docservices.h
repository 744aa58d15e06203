#pragma once
// Mock transliteration services on one loopback server, speaking the three protocols:
//   POST /file/convert-file/   the document service (fields "file" and "latincyril");
//   POST /api/translate-file   the PowerPoint service (fields "file" and "mode");
//   POST /api/translate        the Tavrexa text service (JSON {"ignoreHtml","mod","text"});
//   GET  /files/<n>            results the document service links to.
// By default an upload is converted with the local engine and answered the way each service
// does: the document service with a JSON relative link to /files/<n>, the PowerPoint service
// with the file itself. `reply` overrides the answer of the next uploads. Every request is
// checked against the protocol (path, method, the browser headers, the form's parts and values,
// the download's lone User-Agent, the JSON key order); each departure is recorded in problems().
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tests/mock_http.h"

struct MockUpload {
  std::string Path;
  std::string FileName;
  std::string FileContentType;
  std::string FileBytes;
  std::string FieldName;
  std::string FieldValue;
};

class DocServicesMock {
 public:
  explicit DocServicesMock(bool tls = false);

  // How uploads are answered. Default: Convert.
  // Raw: rawBody with the type rawType; LinkToRaw: a JSON link to rawBody.
  enum class Reply { Convert, FileItself, JsonLink, JsonBase64, Status500, Status404, NotJSON, Html,
                     MissingLink, BadLinkScheme, Slow, Raw, LinkToRaw };
  std::atomic<Reply> reply{Reply::Convert};
  std::string rawBody, rawType;  // set before requests are sent
  // Tavrexa's answer: status and body; empty body means "convert the text with the engine".
  std::atomic<int> textStatus{200};
  std::string textBody;  // set before requests are sent

  // The site root as configured: "http(s)://127.0.0.1:PORT".
  std::string root() const;
  MockHttpServer& http() { return server_; }
  // Points the four endpoint settings (and trusted_hosts) at this server.
  void configureEndpoints() const;

  std::vector<std::string> problems() const;
  std::vector<MockUpload> uploads() const;
  int downloads() const { return downloads_; }
  int textRequests() const { return textRequests_; }  // of the Tavrexa text service
  // Released slow replies: the slow handler waits until this is set or 20 s pass.
  std::atomic<bool> releaseSlow{false};

 private:
  void problem(std::string text);
  void checkBrowserHeaders(const httplib::Request& req);
  void upload(const httplib::Request& req, httplib::Response& res, bool ppt);
  void answer(const MockUpload& u, bool ppt, httplib::Response& res);

  mutable std::mutex mu_;
  std::vector<std::string> problems_;
  std::vector<MockUpload> uploads_;
  std::vector<std::string> files_;
  std::atomic<int> downloads_{0};
  std::atomic<int> textRequests_{0};
  MockHttpServer server_;  // last: stopped (its handlers joined) before the state above goes
};
