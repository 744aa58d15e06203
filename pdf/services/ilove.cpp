/*
 * Talks to the iLovePDF task API and builds a page-level merge on top of it. Each job runs one
 * chain on one task, in this order: iloveStartTask gets a working server and task id,
 * iloveUploadBytes sends the bytes, iloveProcessTask posts the JSON body, and a download step
 * fetches the result. Every request goes through sendWithToken, which checks the token and the
 * target address before sending and again on each redirect hop. runILovePDFPageMerge groups pages
 * into runs, takes whole files from disk, cuts the other runs with "split" tasks and joins the
 * segments with one "merge" task.
 */
#include "pdf/services/ilove.h"

#include <chrono>
#include <map>
#include <optional>

#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/base/json_decode.h"
#include "core/base/strings.h"
#include "core/base/work.h"
#include "core/base/path.h"
#include "pdf/services/ilove_zip.h"
#include "pdf/services/pdfreply.h"

using namespace std::chrono_literals;

namespace {

// Passed as the service name to every serviceAddressOK check here.
constexpr std::string_view iloveName = "iLovePDF";

std::string siteRoot() { return endpointRoot("ilove.site"); }

// The hosts the token may reach are the entries of "ilove.hosts" plus the host of the "ilove.api"
// base, if it has one. They are read from the settings on each call.
std::vector<std::string> ownHosts() {
  auto hosts = splitList(endpoint("ilove.hosts"));
  if (auto h = urlParts(trimSpace(endpoint("ilove.api"))).Host; !h.empty()) hosts.push_back(h);
  return hosts;
}

// The token goes only where serviceAddressOK allows, also on every redirect hop.
HttpClient tokenGuarded(const HttpClient& client) {
  // The caller's client is left untouched. Its own redirect callback is wrapped, not dropped, and
  // still runs after the checks.
  HttpClient c = client;
  auto own = ownHosts();
  // The host list is captured once per guarded client. More than 10 hops fails, and a hop to a
  // disallowed address fails before the caller's callback is consulted. With no callback, a hop is
  // allowed.
  c.Redirect = [own, inner = client.Redirect](const HttpRedirect& hop) -> Status {
    if (hop.Count > 10) return fail("iLovePDF: juda ko‘p yo‘naltirish");
    if (auto ok = serviceAddressOK(hop.To, own, iloveName); !ok) return ok;
    return inner ? inner(hop) : Status{};
  };
  return c;
}

// A token made only of spaces counts as missing.
Status tokenConfigured() {
  if (trimSpace(endpoint("ilove.token")).empty())
    return fail("iLovePDF xizmati sozlanmagan: kirish tokeni ko‘rsatilmagan", ErrorKind::NotConfigured);
  return {};
}

const char* const noAPIBase = "iLovePDF xizmati sozlanmagan: API manzili ko‘rsatilmagan";

// The token and URL checks run before workRequest, so a missing token or a foreign host fails with
// no connection made. extra runs after the headers and the limit, so it can override them, as the
// upload does with Accept.
Result<HttpResponse> sendWithToken(const HttpClient& client, const std::string& method, const std::string& url,
                          std::optional<std::string> body, size_t limit,
                          const std::function<void(HttpRequest&)>& extra = {}) {
  if (auto ok = tokenConfigured(); !ok) return fail(ok.error());
  if (auto ok = serviceAddressOK(url, ownHosts(), iloveName); !ok) return fail(ok.error());
  auto req = workRequest(method, url, std::move(body));
  if (!req) return fail(req.error());
  setILoveHeaders(*req);
  req->Limit = limit;
  if (extra) extra(*req);
  return httpSend(tokenGuarded(client), *req);
}

// A result cut at its read limit is an error, never a result.
Error cutDownloadError(size_t limit) {
  // Tagged ErrorKind::Cut; with a limit of 1024 the message names 1024 bytes.
  return Error{printfText("download javobi %zu bayt chegarasiga yetdi: natija to‘liq yuklab olinmadi", limit),
               ErrorKind::Cut, {}, nullptr};
}

nlohmann::json fileEntry(const std::string& serverFilename, const std::string& filename) {
  return {{"server_filename", serverFilename}, {"filename", filename}};
}

}  // namespace

