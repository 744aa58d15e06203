/*
 * Talks to the spell, grammar and OCR services over HTTP and turns their JSON replies into text or
 * errors. newServices builds a ServiceClient from the configured endpoints, and every redirect
 * passes serviceRedirect. Spell and Grammar each build a JSON payload; jsonCall adds the headers
 * that service expects, and request sends it and maps HTTP statuses to error kinds. parseSpell and
 * parseGrammar then pull the text out of the reply. A rate-limit error carries the server's delay,
 * which serviceRetryDelay later finds anywhere in an error's cause chain.
 */
#include "text/services.h"

#include <re2/re2.h>

#include <algorithm>

#include "core/base/endpoints.h"
#include "core/base/json_decode.h"
#include "core/base/url.h"
#include "core/base/utf.h"
#include "core/base/strings.h"
#include "text/services_settings.h"

namespace {

// A redirect keeps within http and https (the HTTP layer) and never drops from https to
// plain http, which would carry a token in the clear; at most 10 hops.
Status serviceRedirect(const HttpRedirect& step) {
  // The hop count is checked before the target, so an eleventh hop is refused whatever its
  // address.
  if (step.Count > 10) return fail("HTTP so‘rov 10 martadan ortiq qayta yo‘naltirildi", ErrorKind::Refused);
  if (urlParts(step.To).Host.empty()) return fail("noto‘g‘ri manzil: " + step.To, ErrorKind::Refused);
  // Only a hop that starts on https is held to configuredAddressFault. A hop from http passes with
  // just the host check.
  if (urlParts(step.From).Scheme == "https" && configuredAddressFault(step.To) != AddressFault::None)
    return fail("Xavfsiz manzildan oddiy http manzilga yo‘naltirish rad etildi", ErrorKind::Refused);
  return {};
}

void setHeader(HttpRequest& r, std::string name, std::string value) {
  // Removes every earlier header with the same name, compared without regard to case, so only the
  // value set last is sent.
  std::erase_if(r.Headers, [&](const auto& h) { return asciiEqualFold(h.first, name); });
  r.Headers.emplace_back(std::move(name), std::move(value));
}

}  // namespace

Error serviceLimitError(std::chrono::seconds delay) {
  // The delay is stored as the error's RetryAfter, with no cause, which is what serviceRetryDelay
  // looks for.
  return Error{"So‘rov limiti (429)", ErrorKind::RateLimit, delay, nullptr};
}

std::chrono::seconds serviceRetryDelay(const Error& err) {
  // Walks the cause chain from the outer error inward and takes the first rate-limit error with a
  // positive delay. A 30-second limit wrapped under another error still gives 30 seconds, while a
  // zero delay falls through to serviceDefaultDelay.
  for (const Error* e = &err; e; e = e->Cause.get())
    if (e->Kind == ErrorKind::RateLimit && e->RetryAfter.count() > 0)
      return std::chrono::duration_cast<std::chrono::seconds>(e->RetryAfter);
  return serviceDefaultDelay;
}

bool serviceAddressTrusted(std::string_view url) { return configuredAddressFault(url) == AddressFault::None; }

std::string defaultSpellToken() { return endpoint(keySpellToken); }

ServiceClient newServices(const std::string& spellToken) {
  ServiceClient c;
  c.HTTP.Timeout = std::chrono::seconds(120);
  c.HTTP.FollowRedirects = true;
  c.HTTP.Redirect = serviceRedirect;
  // Trims spaces and every trailing slash from the configured origin before adding the path. An
  // unset origin gives an empty URL, which Spell and Grammar report as not configured.
  auto base = [](std::string_view key, std::string_view path) {
    std::string origin(trimSpace(endpoint(key)));
    while (!origin.empty() && origin.back() == '/') origin.pop_back();
    return origin.empty() ? std::string() : origin + std::string(path);
  };
  c.SpellBase = base(keySpellOrigin, "/api/v1");
  c.GrammarURL = base(keyGrammarOrigin, "/app/check-grammar");
  c.OCRURL = base(keyOCRUploadHost, "/ocr");
  c.SpellToken = spellToken;
  return c;
}

