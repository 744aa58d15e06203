/*
 * Drives a PNG2PDF web service. A client checks its site root against the host rules and gets a
 * per-request timeout, its own cookie jar, the caller's certificate file and a redirect hook. Then
 * each image is uploaded, where an upload may name an existing session, and its conversion is
 * started and polled until a done or failed state. At the end one download by session id returns
 * all the files as one PDF. Every request is built by request, which adds browser-like headers and
 * a reply limit.
 */
#include "pdf/services/png2pdf.h"

#include <re2/re2.h>

#include <algorithm>

#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/base/json_decode.h"
#include "core/base/strings.h"
#include "core/base/work.h"
#include "core/base/path.h"
#include "pdf/services/pdf24_hosts.h"
#include "pdf/services/pdfreply.h"

using namespace std::chrono_literals;

namespace {

// The timeout is set on the HTTP client, so it applies to each request.
constexpr auto png2pdfTimeout = 300s;
// The pause after a failed status read.
constexpr auto png2pdfRetryPause = 900ms;
// The pause between status polls while the job is not finished.
constexpr auto png2pdfPollPause = 850ms;


Result<HttpRequest> request(const Png2pdfClient& c, const std::string& method, const std::string& path) {
  auto r = workRequest(method, c.siteRoot + path, std::nullopt);
  if (!r) return r;
  setPNG2PDFHeaders(c, *r);
  // This is the limit for ordinary replies; the download raises it to the environment's download
  // limit.
  r->Limit = png2pdfReplyLimit;
  return r;
}

// %v of a JSON value: a text without quotes, a number in its shortest form.
std::string printValue(const nlohmann::json& v) {
  // For example, "bad file" gives bad file, 42 gives 42, and {"a":1} gives its JSON text.
  if (v.is_string()) return v.get<std::string>();
  return v.dump();
}

// A missing key and a JSON null both count as absent.
bool present(const nlohmann::json* v) { return v && !v->is_null(); }

}  // namespace

std::string imageMimeForExt(std::string_view ext) {
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".png") return "image/png";
  if (ext == ".bmp") return "image/bmp";
  if (ext == ".gif") return "image/gif";
  if (ext == ".webp") return "image/webp";
  if (ext == ".tif" || ext == ".tiff") return "image/tiff";
  return "application/octet-stream";
}

std::string safePDFName(std::string_view name) {
  std::string out(trimSpace(name));
  if (out.empty()) out = "image";
  for (char& ch : out)
    if (std::string_view("\\/:*?\"<>|").find(ch) != std::string_view::npos) ch = '_';
  return out;
}

Result<std::string> png2pdfSiteRoot(const std::optional<std::string>& given) {
  return serviceSiteRoot(given, "png2pdf.site_root", "PNG2PDF");
}

Result<Png2pdfClient> png2pdfNewClient(const Png2pdfEnv& env) {
  Png2pdfClient c;
  // The default clock and pause are filled in before anything can fail, so a client always has
  // both.
  c.env = withDefaultWaits(env);
  auto root = png2pdfSiteRoot(env.siteRoot);
  if (!root) return fail(root.error());
  c.siteRoot = std::move(*root);
  auto own = serviceOwnHosts(c.siteRoot);
  // The root is checked as an address with a trailing slash, so an http root on a host that is not
  // a test host fails here.
  if (auto ok = serviceAddressOK(c.siteRoot + "/", own, "PNG2PDF"); !ok) return fail(ok.error());
  c.http.Timeout = png2pdfTimeout;
  c.http.Cookies = std::make_shared<HttpCookieJar>();
  c.http.CAFile = env.caFile;
  c.http.Redirect = serviceRedirectPolicy(own, "PNG2PDF");
  return c;
}

void setPNG2PDFHeaders(const Png2pdfClient& c, HttpRequest& r) {
  auto set = [&r](std::string name, std::string value) {
    // Headers are replaced by name regardless of letter case, so one already on the request is not
    // sent twice.
    std::erase_if(r.Headers, [&](const auto& h) { return asciiLower(h.first) == asciiLower(name); });
    r.Headers.emplace_back(std::move(name), std::move(value));
  };
  set("Accept", "*/*");
  set("Accept-Language", std::string(browserAcceptLanguage));
  set("DNT", "1");
  set("Origin", c.siteRoot);
  set("Referer", c.siteRoot + "/");
  set("User-Agent", std::string(browserUserAgent));
}

