#pragma once
// The Sejda client: the edit list applied by Sejda's online PDF editor, driven the way its own
// web page does. One run opens a session on the editor page (a cookie jar of its own), uploads
// the PDF, posts one editing task, waits until its result can be downloaded and downloads the
// edited PDF. Every request is built by workRequest, so cancelling the job aborts it; the wait
// also ends at once when the job is cancelled. Replies are decoded through parseReplyJSON. A
// download address taken from a reply is fetched only over https on Sejda's own hosts (else
// the fall-back address is); the session's cookies are set for the site's own host only.
// Nothing is kept between runs. Runs on the apply job's background task; progress goes
// to the job frame (reportJobProgress).
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "core/base/http.h"
#include "editor/operation.h"

// The edited PDF is read to this many bytes at most; one that reaches it is an error.
inline constexpr size_t sejdaDownloadLimit = 104'857'600;  // twice the largest PDF the editor opens

// How long a run waits, how much it downloads and what its client trusts (tests shorten the
// wait and reach the mock under the site's host name through Resolve).
struct SejdaEnv {
  std::chrono::milliseconds wait{std::chrono::seconds(240)};        // the polls, at most
  std::chrono::milliseconds pollPause{std::chrono::milliseconds(1200)};
  size_t downloadLimit{sejdaDownloadLimit};
  std::vector<std::string> resolve;  // HttpClient::Resolve
  std::string caFile;                // HttpClient::CAFile
};
SejdaEnv& sejdaEnv();

// One session: the client with its cookie jar, the site S and its base domain, the server id.
struct SejdaSession {
  HttpClient client;
  std::string site;        // S: the setting "sejda.site" without trailing slashes
  std::string baseDomain;  // S's host without its first label
  std::string serverId;
};

struct SejdaEdited {
  std::string data;  // the edited PDF
  std::string name;  // "<stem>_tahrirlangan.pdf"
};

Result<SejdaEdited> runSejdaPDFEdit(const std::string& path, const std::vector<pdfEditorOperation>& ops);

Result<SejdaSession> newSejdaClient();
void setSejdaHeaders(const SejdaSession& s, HttpRequest& request, const std::string& referer);
Result<std::string> sejdaUploadPDF(const SejdaSession& s, const std::string& path);

struct SejdaTask {
  std::string id;
  std::string downloadHint;
};
Result<SejdaTask> sejdaCreateTask(const SejdaSession& s, const std::string& body);
Result<std::string> sejdaWaitDownload(const SejdaSession& s, const std::string& taskId, const std::string& hint);
std::string sejdaDownloadURLFromResultPage(const SejdaSession& s, const std::string& taskId);
Result<std::string> sejdaDownloadPDF(const SejdaSession& s, const std::string& address, const std::string& taskId);

// The name of the edited PDF: the base name less its extension, then "_tahrirlangan.pdf".
std::string sejdaEditedName(const std::string& path);
