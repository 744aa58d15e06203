/*
 * Drives Sejda's online PDF editor over HTTP in the order runSejdaPDFEdit follows. newSejdaClient
 * opens the editor page to collect cookies and a server id, sejdaUploadPDF sends the file and gets
 * its token, and sejdaCreateTask posts the JSON built by sejda_task. sejdaWaitDownload then polls
 * until a download address appears, and sejdaDownloadPDF fetches the PDF. Every step shares one
 * SejdaSession, whose cookie jar carries state from request to request, so a session must come
 * from newSejdaClient before any other call. Errors are returned as Results wrapped with the
 * step's name.
 */
#include "editor/sejda.h"

#include <optional>

#include "core/base/clock.h"
#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/base/json_decode.h"
#include "core/base/path.h"
#include "core/base/strings.h"
#include "core/base/work.h"
#include "core/shared/job.h"
#include "editor/geometry.h"
#include "editor/sejda_task.h"
#include "pdf/services/pdf24_hosts.h"
#include "pdf/services/pdfreply.h"

using namespace std::chrono_literals;

namespace {

// Reply size caps per kind of request, set as HttpRequest::Limit; the edited PDF's cap comes from
// SejdaEnv instead.
constexpr size_t sessionLimit = 2'097'152;
constexpr size_t checkLimit = 1'048'576;
constexpr size_t replyLimit = 4'194'304;  // upload, task, task state
constexpr size_t resultPageLimit = 6'291'456;

std::string siteHost(const SejdaSession& s) { return urlParts(s.site).Host; }

// A request that sends only the User-Agent (the session page, the result page, the downloads).
Result<HttpRequest> plainRequest(const std::string& url, size_t limit) {
  // A failed build is returned unchanged, and send turns it into a send error.
  auto req = workRequest("GET", url, std::nullopt);
  if (!req) return req;
  req->BrowserHeaders = false;
  setHttpHeader(req->Headers, "User-Agent", std::string(sejdaUserAgent));
  req->Limit = limit;
  return req;
}

// Folds a failed request build into the send's own Result, so each caller checks a single value.
Result<HttpResponse> send(const SejdaSession& s, Result<HttpRequest> req) {
  if (!req) return fail(req.error());
  return httpSend(s.client, *req);
}

}  // namespace

// Function-local static: it is created on the first call and is the same object for every caller
// afterwards; each step reads its fields when it runs.
SejdaEnv& sejdaEnv() {
  static SejdaEnv env;
  return env;
}

std::string sejdaEditedName(const std::string& path) {
  // "/docs/report.pdf" becomes "report_tahrirlangan.pdf".
  return splitExtension(pathBaseName(path)).Stem + "_tahrirlangan.pdf";
}

void setSejdaHeaders(const SejdaSession& s, HttpRequest& request, const std::string& referer) {
  // Browser headers are turned off and this request's headers are set one by one; the Referer is
  // the caller's page, either the editor page or the result page.
  request.BrowserHeaders = false;
  setHttpHeader(request.Headers, "Accept", "application/json, text/javascript, */*; q=0.01");
  setHttpHeader(request.Headers, "Accept-Language", "uz,en-US;q=0.9,en;q=0.8,ru;q=0.7");
  setHttpHeader(request.Headers, "Origin", s.site);
  setHttpHeader(request.Headers, "Referer", referer);
  setHttpHeader(request.Headers, "X-Requested-With", "XMLHttpRequest");
  setHttpHeader(request.Headers, "User-Agent", std::string(sejdaUserAgent));
}

