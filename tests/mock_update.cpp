#include "tests/mock_update.h"

#include <chrono>
#include <regex>
#include <thread>

std::string TestSigningKey::publicHex() const {
  std::string out(publicKey.size() * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), publicKey.data(), publicKey.size());
  out.pop_back();
  return out;
}

std::string TestSigningKey::sign(std::string_view bytes) const {
  std::string sig(crypto_sign_BYTES, '\0');
  crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), secretKey.data());
  return sig;
}

TestSigningKey makeTestSigningKey() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium");
  TestSigningKey k;
  crypto_sign_keypair(k.publicKey.data(), k.secretKey.data());
  return k;
}

std::string tinyWindowsPE(size_t size, char fill, uint32_t headerOffset) {
  std::string b(size, fill);
  b[0] = 'M';
  b[1] = 'Z';
  for (int i = 0; i < 4; ++i) b[60 + i] = char((headerOffset >> (8 * i)) & 0xff);
  if (uint64_t(headerOffset) + 4 <= size) b.replace(headerOffset, 4, std::string("PE\0\0", 4));
  return b;
}

UpdateMock::UpdateMock(bool tls) : http_(tls) {
  http_.server().Get(".*", [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); });
  http_.start();
}

void UpdateMock::publish(const std::string& path, const std::string& bytes, const TestSigningKey& key) {
  put(path, bytes);
  put(path + ".sig", key.sign(bytes));
}

void UpdateMock::put(const std::string& path, const std::string& bytes) {
  std::lock_guard lock(mu_);
  files_[path] = bytes;
}

std::vector<std::string> UpdateMock::problems() const {
  std::lock_guard lock(mu_);
  return problems_;
}

std::vector<std::string> UpdateMock::paths() const {
  std::lock_guard lock(mu_);
  return paths_;
}

void UpdateMock::serve(const httplib::Request& req, httplib::Response& res) {
  {
    std::lock_guard lock(mu_);
    paths_.push_back(req.path);
    if (req.get_header_value("Cache-Control") != "no-cache")
      problems_.push_back(req.path + ": Cache-Control is \"" + req.get_header_value("Cache-Control") + "\"");
  }
  static const std::regex hop(R"(^/hop/(\d+)(/.*)$)"), toHttp(R"(^/tohttp(/.*)$)"),
      status(R"(^/status/(\d+)(/.*)$)"), big(R"(^/big/.*$)"), stall(R"(^/stall/.*$)");
  std::smatch m;
  if (std::regex_match(req.path, m, hop)) {
    const int n = std::stoi(m[1]);
    res.set_redirect(n <= 1 ? m[2].str() : "/hop/" + std::to_string(n - 1) + m[2].str(), 302);
  } else if (std::regex_match(req.path, m, toHttp)) {
    res.set_redirect("http://127.0.0.1:" + std::to_string(http_.port()) + m[1].str(), 302);
  } else if (std::regex_match(req.path, m, status)) {
    res.status = std::stoi(m[1]);
    res.set_content("status " + m[1].str(), "text/plain");
  } else if (std::regex_match(req.path, big)) {
    res.set_content_provider(bigSize, "application/octet-stream", [this](size_t offset, size_t length, httplib::DataSink& sink) {
      std::string chunk(std::min<size_t>(length, 1 << 16), 'x');
      if (offset == 0) chunk.replace(0, 2, "MZ");
      if (!sink.write(chunk.data(), chunk.size())) return false;
      bigSent += chunk.size();
      return true;
    });
  } else if (std::regex_match(req.path, stall)) {
    res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
      std::string start = tinyWindowsPE(2048);
      sink.write(start.data(), start.size());
      for (int i = 0; i < 3000 && !releaseStall && sink.is_writable(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      sink.done();
      return true;
    });
  } else {
    std::lock_guard lock(mu_);
    auto it = files_.find(req.path);
    if (it == files_.end()) {
      res.status = 404;
      res.set_content("not found", "text/plain");
    } else {
      res.set_content(it->second, "application/octet-stream");
    }
  }
}