Result<std::string> ServiceClient::request(HttpRequest r) const {
  // Asks for one byte more than ReplyLimit. A body of exactly ReplyLimit bytes passes, and any
  // longer body shows up as too large instead of being cut without notice.
  r.Limit = ReplyLimit + 1;
  auto resp = httpSend(HTTP, r);
  if (!resp) return fail(wrapError("Xizmatga ulanish imkonsiz: %w", resp.error()));
  if (resp->Body.size() > ReplyLimit) return fail("Xizmat javobi juda katta", ErrorKind::Cut);
  long status = resp->Status;
  if (is2xx(status)) return std::move(resp->Body);
  if (status == 401 || status == 403)
    return fail("Kirish rad etildi. API tokenini xizmat sozlamalarida yangilang (401/403)", httpStatusKind(status));
  if (status == 429) {
    // The header is parsed against the current time. When it gives no delay, serviceDefaultDelay
    // is used.
    auto delay = parseRetryAfter(resp->header("Retry-After"), std::time(nullptr));
    return fail(serviceLimitError(delay.value_or(serviceDefaultDelay)));
  }
  return fail(httpStatusError("Xizmat HTTP %d xatosini qaytardi", *resp));
}

Result<std::string> ServiceClient::jsonCall(std::stop_token ctx, const std::string& url, const nlohmann::json& payload,
                                            bool spell) const {
  HttpRequest r;
  r.Method = "POST";
  r.URL = url;
  r.Stop = std::move(ctx);
  // nlohmann's objects keep their keys sorted; invalid UTF-8 is replaced, never thrown.
  r.Body = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  setHeader(r, "Content-Type", "application/json");
  setHeader(r, "Accept", "application/json");
  // The spell service gets the token as a bearer header, Origin and Referer headers built from its
  // origin, and a configured user id. The grammar service gets only Origin and Referer.
  if (spell) {
    std::string origin(trimSpace(endpoint(keySpellOrigin)));
    setHeader(r, "Authorization", spellAuthorization(SpellToken));
    setHeader(r, "Origin", origin);
    setHeader(r, "Referer", origin + "/mobile");
    setHeader(r, "User-Unique-Id", std::string(trimSpace(endpoint(keySpellUserID))));
  } else {
    std::string origin(trimSpace(endpoint(keyGrammarOrigin)));
    setHeader(r, "Origin", origin);
    setHeader(r, "Referer", origin + "/");
  }
  return request(std::move(r));
}

std::string spellScript(std::string_view text) {
  // decodeUTF8 advances i. The first code point in the block U+0400 to U+04FF marks the whole text
  // as Cyrillic, so one such letter among Latin words is enough.
  for (size_t i = 0; i < text.size();) {
    char32_t c = decodeUTF8(text, i);
    if (c >= 0x0400 && c <= 0x04FF) return "cyrillic";
  }
  return "latin";
}

std::string spellAuthorization(std::string_view token) {
  // Drops one exact "Bearer " prefix and trims the rest, so a bare token and a token pasted with
  // its prefix both end up with a single prefix: "Bearer abc " becomes "Bearer abc".
  if (token.starts_with("Bearer ")) token.remove_prefix(7);
  return "Bearer " + std::string(trimSpace(token));
}

Result<std::string> ServiceClient::Spell(std::stop_token ctx, const std::string& text) const {
  if (SpellBase.empty()) return fail("Imlo xizmati manzili sozlanmagan", ErrorKind::NotConfigured);
  // Checked before any request, so the token is never sent to a base address that
  // configuredAddressFault rejects. Later hops are checked by serviceRedirect.
  if (!serviceAddressTrusted(SpellBase)) return fail("Imlo xizmati tokeni faqat https manziliga yuboriladi");
  // The text is sent as a one-element array, and output names the script that spellScript found.
  nlohmann::json payload = {{"output", spellScript(text)}, {"text", nlohmann::json::array({text})}};
  auto body = jsonCall(std::move(ctx), SpellBase + "/correct", payload, true);
  if (!body) return fail(body.error());
  return parseSpell(*body);
}