Result<SejdaSession> newSejdaClient() {
  SejdaSession s;
  s.site = endpointRoot("sejda.site");
  const std::string host = siteHost(s);
  // An empty host from the setting stops the run here, before any request, as NotConfigured.
  if (host.empty()) return fail("Sejda xizmati sozlanmagan: sayt manzili ko‘rsatilmagan", ErrorKind::NotConfigured);
  const size_t dot = host.find('.');
  s.baseDomain = dot == std::string::npos ? host : host.substr(dot + 1);
  const SejdaEnv& env = sejdaEnv();
  s.client.Timeout = 240s;
  // Each session gets a new cookie jar, so one run's cookies never reach another run; Resolve and
  // CAFile come from sejdaEnv.
  s.client.Cookies = std::make_shared<HttpCookieJar>();
  s.client.UserAgent = std::string(sejdaUserAgent);
  s.client.Resolve = env.resolve;
  s.client.CAFile = env.caFile;

  // The editor page is fetched first so that the server can set its cookies in the jar; the server
  // id and the missing cookies are settled from it below.
  auto resp = send(s, plainRequest(s.site + "/ru/pdf-editor", sessionLimit));
  if (!resp) return fail(wrapError("Sejda serveriga ulanishda xatolik: %w", resp.error()));
  // Any status from 200 to 399 passes, so redirect replies are not errors.
  if (resp->Status < 200 || resp->Status > 399)
    return fail(httpStatusError("Sejda editor HTTP %d", resp->Status, {}));

  const HttpCookieJar& jar = *s.client.Cookies;
  // Priority of the server id: a value in the page beats the _s cookie, which beats the fixed
  // default.
  s.serverId = "18";
  if (auto v = jar.valueFor(host, "_s"); v && !v->empty()) s.serverId = *v;
  if (auto fromPage = sejdaServerIdInPage(resp->Body); !fromPage.empty()) s.serverId = fromPage;

  // Cookies the server already set are kept and only the missing ones are added; _s is always
  // rewritten with the chosen server id, matching the _s the upload sends.
  const bool hasClient = jar.valueFor(host, "clientId").has_value();
  const bool hasLang = jar.valueFor(host, "lang").has_value();
  const bool hasPartner = jar.valueFor(host, "partner").has_value();
  std::vector<std::pair<std::string, std::string>> set;
  // The clientId suffix is the current nanosecond clock passed through base36, so sessions started
  // at different moments differ.
  if (!hasClient) set.emplace_back("clientId", "web-Qorvanex" + base36(uint64_t(unixNanos()), false));
  if (!hasLang) set.emplace_back("lang", "ru");
  // The partner value is the setting, trimmed and URL-escaped.
  if (!hasPartner) set.emplace_back("partner", urlEscape(trimSpace(endpoint("sejda.partner"))));
  set.emplace_back("_s", s.serverId);
  for (const auto& [name, value] : set)
    if (auto ok = s.client.Cookies->set(host, name, value, "/"); !ok) return fail(ok.error());
  return s;
}

Result<std::string> sejdaUploadPDF(const SejdaSession& s, const std::string& path) {
  std::string uplid = base36(uint64_t(unixNanos()), true);
  // The upload id is the clock in base36, cut to its last 13 characters when it is longer; the
  // same id goes to upload-check, to the upload's query and to its form.
  if (uplid.size() > 13) uplid = uplid.substr(uplid.size() - 13);
  const std::string editorPage = s.site + "/ru/pdf-editor";

  // upload-check runs first with the same uplid; a transport error or a status of 400 or more
  // stops the run before the file is read.
  auto check = workRequest("POST", s.site + "/api/files/upload-check", urlEncodedForm({{"uplid", uplid}}));
  if (check) {
    setSejdaHeaders(s, *check, editorPage);
    setHttpHeader(check->Headers, "Content-Type", "application/x-www-form-urlencoded; charset=UTF-8");
    check->Limit = checkLimit;
  }
  auto checked = send(s, std::move(check));
  if (!checked) return fail(wrapError("Sejda upload-check: %w", checked.error()));
  if (checked->Status >= 400) return fail(httpStatusError("Sejda upload-check HTTP %d: %s", *checked));

  // The whole file is read into memory and moved into the multipart body.
  auto bytes = readFile(path);
  if (!bytes) return fail(bytes.error());
  auto up = workRequest("POST", s.site + "/api/files/upload?_s=" + urlEscape(s.serverId) + "&uplid=" + urlEscape(uplid),
                        std::nullopt);
  if (up) {
    // Multipart parts: the uplid field, then the file under its base name with quotes escaped,
    // typed as application/pdf.
    up->Mime = {{"uplid", uplid, "", ""}, {"file", std::move(*bytes), escapeQuotes(pathBaseName(path)), "application/pdf"}};
    setSejdaHeaders(s, *up, editorPage);
    setHttpHeader(up->Headers, "X-FileLocalId", "qorvan_" + std::to_string(unixNanos()));
    up->Limit = replyLimit;
  }
  auto resp = send(s, std::move(up));
  if (!resp) return fail(wrapError("Sejda upload: %w", resp.error()));
  if (resp->Status >= 400) return fail(httpStatusError("Sejda upload HTTP %d: %s", *resp));
  // An empty token means the reply held none that extractSejdaFileToken recognises; the reply body
  // goes into the error.
  std::string token = extractSejdaFileToken(resp->Body);
  if (token.empty())
    return fail(serviceReplyError("Sejda upload javobidan fayl identifikatori topilmadi", resp->Body));
  return token;
}

