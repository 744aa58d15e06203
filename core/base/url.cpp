#include "core/base/url.h"

#include <curl/curl.h>

#include "core/base/endpoints.h"
#include "core/base/strings.h"

namespace {

AddressFault addressFault(std::string_view url, const std::vector<std::string>* ownDomains) {
  const UrlParts p = urlParts(url);
  if (p.Host.empty()) return AddressFault::Malformed;
  if (p.Scheme != "https" && p.Scheme != "http") return AddressFault::NotWeb;
  if (trustedTestHost(p.Host)) return AddressFault::None;
  if (ownDomains && !hostWithin(p.Host, *ownDomains)) return AddressFault::ForeignHost;
  if (p.Scheme != "https") return AddressFault::PlainHttp;
  return AddressFault::None;
}

}  // namespace

UrlParts urlParts(std::string_view url) {
  UrlParts parts;
  CURLU* u = curl_url();
  if (!u) return parts;
  const std::string text(url);
  if (curl_url_set(u, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK) {
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
      parts.Scheme = asciiLower(scheme);
      parts.Host = asciiLower(host);
      if (curl_url_get(u, CURLUPART_PORT, &port, 0) == CURLUE_OK) {
        parts.PortWritten = true;
      } else if (curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) != CURLUE_OK) {
        port = nullptr;
      }
      if (port) parts.Port = port;
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
  }
  curl_url_cleanup(u);
  return parts;
}

bool fetchableAddress(std::string_view url) {
  const UrlParts p = urlParts(url);
  return !p.Host.empty() && (p.Scheme == "http" || p.Scheme == "https");
}

bool hostWithin(std::string_view host, const std::vector<std::string>& domains) {
  const std::string h = asciiLower(host);
  for (const auto& d : domains) {
    const std::string dom = asciiLower(trimSpace(d));
    if (dom.empty()) continue;
    if (h == dom) return true;
    if (h.size() > dom.size() && h.ends_with(dom) && h[h.size() - dom.size() - 1] == '.') return true;
  }
  return false;
}

bool trustedTestHost(std::string_view host) {
  for (const auto& t : extraTrustedHosts())
    if (asciiEqualFold(t, host)) return true;
  return false;
}

AddressFault serviceAddressFault(std::string_view url, const std::vector<std::string>& ownDomains) {
  return addressFault(url, &ownDomains);
}

AddressFault configuredAddressFault(std::string_view url) { return addressFault(url, nullptr); }