// The API base is checked first, so with neither setting present the error names the base.
Status iloveConfigured() {
  if (endpointRoot("ilove.api").empty()) return fail(noAPIBase, ErrorKind::NotConfigured);
  return tokenConfigured();
}

void setILoveHeaders(HttpRequest& request) {
  std::string root = siteRoot();
  request.BrowserHeaders = false;
  // The token is trimmed as in tokenConfigured, so surrounding spaces never reach the header.
  setHttpHeader(request.Headers, "Authorization", "Bearer " + std::string(trimSpace(endpoint("ilove.token"))));
  setHttpHeader(request.Headers, "Accept", "*/*");
  setHttpHeader(request.Headers, "Accept-Language", std::string(browserAcceptLanguage));
  setHttpHeader(request.Headers, "Origin", root);
  setHttpHeader(request.Headers, "Referer", root + "/");
  setHttpHeader(request.Headers, "DNT", "1");
  setHttpHeader(request.Headers, "User-Agent", std::string(browserUserAgent));
}

// Tries the plain start URL, then the same URL with "/eu". Any failure except cancellation is kept
// in last and the next URL is tried, so when both fail only the second failure is reported.
// Example: a 500 first and a good reply second gives the second task.
Result<iloveTask> iloveStartTask(const HttpClient& client, const std::string& tool, const ILoveEnv& env) {
  std::string base = endpointRoot("ilove.api");
  if (base.empty()) return fail(noAPIBase, ErrorKind::NotConfigured);
  std::string first = base + "/v1/start/" + urlEscape(tool);
  Error last;
  for (const std::string& url : {first, first + "/eu"}) {
    auto resp = sendWithToken(client, "GET", url, std::nullopt, env.startLimit);
    if (!resp) {
      // Request creation and configuration errors end the start at once.
      if (resp.error().Kind == ErrorKind::Cancelled) return fail(resp.error());
      last = resp.error();
      continue;
    }
    if (!is2xx(resp->Status)) {
      last = httpStatusError("start HTTP %d: %s", *resp);
      continue;
    }
    // "server" and "task" must decode as strings, so {"server":7} fails here. A null server passes
    // decoding but fails the emptiness check below.
    auto j = parseReplyJSON(resp->Body);
    iloveTask t;
    if (!j.is_object() || !decodeReplyField(j, "server", t.Server) || !decodeReplyField(j, "task", t.Task)) {
      last = serviceReplyError("start javobi noto‘g‘ri", resp->Body);
      continue;
    }
    if (trimSpace(t.Server).empty() || trimSpace(t.Task).empty()) {
      last = serviceReplyError("server yoki task olinmadi", resp->Body);
      continue;
    }
    if (!t.Server.starts_with("http://") && !t.Server.starts_with("https://")) t.Server = "https://" + t.Server;
    // The token will follow the named server: it must be one of the service's own.
    if (auto ok = serviceAddressOK(t.Server, ownHosts(), iloveName); !ok) {
      last = ok.error();
      continue;
    }
    return t;
  }
  return fail(last);
}

// Sends the whole file as a single chunk (chunk 0 of 1). It returns the name the server assigned,
// which the process body must quote. The file part always comes last, after the optional preview
// fields.
Result<std::string> iloveUploadBytes(const HttpClient& client, const std::string& server, const std::string& task,
                                     const std::string& fileName, bool preview, const std::string& bytes,
                                     const ILoveEnv& env) {
  std::string url = withoutTrailingSlashes(server) + "/v1/upload";
  auto resp = sendWithToken(client, "POST", url, std::nullopt, env.replyLimit, [&](HttpRequest& r) {
    setHttpHeader(r.Headers, "Accept", "application/json");
    r.Mime = {{"name", fileName}, {"chunk", "0"}, {"chunks", "1"}, {"task", task}};
    if (preview)
      for (auto [k, v] : {std::pair{"preview", "1"}, {"pdfinfo", "0"}, {"pdfforms", "0"}, {"pdfresetforms", "0"},
                          {"v", "web.0"}})
        r.Mime.push_back({k, v});
    // escapeQuotes applies only to the file part's name; the "name" field keeps the raw file name.
    r.Mime.push_back({"file", bytes, escapeQuotes(fileName), "application/pdf"});
  });
  if (!resp) return fail(resp.error());
  if (!is2xx(resp->Status)) return fail(httpStatusError("upload HTTP %d: %s", *resp));
  auto j = parseReplyJSON(resp->Body);
  // The top-level "server_filename" is tried first, then findJSONValue searches nested values. A
  // reply with neither ends in the reply error, which quotes the body.
  if (!j.is_discarded()) {
    iloveUploadResponse u;
    if (j.is_object()) decodeField(j, "server_filename", u.ServerFilename);
    if (!trimSpace(u.ServerFilename).empty()) return u.ServerFilename;
    if (auto s = findJSONValue(j, "server_filename"); !s.empty()) return s;
  }
  return fail(serviceReplyError("server_filename topilmadi", resp->Body));
}

