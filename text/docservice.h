#pragma once
// Converting a file or a text between the scripts: with the local engine when the smart switch
// is on, otherwise through the outside transliteration services, driven like their own web
// pages (browser headers, the service's site as Origin and Referer):
//   - the document service (TXT, DOCX, XLSX): multipart upload to "<api host>/file/convert-file/";
//   - the PowerPoint service (PPTX): multipart upload to "<site root>/api/translate-file";
//   - the Tavrexa text service: a JSON POST to "<site root>/api/translate".
// The file clients build their requests through workRequest, so cancelling the registered job
// aborts them; translateText binds its request to the token its caller gives.
// The service addresses are endpoint settings; an empty one fails with a clear message. They are
// reached over https only (a host in extraTrustedHosts(), the tests' mock, also over http). A
// download link that a reply names is fetched only over https from the service's own hosts, the
// same rule. A result cut at its
// read limit, or an empty one, is an error, never a file. Nothing is retried; no cookies are kept.
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/base/error.h"
#include "text/engine/smart.h"

// Endpoint settings (core/base/endpoints.h).
inline constexpr std::string_view docServiceAPIHostKey = "docservice.api_host";
inline constexpr std::string_view docServiceSiteRootKey = "docservice.site_root";
inline constexpr std::string_view pptServiceSiteRootKey = "pptservice.site_root";
inline constexpr std::string_view tavrexaSiteRootKey = "tavrexa.site_root";

// Header values of the file upload and of the result download.
inline constexpr std::string_view docUploadUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/153.0.0.0 Safari/537.36";
inline constexpr std::string_view docDownloadUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/153.0.0.0 Safari/537.36";

// Limits.
inline constexpr int64_t docUploadTimeoutSeconds = 240;
inline constexpr int64_t docDownloadTimeoutSeconds = 180;
inline constexpr int64_t textRequestTimeoutSeconds = 25;
inline constexpr size_t docReplyLimit = 104'857'600;
inline constexpr size_t textReplyLimit = 4'194'304;

// One supported file type, by lower-cased extension.
struct DocFileType {
  std::string_view Ext;
  std::string_view TypeName;     // in messages: "TXT", "Word", "Excel", "PowerPoint"
  bool PowerPoint{false};        // the PowerPoint service; else the document service
  std::string_view Field;        // "latincyril" or "mode"
  std::string_view CyrToLat;     // the field's value for Cyrillic to Latin
  std::string_view LatToCyr;     // for Latin to Cyrillic
  std::string_view ContentType;  // of the uploaded part
};
// Nullptr for an extension not in the table.
const DocFileType* docFileType(std::string_view lowerExt);
// The part's content type; "application/octet-stream" for other extensions.
std::string_view docContentType(std::string_view lowerExt);
// The field value of the direction.
std::string_view docFieldValue(const DocFileType& t, Direction direction);

// The converted file's content; runs on the file job's worker and reports progress through
// updateWorker on the web path only.
Result<std::string> runTranslation(const std::string& path, Direction direction, bool smart,
                                   bool protectLinks, bool protectCaps, const std::vector<Exception>& rules);
Result<std::string> convertDocument(const std::string& path, Direction direction);
Result<std::string> convertPowerPoint(const std::string& path, Direction direction);

struct MultipartReply {
  std::string Body;
  std::string ContentType;
  std::string ContentDisposition;
  long Status{0};
};
// Uploads the file as the part "file" (its base name with every double quote made an
// apostrophe) and one text field. A status outside 200-299 is an error quoting the body.
Result<MultipartReply> multipartRequest(const std::string& uploadURL, const std::string& path,
                                        const std::string& fieldName, const std::string& fieldValue,
                                        const std::string& siteRoot, const std::string& referer);
// What the reply is: the file itself, a JSON naming a link or holding base64, or an error. A
// link is resolved against base and fetched only from the service's own hosts: base's host and,
// when it has three labels or more, its parent domain (serviceOwnHosts).
Result<std::string> parseAPIResponse(std::string_view body, std::string_view contentType,
                                     std::string_view contentDisposition, long status, std::string_view base);
// GET of a result address: http or https, and then https on one of ownHosts (a trusted test
// host also over http), also on every redirect hop.
Result<std::string> downloadResult(const std::string& address, const std::vector<std::string>& ownHosts);
// The reference trimmed; kept when absolute http(s) or when base or reference does not parse;
// else resolved against base (RFC 3986).
std::string resolveURL(std::string_view base, std::string_view reference);
// "Report.docx" to Latin gives "Report_lotin.docx"; to Cyrillic "Report_kirill.docx".
std::string suggestedOutputName(std::string_view path, Direction direction);

// The text converted by the Tavrexa service (the engine's path is translateForText of
// text/translate.h); the request is bound to ctx.
// The direction is sent as its code.
Result<std::string> translateText(std::stop_token ctx, const std::string& text, Direction direction);
// What a Tavrexa reply holds (see the rules in the source); none for no result.
std::optional<std::string> tavrexaResult(const nlohmann::json& reply);

// Tests: the PEM file of a test CA that the clients trust (empty: the system's store).
void setDocServiceCAFile(std::string path);