Result<SejdaTask> sejdaCreateTask(const SejdaSession& s, const std::string& body) {
  auto req = workRequest("POST", s.site + "/api/tasks", body);
  if (req) {
    setSejdaHeaders(s, *req, s.site + "/ru/pdf-editor");
    setHttpHeader(req->Headers, "Content-Type", "application/json; charset=UTF-8");
    req->Limit = replyLimit;
  }
  auto resp = send(s, std::move(req));
  if (!resp) return fail(wrapError("Sejda task: %w", resp.error()));
  if (resp->Status >= 400) return fail(httpStatusError("Sejda task HTTP %d: %s", *resp));
  // The reply is decoded once. The id is sought in the decoded JSON and then in the raw text, and
  // the first string containing "download" becomes the hint that can spare the wait.
  const auto decoded = parseReplyJSON(resp->Body);
  SejdaTask t;
  t.id = sejdaTaskIdIn(resp->Body, decoded);
  if (t.id.empty()) return fail(serviceReplyError("Sejda task ID topilmadi", resp->Body));
  t.downloadHint = findJSONString(decoded, [](std::string_view v) { return containsFold(v, "download"); });
  return t;
}

Result<std::string> sejdaWaitDownload(const SejdaSession& s, const std::string& taskId, const std::string& hint) {
  // A hint that already contains "download" is returned without polling; sejdaDownloadPDF still
  // checks its host before fetching it.
  if (containsFold(hint, "download")) return hint;
  const SejdaEnv& env = sejdaEnv();
  // The deadline is taken from steady_clock, so a change of the wall clock neither stretches nor
  // cuts the wait.
  const auto deadline = std::chrono::steady_clock::now() + env.wait;
  const std::string referer = s.site + "/ru/result?id=" + urlEscape(taskId);
  std::string lastState;
  while (std::chrono::steady_clock::now() < deadline) {
    // A cancelled job (the window closed) ends the wait at once instead of polling on.
    if (auto ok = workCheckpoint(); !ok) return fail(ok.error());
    // The _= query is the current millisecond time, a new value on each poll.
    auto req = workRequest("GET",
                           s.site + "/api/tasks/" + urlEscape(taskId) + "/change?_=" + std::to_string(unixMillis()),
                           std::nullopt);
    if (req) {
      setSejdaHeaders(s, *req, referer);
      req->Limit = replyLimit;
    }
    // A failed poll is not an error: the pass falls through to the result page and, after the
    // pause, tries again.
    if (auto resp = send(s, std::move(req))) {
      // lastState keeps the latest reply, compacted, for the timeout message; it stays empty if no
      // poll ever answered.
      lastState = compact(resp->Body);
      const auto decoded = parseReplyJSON(resp->Body);
      if (!decoded.is_discarded()) {
        if (auto url = findJSONString(decoded, sejdaDownloadValue); !url.empty()) return url;
        // A failure string alone does not end the wait: the reply must also contain "error", so a
        // value matching only "limit" keeps the polling going.
        auto failure = findJSONString(decoded, sejdaFailureValue);
        // The service's words: detail under the refusal's sentence, never the program's own.
        if (!failure.empty() && containsFold(lastState, "error")) return fail(serviceReplyError({}, failure));
      }
    }
    // Each pass also scans the result page, so a link that only its HTML shows ends the wait as
    // well.
    if (auto url = sejdaDownloadURLFromResultPage(s, taskId); !url.empty()) return url;
    workSleep(std::chrono::duration_cast<std::chrono::milliseconds>(env.pollPause));
  }
  // When the deadline passes without an address, the error is of kind TimedOut and carries the
  // last reply seen.
  return fail(printfText("Sejda natija yuklash manzili 4 daqiqada topilmadi. Oxirgi holat: %s", lastState.c_str()),
              ErrorKind::TimedOut);
}

