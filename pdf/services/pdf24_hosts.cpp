/*
 * Works out which hosts count as a service's own, checks that a text is a bare host name with an
 * optional port, and builds a redirect hook that caps the hop count and puts each hop through
 * serviceAddressOK. Nothing is shared between calls.
 */
#include "pdf/services/pdf24_hosts.h"

#include <algorithm>

#include "pdf/services/pdfreply.h"

std::vector<std::string> serviceOwnHosts(std::string_view siteRoot) {
  std::vector<std::string> out;
  std::string host = urlParts(siteRoot).Host;
  if (host.empty()) return out;
  out.push_back(host);
  auto dots = std::count(host.begin(), host.end(), '.');
  bool numeric = host.find_first_not_of("0123456789.") == std::string::npos;
  if (dots >= 2 && !numeric) out.push_back(host.substr(host.find('.') + 1));
  return out;
}

bool isPlainHostName(std::string_view text) {
  size_t colon = text.find(':');
  std::string_view name = text.substr(0, colon);
  if (name.empty() || name.front() == '.' || name.front() == '-') return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'))
      return false;
  if (colon == std::string_view::npos) return true;
  std::string_view port = text.substr(colon + 1);
  // The port may have one to five digits; the number itself is not checked against any range.
  if (port.empty() || port.size() > 5) return false;
  return std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::function<Status(const HttpRedirect&)> serviceRedirectPolicy(std::vector<std::string> own, std::string service) {
  return [own = std::move(own), service = std::move(service)](const HttpRedirect& step) -> Status {
    if (step.Count > 10) return fail(service + " so‘rovi 10 martadan ortiq qayta yo‘naltirildi");
    return serviceAddressOK(step.To, own, service);
  };
}
