#pragma once
// The PNG2PDF client: the images of one job go into one service session (the first upload
// creates it), each is converted there and waited for, and the finished PDF (all images in the
// user's order, or one image) is fetched at the end. One HTTP client with a cookie jar serves
// the whole job (png2pdfNewClient). Requests are built by workRequest (bound to the registered
// job) and go only to the site root of the setting "png2pdf.site_root" over https (a trusted
// test host also over http). A download is a result only when it is a PDF (looksLikePDF) and
// was read whole. No state between calls; the job's worker thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/base/error.h"
#include "core/base/http.h"

// The reply of a status request.
struct png2pdfStatus {
  std::string Status;
  int64_t Progress{0};
  std::string Result;
  nlohmann::json Error;      // any JSON value; null: none
  nlohmann::json ErrorCode;  // any JSON value; null: none
  nlohmann::json ErrorType;  // not read
  int64_t OutputSize{0};     // not read
};

// Read limits, in bytes.
inline constexpr size_t png2pdfReplyLimit = 2'097'152;
inline constexpr size_t png2pdfDownloadLimit = 262'144'000;
// How long the status of one image is waited for.
inline constexpr std::chrono::milliseconds png2pdfWaitLimit = std::chrono::seconds(240);

struct Png2pdfEnv {
  std::function<std::chrono::steady_clock::time_point()> now;  // default: the steady clock
  std::function<void(std::chrono::milliseconds)> sleep;        // default: workSleep
  std::string caFile;                                          // empty: the system's store
  std::optional<std::string> siteRoot;                         // none: the setting
  size_t downloadLimit{png2pdfDownloadLimit};
  std::chrono::milliseconds waitLimit{png2pdfWaitLimit};
};

// The job's client: 300 s per request, a cookie jar, the site root checked.
struct Png2pdfClient {
  HttpClient http;
  std::string siteRoot;  // without a trailing slash
  Png2pdfEnv env;        // defaults filled in
};
Result<Png2pdfClient> png2pdfNewClient(const Png2pdfEnv& env = {});
// The site root a client works below: given, else the setting's (serviceSiteRoot, pdfreply.h).
Result<std::string> png2pdfSiteRoot(const std::optional<std::string>& given = std::nullopt);

struct Png2pdfIDs {
  std::string SessionID;
  std::string FileID;
};

Result<Png2pdfIDs> png2pdfUploadImage(const Png2pdfClient& c, const std::string& path, const std::string& sessionID);
Status png2pdfConvert(const Png2pdfClient& c, const std::string& sessionID, const std::string& fileID);
// Polls the status until the file is ready; progress through updatePDFWorker.
Status png2pdfWaitReady(const Png2pdfClient& c, const std::string& sessionID, const std::string& fileID, int index,
                        int count, const std::string& displayName);
Result<png2pdfStatus> png2pdfGetStatus(const Png2pdfClient& c, const std::string& sessionID, const std::string& fileID);
Result<std::string> png2pdfDownloadAll(const Png2pdfClient& c, const std::string& sessionID,
                                       const std::vector<std::string>& fileIDs, const std::vector<std::string>& names);

Result<Png2pdfIDs> parsePNG2PDFUpload(std::string_view body, const std::string& knownSessionID);
// Decodes a status body strictly: status and result texts, progress and outputSize whole
// numbers (null allowed); anything else is an error.
Result<png2pdfStatus> decodePNG2PDFStatus(std::string_view body);
void setPNG2PDFHeaders(const Png2pdfClient& c, HttpRequest& r);
// Trimmed, "image" when empty, then \ / : * ? " < > | each replaced by "_".
std::string safePDFName(std::string_view name);
std::string imageMimeForExt(std::string_view lowerExt);
