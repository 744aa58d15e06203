/*
 * Runs the second merge service's protocol over HTTP: it checks the settings, uploads each PDF in
 * numbered chunks, and posts one processing form listing the uploaded files and the pages in
 * order. It then takes the merged PDF from the reply itself or from an address found in it.
 * runFolvexMerge drives this order: folvexConfigured, then one folvexUploadPDF per file into a map
 * keyed by file key, then the process_massive request, then folvexDownloadFromResponse when
 * needed. Every request is built by folvexRequest, which refuses any URL off the processing host.
 * Each is sent through processingGuarded, which applies the same check to every redirect hop. The
 * client made by folvexMergeClient is passed to every upload and to the processing request.
 */
#include "pdf/services/folvex.h"

#include <chrono>
#include <map>
#include <memory>
#include <set>

#include <re2/re2.h>

#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/base/json_decode.h"
#include "core/base/strings.h"
#include "core/base/work.h"
#include "core/base/path.h"
#include "pdf/services/pdfreply.h"

using namespace std::chrono_literals;

namespace {

constexpr std::string_view folvexName = "Folvex";

std::string processingHost() { return endpointRoot("folvex.host"); }
// Values are trimmed first, so a setting of only blanks counts as unset.
std::string folvexSetting(const char* key) { return std::string(trimSpace(endpoint(key))); }

}  // namespace

// The checks run in a fixed order: host, then site, uid, i, f, g. Only the first missing one is
// reported; with just the host set, the test expects folvex.site.
Status folvexConfigured() {
  if (processingHost().empty()) return fail("Folvex xizmati sozlanmagan: server manzili ko‘rsatilmagan", ErrorKind::NotConfigured);
  for (const char* key : {"folvex.site", "folvex.uid", "folvex.i", "folvex.f", "folvex.g"})
    if (folvexSetting(key).empty())
      return fail(printfText("Folvex xizmati sozlanmagan: %s qiymati ko‘rsatilmagan", key), ErrorKind::NotConfigured);
  return {};
}

namespace {

// Same scheme, host and port as the processing host, which itself must be https (or a
// trusted test host): the page values and the user's files go nowhere else.
Status onProcessingHost(std::string_view url) {
  // The configured host is first checked by serviceAddressOK against its own host name, so a host
  // that fails that check makes every URL fail. Then the scheme, host and port must match exactly,
  // so another port on the same host is refused.
  std::string host = processingHost();
  UrlParts own = urlParts(host);
  if (auto ok = serviceAddressOK(host, {own.Host}, folvexName); !ok) return ok;
  UrlParts p = urlParts(url);
  if (p.Scheme != own.Scheme || p.Host != own.Host || p.Port != own.Port)
    return fail("Folvex: manzil ishlov berish serverida emas: " + compact(url));
  return {};
}

HttpClient processingGuarded(const HttpClient& client) {
  HttpClient c = client;
  // Ten hops are allowed and the eleventh fails. Each hop must stay on the processing host and is
  // then passed to any redirect check the caller's client already had; the caller's client is not
  // modified.
  c.Redirect = [inner = client.Redirect](const HttpRedirect& hop) -> Status {
    if (hop.Count > 10) return fail("Folvex: juda ko‘p yo‘naltirish");
    if (auto ok = onProcessingHost(hop.To); !ok) return ok;
    return inner ? inner(hop) : Status{};
  };
  return c;
}

Result<HttpRequest> folvexRequest(const std::string& method, const std::string& url, std::optional<std::string> body,
                            size_t limit) {
  // The host check runs before the request is built. The limit caps how much of the reply is read.
  if (auto ok = onProcessingHost(url); !ok) return fail(ok.error());
  auto req = workRequest(method, url, std::move(body));
  if (!req) return fail(req.error());
  setFolvexHeaders(*req);
  req->Limit = limit;
  return req;
}

// Recurses depth-first through array elements and object values. Object keys are never visited,
// and numbers, booleans and null are skipped.
template <class Fn>
void visitStrings(const nlohmann::json& v, Fn&& fn) {
  if (v.is_string()) {
    fn(v.get_ref<const std::string&>());
  } else if (v.is_array() || v.is_object()) {
    for (const auto& e : v) visitStrings(e, fn);
  }
}

}  // namespace

void setFolvexHeaders(HttpRequest& request) {
  std::string root = endpointRoot("folvex.site");
  request.BrowserHeaders = false;
  setHttpHeader(request.Headers, "Accept", "*/*");
  setHttpHeader(request.Headers, "Accept-Language", std::string(browserAcceptLanguage));
  setHttpHeader(request.Headers, "DNT", "1");
  // Origin and Referer name the site root, not the processing host the request goes to.
  setHttpHeader(request.Headers, "Origin", root);
  setHttpHeader(request.Headers, "Referer", root + "/");
  setHttpHeader(request.Headers, "User-Agent", std::string(browserUserAgent));
}

