#pragma once
// The Folvex client: the second web service of the page-level merge, used when the iLovePDF
// merge fails. Every file is uploaded once, in 10 MiB chunks; one processing request builds the
// result from the pages in the user's order; the result is the reply itself or a file the reply
// points to, which the client discovers.
//
// The processing host, the site root and the page's form values (uid, i, f, g) are settings
// ("folvex.*"); an empty one fails with a message that the service is not configured. Every
// request goes to the processing host only, over https (a host of extraTrustedHosts() may be
// reached over http too), also after a redirect: addresses found in a reply elsewhere are never
// fetched. Replies are read up to the limits of FolvexEnv; a result cut at its limit is an
// error (the processing reply) or no result (a discovered address). No state; any thread.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/base/error.h"
#include "core/base/http.h"
#include "pdf/services/merge_records.h"

inline constexpr size_t folvexChunkSize = 10'485'760;
inline constexpr size_t folvexUploadReplyLimit = 5'242'880;
inline constexpr size_t folvexReplyLimit = 188'743'680;  // the processing reply and downloads

struct FolvexEnv {
  std::string caFile;  // the merge's client; empty: the system's trust store
  size_t uploadReplyLimit{folvexUploadReplyLimit};
  size_t replyLimit{folvexReplyLimit};
  size_t chunkSize{folvexChunkSize};
};

struct folvexUploaded {
  std::string FileID;   // the flow identifier made for the upload
  std::string TmpName;  // the temporary name the service gave back
};

struct FolvexMerged {
  std::string Data;
  std::string Suggested;  // mergeSuggestedName of the files
};

struct FolvexFound {
  std::string Data;
  bool Found{false};
};

// The not-set-up error of the first of Folvex's settings this build lacks (its processing host,
// site and page values); success when all are set.
Status folvexConfigured();
// The merge order as one PDF through Folvex.
Result<FolvexMerged> runFolvexMerge(const std::vector<mergePDFFile>& files, const std::vector<mergePDFPage>& pages,
                                    const FolvexEnv& env = {});
// The merge's client: a cookie jar of its own, 300 s per request, redirects kept on the host.
HttpClient folvexMergeClient(const FolvexEnv& env = {});
// "<size>-<stem>pdf", the stem without characters outside [0-9A-Za-z_-], "pdf" when none is left.
std::string folvexFileID(size_t size, std::string_view baseName);
// Uploads one PDF in chunks; the file id and the service's temporary name.
Result<folvexUploaded> folvexUploadPDF(const HttpClient& client, const std::string& path,
                                       const FolvexEnv& env = {});
// The temporary name in the last upload reply; empty when none.
std::string extractFolvexTmpName(std::string_view reply);
// The PDF that a processing reply points to.
Result<std::string> folvexDownloadFromResponse(const HttpClient& client, std::string_view reply,
                                               const FolvexEnv& env = {});
// A GET of the address; found when it answers 2xx with a whole PDF. Never an error.
FolvexFound tryFolvexDownload(const HttpClient& client, const std::string& url, const FolvexEnv& env = {});
// Every text value, depth-first (keys are not collected).
void collectFolvexStrings(const nlohmann::json& value, std::vector<std::string>& out);
// The first text, depth-first, whose lower-cased form contains ".pdf"; empty when none.
std::string findJSONStringPDF(const nlohmann::json& value);
// Accept, Accept-Language, DNT, Origin, Referer, User-Agent, each replacing any earlier value.
void setFolvexHeaders(HttpRequest& request);
