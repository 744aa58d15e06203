#include "core/shared/wording.h"

#include "core/base/endpoints.h"
#include "core/base/url.h"

namespace {

bool contains(std::string_view hay, std::string_view needle) { return hay.find(needle) != std::string_view::npos; }

bool containsAny(std::string_view hay, std::initializer_list<std::string_view> needles) {
  for (auto n : needles)
    if (contains(hay, n)) return true;
  return false;
}

}  // namespace

std::string friendlyServiceError(const Error& err) {
  // A service whose address, token or key this build lacks: no connection can mend that.
  if (err.is(ErrorKind::NotConfigured)) return std::string(notConfiguredSentence);
  // A host name in the text ("limit.uz") must not pick another row.
  if (err.is(ErrorKind::Offline)) return std::string(offlineSentence);
  auto m = asciiLower(err.message());
  if (containsAny(m, {"429", "limit", "quota"})) return "Tekshirish limiti tugagan. Keyinroq qayta urinib ko‘ring.";
  if (containsAny(m, {"401", "403"})) return "Tekshiruv vaqtincha mavjud emas. Keyinroq urinib ko‘ring.";
  if (contains(m, "50 mb")) return "Fayl hajmi 50 MB dan oshmasin.";
  if (contains(m, "pdf faylini")) return "PDF faylini tanlang.";
  if (containsAny(m, {"certificate", "tls"})) return "Xavfsiz ulanish o‘rnatilmadi. Keyinroq qayta urinib ko‘ring.";
  return std::string(offlineSentence);
}

std::string safeSystemError(std::string_view text, const std::vector<std::string>& hosts) {
  auto m = asciiLower(text);
  bool technical = containsAny(m, {"http://", "https://", "api token", "pdf24", "sejda"});
  for (size_t i = 0; !technical && i < hosts.size(); ++i) {
    // A blank host (a service without an address) is in every text; it marks nothing.
    auto h = asciiLower(trimSpace(hosts[i]));
    technical = !h.empty() && contains(m, h);
  }
  if (!technical) return std::string(text);
  return friendlyServiceError(Error{std::string(text)});
}

ErrorKind failureCause(const Error& e) {
  for (ErrorKind k : {ErrorKind::NotConfigured, ErrorKind::Offline})
    if (e.is(k)) return k;
  return ErrorKind::Generic;
}

std::string failureStatus(std::string_view generic, ErrorKind cause) {
  return std::string(cause == ErrorKind::NotConfigured ? notConfiguredSentence : generic);
}

std::string failureBoxText(std::string_view message, ErrorKind cause) {
  if (cause == ErrorKind::NotConfigured) return std::string(notConfiguredSentence);
  if (cause == ErrorKind::Offline) return std::string(offlineSentence);
  return std::string(message);
}

std::string safeSystemError(std::string_view text) {
  std::vector<std::string> hosts;
  for (const char* key : {"spell.origin", "grammar.origin", "tavrexa.site_root"})
    hosts.push_back(urlParts(endpointRoot(key)).Host);
  return safeSystemError(text, hosts);
}