void collectFolvexStrings(const nlohmann::json& value, std::vector<std::string>& out) {
  visitStrings(value, [&](const std::string& s) { out.push_back(s); });
}

std::string findJSONStringPDF(const nlohmann::json& value) {
  std::string found;
  visitStrings(value, [&](const std::string& s) {
    // Only the first match is kept; later strings are still visited but ignored.
    if (found.empty() && asciiLower(s).find(".pdf") != std::string::npos) found = s;
  });
  return found;
}

// Keeps only ASCII letters, digits, _ and -. For example, size 25000000 with "hisobot 2024
// (v2).pdf" gives "25000000-hisobot2024v2pdf". " [Привет] .pdf" keeps nothing, falls back to "pdf"
// and gives "7-pdfpdf".
std::string folvexFileID(size_t size, std::string_view name) {
  std::string stem = splitExtension(name).Stem, kept;
  for (char c : stem)
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-')
      kept += c;
  if (kept.empty()) kept = "pdf";
  return std::to_string(size) + "-" + kept + "pdf";
}

std::string extractFolvexTmpName(std::string_view reply) {
  // There are three tries in order. First a tmp_filename value in the JSON. Then the base name of
  // the first JSON text containing .pdf. Last, for replies that are not JSON or lack both, a
  // pattern over the raw text: "s", digits, name characters and ".pdf", as in an HTML "saved
  // s42_a-b.pdf".
  auto j = parseReplyJSON(reply);
  if (!j.is_discarded()) {
    if (auto s = findJSONValue(j, "tmp_filename"); !s.empty()) return s;
    if (auto s = findJSONStringPDF(j); !s.empty()) return pathBaseName(s);
  }
  static const RE2 pattern(R"((s[0-9]+[A-Za-z0-9_-]+\.pdf))");
  std::string match;
  if (RE2::PartialMatch(re2::StringPiece(reply.data(), reply.size()), pattern, &match)) return match;
  return {};
}

HttpClient folvexMergeClient(const FolvexEnv& env) {
  HttpClient c;
  c.Timeout = 300s;
  c.Cookies = std::make_shared<HttpCookieJar>();
  c.CAFile = env.caFile;
  return c;
}

Result<folvexUploaded> folvexUploadPDF(const HttpClient& client, const std::string& path, const FolvexEnv& env) {
  if (auto ok = folvexConfigured(); !ok) return fail(ok.error());
  auto bytes = readFile(path);
  if (!bytes) return fail(bytes.error());
  const size_t size = bytes->size();
  const std::string name = pathBaseName(path);
  const std::string id = folvexFileID(size, name);
  const size_t chunk = env.chunkSize;
  // The count rounds up and is at least one, so an empty file still sends one empty chunk. For
  // example, 250000 bytes in 100000-byte chunks give 3 chunks of 100000, 100000 and 50000.
  const size_t chunks = std::max<size_t>(1, (size + chunk - 1) / chunk);
  const std::string url = processingHost() + "/pdf/upload/flow/";
  HttpClient c = processingGuarded(client);
  std::string last;
  for (size_t j = 1; j <= chunks; ++j) {
    size_t from = (j - 1) * chunk, to = std::min(j * chunk, size);
    auto req = folvexRequest("POST", url, std::nullopt, env.uploadReplyLimit);
    if (!req) return fail(req.error());
    // The fields go out in this order, which the test checks. flowChunkSize stays the nominal size
    // even on the shorter last chunk, while flowCurrentChunkSize carries the real one.
    req->Mime = {{"app_id", "merge"},
                 {"uid", folvexSetting("folvex.uid")},
                 {"checkPdfPassword", "false"},
                 {"flowChunkNumber", std::to_string(j)},
                 {"flowChunkSize", std::to_string(chunk)},
                 {"flowCurrentChunkSize", std::to_string(to - from)},
                 {"flowTotalSize", std::to_string(size)},
                 {"flowIdentifier", id},
                 {"flowFilename", name},
                 {"flowRelativePath", name},
                 {"flowTotalChunks", std::to_string(chunks)},
                 {"file", bytes->substr(from, to - from), escapeQuotes(name), "application/pdf"}};
    auto resp = httpSend(c, *req);
    if (!resp) return fail(resp.error());
    if (!is2xx(resp->Status)) return fail(httpStatusError("upload HTTP %d: %s", *resp));
    // Only the last chunk's reply is kept, because the temporary name is read from it after the
    // loop.
    last = std::move(resp->Body);
  }
  std::string tmp = extractFolvexTmpName(last);
  if (tmp.empty()) return fail(serviceReplyError("Folvex upload javobidan tmp_filename topilmadi", last));
  return folvexUploaded{id, tmp};
}

