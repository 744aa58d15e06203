#pragma once
// The iLovePDF client and the page-level merge built on it. The API works in tasks: a task is
// started for one tool on the API host, which names a working server; files are uploaded into
// the task there, the task is processed with the tool's options and the result downloaded.
// Tools used: "split" and "merge" (page merge), "compress", "pdfjpg".
//
// Every request is built by workRequest (bound to the registered job) and carries the bearer
// token, so it goes only over https to the service's own hosts (the API base's host and the
// domains of the setting "ilove.hosts"; a host of extraTrustedHosts() may be reached over
// http too), also after a redirect: a working server named by a start reply elsewhere is
// refused. An empty token or API base fails with a message that the service is not
// configured. Replies are read up to the limits of ILoveEnv; a download cut at its limit is an
// error, never a result. No state between calls; any thread.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/base/error.h"
#include "core/base/http.h"
#include "pdf/services/merge_records.h"

inline constexpr size_t iloveStartLimit = 2'097'152;
inline constexpr size_t iloveReplyLimit = 8'388'608;         // upload and process
inline constexpr size_t iloveDownloadPDFLimit = 272'629'760;  // also each ZIP entry
inline constexpr size_t iloveDownloadRawLimit = 545'259'520;

// Read limits and the trust of the merge's own client (tests make them small / a test CA).
struct ILoveEnv {
  std::string caFile;  // the page merge's client; empty: the system's trust store
  size_t startLimit{iloveStartLimit};
  size_t replyLimit{iloveReplyLimit};
  size_t downloadPDFLimit{iloveDownloadPDFLimit};
  size_t downloadRawLimit{iloveDownloadRawLimit};
};

// The errors a request would fail with at once because this build lacks the API base or the
// token (ErrorKind::NotConfigured); success when both are set.
Status iloveConfigured();

struct iloveTask {
  std::string Server;  // "server", with "https://" put in front when it has no scheme
  std::string Task;    // "task"
};

struct iloveUploadResponse {
  std::string ServerFilename;  // "server_filename"
};

// Consecutive pages of one file, in merge order.
struct mergePageRun {
  mergePDFFile File;
  std::vector<int64_t> Pages;
};

struct ILoveMerged {
  std::string Data;       // the PDF
  std::string Suggested;  // mergeSuggestedName of the files
};

struct ILoveRaw {
  std::string Data;
  std::string ContentType;
};

// The merge order as one PDF: whole files in natural order are taken from disk, other runs
// cut by "split" tasks, all segments joined by one "merge" task (no request for one segment).
Result<ILoveMerged> runILovePDFPageMerge(const std::vector<mergePDFFile>& files,
                                         const std::vector<mergePDFPage>& pages, const ILoveEnv& env = {});
// The merge's client: 480 s per request, no cookie jar, redirects kept on the service's hosts.
HttpClient iloveMergeClient(const ILoveEnv& env = {});
// Maximal stretches of consecutive pages from one file; a page naming no file is an error.
Result<std::vector<mergePageRun>> mergePageRuns(const std::vector<mergePDFFile>& files,
                                                const std::vector<mergePDFPage>& pages);
// PageCount above 0 and the run is exactly 1, 2, ..., PageCount.
bool isWholeNaturalRun(const mergePageRun& run);
// The merge order is one whole file in its natural order: the page merge gives that file's
// bytes without a request, so it needs no service.
bool mergeIsOneWholeFile(const std::vector<mergePDFFile>& files, const std::vector<mergePDFPage>& pages);

// The given pages of the file, cut by a "split" task.
Result<std::string> iloveSplitRun(const HttpClient& client, const mergePDFFile& file,
                                  const std::vector<int64_t>& pages, const ILoveEnv& env = {});
// The segments joined in order by a "merge" task.
Result<std::string> iloveMergeSegments(const HttpClient& client, const std::vector<std::string>& segments,
                                       const std::vector<std::string>& names, const ILoveEnv& env = {});
// One PDF through the first of the tools that works; options (a JSON object) are copied over
// the process body.
Result<ILoveRaw> runILoveToolOnPDF(const HttpClient& client, const std::string& path,
                                   const std::vector<std::string>& tools, const nlohmann::json& options,
                                   bool preview, const ILoveEnv& env = {});

// The task steps.
Result<iloveTask> iloveStartTask(const HttpClient& client, const std::string& tool, const ILoveEnv& env = {});
Result<std::string> iloveUploadBytes(const HttpClient& client, const std::string& server, const std::string& task,
                                     const std::string& fileName, bool preview, const std::string& bytes,
                                     const ILoveEnv& env = {});
// body (a JSON object) goes out with its keys sorted.
Status iloveProcessTask(const HttpClient& client, const std::string& server, const std::string& task,
                        const nlohmann::json& body, const ILoveEnv& env = {});
Result<std::string> iloveDownloadPDF(const HttpClient& client, const std::string& server, const std::string& task,
                                     const ILoveEnv& env = {});
Result<ILoveRaw> iloveDownloadRaw(const HttpClient& client, const std::string& server, const std::string& task,
                                  const ILoveEnv& env = {});

inline constexpr size_t iloveDownloadPreviewLimit = 272'629'760;
// The thumbnails' download: an empty body is a result too.
Result<ILoveRaw> iloveDownloadRawPreview(const HttpClient& client, const std::string& server, const std::string& task,
                                         size_t limit = iloveDownloadPreviewLimit);

// Authorization, Accept, Accept-Language, Origin, Referer, DNT, User-Agent, each replacing any
// earlier value, and no other browser header.
void setILoveHeaders(HttpRequest& request);