Result<std::string> parseSpell(std::string_view body) {
  auto v = parseReplyJSON(body);
  if (v.is_discarded()) return fail("Imlo xizmati JSON qaytarmadi", ErrorKind::Refused);
  // Only an explicit false success is refused. A reply with no success key, or with a non-boolean
  // one, is still searched for text.
  if (const auto* ok = findJSONKey(v, "success"); ok && ok->is_boolean() && !ok->get<bool>())
    return fail("Imlo xizmati tekshiruvni rad etdi", ErrorKind::Refused);
  auto text = extractServiceText(v);
  // A blank result is refused too, so a reply that would wipe the text leaves the user's text as
  // it was.
  if (!text || trimSpace(*text).empty())
    return fail("Imlo javobining shakli qo‘llab-quvvatlanmadi; asl matn saqlandi", ErrorKind::Refused);
  return *text;
}

Result<std::string> ServiceClient::Grammar(std::stop_token ctx, const std::string& text) const {
  if (GrammarURL.empty()) return fail("Grammatika xizmati manzili sozlanmagan", ErrorKind::NotConfigured);
  auto body = jsonCall(std::move(ctx), GrammarURL, nlohmann::json{{"text", text}}, false);
  if (!body) return fail(body.error());
  return parseGrammar(*body);
}

std::string applyGrammarMarks(std::string_view text) {
  static const RE2 marks{std::string(grammarMarkPattern)};
  std::string out(text);
  RE2::GlobalReplace(&out, marks, "\\2");
  return out;
}

Result<std::string> parseGrammar(std::string_view body) {
  struct Reply {
    bool Success{false};
    bool HasErrors{false};
    std::string Corrected, Input, Message, Error;
  } g;
  auto v = parseReplyJSON(body);
  // The reply must be an object, and every field must decode through decodeReplyField. Any failure
  // gives the same refusal.
  const bool ok = v.is_object() && decodeReplyField(v, "success", g.Success) &&
                  decodeReplyField(v, "hasErrors", g.HasErrors) && decodeReplyField(v, "correctedText", g.Corrected) &&
                  decodeReplyField(v, "inputText", g.Input) && decodeReplyField(v, "message", g.Message) &&
                  decodeReplyField(v, "error", g.Error);
  if (!ok) return fail("Grammatika xizmati JSON qaytarmadi", ErrorKind::Refused);
  // The service's own words are detail under the refusal's sentence, never the program's.
  if (!g.Success) return fail(serviceReplyError("Grammatika tekshiruvi bajarilmadi", g.Message + " " + g.Error));
  std::string corrected = g.Corrected;
  // An empty corrected text is accepted only when the reply reports no errors. In that case the
  // echoed input is the result.
  if (corrected.empty()) {
    if (g.HasErrors) return fail("Javobda tuzatilgan matn yo‘q", ErrorKind::Refused);
    corrected = g.Input;
  }
  // A result that leaves nothing is kept: applying it refuses to empty the user's text.
  return applyGrammarMarks(corrected);
}

std::optional<std::string> extractServiceText(const nlohmann::json& v) {
  // Works recursively. A string is the text itself. An array must be non-empty, and every element
  // must give text; the texts are joined with newlines. An object gives the first listed key whose
  // value yields text, and keys whose values yield nothing are passed over. For example,
  // {"results":[{"text":"a"},"b"]} gives a, a newline, then b. Numbers, booleans and null give
  // nothing.
  if (v.is_string()) return v.get<std::string>();
  if (v.is_array()) {
    if (v.empty()) return std::nullopt;
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
      auto t = extractServiceText(v[i]);
      if (!t) return std::nullopt;
      if (i) out += '\n';
      out += *t;
    }
    return out;
  }
  if (v.is_object()) {
    for (std::string_view key : {"correctedText", "corrected_text", "corrected", "text", "result", "results", "data",
                                 "pages", "fullText"}) {
      const auto* f = findJSONKey(v, key);
      if (!f) continue;
      if (auto t = extractServiceText(*f)) return t;
    }
  }
  return std::nullopt;
}
