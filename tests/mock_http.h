#pragma once
// A loopback mock server for the web-client tests: cpp-httplib on 127.0.0.1 and a port of
// its own, run on a thread of its own. Register handlers on server() and then start(); the
// destructor stops it. With tls (native build only) it serves https with a certificate for
// 127.0.0.1 and localhost signed by a test CA made at start; a client trusts it through
// caFile().
#include <httplib.h>

#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "tests/test_env.h"

// The browser's User-Agent that the PDF web clients send, spelled out here rather than taken from
// the program, so that a change to it shows.
inline constexpr const char* expectedBrowserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/152.0.0.0 Safari/537.36";

class MockHttpServer {
 public:
  explicit MockHttpServer(bool tls = false);
  ~MockHttpServer();
  MockHttpServer(const MockHttpServer&) = delete;
  MockHttpServer& operator=(const MockHttpServer&) = delete;

  httplib::Server& server() { return *server_; }
  void start();
  int port() const { return port_; }
  // "http://127.0.0.1:PORT" + path (https with tls); host may be "localhost" instead.
  std::string url(std::string_view path, std::string_view host = "127.0.0.1") const;
  // PEM file of the test CA (tls only; empty otherwise).
  const std::string& caFile() const { return caFile_; }

  // True when the native build has TLS mocks.
  static bool tlsAvailable();

 private:
  TempDir dir_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_{0};
  bool tls_{false};
  std::string caFile_;
};
