/*
 * Converts one Office or text file to PDF through the PDF24 web service, one session per file.
 * pdf24ConvertOne fixes the order. First a session is built with a cookie jar and its allowed
 * hosts. Then a page GET gathers cookies, and the file is uploaded to the first upload host that
 * takes it. Next a convert job is started on the job host, and the status is polled with download
 * attempts until a PDF arrives or the wait limit passes. Each step's URL is checked against the
 * session's own hosts, and progress is reported through updatePDFWorker.
 */
#include "pdf/services/pdf24.h"

#include <re2/re2.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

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

// The limit for each single request, separate from the overall wait limit of the polling loop.
constexpr auto pdf24Timeout = 180s;
constexpr auto pdf24PollPause = 1200ms;



// The upload reply as one record; false when a field holds a value of the wrong type.
bool decodeUploadInfo(const nlohmann::json& obj, pdf24FileInfo& f) {
  // All five fields must decode, but a field that is absent is not rejected here; the caller also
  // requires a non-empty File.
  return decodeReplyField(obj, "file", f.File) && decodeReplyField(obj, "size", f.Size) &&
         decodeReplyField(obj, "ctime", f.Ctime) && decodeReplyField(obj, "host", f.Host) &&
         decodeReplyField(obj, "name", f.Name);
}

std::string exactText(const nlohmann::json& obj, const char* key) {
  auto it = obj.find(key);
  // Only a string value counts; a number or object under the key gives empty text.
  return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Depth-first search for an object whose exact key "file" holds a non-empty text.
std::optional<pdf24FileInfo> findFileObject(const nlohmann::json& v) {
  // Array items are searched in order and the first hit wins. An object with a non-empty "file"
  // string is taken before any of its children are searched.
  if (v.is_array()) {
    for (const auto& item : v)
      if (auto hit = findFileObject(item)) return hit;
    return std::nullopt;
  }
  if (!v.is_object()) return std::nullopt;
  if (auto file = exactText(v, "file"); !file.empty()) {
    pdf24FileInfo f;
    f.File = file;
    if (auto it = v.find("size"); it != v.end() && it->is_number()) {
      // A float size is truncated and then clamped to ±9.2e18, just inside the int64 range, so the
      // cast stays defined; 12.7 becomes 12. A size that is not a number leaves Size at its
      // default.
      double d = std::trunc(it->get<double>());
      f.Size = it->is_number_float() ? static_cast<int64_t>(std::clamp(d, -9.2e18, 9.2e18)) : it->get<int64_t>();
    }
    f.Ctime = exactText(v, "ctime");
    f.Host = exactText(v, "host");
    f.Name = exactText(v, "name");
    return f;
  }
  for (const auto& [k, val] : v.items())
    if (auto hit = findFileObject(val)) return hit;
  return std::nullopt;
}

// "https://" + host, only when host is a PDF24 host.
Result<std::string> hostURL(const Pdf24Session& s, const std::string& host, std::string_view rest) {
  // The host must pass isPlainHostName, and the built URL must pass serviceAddressOK against the
  // session's own hosts; otherwise no URL is returned.
  std::string url = "https://" + host + std::string(rest);
  if (!isPlainHostName(host)) return fail("PDF24 server hosti noto‘g‘ri: " + compact(host));
  if (auto ok = serviceAddressOK(url, s.ownHosts, "PDF24"); !ok) return fail(ok.error());
  return url;
}

// One step's request with the session's client: the reply when its status is 2xx, else the
// step's network error or its status and body.
Result<HttpResponse> pdf24Send(const Pdf24Session& s, const HttpRequest& r, const std::string& step) {
  // The step name prefixes both kinds of error, so a failure shows which call of the sequence
  // broke.
  auto resp = httpSend(s.client, r);
  if (!resp) return fail(wrapError(step + " tarmoq xatosi: %w", resp.error()));
  if (!is2xx(resp->Status)) return fail(httpStatusError(step + " HTTP %d: %s", *resp));
  return resp;
}

}  // namespace

// The comparison is exact and case-sensitive, so callers pass lowerExtension's result; any other
// extension is sent as octet-stream.
std::string mimeForExt(std::string_view ext) {
  if (ext == ".docx") return "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
  if (ext == ".pptx") return "application/vnd.openxmlformats-officedocument.presentationml.presentation";
  if (ext == ".xlsx") return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
  if (ext == ".txt") return "text/plain";
  return "application/octet-stream";
}