// Every failure, an off-host URL included, gives not-found, so the caller can go on to its next
// address.
FolvexFound tryFolvexDownload(const HttpClient& client, const std::string& url, const FolvexEnv& env) {
  auto req = folvexRequest("GET", url, std::nullopt, env.replyLimit);
  if (!req) return {};
  auto resp = httpSend(processingGuarded(client), *req);
  // A reply cut at the limit is a broken file, not a result.
  if (!resp || resp->Cut || !is2xx(resp->Status) || !looksLikePDF(resp->Body, resp->header("Content-Type"))) return {};
  return {std::move(resp->Body), true};
}

Result<std::string> folvexDownloadFromResponse(const HttpClient& client, std::string_view reply,
                                               const FolvexEnv& env) {
  // Unescapes JSON-escaped slashes so the JSON strings and the patterns below see plain paths and
  // URLs.
  const std::string text = replaceAll(reply, "\\/", "/");
  std::vector<std::string> candidates;
  std::string publicName, browserName;
  if (auto j = parseReplyJSON(text); !j.is_discarded()) {
    collectFolvexStrings(j, candidates);
    publicName = findJSONValue(j, "public_filename");
    browserName = findJSONValue(j, "browser_filename");
  }
  const std::string host = processingHost();
  // With a public name, guessed addresses are tried first: two paths with its escaped base name
  // and two queries with the whole escaped name. A browser name adds three more, up to seven in
  // all. For example, "out/r1.pdf" gives /pdf/download/r1.pdf, /download/r1.pdf and then
  // ?file=out%2Fr1.pdf.
  if (!publicName.empty()) {
    std::string p = urlEscape(pathBaseName(publicName)), b = urlEscape(pathBaseName(browserName));
    std::vector<std::string> urls = {host + "/pdf/download/" + p, host + "/download/" + p,
                                     host + "/pdf/download?file=" + urlEscape(publicName),
                                     host + "/pdf/download?filename=" + urlEscape(publicName)};
    if (!browserName.empty()) {
      urls.push_back(host + "/pdf/download/" + p + "/" + b);
      urls.push_back(host + "/download/" + p + "/" + b);
      urls.push_back(host + "/pdf/download?file=" + urlEscape(publicName) + "&name=" + urlEscape(browserName));
    }
    for (const auto& u : urls)
      if (auto got = tryFolvexDownload(client, u, env); got.Found) return std::move(got.Data);
  }
  // Every absolute http(s) URL, and every path containing download, result or file, is appended
  // after the JSON strings. So candidates are tried as JSON texts first, then URLs, then paths.
  static const RE2 absolute(R"((https?://[^"'<>\\\s]+))");
  static const RE2 pathLike(R"((/[^"'<>\\\s]*(?:download|result|file)[^"'<>\\\s]*))");
  for (const RE2* re : {&absolute, &pathLike}) {
    re2::StringPiece in(text);
    std::string m;
    while (RE2::FindAndConsume(&in, *re, &m)) candidates.push_back(m);
  }
  std::set<std::string> tried;
  // Each candidate is trimmed of blanks and quotes and turned into at most two addresses. An
  // absolute URL is kept as is. A leading slash is joined to the host. A bare name containing .pdf
  // is tried under /pdf/download/ and at the host root. Anything else is skipped.
  for (const auto& raw : candidates) {
    std::string_view c = raw;
    auto strip = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '"' || ch == '\''; };
    while (!c.empty() && strip(c.front())) c.remove_prefix(1);
    while (!c.empty() && strip(c.back())) c.remove_suffix(1);
    if (c.empty()) continue;
    std::vector<std::string> urls;
    if (c.starts_with("http://") || c.starts_with("https://"))
      urls.emplace_back(c);
    else if (c.starts_with("/"))
      urls.push_back(host + std::string(c));
    else if (asciiLower(c).find(".pdf") != std::string::npos) {
      urls.push_back(host + "/pdf/download/" + urlEscape(pathBaseName(c)));
      urls.push_back(host + "/" + std::string(c));
    }
    for (const auto& u : urls) {
      // tried limits each address to one attempt across all candidates.
      if (!tried.insert(u).second) continue;
      // Only the processing host is asked; anything else found in a reply is ignored.
      if (!onProcessingHost(u)) continue;
      if (auto got = tryFolvexDownload(client, u, env); got.Found) return std::move(got.Data);
    }
  }
  // The error quotes the reply as received, not the unescaped text.
  return fail(serviceReplyError("Folvex natija manzilini aniqlab bo‘lmadi. Server javobi", reply));
}

