#pragma once
// The PDF24 client: one Office file (DOCX, XLSX, PPTX) to PDF bytes, driven the way the
// service's own web page drives it: session page, upload (three hosts in order), conversion
// start, then status polls every 1.2 s with download attempts from the second poll, for at
// most 180 s of waiting. Every file gets a fresh client and cookie jar; nothing outlives a call.
// Requests are built by workRequest (bound to the registered job) and go only to the PDF24
// hosts over https (a host that the upload reply names is used only when it is one of them).
// A result is returned only when it begins "%PDF-" and was read whole.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"
#include "core/base/http.h"

// What the upload returns for one file; sent back, in this field order, to start the job.
struct pdf24FileInfo {
  std::string File;
  int64_t Size{0};
  std::string Ctime;
  std::string Host;
  std::string Name;
};

// Read limits, in bytes.
inline constexpr size_t pdf24SessionLimit = 262'144;
inline constexpr size_t pdf24UploadLimit = 5'242'880;
inline constexpr size_t pdf24StatusLimit = 2'097'152;
inline constexpr size_t pdf24DownloadLimit = 104'857'600;
// How long a conversion job is waited for.
inline constexpr std::chrono::milliseconds pdf24WaitLimit = std::chrono::seconds(180);

// The seams of one conversion. Defaults: the steady clock, workSleep, the system's trust
// store, the settings "pdf24.site_root" and "pdf24.upload_hosts". Progress goes through
// updatePDFWorker (pdfreply.h).
struct Pdf24Env {
  std::function<std::chrono::steady_clock::time_point()> now;
  std::function<void(std::chrono::milliseconds)> sleep;
  std::string caFile;
  std::optional<std::string> siteRoot;                  // none: the setting
  std::optional<std::vector<std::string>> uploadHosts;  // none: the setting (comma-separated)
  size_t downloadLimit{pdf24DownloadLimit};
  std::chrono::milliseconds waitLimit{pdf24WaitLimit};  // its message names the default's 3 minutes
};

// One Office file (its index k from 0 of n files in the job) to PDF bytes.
Result<std::string> pdf24ConvertOne(const std::string& path, int k, int n, const Pdf24Env& env = {});

// --- The steps, for the tests and for whoever drives them one by one ---
struct Pdf24Session {
  HttpClient client;
  std::string siteRoot;                 // without a trailing slash
  std::vector<std::string> uploadHosts;
  std::vector<std::string> ownHosts;    // hosts that count as PDF24's own
  Pdf24Env env;
};
// A fresh client (own cookie jar, 180 s per request) and the settings; fails when the site
// root is not configured.
Result<Pdf24Session> pdf24NewSession(const Pdf24Env& env);
// The site root a session works below: given, else the setting's (serviceSiteRoot, pdfreply.h).
Result<std::string> pdf24SiteRoot(const std::optional<std::string>& given = std::nullopt);

void setPDF24Headers(const Pdf24Session& s, HttpRequest& r);
void pdf24InitSession(const Pdf24Session& s);
struct Pdf24Upload {
  pdf24FileInfo Info;
  std::string JobHost;  // where the conversion runs
};
Result<Pdf24Upload> pdf24UploadOfficeFile(const Pdf24Session& s, const std::string& path);
Result<pdf24FileInfo> pdf24UploadOfficeFileToHost(const Pdf24Session& s, const std::string& host,
                                                  const std::string& path);
Result<pdf24FileInfo> parsePDF24UploadInfo(std::string_view body);
// The job id for the file's lower-cased extension (".docx", ...).
Result<std::string> pdf24StartConvertJob(const Pdf24Session& s, const std::string& jobHost, const std::string& ext,
                                         const pdf24FileInfo& info);
std::optional<std::string> parsePDF24JobID(std::string_view body);
Result<std::string> pdf24WaitAndDownload(const Pdf24Session& s, const std::string& jobHost, const std::string& jobID,
                                         const std::string& path, int k, int n);
Result<HttpResponse> pdf24GetJobStatus(const Pdf24Session& s, const std::string& jobHost, const std::string& jobID);
// The PDF when ready; none when not ready yet; an error when a ready body is no PDF or the
// download was cut at its limit.
Result<std::optional<std::string>> pdf24TryDownloadJobResult(const Pdf24Session& s, const std::string& jobHost,
                                                             const std::string& jobID);

// Small tables.
std::string mimeForExt(std::string_view lowerExt);
std::string pdf24PageID(std::string_view lowerExt);
