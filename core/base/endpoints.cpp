#include "core/base/endpoints.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "core/base/fs.h"
#include "core/base/strings.h"

namespace {
std::mutex overridesMu;
std::map<std::string, std::string, std::less<>> overrides;

#ifdef DOKVELA_RELEASE_BUILD
constexpr bool releaseBuild = true;
#else
constexpr bool releaseBuild = false;
#endif

template <size_t N>
bool listed(std::string_view key, const std::string_view (&keys)[N]) {
  for (std::string_view k : keys)
    if (key == k) return true;
  return false;
}

// A release keeps a link a card opens only when the system's handler can take it nowhere but a
// browser (or the phone's dialler): anything else it would run as a program or open as a file.
bool releaseLink(std::string_view key, std::string_view value) {
  const LinkKind kind = linkKind(value);
  return kind == LinkKind::Https || (kind == LinkKind::Tel && key == phoneLinkEndpoint);
}

// Every address in the value (alone or in a list) is https: no "scheme://" but https, and no
// "http:" in any form.
bool onlyHttpsAddresses(std::string_view value) {
  auto schemeChar = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  };
  for (size_t colon = value.find(':'); colon != std::string_view::npos; colon = value.find(':', colon + 1)) {
    size_t start = colon;
    while (start > 0 && schemeChar(value[start - 1])) --start;
    const std::string scheme = asciiLower(value.substr(start, colon - start));
    if (scheme == "http") return false;
    if (value.substr(colon + 1, 2) == "//" && scheme != "https") return false;
  }
  return true;
}

bool hostChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
}

}  // namespace

LinkKind linkKind(std::string_view value) {
  const std::string_view v = asciiTrim(value);
  for (char ch : v) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7F || c == '\\' || c == '"') return LinkKind::None;
  }
  const std::string head = asciiLower(v.substr(0, 8));
  if (head.starts_with("tel:")) {
    const std::string_view number = v.substr(4);
    const bool digits = number.find_first_of("0123456789") != std::string_view::npos;
    return digits && number.find_first_not_of("0123456789+-.()") == std::string_view::npos ? LinkKind::Tel
                                                                                             : LinkKind::None;
  }
  const LinkKind kind = head.starts_with("https://") ? LinkKind::Https
                        : head.starts_with("http://") ? LinkKind::Http
                                                      : LinkKind::None;
  if (kind == LinkKind::None) return kind;
  const std::string_view rest = v.substr(kind == LinkKind::Https ? 8 : 7);
  const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
  if (host.empty() || host.front() == ':' || !std::all_of(host.begin(), host.end(), hostChar)) return LinkKind::None;
  return kind;
}

bool releaseEndpointRules() { return releaseBuild; }

std::vector<std::pair<std::string, std::string>> keptEndpointOverrides(
    const std::vector<std::pair<std::string, std::string>>& values, bool release) {
  if (!release) return values;
  std::vector<std::pair<std::string, std::string>> kept;
  for (const auto& [k, v] : values)
    if (!listed(k, builtInOnlyEndpoints) && (listed(k, linkEndpoints) ? releaseLink(k, v) : onlyHttpsAddresses(v)))
      kept.emplace_back(k, v);
  return kept;
}

std::string endpoint(std::string_view key) {
  {
    std::lock_guard lock(overridesMu);
    if (auto it = overrides.find(key); it != overrides.end()) return it->second;
  }
  for (const auto& row : endpointTable())
    if (key == row.Key) return row.Default;
  return "";
}

std::string withoutTrailingSlashes(std::string_view address) {
  while (!address.empty() && address.back() == '/') address.remove_suffix(1);
  return std::string(address);
}

std::string endpointRoot(std::string_view key) {
  std::string v = endpoint(key);
  size_t a = v.find_first_not_of(" \t\r\n"), b = v.find_last_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  return withoutTrailingSlashes(std::string_view(v).substr(a, b - a + 1));
}

void setEndpointOverrides(const std::vector<std::pair<std::string, std::string>>& values) {
  std::lock_guard lock(overridesMu);
  overrides.clear();
  for (const auto& [k, v] : keptEndpointOverrides(values, releaseBuild)) overrides[k] = v;
}

Status loadEndpointOverrides(std::string_view path) {
  std::error_code ec;
  if (!std::filesystem::exists(toPath(path), ec)) {
    setEndpointOverrides({});
    return {};
  }
  auto text = readFile(path, 1 << 20);
  if (!text) return fail(text.error());
  auto j = nlohmann::json::parse(*text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return fail("endpoints.json noto‘g‘ri JSON");
  std::vector<std::pair<std::string, std::string>> values;
  for (auto& [k, v] : j.items())
    if (v.is_string()) values.emplace_back(k, v.get<std::string>());
  setEndpointOverrides(values);
  return {};
}

std::vector<std::string> extraTrustedHosts() {
  std::vector<std::string> hosts;
  std::string list = endpoint("trusted_hosts");
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    std::string_view h(list.data() + start, comma - start);
    while (!h.empty() && h.front() == ' ') h.remove_prefix(1);
    while (!h.empty() && h.back() == ' ') h.remove_suffix(1);
    if (!h.empty()) hosts.emplace_back(h);
    start = comma + 1;
  }
  return hosts;
}