Result<Png2pdfIDs> parsePNG2PDFUpload(std::string_view body, const std::string& knownSessionID) {
  auto text = trimSpace(body);
  // The JSON path is used only when both ids are found and differ. In every other case, including
  // JSON that cannot be decoded, the whole text is scanned by pattern below.
  if (text.starts_with("{") || text.starts_with("[")) {
    auto v = parseReplyJSON(text);
    if (!v.is_discarded()) {
      Png2pdfIDs ids;
      ids.SessionID = findString(v, {"sid", "session", "session_id", "sessionId"});
      if (ids.SessionID.empty()) ids.SessionID = knownSessionID;
      ids.FileID = findString(v, {"file_id", "fileId", "fid", "token", "key", "id", "uid"});
      if (!ids.SessionID.empty() && !ids.FileID.empty() && ids.SessionID != ids.FileID) return ids;
    }
  }
  // A session id is a whole word of 16 hex digits and a file id a whole word of 8, in either
  // letter case.
  static const re2::RE2 sessionPattern("(?i)\\b([0-9a-f]{16})\\b");
  static const re2::RE2 filePattern("(?i)\\b([0-9a-f]{8})\\b");
  Png2pdfIDs ids;
  ids.SessionID = knownSessionID;
  if (ids.SessionID.empty()) RE2::PartialMatch(text, sessionPattern, &ids.SessionID);
  // The session id is removed before the file id is searched for, so that a known session id of
  // any form cannot be taken as the file id.
  const std::string rest = replaceAll(text, ids.SessionID, "");
  RE2::PartialMatch(rest, filePattern, &ids.FileID);
  if (!ids.SessionID.empty() && !ids.FileID.empty()) return ids;
  return fail(serviceReplyError("upload javobidan sessiya/fayl ID topilmadi", body));
}

Result<Png2pdfIDs> png2pdfUploadImage(const Png2pdfClient& c, const std::string& path, const std::string& sessionID) {
  std::string address = "/api/upload";
  if (!sessionID.empty()) address += "?sid=" + urlEscape(sessionID);
  auto content = readFile(path);
  if (!content) return fail(content.error());
  auto r = request(c, "POST", address);
  if (!r) return fail(r.error());
  std::string name = pathBaseName(path);
  std::string ext = lowerExtension(name);
  // The part's file name has its double quotes replaced, and its type comes from the lower-cased
  // extension.
  r->Mime = {HttpMimePart{"file", std::move(*content), escapeQuotes(name), imageMimeForExt(ext)}};
  auto resp = httpSend(c.http, *r);
  if (!resp) return fail(wrapError("tarmoq xatosi: %w", resp.error()));
  if (!is2xx(resp->Status)) return fail(httpStatusError("upload HTTP %d: %s", *resp));
  return parsePNG2PDFUpload(resp->Body, sessionID);
}

Status png2pdfConvert(const Png2pdfClient& c, const std::string& sessionID, const std::string& fileID) {
  auto r = request(c, "POST", "/api/convert/" + urlEscape(sessionID) + "/" + urlEscape(fileID));
  if (!r) return fail(r.error());
  auto resp = httpSend(c.http, *r);
  if (!resp) return fail(wrapError("tarmoq xatosi: %w", resp.error()));
  if (!is2xx(resp->Status)) return fail(httpStatusError("convert HTTP %d: %s", *resp));
  return {};
}

Result<png2pdfStatus> decodePNG2PDFStatus(std::string_view body) {
  auto bad = [&] { return fail(serviceReplyError("status JSON noto‘g‘ri", body)); };
  auto v = parseReplyJSON(trimSpace(body));
  // A JSON null passes as an empty status, and png2pdfGetStatus then rejects it because its status
  // is blank.
  if (v.is_discarded() || !(v.is_object() || v.is_null())) return bad();
  png2pdfStatus st;
  auto text = [&](const char* key, std::string& out) {
    const auto* f = findJSONKey(v, key);
    // Absent or null passes, but a present value of the wrong type fails the whole decode.
    return !present(f) || decodeJSON(*f, out);
  };
  auto whole = [&](const char* key, int64_t& out) {
    const auto* f = findJSONKey(v, key);
    return !present(f) || decodeJSON(*f, out);
  };
  auto any = [&](const char* key, nlohmann::json& out) {
    // The error fields are kept raw, including a present null, for printing later.
    if (const auto* f = findJSONKey(v, key)) out = *f;
  };
  if (!text("status", st.Status) || !whole("progress", st.Progress) || !text("result", st.Result) ||
      !whole("outputSize", st.OutputSize))
    return bad();
  any("error", st.Error);
  any("errorCode", st.ErrorCode);
  any("errorType", st.ErrorType);
  return st;
}

Result<png2pdfStatus> png2pdfGetStatus(const Png2pdfClient& c, const std::string& sessionID, const std::string& fileID) {
  auto r = request(c, "GET", "/api/status/" + urlEscape(sessionID) + "/" + urlEscape(fileID));
  if (!r) return fail(r.error());
  auto resp = httpSend(c.http, *r);
  if (!resp) return fail(wrapError("status tekshirish tarmoq xatosi: %w", resp.error()));
  if (!is2xx(resp->Status)) return fail(httpStatusError("status HTTP %d: %s", *resp));
  auto st = decodePNG2PDFStatus(resp->Body);
  if (st && trimSpace(st->Status).empty()) return fail(serviceReplyError("status javobida holat topilmadi", resp->Body));
  return st;
}

