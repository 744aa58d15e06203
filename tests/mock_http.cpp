#include "tests/mock_http.h"

#include <chrono>

#include <stdexcept>

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
#include "tests/mock_http_tls.h"
#endif

MockHttpServer::MockHttpServer(bool tls) : tls_(tls) {
  if (!tls) {
    server_ = std::make_unique<httplib::Server>();
    return;
  }
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
  auto files = makeTestCertificates(dir_.path());
  caFile_ = files.caFile;
  server_ = std::make_unique<httplib::SSLServer>(files.certFile.c_str(), files.keyFile.c_str());
#else
  throw std::runtime_error("TLS mocks need the native build");
#endif
}

bool MockHttpServer::tlsAvailable() {
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
  return true;
#else
  return false;
#endif
}

void MockHttpServer::start() {
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("mock server could not bind 127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() before the listening loop has begun would be lost and the join would hang.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

MockHttpServer::~MockHttpServer() {
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string MockHttpServer::url(std::string_view path, std::string_view host) const {
  return std::string(tls_ ? "https://" : "http://") + std::string(host) + ":" + std::to_string(port_) +
         std::string(path);
}
