#include "tests/mock_mergeapi.h"

#include <sodium.h>

#include <nlohmann/json.hpp>

namespace {

std::string encode(const std::string& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();
  return out;
}

bool decode(const std::string& text, std::string& out) {
  out.assign(text.size(), '\0');
  size_t len = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return false;
  out.resize(len);
  return true;
}

}  // namespace

std::string MockMergeAPI::joined(const std::vector<std::string>& pdfs) {
  std::string out = "%PDF-1.7 merged\n";
  for (const auto& p : pdfs) out += p + "\n";
  return out;
}

std::string MockMergeAPI::replyOf(const std::string& pdf, const std::string& error) {
  return nlohmann::json{{"MergedPdf", encode(pdf)}, {"Error", error}}.dump();
}

MockMergeAPI::MockMergeAPI(bool tls) : http(tls) {
  http.server().Post("/api/merge", [this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mu_);
    ++requests_;
    auto want = [&](const char* name, const char* value) {
      if (req.get_header_value(name) != value) problems_.push_back(std::string(name) + " = " + req.get_header_value(name));
    };
    want("Accept", "application/json");
    want("Content-Type", "application/json");
    want("User-Agent", "Qorvanex/7.5");
    for (const char* h : {"Origin", "Referer", "DNT", "Cookie"})
      if (req.has_header(h)) problems_.push_back(std::string("unexpected ") + h);
    auto body = nlohmann::json::parse(req.body, nullptr, false);
    received_.clear();
    if (!body.is_object() || body.size() != 1 || !body.contains("PdfFiles") || !body["PdfFiles"].is_array()) {
      problems_.push_back("body: " + req.body.substr(0, 200));
    } else {
      for (const auto& e : body["PdfFiles"]) {
        std::string pdf;
        if (!e.is_string() || !decode(e.get<std::string>(), pdf)) problems_.push_back("not base64");
        received_.push_back(pdf);
      }
    }
    res.status = status;
    std::string out = reply.empty() ? replyOf(joined(received_)) : reply;
    res.set_content(out + std::string(padding, ' '), "application/json");
  });
}

std::vector<std::string> MockMergeAPI::received() const {
  std::lock_guard lock(mu_);
  return received_;
}
std::vector<std::string> MockMergeAPI::problems() const {
  std::lock_guard lock(mu_);
  return problems_;
}
int MockMergeAPI::requests() const {
  std::lock_guard lock(mu_);
  return requests_;
}