Status png2pdfWaitReady(const Png2pdfClient& c, const std::string& sessionID, const std::string& fileID, int index,
                        int count, const std::string& displayName) {
  static const std::vector<std::string> doneStates = {"done", "ready", "success", "complete", "finished", "completed"};
  static const std::vector<std::string> failStates = {"error", "failed", "failure", "canceled", "cancelled"};
  const auto deadline = c.env.now() + c.env.waitLimit;
  for (int poll = 0;; ++poll) {
    // The deadline is checked before each poll, and a poll that starts exactly at the deadline
    // still runs.
    if (c.env.now() > deadline) return fail("PDF tayyorlanishini kutish vaqti tugadi", ErrorKind::TimedOut);
    auto st = png2pdfGetStatus(c, sessionID, fileID);
    if (!st) {
      // poll counts every pass, not only the failed ones. A failed read during the first three
      // polls is retried after 900 ms, but from the fourth poll on any failure is returned at
      // once.
      if (poll >= 3) return fail(st.error());
      c.env.sleep(png2pdfRetryPause);
      continue;
    }
    std::string state = asciiLower(trimSpace(st->Status));
    int progress = static_cast<int>(std::clamp<int64_t>(st->Progress, 0, 100));
    // The percentage runs from 12 to 76 across all files. For index 1 of 3 at 50 %, (100 + 50) ×
    // 64 / 300 = 32, which gives 44. The max keeps a count of 0 from dividing by zero.
    int percent = 12 + ((index * 100 + progress) * 64) / std::max(count * 100, 1);
    updatePDFWorker("PDF tayyorlanmoqda: " + std::to_string(index + 1) + "/" + std::to_string(count) + " - " +
                          displayName + " (" + std::to_string(progress) + "%)",
                      2, percent);
    if (std::ranges::find(doneStates, state) != doneStates.end()) {
      // A done state without 100 % and without a result text keeps polling.
      if (progress == 100 || !trimSpace(st->Result).empty()) return {};
    } else if (std::ranges::find(failStates, state) != failStates.end()) {
      // The service's error is its own words: detail under the refusal's sentence, in one line.
      std::string message = !st->Error.is_null() ? serviceReplyError("server xatosi", printValue(st->Error)).Message
                                                 : "server PDF yaratishda xatolik qaytardi";
      // The code is squeezed onto one line by compact.
      if (!st->ErrorCode.is_null()) message += " (kod: " + compact(printValue(st->ErrorCode)) + ")";
      return fail(message, ErrorKind::Refused);
    }
    // Any state that is neither done nor failed, including an empty one, leads to another poll.
    c.env.sleep(png2pdfPollPause);
  }
}

Result<std::string> png2pdfDownloadAll(const Png2pdfClient& c, const std::string& sessionID,
                                       const std::vector<std::string>& fileIDs, const std::vector<std::string>& names) {
  auto join = [](const std::vector<std::string>& list) {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) out += (i ? "," : "") + list[i];
    return out;
  };
  // File names and file ids are sent comma-joined, in the given order.
  std::string query = urlEncodedForm({{"names", join(names)}, {"order", join(fileIDs)}, {"site", "png2pdf"}});
  auto r = request(c, "GET", "/api/download-all/" + urlEscape(sessionID) + "?" + query);
  if (!r) return fail(r.error());
  r->Limit = c.env.downloadLimit;
  auto resp = httpSend(c.http, *r);
  if (!resp) return fail(wrapError("PDF yuklash xatosi: %w", resp.error()));
  if (!is2xx(resp->Status)) return fail(httpStatusError("download HTTP %d: %s", *resp));
  auto type = asciiLower(resp->header("Content-Type"));
  auto trimmed = trimSpace(resp->Body);
  bool pdfStart = trimmed.starts_with("%PDF-");
  auto notPDF = [&] { return fail(serviceReplyError("server PDF o‘rniga javob qaytardi", trimmed)); };
  // A JSON or HTML reply that does not start with "%PDF-" is reported with its text before the cut
  // check, so the service's own message shows.
  if (!pdfStart && (type.contains("json") || type.contains("html"))) return notPDF();
  // A body cut at the limit is a broken file, and a body that is no PDF is no result.
  if (resp->Cut)
    return fail(Error{"PDF yuklash xatosi: javob " + std::to_string(r->Limit) + " bayt chegarasiga yetdi",
                      ErrorKind::Cut, {}, nullptr});
  // Unlike PDF24's result, a body served as application/pdf with more than 16 bytes is accepted
  // here even without the "%PDF-" start.
  if (!looksLikePDF(resp->Body, type)) return notPDF();
  // The body is returned untrimmed, including any white space before "%PDF-".
  return std::move(resp->Body);
}
