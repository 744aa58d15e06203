/*
 * Holds the shared reply helpers of the PDF web clients. It has one recursive JSON text search
 * shared by both JSON types, PDF sniffing, the merged file's name, quote replacement, messages for
 * the host rules, splitting of comma lists, progress forwarding and the lookup of a site root.
 */
#include "pdf/services/pdfreply.h"

#include "core/base/endpoints.h"
#include "core/base/json_decode.h"
#include "core/base/path.h"
#include "core/base/strings.h"
#include "core/shared/job.h"

namespace {

// One template serves both JSON types. Entries are visited in the type's own order: nlohmann::json
// keeps keys sorted, while ordered_json keeps the document's order, so the two can return
// different matches.
template <class Json>
std::string findValueIn(const Json& v, std::string_view key) {
  if (v.is_array()) {
    for (const auto& e : v)
      if (auto s = findValueIn(e, key); !s.empty()) return s;
  } else if (v.is_object()) {
    for (auto it = v.begin(); it != v.end(); ++it) {
      // A key that matches but holds no string is searched into below. For example,
      // {"file":{"file":"x"}} gives "x".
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
  // A body that does not start with "%PDF-" still passes on its content type alone, for example an
  // HTML page served as application/pdf with more than 16 bytes.
  return asciiLower(contentType).find("application/pdf") != std::string::npos && bytes.size() > 16;
}

std::string findJSONValue(const nlohmann::json& value, std::string_view key) { return findValueIn(value, key); }
std::string findJSONValue(const nlohmann::ordered_json& value, std::string_view key) {
  return findValueIn(value, key);
}

std::string mergeSuggestedName(const std::vector<mergePDFFile>& files) {
  std::string stem;
  if (!files.empty()) stem = splitExtension(files.front().Name).Stem;
  // "report.docx" gives "report_birlashtirilgan.pdf", and a blank stem or an empty list gives
  // "PDF_birlashtirilgan.pdf".
  if (trimSpace(stem).empty()) stem = "PDF";
  return stem + "_birlashtirilgan.pdf";
}

std::string escapeQuotes(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '"') c = '\'';
  return out;
}

Status serviceAddressOK(std::string_view url, const std::vector<std::string>& ownDomains,
                        std::string_view service) {
  switch (serviceAddressFault(url, ownDomains)) {
    case AddressFault::None:
      return {};
    case AddressFault::Malformed:
    case AddressFault::NotWeb:
      return fail(std::string(service) + " manzili noto‘g‘ri: " + compact(url));
    case AddressFault::ForeignHost:
      return fail(std::string(service) + " serveri xizmatning o‘z manzili emas: " + urlParts(url).Host);
    // Plain http leaves the switch and gets the https-only message below.
    case AddressFault::PlainHttp:
      break;
  }
  return fail(std::string(service) + " serveriga faqat https orqali ulaniladi: " + compact(url));
}

std::vector<std::string> splitList(std::string_view list) {
  std::vector<std::string> items;
  size_t start = 0;
  // The "<=" lets the last item after the final comma be read. "a, ,b," gives "a" and "b", and an
  // empty list gives nothing.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) comma = list.size();
    auto item = trimSpace(list.substr(start, comma - start));
    if (!item.empty()) items.emplace_back(item);
    start = comma + 1;
  }
  return items;
}

void updatePDFWorker(const std::string& message, int step, int percent) {
  reportJobProgress(JobKind::PDF, message, step, percent);
}

Result<std::string> serviceSiteRoot(const std::optional<std::string>& given, std::string_view key,
                                    std::string_view service) {
  std::string root(trimSpace(given ? *given : endpoint(key)));
  while (!root.empty() && root.back() == '/') root.pop_back();
  if (root.empty()) return fail(std::string(service) + " manzili sozlanmagan", ErrorKind::NotConfigured);
  return root;
}