// Every extension other than ".pptx" and ".xlsx", ".docx" and ".txt" included, uses the Word page
// ID.
std::string pdf24PageID(std::string_view ext) {
  if (ext == ".pptx") return "powerpointToPdf";
  if (ext == ".xlsx") return "excelToPdf";
  return "wordToPdf";
}

Result<std::string> pdf24SiteRoot(const std::optional<std::string>& given) {
  return serviceSiteRoot(given, "pdf24.site_root", "PDF24");
}

Result<Pdf24Session> pdf24NewSession(const Pdf24Env& env) {
  Pdf24Session s;
  // The waits are filled in before any other step, so later polling uses the defaults when the env
  // gives none.
  s.env = withDefaultWaits(env);
  auto root = pdf24SiteRoot(env.siteRoot);
  if (!root) return fail(root.error());
  s.siteRoot = std::move(*root);
  s.uploadHosts = env.uploadHosts ? *env.uploadHosts : splitList(endpoint("pdf24.upload_hosts"));
  s.ownHosts = serviceOwnHosts(s.siteRoot);
  // Each upload host is added to the own hosts, so redirects to it and job URLs on it pass the
  // same checks as the site root.
  for (const auto& h : s.uploadHosts) s.ownHosts.push_back(urlParts("https://" + h + "/").Host);
  if (auto ok = serviceAddressOK(s.siteRoot + "/", s.ownHosts, "PDF24"); !ok) return fail(ok.error());
  s.client.Timeout = pdf24Timeout;
  // The cookie jar is shared through a pointer, so copies of the session send the same cookies
  // that pdf24InitSession gathered.
  s.client.Cookies = std::make_shared<HttpCookieJar>();
  s.client.CAFile = env.caFile;
  s.client.Redirect = serviceRedirectPolicy(s.ownHosts, "PDF24");
  return s;
}

void setPDF24Headers(const Pdf24Session& s, HttpRequest& r) {
  auto set = [&r](std::string name, std::string value) {
    // A header of the same name is removed first, ignoring case, so these values replace rather
    // than duplicate any set by workRequest.
    std::erase_if(r.Headers, [&](const auto& h) { return asciiLower(h.first) == asciiLower(name); });
    r.Headers.emplace_back(std::move(name), std::move(value));
  };
  set("Accept-Language", std::string(browserAcceptLanguage));
  set("DNT", "1");
  set("Origin", s.siteRoot);
  set("Referer", s.siteRoot + "/");
  set("User-Agent", std::string(browserUserAgent));
}

// Best effort: a failed request or status is ignored, and the upload is still tried with whatever
// cookies the jar holds.
void pdf24InitSession(const Pdf24Session& s) {
  auto r = workRequest("GET", s.siteRoot + "/en/word-to-pdf", std::nullopt);
  if (!r) return;
  r->BrowserHeaders = false;
  r->Headers = {{"User-Agent", std::string(browserUserAgent)},
                {"Accept-Language", std::string(browserAcceptLanguage)}};
  r->Limit = pdf24SessionLimit;
  (void)httpSend(s.client, *r);  // only the cookies matter
}

Result<pdf24FileInfo> parsePDF24UploadInfo(std::string_view body) {
  // First the reply is read as one flat record. If its fields have wrong types or "file" is empty,
  // a deep search follows, so [{"file":"x"}] still yields File "x". Only a body that is not JSON
  // fails at once.
  auto text = trimSpace(body);
  auto v = parseReplyJSON(text);
  if (v.is_object()) {
    pdf24FileInfo f;
    if (decodeUploadInfo(v, f) && !f.File.empty()) return f;
  }
  if (v.is_discarded()) return fail(serviceReplyError("PDF24 upload JSON noto‘g‘ri", body));
  if (auto hit = findFileObject(v)) return *hit;
  return fail(serviceReplyError("PDF24 upload javobidan fayl ma’lumoti topilmadi", body));
}

Result<pdf24FileInfo> pdf24UploadOfficeFileToHost(const Pdf24Session& s, const std::string& host,
                                                  const std::string& path) {
  // The file is read before any URL or request is built, so an unreadable file fails without
  // network use.
  auto content = readFile(path);
  if (!content) return fail(content.error());
  auto url = hostURL(s, host, "/client.php?action=upload");
  if (!url) return fail(url.error());
  auto r = workRequest("POST", *url, std::nullopt);
  if (!r) return fail(r.error());
  std::string name = pathBaseName(path);
  r->Mime = {HttpMimePart{"file", std::move(*content), escapeQuotes(name), mimeForExt(lowerExtension(path))}};
  setPDF24Headers(s, *r);
  r->Headers.emplace_back("Accept", "application/json");
  r->Limit = pdf24UploadLimit;
  auto resp = pdf24Send(s, *r, "upload");
  if (!resp) return fail(resp.error());
  auto info = parsePDF24UploadInfo(resp->Body);
  // When the reply names no file, the local base name stands in, because the convert request sends
  // Name back.
  if (info && info->Name.empty()) info->Name = name;
  return info;
}