// Only the status is checked; the reply body is ignored.
Status iloveProcessTask(const HttpClient& client, const std::string& server, const std::string& task,
                        const nlohmann::json& body, const ILoveEnv& env) {
  std::string url = withoutTrailingSlashes(server) + "/v1/process";
  // nlohmann::json keeps object keys sorted, so the body goes out in key order.
  auto resp = sendWithToken(client, "POST", url, body.dump(), env.replyLimit,
                   [](HttpRequest& r) { setHttpHeader(r.Headers, "Content-Type", "application/json"); });
  if (!resp) return fail(resp.error());
  if (!is2xx(resp->Status)) return fail(httpStatusError("process HTTP %d: %s", *resp));
  return {};
}

namespace {

// A non-2xx status is reported before the cut check, so an oversized error reply still shows its
// status. Only a 2xx body cut at the limit becomes the Cut error.
Result<HttpResponse> download(const HttpClient& client, const std::string& server, const std::string& task,
                              size_t limit) {
  std::string url = withoutTrailingSlashes(server) + "/v1/download/" + urlEscape(task);
  auto resp = sendWithToken(client, "GET", url, std::nullopt, limit);
  if (!resp) return fail(resp.error());
  if (!is2xx(resp->Status)) return fail(httpStatusError("download HTTP %d: %s", *resp));
  if (resp->Cut) return fail(cutDownloadError(limit));
  return resp;
}

}  // namespace

// A body that looks like a PDF is returned as is. A body starting with "PK" after trimming, or
// whose type contains "zip" in any case, yields its first PDF entry, each entry bounded by the
// same limit. An archive without one, and any other body, fall through to the unknown-reply error.
Result<std::string> iloveDownloadPDF(const HttpClient& client, const std::string& server, const std::string& task,
                                     const ILoveEnv& env) {
  auto resp = download(client, server, task, env.downloadPDFLimit);
  if (!resp) return fail(resp.error());
  std::string type = resp->header("Content-Type");
  if (looksLikePDF(resp->Body, type)) return std::move(resp->Body);
  if (trimSpace(resp->Body).starts_with("PK") || asciiLower(type).find("zip") != std::string::npos) {
    auto pdf = firstPDFInZip(resp->Body, env.downloadPDFLimit);
    if (!pdf) return fail(wrapError("ZIP javob ochilmadi: %w", pdf.error()));
    if (!pdf->empty()) return std::move(*pdf);
  }
  return fail(serviceReplyError("PDF o‘rniga noma’lum javob olindi", resp->Body));
}

// Returns the body with its Content-Type untouched, ZIP included. An empty body is refused here;
// the preview variant below accepts it.
Result<ILoveRaw> iloveDownloadRaw(const HttpClient& client, const std::string& server, const std::string& task,
                                  const ILoveEnv& env) {
  auto resp = download(client, server, task, env.downloadRawLimit);
  if (!resp) return fail(resp.error());
  if (resp->Body.empty()) return fail("server bo‘sh natija qaytardi", ErrorKind::Refused);
  return ILoveRaw{std::move(resp->Body), resp->header("Content-Type")};
}

Result<ILoveRaw> iloveDownloadRawPreview(const HttpClient& client, const std::string& server, const std::string& task,
                                         size_t limit) {
  auto resp = download(client, server, task, limit);
  if (!resp) return fail(resp.error());
  return ILoveRaw{std::move(resp->Body), resp->header("Content-Type")};
}

