/*
 * Chooses between the local engine and three web services, and turns each service's reply into
 * file bytes or an error. A file goes from runTranslation to convertDocument or convertPowerPoint.
 * Each of these checks its configured root with serviceRoot and uploads through multipartRequest.
 * parseAPIResponse then sorts the reply into raw bytes, a JSON link fetched by downloadResult,
 * base64, or a refusal. officeResult rejects any Office result that is not a ZIP package. Text
 * goes from translateText to tavrexaResult. The only shared state is the test CA path:
 * setDocServiceCAFile writes it under caMu, and every client reads it through testCAFile.
 */
#include "text/docservice.h"

#include <curl/curl.h>
#include <sodium.h>

#include <array>
#include <chrono>
#include <mutex>

#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/base/http.h"
#include "core/base/json_decode.h"
#include "core/base/path.h"
#include "core/base/strings.h"
#include "core/base/url.h"
#include "core/base/work.h"
#include "core/base/zip.h"
#include "pdf/services/pdf24_hosts.h"
#include "pdf/services/pdfreply.h"
#include "text/engine/document.h"
#include "text/filejob_progress.h"

namespace {

// Lookups compare the extension exactly, dot included, so callers must lower-case it first. Only
// ".pptx" sets PowerPoint and uses the "mode" field. For example, ".docx" with Cyrillic to Latin
// sends latincyril=latin.
constexpr std::array<DocFileType, 4> fileTypes{{
    {".txt", "TXT", false, "latincyril", "latin", "cyril", "text/plain"},
    {".docx", "Word", false, "latincyril", "latin", "cyril",
     "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {".xlsx", "Excel", false, "latincyril", "latin", "cyril",
     "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {".pptx", "PowerPoint", true, "mode", "cyr2lat", "lat2cyr",
     "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
}};

// caMu guards caFile, because setDocServiceCAFile may write it while a client on the file job's
// worker reads it.
std::mutex caMu;
std::string caFile;

// Returns a copy taken under the lock, so the caller never holds a reference into the shared
// string.
std::string testCAFile() {
  std::lock_guard lock(caMu);
  return caFile;
}

// Strips every trailing slash, so "…/svc//" becomes "…/svc" and appending "/api/…" never gives a
// double slash.
std::string withoutTrailingSlash(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

// substr clamps to the string's length, so a string shorter than the prefix just compares unequal.
bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// A configured service address: https, or http on a trusted test host.
Result<std::string> serviceRoot(std::string_view key, std::string_view what) {
  // The value is trimmed and stripped before the check, so a value of only spaces or slashes
  // counts as not configured. Every fault other than Malformed falls to the https-only message.
  std::string root = withoutTrailingSlash(std::string(trimSpace(endpoint(key))));
  if (root.empty()) return fail(std::string(what) + " manzili sozlanmagan", ErrorKind::NotConfigured);
  switch (configuredAddressFault(root)) {
    case AddressFault::None:
      return root;
    case AddressFault::Malformed:
      return fail(std::string(what) + " manzili noto‘g‘ri: " + root);
    default:
      return fail(std::string(what) + " faqat https orqali ochiladi: " + root);
  }
}

// "scheme://host[:port]" of an address, the port only when it names one.
std::string hostRoot(const std::string& url) {
  // If the address does not parse to a host, it is returned whole. Otherwise any path is dropped,
  // and the port is kept only when the address wrote it out.
  const UrlParts p = urlParts(url);
  if (p.Host.empty()) return url;
  return p.Scheme + "://" + p.Host + (p.PortWritten ? ":" + p.Port : "");
}

// Names the result link in the host rule's errors (serviceAddressOK).
constexpr std::string_view resultLinkName = "Tayyor fayl";

// Used when the body stopped at docReplyLimit; 104,857,600 bytes is 100 × 1024 × 1024, the "100
// MB" of the message.
Status cutResultError() { return fail("tayyor faylni yuklashda xatolik: javob 100 MB dan katta", ErrorKind::Cut); }

std::optional<std::string> decodeBase64(std::string_view text) {
  // Four base64 characters decode to three bytes; the extra 3 bytes cover a final partial group.
  // For example, 10 characters give 6 + 3 = 9 bytes of room.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  size_t len = 0;
  const char* end = nullptr;
  // No characters are ignored, so whitespace inside the text makes it invalid rather than being
  // skipped.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  // The decoder reports where it stopped through end; requiring that to be the text's end rejects
  // a body with trailing non-base64 characters.
  if (end != text.data() + text.size()) return std::nullopt;
  out.resize(len);
  return out;
}

const DocFileType* typeOfPath(std::string_view path) { return docFileType(lowerExtension(path)); }

// Whether bytes open as a ZIP archive with at least one entry, as every Office package does.
bool isZipPackage(const std::string& bytes) {
  // False when the bytes do not open as an archive, and also for an archive with no entries.
  auto za = openZipBytes(bytes);
  return za && zip_get_num_entries(za->get(), 0) > 0;
}

// A result for an Office type must be a package: anything else (a text or a page the service
// sent in its place) is the service's failure, never a file to save.
Result<std::string> officeResult(Result<std::string> bytes, const DocFileType& t) {
  // A failed Result passes through untouched, and a ".txt" result is never checked. For the other
  // types, a body that is not a ZIP package becomes an error that quotes it.
  if (!bytes || t.Ext == ".txt" || isZipPackage(*bytes)) return bytes;
  return fail(serviceReplyError("server fayl o‘rniga javob qaytardi", *bytes));
}

}  // namespace

void setDocServiceCAFile(std::string path) {
  std::lock_guard lock(caMu);
  caFile = std::move(path);
}

const DocFileType* docFileType(std::string_view lowerExt) {
  // Returns a pointer into the static table, so it stays valid for the program's whole run.
  for (const auto& t : fileTypes)
    if (t.Ext == lowerExt) return &t;
  return nullptr;
}

std::string_view docContentType(std::string_view lowerExt) {
  const DocFileType* t = docFileType(lowerExt);
  return t ? t->ContentType : "application/octet-stream";
}

std::string_view docFieldValue(const DocFileType& t, Direction direction) {
  // Any direction other than CyrToLat takes the LatToCyr value.
  return direction == Direction::CyrToLat ? t.CyrToLat : t.LatToCyr;
}

std::string suggestedOutputName(std::string_view path, Direction direction) {
  // The extension is taken from the base name, so a dot in a folder name does not count. "notes"
  // with no extension gives "notes_lotin" or "notes_kirill".
  std::string name = pathBaseName(path);
  std::string_view ext = pathExtension(name);
  std::string stem = name.substr(0, name.size() - ext.size());
  return stem + (direction == Direction::CyrToLat ? "_lotin" : "_kirill") + std::string(ext);
}

std::string resolveURL(std::string_view base, std::string_view reference) {
  std::string ref(trimSpace(reference));
  // Absolute http(s) references skip curl entirely; an empty reference comes back empty, because
  // the condition below needs a non-empty ref.
  if (startsWith(ref, "http://") || startsWith(ref, "https://")) return ref;
  std::string b(base);
  CURLU* u = curl_url();
  std::string out = ref;
  // Setting a second URL on the same handle resolves it against the first. If either set fails,
  // out keeps the trimmed reference.
  if (!ref.empty() && curl_url_set(u, CURLUPART_URL, b.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
      curl_url_set(u, CURLUPART_URL, ref.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
    char* v = nullptr;
    if (curl_url_get(u, CURLUPART_URL, &v, 0) == CURLUE_OK) out = v;
    curl_free(v);
  }
  curl_url_cleanup(u);
  return out;
}

Result<MultipartReply> multipartRequest(const std::string& uploadURL, const std::string& path,
                                        const std::string& fieldName, const std::string& fieldValue,
                                        const std::string& siteRoot, const std::string& referer) {
  // The job refuses files over 50 MB; the limit here only keeps a grown file in bounds.
  auto bytes = readFile(path, docReplyLimit);
  if (!bytes) return fail(bytes.error());
  std::string fileName = pathBaseName(path);
  // A double quote would end the quoted filename in the part's Content-Disposition header.
  for (char& c : fileName)
    if (c == '"') c = '\'';

  auto req = workRequest("POST", uploadURL, std::nullopt);
  if (!req) return fail(req.error());
  // Two parts: the file with its name and content type, then the text field with neither.
  req->Mime = {
      {"file", std::move(*bytes), fileName, std::string(docContentType(lowerExtension(path)))},
      {fieldName, fieldValue, "", ""},
  };
  req->Headers = {{"Accept", "*/*"}};
  req->Limit = docReplyLimit;
  HttpClient client;
  client.Timeout = std::chrono::seconds(docUploadTimeoutSeconds);
  client.UserAgent = docUploadUserAgent;
  client.Origin = siteRoot;
  client.Referer = referer;
  client.CAFile = testCAFile();

  auto resp = httpSend(client, *req);
  if (!resp) {
    // Cancellation is passed on unwrapped, so the job can still recognise ErrorKind::Cancelled;
    // other transport failures are wrapped as network errors.
    if (resp.error().is(ErrorKind::Cancelled)) return fail(resp.error());
    return fail(wrapError("tarmoq xatosi: %w", resp.error()));
  }
  if (resp->Status < 200 || resp->Status > 299)
    return fail(httpStatusError("server HTTP %d qaytardi: %s", *resp));
  // Checked only after the status, so a cut 2xx body becomes the size error and never reaches
  // parseAPIResponse.
  if (resp->Cut) return fail(cutResultError().error());
  return MultipartReply{std::move(resp->Body), resp->header("Content-Type"), resp->header("Content-Disposition"),
                        resp->Status};
}

Result<std::string> downloadResult(const std::string& address, const std::vector<std::string>& ownHosts) {
  // The scheme is checked before the host rule. The redirect policy below applies the same host
  // rule again on every hop.
  if (!fetchableAddress(address))
    return fail(serviceReplyError("tayyor fayl havolasi http yoki https emas", address));
  if (auto ok = serviceAddressOK(address, ownHosts, resultLinkName); !ok) return fail(ok.error());
  auto req = workRequest("GET", address, std::nullopt);
  if (!req) return fail(req.error());
  req->BrowserHeaders = false;
  // Browser headers are off and Accept is blanked, so the request carries only the User-Agent.
  req->Headers = {{"Accept", ""}};  // only the User-Agent
  req->Limit = docReplyLimit;
  HttpClient client;
  client.Timeout = std::chrono::seconds(docDownloadTimeoutSeconds);
  client.UserAgent = docDownloadUserAgent;
  client.CAFile = testCAFile();
  client.Redirect = serviceRedirectPolicy(ownHosts, std::string(resultLinkName));
  auto resp = httpSend(client, *req);
  if (!resp) return fail(resp.error());
  if (resp->Status < 200 || resp->Status > 299) return fail(httpStatusError("tayyor faylni yuklashda HTTP %d", *resp));
  if (resp->Cut) return fail(cutResultError().error());
  // An empty 2xx body is refused here rather than saved as an empty file.
  if (resp->Body.empty()) return fail("tayyor faylni yuklashda xatolik: fayl bo‘sh", ErrorKind::Refused);
  return std::move(resp->Body);
}

Result<std::string> parseAPIResponse(std::string_view body, std::string_view contentType,
                                     std::string_view /*contentDisposition*/, long /*status*/, std::string_view base) {
  if (body.empty()) return fail("server bo‘sh javob qaytardi", ErrorKind::Refused);
  const std::string t = asciiLower(contentType);
  const std::string_view b = trimSpace(body);
  auto has = [&](std::string_view needle) { return t.find(needle) != std::string::npos; };
  // Raw bytes win first: a body starting with "PK" is returned whatever its content type says.
  if (startsWith(b, "PK") || has("application/vnd.openxmlformats") || has("application/octet-stream") ||
      has("text/plain"))
    return std::string(body);
  if (has("json") || startsWith(b, "{") || startsWith(b, "[")) {
    auto j = parseReplyJSON(b);
    if (j.is_discarded()) return fail(serviceReplyError("serverdan noto‘g‘ri JSON javob", b));
    // Keys are tried in order. A link takes precedence over base64 data, and base64 that fails to
    // decode or decodes to nothing falls through to the refusal.
    std::string link = findString(j, {"download_url", "downloadUrl", "file_url", "fileUrl", "url", "link", "download",
                                      "result_url", "resultUrl"});
    // The link's hosts come from base, so the service's reply cannot name an arbitrary host to
    // download from.
    if (!link.empty()) return downloadResult(resolveURL(base, link), serviceOwnHosts(base));
    std::string data = findString(j, {"base64", "file_base64", "fileBase64", "data"});
    if (!data.empty())
      if (auto bytes = decodeBase64(trimSpace(data)); bytes && !bytes->empty()) return *bytes;
    std::string message = findString(j, {"message", "detail", "error", "errors"});
    // The service's message is its own words: detail under the refusal's sentence, in one line.
    return fail(serviceReplyError("server fayl o‘rniga javob qaytardi", message.empty() ? b : std::string_view(message)));
  }
  // Anything that is neither JSON nor HTML is taken as the file. For Office types, officeResult
  // then rejects it unless it is a ZIP package.
  if (!has("text/html") && asciiLower(b).find("<html") == std::string::npos) return std::string(body);
  return fail(serviceReplyError("server HTML javob qaytardi", b));
}

Result<std::string> convertDocument(const std::string& path, Direction direction) {
  const DocFileType* t = typeOfPath(path);
  // PowerPoint files are refused here, because only convertPowerPoint knows their service.
  if (!t || t->PowerPoint) return fail("qo‘llab-quvvatlanmaydigan fayl turi");
  updateWorker(std::string(t->TypeName) + " fayli o‘girilmoqda...", 2);
  auto api = serviceRoot(docServiceAPIHostKey, "Hujjat xizmati");
  if (!api) return fail(api.error());
  auto site = serviceRoot(docServiceSiteRootKey, "Hujjat xizmati sayti");
  if (!site) return fail(site.error());
  // The upload goes to the API host, but the site root is sent as Origin and as Referer with a
  // slash added.
  auto reply = multipartRequest(*api + "/file/convert-file/", path, std::string(t->Field),
                                std::string(docFieldValue(*t, direction)), *site, *site + "/");
  if (!reply) return fail(reply.error());
  // Links are resolved against the API host's root, so a reply's "/x" resolves under the API host,
  // not the site.
  return officeResult(parseAPIResponse(reply->Body, reply->ContentType, reply->ContentDisposition, reply->Status,
                                       hostRoot(*api) + "/"),
                      *t);
}

Result<std::string> convertPowerPoint(const std::string& path, Direction direction) {
  // The dereference relies on ".pptx" being in fileTypes.
  const DocFileType& t = *docFileType(".pptx");
  updateWorker("PowerPoint taqdimoti o‘girilmoqda...", 2);
  auto site = serviceRoot(pptServiceSiteRootKey, "PowerPoint xizmati");
  if (!site) return fail(site.error());
  auto reply = multipartRequest(*site + "/api/translate-file", path, std::string(t.Field),
                                std::string(docFieldValue(t, direction)), *site, *site + "/");
  if (!reply) return fail(reply.error());
  return officeResult(parseAPIResponse(reply->Body, reply->ContentType, reply->ContentDisposition, reply->Status, *site),
                      t);
}

Result<std::string> runTranslation(const std::string& path, Direction direction, bool smart,
                                   bool protectLinks, bool protectCaps, const std::vector<Exception>& rules) {
  if (smart) {
    SmartOptions options{protectLinks, protectCaps, rules};
    // The smart path makes no progress reports and passes workCheckpoint to the engine as its stop
    // check.
    return smartFileChecked(path, direction, options, [] { return workCheckpoint(); });
  }
  const DocFileType* t = typeOfPath(path);
  if (!t) return fail("qo‘llab-quvvatlanmaydigan fayl turi");
  updateWorker(std::string(t->TypeName) + " fayli serverga yuborilmoqda...", 1);
  // Progress runs 1 on upload, 2 from the converter, and 3 once bytes arrive.
  auto bytes = t->PowerPoint ? convertPowerPoint(path, direction) : convertDocument(path, direction);
  if (!bytes) return fail(bytes.error());
  updateWorker("Natija qabul qilindi. Saqlash uchun tayyorlanmoqda...", 3);
  return bytes;
}

std::optional<std::string> tavrexaResult(const nlohmann::json& reply) {
  // Searches recursively. A string is the result; in an object, the keys are tried in order and
  // the first one that yields a string wins. {"result":5,"text":"y"} gives "y", and
  // {"data":{"text":"x"}} gives "x"; arrays and numbers give none.
  if (reply.is_string()) return reply.get<std::string>();
  if (!reply.is_object()) return std::nullopt;
  for (const char* key : {"result", "text", "translation", "translatedText", "data"}) {
    auto it = reply.find(key);
    if (it == reply.end()) continue;
    if (auto r = tavrexaResult(*it)) return r;
  }
  return std::nullopt;
}

Result<std::string> translateText(std::stop_token ctx, const std::string& text, Direction direction) {
  auto site = serviceRoot(tavrexaSiteRootKey, "Tavrexa xizmati");
  if (!site) return fail(site.error());
  // ordered_json keeps the keys in insertion order in the body. The replace handler puts
  // replacement characters in place of invalid UTF-8 instead of throwing.
  nlohmann::ordered_json body;
  body["ignoreHtml"] = true;
  body["mod"] = codeOf(direction);
  body["text"] = text;
  // This request is built by hand rather than through workRequest, so the address is checked
  // separately before use.
  if (auto ok = checkHttpRequest("POST", *site + "/api/translate"); !ok) return fail(ok.error());
  HttpRequest req;
  req.Method = "POST";
  req.URL = *site + "/api/translate";
  req.Body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  req.Headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"},
                 {"Origin", *site}, {"Referer", *site + "/"}};
  req.BrowserHeaders = false;
  req.Limit = textReplyLimit;
  req.Stop = ctx;
  HttpClient client;
  client.Timeout = std::chrono::seconds(textRequestTimeoutSeconds);
  client.UserAgent.clear();
  client.CAFile = testCAFile();
  auto resp = httpSend(client, req);
  if (!resp) return fail(resp.error());
  // Unlike the file uploads, only status 200 exactly is accepted here.
  if (resp->Status != 200) return fail(httpStatusError("Tavrexa: HTTP %d", *resp));
  auto j = parseReplyJSON(resp->Body);
  if (j.is_discarded()) return fail("Tavrexa javobi JSON emas", ErrorKind::Refused);
  auto r = tavrexaResult(j);
  if (!r) return fail("Tavrexa javobida natija topilmadi", ErrorKind::Refused);
  return *r;
}
