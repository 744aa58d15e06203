#include "pdf/services/pdfreply.h"

#include <curl/curl.h>


#include "core/base/endpoints.h"
#include "core/base/json_decode.h"
#include "core/base/path.h"
#include "core/base/strings.h"
#include "core/shared/wording.h"

PDFServiceHooks& pdfServiceHooks() {
  static PDFServiceHooks hooks;
  return hooks;
}

namespace {

template <class Json>
std::string findValueIn(const Json& v, std::string_view key) {
  if (v.is_array()) {
    for (const auto& e : v)
      if (auto s = findValueIn(e, key); !s.empty()) return s;
  } else if (v.is_object()) {
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (asciiEqualFold(it.key(), key) && it.value().is_string()) {
        const auto& s = it.value().template get_ref<const std::string&>();
        if (!s.empty()) return s;
        // An empty text counts as not found; the other entries are still searched.
        continue;
      }
      if (auto s = findValueIn(it.value(), key); !s.empty()) return s;
    }
  }
  return {};
}

}  // namespace

bool looksLikePDF(std::string_view bytes, std::string_view contentType) {
  if (asciiTrim(bytes).starts_with("%PDF-")) return true;
  return asciiLower(contentType).find("application/pdf") != std::string::npos && bytes.size() > 16;
}

std::string findJSONValue(const nlohmann::json& value, std::string_view key) { return findValueIn(value, key); }
std::string findJSONValue(const nlohmann::ordered_json& value, std::string_view key) {
  return findValueIn(value, key);
}

std::string mergeSuggestedName(const std::vector<mergePDFFile>& files) {
  std::string stem;
  if (!files.empty()) stem = splitExtension(files.front().Name).Stem;
  if (trimSpace(stem).empty()) stem = "PDF";
  return stem + "_birlashtirilgan.pdf";
}

std::string escapeQuotes(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '"') c = '\'';
  return out;
}

AddressParts addressParts(std::string_view url) {
  AddressParts parts;
  CURLU* u = curl_url();
  if (!u) return parts;
  std::string text(url);
  if (curl_url_set(u, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK) {
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
      parts.Scheme = asciiLower(scheme);
      parts.Host = asciiLower(host);
      parts.Port = port;
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
  }
  curl_url_cleanup(u);
  return parts;
}

bool hostWithin(std::string_view host, const std::vector<std::string>& domains) {
  std::string h = asciiLower(host);
  for (const auto& d : domains) {
    std::string dom = asciiLower(trimSpace(d));
    if (dom.empty()) continue;
    if (h == dom) return true;
    if (h.size() > dom.size() && h.ends_with(dom) && h[h.size() - dom.size() - 1] == '.') return true;
  }
  return false;
}

Status serviceAddressOK(std::string_view url, const std::vector<std::string>& ownDomains,
                        std::string_view service) {
  AddressParts p = addressParts(url);
  if (p.Host.empty() || (p.Scheme != "https" && p.Scheme != "http"))
    return fail(std::string(service) + " manzili noto‘g‘ri: " + compact(url));
  // Test hosts are exact names, never their subdomains.
  for (const auto& t : extraTrustedHosts())
    if (asciiLower(t) == p.Host) return {};
  if (!hostWithin(p.Host, ownDomains))
    return fail(std::string(service) + " serveri xizmatning o‘z manzili emas: " + p.Host);
  if (p.Scheme != "https")
    return fail(std::string(service) + " serveriga faqat https orqali ulaniladi: " + compact(url));
  return {};
}

bool fetchableAddress(std::string_view url) {
  AddressParts p = addressParts(url);
  return !p.Host.empty() && (p.Scheme == "http" || p.Scheme == "https");
}

std::vector<std::string> splitList(std::string_view list) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) comma = list.size();
    auto item = trimSpace(list.substr(start, comma - start));
    if (!item.empty()) items.emplace_back(item);
    start = comma + 1;
  }
  return items;
}

void reportPDFProgress(const std::string& message, int step, int percent) {
  if (const auto& progress = pdfServiceHooks().progress) progress(message, step, percent);
}