std::string sejdaDownloadURLFromResultPage(const SejdaSession& s, const std::string& taskId) {
  // Any failed fetch gives an empty address, which the wait treats as not found yet.
  auto resp = send(s, plainRequest(s.site + "/ru/result?id=" + urlEscape(taskId), resultPageLimit));
  if (!resp) return {};
  return sejdaDownloadURLInPage(resp->Body, s.site);
}

Result<std::string> sejdaDownloadPDF(const SejdaSession& s, const std::string& address, const std::string& taskId) {
  std::vector<std::string> candidates;
  if (!address.empty()) {
    // An address named in a reply is fetched only over https on Sejda's own hosts (a trusted
    // test host also over http); any other leaves the fall-back alone.
    const std::string url = address.starts_with('/') ? s.site + address : address;
    if (serviceAddressOK(url, serviceOwnHosts(s.site), "Sejda")) candidates.push_back(url);
  }
  // The task's own download endpoint is always tried last, so a rejected or failing reply address
  // still leaves one candidate.
  candidates.push_back(s.site + "/api/tasks/" + urlEscape(taskId) + "/download");
  const size_t limit = sejdaEnv().downloadLimit;
  for (const std::string& url : candidates) {
    auto resp = send(s, plainRequest(url, limit));
    if (!resp) {
      // Cancellation stops the download at once; any other transport error moves on to the next
      // candidate.
      if (resp.error().is(ErrorKind::Cancelled)) return fail(resp.error());
      continue;
    }
    const std::string_view body = trimSpace(resp->Body);
    // A body counts only when, after trimming blanks, it starts with "%PDF-" and is longer than
    // four bytes, with a status under 400; anything else moves on to the next candidate.
    if (resp->Status >= 400 || body.size() <= 4 || !body.starts_with("%PDF-")) continue;
    // A PDF cut at the limit is a broken file, never a result.
    if (resp->Cut)
      return fail("Sejda tahrirlangan PDF faylini yuklab bo‘lmadi: javob " + std::to_string(limit) +
                      " bayt chegarasiga yetdi",
                  ErrorKind::Cut);
    // The body is returned untrimmed, leading blanks included.
    return std::move(resp->Body);
  }
  return fail("Sejda tahrirlangan PDF faylini yuklab bo‘lmadi");
}

Result<SejdaEdited> runSejdaPDFEdit(const std::string& path, const std::vector<pdfEditorOperation>& ops) {
  auto session = newSejdaClient();
  if (!session) return fail(session.error());
  // The second and third numbers passed to reportJobProgress rise through the run: 1 and 18 here,
  // then 2 and 48, 2 and 68, and 3 and 92.
  reportJobProgress(JobKind::PDF, "Sejda sessiyasi tayyor. PDF yuklanmoqda...", 1, 18);
  auto token = sejdaUploadPDF(*session, path);
  if (!token) return fail(token.error());
  reportJobProgress(JobKind::PDF, "PDF yuklandi. Tahrir amallari tayyorlanmoqda...", 2, 48);
  SejdaTaskInputs in;
  in.fileToken = *token;
  in.serverId = session->serverId;
  in.baseDomain = session->baseDomain;
  // traceNanos becomes the task's traceId.
  in.traceNanos = unixNanos();
  // The lambda holds path by reference, and path outlives it because the task is built within this
  // call; sejdaTaskJSON calls it once per replace operation, and each call reads the whole file.
  in.pageHeight = [&path](int page) { return estimatePDFPageDimensions(path, page).height; };
  auto task = sejdaCreateTask(*session, sejdaTaskBody(sejdaTaskJSON(ops, in)));
  if (!task) return fail(task.error());
  reportJobProgress(JobKind::PDF, "Tahrirlar PDFga qo‘llanmoqda...", 2, 68);
  // When the hint is empty or holds no "download", the wait polls.
  auto address = sejdaWaitDownload(*session, task->id, task->downloadHint);
  if (!address) return fail(address.error());
  reportJobProgress(JobKind::PDF, "Tahrirlangan PDF yuklab olinmoqda...", 3, 92);
  auto pdf = sejdaDownloadPDF(*session, *address, task->id);
  if (!pdf) return fail(pdf.error());
  return SejdaEdited{std::move(*pdf), sejdaEditedName(path)};
}
