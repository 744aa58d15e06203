#pragma once
// The maker's update server on loopback (TLS with the test CA natively, plain http under Wine):
// files put under a path, and routes that imitate what can go wrong on the way to them.
//   /<path>                  a file put with put() (404 when none)
//   /hop/<n>/<path>          n redirects (302), then /<path>
//   /tohttp/<path>           one redirect to the same path over plain http
//   /status/<code>/<path>    that status with a short body
//   /big/<path>              a 200 reply of bigSize bytes beginning with "MZ", streamed
//   /stall/<path>            a 200 reply that sends 2,048 bytes and then stalls
// Every request must carry "Cache-Control: no-cache"; one without it is a problem.
// Also a test signing key and small executables for the fixtures.
#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <sodium.h>

#include "tests/mock_http.h"

// An Ed25519 key pair made for one test.
struct TestSigningKey {
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey{};
  std::string publicHex() const;
  std::string sign(std::string_view bytes) const;  // 64 raw bytes
};
TestSigningKey makeTestSigningKey();

// A file of exactly size bytes (at least 64) that passes validWindowsPE: "MZ", the header
// offset 128 (or headerOffset) at 60, "PE\0\0" there; the rest is fill.
std::string tinyWindowsPE(size_t size, char fill = 'x', uint32_t headerOffset = 128);

class UpdateMock {
 public:
  explicit UpdateMock(bool tls);
  // The file served at "/" + path, and its signature at "/" + path + ".sig".
  void publish(const std::string& path, const std::string& bytes, const TestSigningKey& key);
  void put(const std::string& path, const std::string& bytes);
  std::string url(std::string_view path) const { return http_.url(path); }
  const std::string& caFile() const { return http_.caFile(); }

  size_t bigSize{64u << 20};
  std::atomic<uint64_t> bigSent{0};       // bytes of /big/ the client took
  std::atomic<bool> releaseStall{false};

  std::vector<std::string> problems() const;
  std::vector<std::string> paths() const;  // every request's path, in order

 private:
  void serve(const httplib::Request& req, httplib::Response& res);
  mutable std::mutex mu_;
  std::map<std::string, std::string> files_;
  std::vector<std::string> problems_;
  std::vector<std::string> paths_;
  MockHttpServer http_;  // last: stopped (its handlers joined) before the state above goes
};