Result<FolvexMerged> runFolvexMerge(const std::vector<mergePDFFile>& files, const std::vector<mergePDFPage>& pages,
                                    const FolvexEnv& env) {
  if (auto ok = folvexConfigured(); !ok) return fail(ok.error());
  HttpClient client = folvexMergeClient(env);
  std::map<int64_t, folvexUploaded> uploaded;
  const size_t k = files.size();
  for (size_t a = 0; a < k; ++a) {
    const auto& f = files[a];
    // Upload progress runs from 5 toward 40. File a of k reports 5 + a*35/k, so two files report 5
    // and then 22.
    updatePDFWorker(printfText("%s Folvex serveriga yuklanmoqda (%zu/%zu)...", f.Name.c_str(), a + 1, k), 1,
                      int(5 + a * 35 / k));
    auto up = folvexUploadPDF(client, f.Path, env);
    if (!up) {
      Error e = wrapError("%w", up.error());
      e.Message = f.Name + " yuklanmadi: " + up.error().Message;
      return fail(e);
    }
    // Keyed by file key so pages can find their file's id and temporary name. A repeated key keeps
    // the later upload.
    uploaded[f.Key] = *up;
  }
  updatePDFWorker("Sahifalar tanlangan tartib bo‘yicha yig‘ilmoqda...", 2, 48);
  nlohmann::json fileList = nlohmann::json::array(), pageList = nlohmann::json::array();
  for (const auto& f : files) {
    const auto& u = uploaded[f.Key];
    fileList.push_back({{"tmp_filename", u.TmpName}, {"decrypt_password", ""}, {"rotate", "0"}, {"fileId", u.FileID}});
  }
  for (const auto& p : pages) {
    auto it = uploaded.find(p.FileKey);
    // A page whose file key was never uploaded fails the whole merge before the processing request
    // is sent.
    if (it == uploaded.end()) return fail("sahifa manbasi yuklanmagan");
    pageList.push_back({{"fileId", it->second.FileID},
                        {"tmp_filename", it->second.TmpName},
                        {"pagenumber", std::to_string(p.Page)},
                        {"rotate", "0"}});
  }
  // nlohmann::json keeps object keys sorted, so every object goes out in key order.
  nlohmann::json data = {{"isp", 0},          {"i", folvexSetting("folvex.i")},   {"f", folvexSetting("folvex.f")},
                         {"g", folvexSetting("folvex.g")}, {"email", ""},     {"app_id", "merge"},
                         {"uid", folvexSetting("folvex.uid")}, {"rp", false}, {"files", fileList},
                         {"pages", pageList},  {"type", "pages"}};
  // The whole JSON goes as the single form field data, dumped compactly with sorted keys.
  auto req = folvexRequest("POST", processingHost() + "/pdf/process_massive", urlEncodedForm({{"data", data.dump()}}),
                     env.replyLimit);
  if (!req) return fail(req.error());
  setHttpHeader(req->Headers, "Content-Type", "application/x-www-form-urlencoded; charset=UTF-8");
  auto resp = httpSend(processingGuarded(client), *req);
  if (!resp) return fail(wrapError("Folvex process tarmoq xatosi: %w", resp.error()));
  if (!is2xx(resp->Status)) return fail(httpStatusError("Folvex process HTTP %d: %s", *resp));
  // This is checked after the status, so a cut non-2xx reply is reported by its status. A cut
  // success becomes a Cut error rather than a truncated PDF.
  if (resp->Cut)
    return fail(Error{printfText("Folvex javobi %zu bayt chegarasiga yetdi: natija to‘liq yuklab olinmadi",
                                 env.replyLimit),
                      ErrorKind::Cut, {}, nullptr});
  updatePDFWorker("Birlashtirilgan PDF serverdan olinmoqda...", 3, 88);
  // The reply may be the merged PDF itself; otherwise it is searched for the result's address.
  if (looksLikePDF(resp->Body, resp->header("Content-Type")))
    return FolvexMerged{std::move(resp->Body), mergeSuggestedName(files)};
  auto found = folvexDownloadFromResponse(client, resp->Body, env);
  if (!found) return fail(found.error());
  updatePDFWorker("Birlashtirilgan PDF tayyor. Saqlash oynasi ochilmoqda...", 3, 97);
  return FolvexMerged{std::move(*found), mergeSuggestedName(files)};
}