// Reads the file once, then tries each tool on a fresh task and returns the first success. Options
// are copied after task, tool and files are set, so an option with one of those keys replaces it.
// An empty tool list skips the loop and gives the not-found error.
Result<ILoveRaw> runILoveToolOnPDF(const HttpClient& client, const std::string& path,
                                   const std::vector<std::string>& tools, const nlohmann::json& options,
                                   bool preview, const ILoveEnv& env) {
  auto bytes = readFile(path);
  if (!bytes) return fail(bytes.error());
  std::string name = pathBaseName(path);
  std::optional<Error> last;
  for (const auto& tool : tools) {
    auto run = [&]() -> Result<ILoveRaw> {
      auto t = iloveStartTask(client, tool, env);
      if (!t) return fail(t.error());
      auto sf = iloveUploadBytes(client, t->Server, t->Task, name, preview, *bytes, env);
      if (!sf) return fail(sf.error());
      nlohmann::json body = {{"task", t->Task}, {"tool", tool}, {"files", nlohmann::json::array({fileEntry(*sf, name)})}};
      if (options.is_object())
        for (auto it = options.begin(); it != options.end(); ++it) body[it.key()] = it.value();
      if (auto ok = iloveProcessTask(client, t->Server, t->Task, body, env); !ok) return fail(ok.error());
      return iloveDownloadRaw(client, t->Server, t->Task, env);
    };
    auto r = run();
    if (r) return r;
    // A cancelled job stops here; any other failure moves on to the next tool.
    if (r.error().is(ErrorKind::Cancelled)) return r;
    last = r.error();
  }
  if (!last) return fail("iLovePDF vositasi topilmadi");
  return fail(*last);
}

// Opens a new run whenever the file key changes. Example: pages A1, A2, B1, A3 give three runs:
// A[1,2], B[1], A[3]. If two files share a key, emplace keeps the first. A page naming an unknown
// key fails the whole call.
Result<std::vector<mergePageRun>> mergePageRuns(const std::vector<mergePDFFile>& files,
                                                const std::vector<mergePDFPage>& pages) {
  std::map<int64_t, const mergePDFFile*> byKey;
  for (const auto& f : files) byKey.emplace(f.Key, &f);
  std::vector<mergePageRun> runs;
  for (const auto& p : pages) {
    auto it = byKey.find(p.FileKey);
    if (it == byKey.end()) return fail(printfText("%s sahifasining manba PDF fayli topilmadi", p.Name.c_str()));
    if (runs.empty() || runs.back().File.Key != p.FileKey) runs.push_back({*it->second, {}});
    runs.back().Pages.push_back(p.Page);
  }
  return runs;
}

// Empty input, or a page naming no file, gives false rather than an error.
bool mergeIsOneWholeFile(const std::vector<mergePDFFile>& files, const std::vector<mergePDFPage>& pages) {
  if (files.empty() || pages.empty()) return false;
  auto runs = mergePageRuns(files, pages);
  return runs && runs->size() == 1 && isWholeNaturalRun(runs->front());
}

// Example: PageCount 3 with pages 1,2,3 is whole, but 1,3,2 and 1,2 are not. A PageCount of 0
// never is, so a file of unknown size is always cut.
bool isWholeNaturalRun(const mergePageRun& run) {
  if (run.File.PageCount <= 0 || int64_t(run.Pages.size()) != run.File.PageCount) return false;
  for (size_t i = 0; i < run.Pages.size(); ++i)
    if (run.Pages[i] != int64_t(i) + 1) return false;
  return true;
}

HttpClient iloveMergeClient(const ILoveEnv& env) {
  HttpClient c;
  c.Timeout = 480s;
  c.CAFile = env.caFile;
  return c;
}

// The task starts before the file is read, so a read error follows one start request. Pages 5,3,4
// go out as the string "5,3,4", and "merge_after" asks for a single PDF back.
Result<std::string> iloveSplitRun(const HttpClient& client, const mergePDFFile& file,
                                  const std::vector<int64_t>& pages, const ILoveEnv& env) {
  auto t = iloveStartTask(client, "split", env);
  if (!t) return fail(t.error());
  auto bytes = readFile(file.Path);
  if (!bytes) return fail(bytes.error());
  auto sf = iloveUploadBytes(client, t->Server, t->Task, file.Name, false, *bytes, env);
  if (!sf) return fail(sf.error());
  std::string ranges;
  for (size_t i = 0; i < pages.size(); ++i) ranges += (i ? "," : "") + std::to_string(pages[i]);
  nlohmann::json body = {{"task", t->Task},
                         {"tool", "split"},
                         {"files", nlohmann::json::array({fileEntry(*sf, file.Name)})},
                         {"split_mode", "ranges"},
                         {"ranges", ranges},
                         {"merge_after", true}};
  if (auto ok = iloveProcessTask(client, t->Server, t->Task, body, env); !ok) return fail(ok.error());
  return iloveDownloadPDF(client, t->Server, t->Task, env);
}

