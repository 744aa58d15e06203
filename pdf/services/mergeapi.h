#pragma once
// The merge API client: several PDFs joined into one by a small JSON web service. The PDFs go
// out base64-encoded in one request ({"PdfFiles": [...]}) to the address of the setting
// "merge_api.address" followed by "/api/merge"; the joined PDF comes back base64-encoded.
// A list of one PDF is returned as it is, without a request. The reply is read up to
// 157,286,400 bytes; a reply cut there, and a decoded result that is no PDF, are errors.
// Requests are built by workRequest (bound to the registered job); https only (a trusted test
// host may be reached over http). No state; any thread.
#include <optional>
#include <string>
#include <vector>

#include "core/base/error.h"

inline constexpr size_t mergeAPIReplyLimit = 157'286'400;

struct MergeAPIEnv {
  std::string caFile;                  // empty: the system's trust store
  std::optional<std::string> address;  // none: the setting
  size_t replyLimit{mergeAPIReplyLimit};
};

// The address a join would be sent to, checked as a join checks it ("/api/merge" not yet
// added): the not-set-up error when this build has none. Lets a job that will need the join say
// so before any file leaves the computer.
Result<std::string> mergeAPIAddress(const MergeAPIEnv& env = {});
// The PDFs, in output order, as one PDF.
Result<std::string> mergePDFsTachytelic(const std::vector<std::string>& pdfs, const MergeAPIEnv& env = {});