Result<Pdf24Upload> pdf24UploadOfficeFile(const Pdf24Session& s, const std::string& path) {
  // Hosts are tried in list order and the first successful upload is used. If all fail, the last
  // host's error is returned.
  if (s.uploadHosts.empty()) return fail("PDF24 upload serveri topilmadi");
  Error last;
  for (const auto& host : s.uploadHosts) {
    auto info = pdf24UploadOfficeFileToHost(s, host, path);
    if (!info) {
      last = info.error();
      continue;
    }
    // JobHost starts as the upload host and changes only when the reply's host passes hostURL's
    // checks.
    Pdf24Upload up{*info, host};
    // A host named by the reply is used only when it is one of PDF24's own.
    std::string named(trimSpace(info->Host));
    if (!named.empty() && hostURL(s, named, "/")) up.JobHost = named;
    return up;
  }
  return fail(last);
}

Result<std::string> pdf24StartConvertJob(const Pdf24Session& s, const std::string& jobHost, const std::string& ext,
                                         const pdf24FileInfo& info) {
  std::string host(trimSpace(jobHost));
  if (host.empty()) return fail("PDF24 server hosti topilmadi");
  // ordered_json keeps the keys in the order written here, so the body lists file, size, ctime,
  // host and name in that sequence.
  nlohmann::ordered_json file;
  file["file"] = info.File;
  file["size"] = info.Size;
  file["ctime"] = info.Ctime;
  file["host"] = info.Host;
  file["name"] = info.Name;
  nlohmann::ordered_json body;
  body["files"] = nlohmann::ordered_json::array({file});
  body["language"] = "en-US";
  auto url = hostURL(s, host, "/client.php?action=convertToPdf&srcPageId=" + urlEscape(pdf24PageID(ext)));
  if (!url) return fail(url.error());
  // The replace handler turns invalid UTF-8, for example in a file name, into replacement
  // characters instead of throwing during the dump.
  auto r = workRequest("POST", *url, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  if (!r) return fail(r.error());
  setPDF24Headers(s, *r);
  r->Headers.emplace_back("Content-Type", "application/json; charset=UTF-8");
  r->Headers.emplace_back("Accept", "*/*");
  r->Limit = pdf24UploadLimit;
  auto resp = pdf24Send(s, *r, "convertToPdf");
  if (!resp) return fail(resp.error());
  auto id = parsePDF24JobID(resp->Body);
  if (!id) return fail(serviceReplyError("PDF24 jobId topilmadi", resp->Body));
  return *id;
}

std::optional<std::string> parsePDF24JobID(std::string_view body) {
  // The pattern is tried first, anywhere in the body. For "…convertToPdf_ab-1\"…" it returns
  // "convertToPdf_ab-1" before any JSON parsing.
  static const re2::RE2 pattern("(convertToPdf_[A-Za-z0-9_-]+)");
  auto text = trimSpace(body);
  std::string id;
  if (RE2::PartialMatch(text, pattern, &id)) return id;
  auto v = parseReplyJSON(text);
  if (v.is_discarded()) return std::nullopt;
  // The JSON fallback takes the string findString finds for these keys, but accepts it only with
  // the "convertToPdf_" prefix.
  id = findString(v, {"jobId", "jobID", "job", "id"});
  if (id.starts_with("convertToPdf_")) return id;
  return std::nullopt;
}

Result<HttpResponse> pdf24GetJobStatus(const Pdf24Session& s, const std::string& jobHost, const std::string& jobID) {
  auto url = hostURL(s, jobHost, "/client.php?action=getStatus");
  if (!url) return fail(url.error());
  auto r = workRequest("POST", *url, urlEncodedForm({{"jobId", jobID}}));
  if (!r) return fail(r.error());
  setPDF24Headers(s, *r);
  r->Headers.emplace_back("Content-Type", "application/x-www-form-urlencoded; charset=UTF-8");
  r->Headers.emplace_back("Accept", "*/*");
  r->Limit = pdf24StatusLimit;
  // The reply comes back whatever its status; pdf24WaitAndDownload decides what a non-2xx status
  // or an error body means.
  return httpSend(s.client, *r);
}

Result<std::optional<std::string>> pdf24TryDownloadJobResult(const Pdf24Session& s, const std::string& jobHost,
                                                             const std::string& jobID) {
  auto url = hostURL(s, jobHost,
                     "/client.php?" + urlEncodedForm({{"action", "downloadJobResult"}, {"jobId", jobID}, {"mode", "download"}}));
  if (!url) return fail(url.error());
  auto r = workRequest("GET", *url, std::nullopt);
  if (!r) return fail(r.error());
  setPDF24Headers(s, *r);
  r->Headers.emplace_back("Accept", "application/pdf,application/octet-stream,*/*");
  r->Limit = s.env.downloadLimit;
  auto resp = httpSend(s.client, *r);
  // A network failure, a non-2xx status or a reply that does not look like a PDF yields an empty
  // optional. That means not ready yet, and polling goes on.
  if (!resp || !is2xx(resp->Status)) return std::optional<std::string>();
  if (!looksLikePDF(resp->Body, resp->header("Content-Type"))) return std::optional<std::string>();
  // looksLikePDF also gets the Content-Type, so a reply can pass it without starting "%PDF-"; that
  // case is an error below, after the cut check.
  bool pdfStart = trimSpace(resp->Body).starts_with("%PDF-");
  // A body cut at the limit is a broken file, not a result.
  if (resp->Cut)
    return fail(Error{std::string("PDF24 natijasini yuklab bo‘lmadi: javob ") + std::to_string(r->Limit) + " bayt chegarasiga yetdi",
                      ErrorKind::Cut, {}, nullptr});
  if (!pdfStart) return fail(serviceReplyError("PDF24 natijasi PDF emas", resp->Body));
  return std::optional<std::string>(std::move(resp->Body));
}

Result<std::string> pdf24WaitAndDownload(const Pdf24Session& s, const std::string& jobHost, const std::string& jobID,
                                         const std::string& path, int k, int n) {
  const std::string name = pathBaseName(path);
  // The deadline is fixed once from the env's clock, so time spent in requests counts against the
  // wait limit.
  const auto deadline = s.env.now() + s.env.waitLimit;
  for (int poll = 0; s.env.now() < deadline; ++poll) {
    auto status = pdf24GetJobStatus(s, jobHost, jobID);
    // Once the job is cancelled every request fails at once: end now, not at the deadline.
    if (!status && status.error().is(ErrorKind::Cancelled)) return fail(status.error());
    if (status) {
      auto body = asciiLower(status->Body);
      // The markers are matched in the lowercased body, so "Status":"ERROR" also ends the job with
      // the original body as detail.
      for (const char* marker : {R"("status":"error")", R"("status":"failed")", R"("state":"error")", R"("state":"failed")"})
        if (body.contains(marker)) return fail(serviceReplyError("PDF24 konvertatsiya xatosi", status->Body));
      if (is2xx(status->Status))
        updatePDFWorker(std::string(name) + " PDFga aylantirilmoqda...", 2, std::min(88, 28 + k * 60 / std::max(n, 1)));
    }
    // The first pass only asks for the status; downloads are tried from the second pass on.
    if (poll >= 1) {
      auto got = pdf24TryDownloadJobResult(s, jobHost, jobID);
      if (!got) return fail(got.error());
      if (*got) return std::move(**got);
    }
    // The checkpoint comes before the pause, so a cancelled job stops without waiting another 1200
    // ms.
    if (auto ok = workCheckpoint(); !ok) return fail(ok.error());
    s.env.sleep(pdf24PollPause);
  }
  return fail("PDF24 konvertatsiyasi 3 daqiqa ichida yakunlanmadi");
}

Result<std::string> pdf24ConvertOne(const std::string& path, int k, int n, const Pdf24Env& env) {
  auto s = pdf24NewSession(env);
  if (!s) return fail(s.error());
  pdf24InitSession(*s);
  auto up = pdf24UploadOfficeFile(*s, path);
  if (!up) return fail(up.error());
  // The first file (k=0) reports 18, and later files start higher in proportion to k out of n.
  updatePDFWorker(std::string(pathBaseName(path)) + " yuklandi. PDFga aylantirish boshlandi...", 2, 18 + k * 70 / std::max(n, 1));
  // The extension is lowered so that mimeForExt and pdf24PageID see ".docx" even for "A.DOCX".
  auto job = pdf24StartConvertJob(*s, up->JobHost, lowerExtension(path), up->Info);
  if (!job) return fail(job.error());
  return pdf24WaitAndDownload(*s, up->JobHost, *job, path, k, n);
}
