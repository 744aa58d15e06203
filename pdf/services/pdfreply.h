#pragma once
// Reply helpers shared by the PDF web clients. No state; any thread.
//   looksLikePDF       - whether a reply body is a PDF (by its start, or by its content type);
//   findJSONValue      - a text under a key (any letter case) anywhere in a decoded JSON value;
//   mergeSuggestedName - the name offered for a merged PDF;
//   escapeQuotes       - a file name fit for a multipart Content-Disposition;
//   serviceAddressOK   - whether an address may carry a service's token or page values:
//                        https on one of its own hosts (or a trusted test host, also http);
//   updatePDFWorker  - the progress report of the PDF job (message, step, percentage);
//   serviceSiteRoot    - the site root a client works below;
//   withDefaultWaits   - a client's clock and pause, the real ones unless a test gives its own;
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/base/error.h"
#include "core/base/work.h"
#include "core/base/strings.h"  // printfText, for the clients' messages
#include "core/base/url.h"
#include "pdf/services/merge_records.h"

// True when bytes, without surrounding white space, begin "%PDF-"; otherwise true when the
// lower-cased content type contains "application/pdf" and there are more than 16 bytes.
bool looksLikePDF(std::string_view bytes, std::string_view contentType);

// Depth-first: lists item by item; in an object an entry whose key equals key (ignoring case)
// and whose value is a text gives that text, else each entry's value is searched. An empty
// text counts as not found. Empty when nothing is found.
std::string findJSONValue(const nlohmann::json& value, std::string_view key);
std::string findJSONValue(const nlohmann::ordered_json& value, std::string_view key);

// The first file's Name without its extension followed by "_birlashtirilgan.pdf"; "PDF" in
// place of a blank stem or of an empty list.
std::string mergeSuggestedName(const std::vector<mergePDFFile>& files);

// Every double quote replaced by an apostrophe.
std::string escapeQuotes(std::string_view s);

// Succeeds when url passes serviceAddressFault (core/base/url.h) for ownDomains; the error
// names the service and the address or host.
Status serviceAddressOK(std::string_view url, const std::vector<std::string>& ownDomains,
                        std::string_view service);

// The comma-separated list of an endpoint setting, each item trimmed, blanks dropped.
std::vector<std::string> splitList(std::string_view list);

// The PDF job's progress through the job frame (reportJobProgress, core/shared/job.h): message,
// step (1 to 3), percentage.
void updatePDFWorker(const std::string& message, int step, int percent);

// The site root given, else the setting key's, without white space around it and slashes at
// its end; an error that the service's address is not set up when that leaves nothing.
Result<std::string> serviceSiteRoot(const std::optional<std::string>& given, std::string_view key,
                                    std::string_view service);

// env with its empty `now` the steady clock and its empty `sleep` workSleep.
template <class Env>
Env withDefaultWaits(Env env) {
  if (!env.now) env.now = [] { return std::chrono::steady_clock::now(); };
  if (!env.sleep) env.sleep = workSleep;
  return env;
}