// Uploads go in segment order, so the "files" array order is the merge order. A missing or blank
// name becomes segment_001.pdf, segment_002.pdf and so on by position. A name whose extension is
// not .pdf gets ".pdf" appended.
Result<std::string> iloveMergeSegments(const HttpClient& client, const std::vector<std::string>& segments,
                                       const std::vector<std::string>& names, const ILoveEnv& env) {
  auto t = iloveStartTask(client, "merge", env);
  if (!t) return fail(t.error());
  size_t n = segments.size();
  nlohmann::json files = nlohmann::json::array();
  for (size_t a = 0; a < n; ++a) {
    std::string name = a < names.size() ? names[a] : "";
    if (trimSpace(name).empty())
      name = printfText("segment_%03zu.pdf", a + 1);
    else if (lowerExtension(name) != ".pdf")
      name += ".pdf";
    // Integer progress across the uploads: with 3 segments, a*18/3 gives 68, 74 and 80.
    updatePDFWorker(printfText("Birlashtirish serveriga yuklanmoqda (%zu/%zu)...", a + 1, n), 2,
                      int(68 + a * 18 / n));
    auto sf = iloveUploadBytes(client, t->Server, t->Task, name, false, segments[a], env);
    if (!sf) return fail(sf.error());
    files.push_back(fileEntry(*sf, name));
  }
  nlohmann::json body = {{"task", t->Task}, {"tool", "merge"}, {"files", std::move(files)}};
  if (auto ok = iloveProcessTask(client, t->Server, t->Task, body, env); !ok) return fail(ok.error());
  return iloveDownloadPDF(client, t->Server, t->Task, env);
}

// Whole runs keep their file's name; cut runs are named by run position. Per-run progress is 5 +
// j*55/n, e.g. 5, 23 and 41 for three runs.
Result<ILoveMerged> runILovePDFPageMerge(const std::vector<mergePDFFile>& files,
                                         const std::vector<mergePDFPage>& pages, const ILoveEnv& env) {
  if (files.empty() || pages.empty()) return fail("birlashtirish uchun sahifalar yo‘q");
  auto runs = mergePageRuns(files, pages);
  if (!runs) return fail(runs.error());
  HttpClient client = iloveMergeClient(env);
  std::vector<std::string> segments, names;
  size_t n = runs->size();
  for (size_t j = 0; j < n; ++j) {
    const auto& run = (*runs)[j];
    updatePDFWorker(printfText("Sahifalar tayyorlanmoqda: %s (%zu/%zu)...", run.File.Name.c_str(), j + 1, n), 1,
                      int(5 + j * 55 / n));
    if (isWholeNaturalRun(run)) {
      auto bytes = readFile(run.File.Path);
      if (!bytes) return fail(bytes.error());
      segments.push_back(std::move(*bytes));
      names.push_back(run.File.Name);
      continue;
    }
    auto cut = iloveSplitRun(client, run.File, run.Pages, env);
    if (!cut) return fail(wrapPrefixed(run.File.Name, " sahifalarini tayyorlashda xatolik: ", cut.error()));
    segments.push_back(std::move(*cut));
    names.push_back(printfText("segment_%03zu.pdf", j + 1));
  }
  // A single segment, whether read from disk or returned by a split, needs no merge task.
  if (segments.size() == 1) {
    updatePDFWorker("Tanlangan sahifalar tayyor. Natija saqlashga tayyorlanmoqda...", 3, 96);
    return ILoveMerged{std::move(segments.front()), mergeSuggestedName(files)};
  }
  updatePDFWorker(printfText("%zu ta sahifa segmenti bitta PDFga birlashtirilmoqda...", segments.size()), 2, 68);
  auto merged = iloveMergeSegments(client, segments, names, env);
  if (!merged) return fail(merged.error());
  updatePDFWorker("Birlashtirilgan PDF tayyor. Saqlash oynasi ochilmoqda...", 3, 97);
  return ILoveMerged{std::move(*merged), mergeSuggestedName(files)};
}
