#pragma once
// The client of the three outside text services: spelling, grammar, and OCR with the
// anonymous session of its identity provider. Every call runs on a background task and takes
// the caller's cancellation token; every HTTP reply goes through `request`, which turns it into
// the body or an error (401/403, 429 as `serviceLimitError` with the delay Retry-After asked
// for, other statuses, a body over ReplyLimit (16 MiB), a transport failure). On error text
// results are empty. Callers show errors only through friendlyServiceError.
//
// Safety: a token or key goes only to its own service's configured address, over https; a
// host in extraTrustedHosts() counts as the service's own and may be reached over http (the
// loopback mocks of the tests). A redirect never moves a request from https to plain http.
// Addresses, origins, the spelling user id and the identity provider's key are settings
// (core/base/endpoints.h); an unset one fails the call with a clear message.
#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/base/error.h"
#include "core/base/http.h"

inline constexpr size_t serviceReplyLimit = 16 << 20;        // bytes of a reply accepted
inline constexpr uint64_t ocrFileLimit = 50ull << 20;        // bytes of a PDF sent to OCR
inline constexpr std::chrono::seconds serviceDefaultDelay{60};

// The rate-limit error (HTTP 429): "So‘rov limiti (429)" of kind RateLimit, the delay in
// RetryAfter.
Error serviceLimitError(std::chrono::seconds delay);
// The delay of the rate-limit error in err or in the chain it wraps; 60 s when there is none.
std::chrono::seconds serviceRetryDelay(const Error& err);

struct OCRSessionTokens {
  std::string IDToken;       // for ServiceClient::OCRToken
  std::string RefreshToken;  // kept in EnhancedSettings::OCRRefresh for the next session
};

struct ServiceClient {
  HttpClient HTTP;          // 120 s per request, no cookies, redirects followed
  std::string SpellBase;    // spelling origin + "/api/v1"
  std::string GrammarURL;   // grammar origin + "/app/check-grammar"
  std::string OCRURL;       // OCR upload host + "/ocr"
  std::string SpellToken;   // bearer token of the spelling service
  std::string OCRToken;     // ID token of the OCR session; empty until one is opened
  size_t ReplyLimit{serviceReplyLimit};  // bytes of a reply accepted
  uint64_t OCRFileLimit{ocrFileLimit};    // bytes of a PDF sent to OCR

  // Sends r and returns the body of a 2xx reply; see the header comment for the errors.
  Result<std::string> request(HttpRequest r) const;
  // POSTs payload as compact JSON (keys sorted) to url with the spelling service's headers
  // (spell) or the grammar service's.
  Result<std::string> jsonCall(std::stop_token ctx, const std::string& url, const nlohmann::json& payload,
                               bool spell) const;
  Result<std::string> Spell(std::stop_token ctx, const std::string& text) const;
  Result<std::string> Grammar(std::stop_token ctx, const std::string& text) const;
  // Streams the PDF at path (at most OCRFileLimit, 50 MiB, beginning "%PDF-") to the OCR service.
  Result<std::string> OCR(std::stop_token ctx, const std::string& path) const;
  // Signs up a new anonymous user (empty refresh token) or refreshes the session.
  Result<OCRSessionTokens> OCRSession(std::stop_token ctx, const std::string& refreshToken) const;
};

// The not-set-up error (ErrorKind::NotConfigured) an OCR job would fail with because this build
// lacks the upload host or a setting of the session (both its addresses and its key); success
// when all are set.
Status ocrConfigured();

// The built-in spelling token (the setting "spell.default_token"), which EnhancedSettings
// holds until services.dat is read.
std::string defaultSpellToken();

// A fresh client: 120 s time-out, the three addresses from the settings, SpellToken copied
// from the spelling token given (EnhancedSettings::SpellToken), OCRToken empty.
ServiceClient newServices(const std::string& spellToken);

// --- Reply decoding and request pieces (pure) ---

// The correction marks ~old~_new_ in a grammar reply.
inline constexpr std::string_view grammarMarkPattern = "~([^~]*)~_([^_]*)_";
// Every mark replaced by its new wording, left to right; other text unchanged.
std::string applyGrammarMarks(std::string_view text);
// The corrected text of a grammar reply body. An empty correctedText is "Javobda tuzatilgan
// matn yo‘q" when the reply reports errors; otherwise the text needed no change and the reply's
// inputText stands for the correction.
Result<std::string> parseGrammar(std::string_view body);
// The spelling result of a reply body.
Result<std::string> parseSpell(std::string_view body);
// Text in a decoded reply: a string; a list whose every element yields text (joined by LF);
// an object's first key among correctedText, corrected_text, corrected, text, result,
// results, data, pages, fullText whose value yields text. Nothing otherwise.
std::optional<std::string> extractServiceText(const nlohmann::json& v);
// "cyrillic" when a code point lies in U+0400..U+04FF, else "latin".
std::string spellScript(std::string_view text);
// "Bearer " + the token without one leading "Bearer " and without surrounding blanks.
std::string spellAuthorization(std::string_view token);
// The ID and refresh tokens of an identity reply (sign-up keys, or after a refresh only
// "id_token" and "refresh_token").
Result<OCRSessionTokens> parseOCRSession(std::string_view body, bool refreshed);
// One MIME parameter as form-data writes it: name=token, name="quoted \" value", or
// name*=utf-8''%XX... when the value has a byte outside printable ASCII.
std::string mimeParameter(std::string_view name, std::string_view value);
// The head of the file part (boundary line, Content-Disposition, Content-Type, blank line)
// and the rest of the form after the file's bytes (the "lang" field and the closing boundary).
std::string ocrFormHead(std::string_view boundary, std::string_view fileName);
std::string ocrFormTail(std::string_view boundary);

// Whether a token or key may be sent to url, the service's configured address:
// configuredAddressFault (core/base/url.h) finds nothing against it.
bool serviceAddressTrusted(std::string_view url);
