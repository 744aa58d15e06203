#pragma once
// The pure side of the Sejda client: the editing task object built from the edit list, and
// what the client looks for in the service's replies (the server id in the session page, the
// file token, the task id, download addresses). No state; any thread.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "editor/operation.h"

inline constexpr std::string_view sejdaUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/152 Safari/537.36";

// What the task object takes besides the operations.
struct SejdaTaskInputs {
  std::string fileToken;   // the upload's file token
  std::string serverId;    // "18", a cookie's value or digits from the session page
  std::string baseDomain;  // the site's host without its first label
  int64_t traceNanos{0};   // the current Unix time in nanoseconds
  // The height in points of a page of the PDF (842 stands in when not positive).
  std::function<double(int page)> pageHeight;
};

// The task object: 35 keys; nlohmann::json keeps object keys in byte order.
nlohmann::json sejdaTaskJSON(const std::vector<pdfEditorOperation>& ops, const SejdaTaskInputs& in);
// One entry of "editTextOperations".
nlohmann::json sejdaEditTextOperation(const pdfEditorOperation& op, double pageHeight);
// The body as sent: compact, invalid UTF-8 replaced (never thrown).
std::string sejdaTaskBody(const nlohmann::json& task);

// "%.2f" without the locale.
std::string fixed2(double v);
// Rounded half away from zero to a whole number (0 for a value that is not finite).
int64_t roundHalfAway(double v);

// The first text found depth-first that the test accepts ("" when none): lists item by item,
// objects value by value (keys are not tested); other values give nothing. It recurses once
// per level: replies are decoded through parseReplyJSON, which refuses a deeper one.
std::string findJSONString(const nlohmann::json& value, const std::function<bool(std::string_view)>& test);

// The server id in a session page: "_s" or "serverId", one or more of " ' \ s : =, then one to
// three digits (empty when the page has none).
std::string sejdaServerIdInPage(std::string_view page);
// The upload's file token ("" when none).
std::string extractSejdaFileToken(std::string_view reply);
// The task id of a task reply ("" when none).
std::string sejdaTaskIdIn(std::string_view reply, const nlohmann::json& decoded);
// The download address in a result page ("" when none); a value beginning with "/" gets site
// in front. Linear in the page's length.
std::string sejdaDownloadURLInPage(std::string_view page, std::string_view site);

// The tests the client applies to reply values.
bool sejdaDownloadValue(std::string_view v);  // a poll's download address
bool sejdaFailureValue(std::string_view v);   // a poll's failure text
bool containsFold(std::string_view haystack, std::string_view needle);
