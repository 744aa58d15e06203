/*
 * Sends HTTP requests through libcurl, one hop at a time. httpSend checks the request, then calls
 * sendOnce for each hop. sendOnce builds an easy handle, drives it through a multi handle until
 * the transfer finishes or is cancelled, and gathers headers and body through the onHeader and
 * onBody callbacks into a Sink. libcurl never follows a redirect here: httpSend reads the Location
 * that libcurl resolved, applies the redirect rules and loops with a new Hop under one shared
 * deadline. HttpCookieJar wraps a libcurl share handle that every easy handle of a client attaches
 * to; its readers attach a throwaway easy handle to list the cookies.
 */
#include "core/base/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

#include "core/base/strings.h"
#include "core/base/url.h"

// The share handle holds the cookies. There is one mutex per curl_lock_data value, so lockShare
// and unlockShare index the array directly by the kind of data libcurl asks to lock.
struct HttpCookieJar::Impl {
  CURLSH* share{nullptr};
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
};

namespace {

// curl_global_init must run before any handle is made; call_once makes that hold even when the
// first requests start on several threads at once.
void curlInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Owns one easy handle; h is null when curl_easy_init fails, which sendOnce turns into an error.
struct Easy {
  CURL* h{curl_easy_init()};
  ~Easy() {
    if (h) curl_easy_cleanup(h);
  }
};

// Owns a header or resolve list; add keeps the head pointer that curl_slist_append returns, and
// the destructor frees the whole list after the transfer that used it.
struct Slist {
  curl_slist* list{nullptr};
  ~Slist() { curl_slist_free_all(list); }
  void add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
};

// Carries the request's BodyStream to onRead and keeps the stream's own error, so sendOnce can
// return that error instead of libcurl's abort code.
struct Stream {
  const HttpRequest* r{nullptr};
  std::optional<Error> err;
};

// Read callback for a streamed body: asks the stream for at most size*n bytes. A returned 0 ends
// the body, an error aborts the transfer, and a count above the buffer is clamped to it.
size_t onRead(char* buf, size_t size, size_t n, void* user) {
  auto* s = static_cast<Stream*>(user);
  auto got = s->r->BodyStream(buf, size * n);
  if (!got) {
    s->err = got.error();
    return CURL_READFUNC_ABORT;
  }
  return std::min(*got, size * n);
}

struct Mime {
  curl_mime* m{nullptr};
  ~Mime() { curl_mime_free(m); }
};

// The statuses that count as redirects, both in onBody and in httpSend's loop.
bool isRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The reply of one hop: headers of the last response seen (a 1xx or a redirect's are reset by
// the next status line) and the body up to the limit, held or handed to the request's sink.
struct Sink {
  size_t limit{0};
  std::string body;
  // Once set, onBody returns 0 to every later call, so libcurl stops with CURLE_WRITE_ERROR, which
  // sendOnce then reads as success.
  bool cut{false};
  HttpHeaders headers;
  // Used by onBody to read the status of the current reply for BodySink.
  CURL* easy{nullptr};
  const HttpRequest* request{nullptr};
  // When true, the body of a redirect status is held in body rather than handed to BodySink.
  bool followRedirects{true};
  size_t handed{0};             // bytes given to the request's sink
  std::optional<Error> sinkErr;  // the sink's refusal
};

// Write callback; returning fewer bytes than given stops the transfer. Example with Limit 100 and
// a large first piece: room is 100, 100 bytes are kept, cut is set and 0 is returned. If a piece
// fills the room exactly, len is returned, and the next call stops the transfer at the cut check.
size_t onBody(char* data, size_t size, size_t n, void* user) {
  auto* s = static_cast<Sink*>(user);
  size_t len = size * n;
  if (s->cut) return 0;  // the limit was reached: stop reading
  long status = 0;
  // The status is read only when there is a sink; with redirects followed, a redirect status keeps
  // its body out of the sink.
  if (s->request->BodySink) curl_easy_getinfo(s->easy, CURLINFO_RESPONSE_CODE, &status);
  if (s->request->BodySink && !(s->followRedirects && isRedirect(status))) {
    // handed never exceeds limit, so this subtraction cannot wrap.
    size_t take = std::min(len, s->limit - s->handed);
    if (take > 0) {
      if (auto ok = s->request->BodySink(status, std::string_view(data, take)); !ok) {
        s->sinkErr = ok.error();
        return 0;
      }
    }
    s->handed += take;
    // Still below the limit, so the whole piece counts as taken.
    if (s->handed < s->limit) return len;
    s->cut = true;
    // A piece that ends exactly at the limit is reported as fully read; any piece shorter than len
    // was cut and stops the transfer.
    return take == len ? len : 0;
  }
  // body.size() never exceeds limit, so room cannot wrap.
  size_t room = s->limit - s->body.size();
  if (len >= room) {
    s->body.append(data, room);
    s->cut = true;
    return room == len ? len : 0;
  }
  s->body.append(data, len);
  return len;
}

// Header callback, called once per line, including status lines and the blank line at the end. A
// status line clears what was gathered, so only the last reply's headers remain, for example after
// an interim 1xx reply. Lines without a colon, or with the colon first, are skipped.
size_t onHeader(char* data, size_t size, size_t n, void* user) {
  auto* s = static_cast<Sink*>(user);
  std::string_view line(data, size * n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    s->headers.clear();
  } else if (auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    // Names keep their case as received; lookups fold case.
    s->headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  // The full length is returned, since a shorter count would abort the transfer.
  return size * n;
}

// An HTTP method must be a token made of letters, digits and these marks. For example "GE T", a
// method holding CR LF, or "P(ST" fail.
bool isToken(std::string_view s) {
  static constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || extra.find(c) != std::string_view::npos;
  });
}

// Rejects an address without a host, and any scheme other than http or https.
Result<UrlParts> parseUrl(std::string_view url) {
  UrlParts parts = urlParts(url);
  if (parts.Host.empty()) return fail("noto‘g‘ri manzil: " + std::string(url));
  if (parts.Scheme != "http" && parts.Scheme != "https")
    return fail("faqat http va https manzillari ochiladi: " + std::string(url));
  return parts;
}

// Scheme, host and port must all match; a different port alone is another origin.
bool sameOrigin(const UrlParts& a, const UrlParts& b) {
  return a.Scheme == b.Scheme && a.Host == b.Host && a.Port == b.Port;
}

// The header lines of one request: the browser set, then the request's own on top.
Slist buildHeaders(const HttpClient& c, const HttpRequest& r, const HttpHeaders& own) {
  // The browser headers go in first, so that the request's own headers, matched by name
  // case-insensitively, replace them in place instead of adding duplicates.
  HttpHeaders h;
  if (!c.UserAgent.empty()) h.emplace_back("User-Agent", c.UserAgent);
  if (r.BrowserHeaders) {
    h.emplace_back("Accept-Language", std::string(browserAcceptLanguage));
    h.emplace_back("DNT", "1");
    if (!c.Origin.empty()) h.emplace_back("Origin", c.Origin);
    if (!c.Referer.empty()) h.emplace_back("Referer", c.Referer);
  }
  h.emplace_back("Expect", "");  // no 100-continue round trip, as browsers do
  // Example: an own header {"dnt", ""} finds the DNT entry and empties its value. The line then
  // becomes "DNT:", which libcurl leaves out of the request.
  for (const auto& [name, value] : own) {
    const std::string& key = name;  // clang 14 cannot capture a structured binding
    auto it = std::find_if(h.begin(), h.end(), [&](const auto& p) { return asciiEqualFold(p.first, key); });
    if (it != h.end()) {
      it->second = value;
    } else {
      h.emplace_back(name, value);
    }
  }
  Slist out;
  // "Name:" with no value also suppresses a header libcurl would add itself.
  for (const auto& [name, value] : h) out.add(value.empty() ? name + ":" : name + ": " + value);
  return out;
}

// The part of a request that changes from hop to hop; httpSend starts it from the request and
// rewrites it after each redirect.
struct Hop {
  std::string method;
  std::string url;
  HttpHeaders headers;
  bool withBody{true};  // false after a redirect that turns the request into a GET
};

// Every failed transfer has a kind: the certificate or handshake (TLS), a proxy that wants a
// login, a server that answers with what is no HTTP (Refused), the program's own request that
// could not be made (Unexpected); anything else (no name, no connection, no answer in time, a
// connection dropped or closed without a reply) the user mends by checking the connection.
Error transportError(CURLcode rc, const char* detail, long connectCode) {
  // libcurl's error buffer is more specific when it is filled; otherwise the generic text for the
  // code is used.
  std::string text = detail && *detail ? detail : curl_easy_strerror(rc);
  // A time-out gets its own message text but keeps the Offline kind.
  if (rc == CURLE_OPERATION_TIMEDOUT) return Error{"HTTP so‘rov vaqti tugadi: " + text, ErrorKind::Offline};
  // Offline is the kind of every code not listed below.
  ErrorKind kind = ErrorKind::Offline;
  switch (rc) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      kind = ErrorKind::TLS;
      break;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:  // the addresses were checked: this is a reply of HTTP/0.9 or none
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_TOO_MANY_REDIRECTS:
      kind = ErrorKind::Refused;
      break;
    case CURLE_FAILED_INIT:
    case CURLE_URL_MALFORMAT:
    case CURLE_NOT_BUILT_IN:
    case CURLE_OUT_OF_MEMORY:
    case CURLE_BAD_FUNCTION_ARGUMENT:
    case CURLE_UNKNOWN_OPTION:
      kind = ErrorKind::Unexpected;
      break;
    default:
      break;
  }
  if (connectCode == 407) kind = ErrorKind::ProxyAuth;  // the proxy's answer to the tunnel request
  return Error{"HTTP so‘rov bajarilmadi: " + text, kind};
}

// One request without redirects, driven through the multi interface so that a cancellation
// wakes the transfer loop at once.
Result<HttpResponse> sendOnce(const HttpClient& c, const HttpRequest& r, const Hop& hop,
                              std::chrono::milliseconds timeout, std::string& redirectTo) {
  // Fills redirectTo with the absolute Location that libcurl resolved, or leaves it empty. The
  // response holds at most Limit body bytes, or none when they went to BodySink.
  Easy e;
  if (!e.h) return fail("HTTP so‘rov bajarilmadi: libcurl ishga tushmadi");
  Sink sink;
  sink.limit = r.Limit;
  sink.easy = e.h;
  sink.request = &r;
  sink.followRedirects = c.FollowRedirects;
  // libcurl writes its detailed message here; the buffer lives until this function returns, after
  // the transfer has ended.
  char errbuf[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(e.h, CURLOPT_URL, hop.url.c_str());
  // Only http and https are allowed, both for the address and for any redirect target.
  curl_easy_setopt(e.h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e.h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // libcurl never follows a redirect itself; httpSend decides each hop.
  curl_easy_setopt(e.h, CURLOPT_FOLLOWLOCATION, 0L);
  // No signals, which libcurl needs when it is used from several threads.
  curl_easy_setopt(e.h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e.h, CURLOPT_ERRORBUFFER, errbuf);
  // An empty string makes libcurl offer every encoding it supports and decode the reply, so Body
  // and Limit count decoded bytes.
  curl_easy_setopt(e.h, CURLOPT_ACCEPT_ENCODING, "");
  // The time left of the whole exchange, raised to at least 1 ms, because 0 would mean no time-out
  // to libcurl.
  curl_easy_setopt(e.h, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<int64_t>(1, timeout.count())));
  curl_easy_setopt(e.h, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(e.h, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(e.h, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(e.h, CURLOPT_HEADERDATA, &sink);
  if (!c.CAFile.empty()) curl_easy_setopt(e.h, CURLOPT_CAINFO, c.CAFile.c_str());
  Slist resolve;
  for (const auto& entry : c.Resolve) resolve.add(entry);
  if (resolve.list) curl_easy_setopt(e.h, CURLOPT_RESOLVE, resolve.list);
  // Attaching the share lets this hop read and store the jar's cookies. The empty COOKIEFILE turns
  // on the cookie engine without reading any file.
  if (c.Cookies) {
    curl_easy_setopt(e.h, CURLOPT_SHARE, c.Cookies->impl()->share);
    curl_easy_setopt(e.h, CURLOPT_COOKIEFILE, "");
  }
  Slist headers = buildHeaders(c, r, hop.headers);
  curl_easy_setopt(e.h, CURLOPT_HTTPHEADER, headers.list);

  Mime mime;
  Stream stream{&r, std::nullopt};
  // Whether this hop carries a body at all; withBody is false after a redirect that turned the
  // request into a GET.
  bool body = hop.withBody && (r.Body || !r.Mime.empty() || r.BodyStream);
  if (hop.method == "HEAD") {
    curl_easy_setopt(e.h, CURLOPT_NOBODY, 1L);
  } else if (body && r.BodyStream) {
    curl_easy_setopt(e.h, CURLOPT_POST, 1L);
    curl_easy_setopt(e.h, CURLOPT_READFUNCTION, onRead);
    curl_easy_setopt(e.h, CURLOPT_READDATA, &stream);
    headers.add("Transfer-Encoding: chunked");
    curl_easy_setopt(e.h, CURLOPT_HTTPHEADER, headers.list);
  } else if (body && !r.Mime.empty()) {
    // Each part's data is passed with its size, so bytes such as a NUL are kept.
    mime.m = curl_mime_init(e.h);
    for (const auto& p : r.Mime) {
      curl_mimepart* part = curl_mime_addpart(mime.m);
      curl_mime_name(part, p.Name.c_str());
      curl_mime_data(part, p.Data.data(), p.Data.size());
      if (!p.FileName.empty()) curl_mime_filename(part, p.FileName.c_str());
      if (!p.ContentType.empty()) curl_mime_type(part, p.ContentType.c_str());
    }
    curl_easy_setopt(e.h, CURLOPT_MIMEPOST, mime.m);
  } else if (body || hop.method == "POST") {
    static const std::string none;
    const std::string& data = body && r.Body ? *r.Body : none;
    curl_easy_setopt(e.h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(data.size()));
    curl_easy_setopt(e.h, CURLOPT_POSTFIELDS, data.data());
  } else {
    curl_easy_setopt(e.h, CURLOPT_HTTPGET, 1L);
  }
  // These are the methods libcurl sends by itself with the options above. Any other verb, such as
  // PUT with a multipart body or a GET with a body, is set as a custom request on top of them.
  bool plain = hop.method == "HEAD" || hop.method == "POST" || (hop.method == "GET" && !body);
  if (!plain) curl_easy_setopt(e.h, CURLOPT_CUSTOMREQUEST, hop.method.c_str());

  // A token cancelled before sending makes the call return at once, without connecting.
  if (r.Stop.stop_requested()) return fail(cancelledError());
  CURLM* m = curl_multi_init();
  curl_multi_add_handle(m, e.h);
  bool cancelled = false;
  CURLcode rc = CURLE_OK;
  {
    // The callback wakes curl_multi_poll from whichever thread requests the stop; if the stop is
    // already requested when the callback is built, it runs at once. It is destroyed at the end of
    // this block, before the multi handle is cleaned up.
    std::stop_callback wake(r.Stop, [m] { curl_multi_wakeup(m); });
    int running = 1;
    for (;;) {
      if (r.Stop.stop_requested()) {
        cancelled = true;
        break;
      }
      // The loop ends when perform fails or the transfer has finished.
      if (curl_multi_perform(m, &running) != CURLM_OK || running == 0) break;
      // Waits for socket activity, a wakeup, or at most one second.
      curl_multi_poll(m, nullptr, 0, 1000, nullptr);
    }
  }
  if (!cancelled) {
    int left = 0;
    // CURLE_RECV_ERROR remains the result when no DONE message is found, for example when perform
    // itself failed.
    rc = CURLE_RECV_ERROR;
    while (CURLMsg* msg = curl_multi_info_read(m, &left))
      if (msg->msg == CURLMSG_DONE) rc = msg->data.result;
  }
  curl_multi_remove_handle(m, e.h);
  curl_multi_cleanup(m);
  // Order matters: cancellation comes first, then the stream's or the sink's own error. The caller
  // thus sees these instead of the abort or write-error codes they caused.
  if (cancelled) return fail(cancelledError());
  if (stream.err) return fail(*stream.err);
  if (sink.sinkErr) return fail(*sink.sinkErr);
  // The write error that onBody causes on purpose at the limit is not a failure.
  if (rc == CURLE_WRITE_ERROR && sink.cut) rc = CURLE_OK;
  if (rc != CURLE_OK) {
    long connectCode = 0;
    // The proxy's answer to the tunnel request, which tells a proxy login apart from other
    // failures.
    curl_easy_getinfo(e.h, CURLINFO_HTTP_CONNECTCODE, &connectCode);
    return fail(transportError(rc, errbuf, connectCode));
  }

  HttpResponse resp;
  curl_easy_getinfo(e.h, CURLINFO_RESPONSE_CODE, &resp.Status);
  char* eff = nullptr;
  if (curl_easy_getinfo(e.h, CURLINFO_EFFECTIVE_URL, &eff) == CURLE_OK && eff) resp.FinalURL = eff;
  char* loc = nullptr;
  redirectTo.clear();
  // Filled even though libcurl does not follow the redirect: it holds the Location resolved
  // against the current address.
  if (curl_easy_getinfo(e.h, CURLINFO_REDIRECT_URL, &loc) == CURLE_OK && loc) redirectTo = loc;
  resp.Headers = std::move(sink.headers);
  resp.Body = std::move(sink.body);
  resp.Cut = sink.cut;
  return resp;
}

}  // namespace

namespace {
// Lock callbacks for the share handle. The access mode is ignored, so readers and writers of the
// same data take the same mutex.
void lockShare(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  static_cast<HttpCookieJar::Impl*>(user)->locks[data].lock();
}
void unlockShare(CURL*, curl_lock_data data, void* user) {
  static_cast<HttpCookieJar::Impl*>(user)->locks[data].unlock();
}
}  // namespace

// The share handle shares only cookies. The callbacks and user data are set before any easy handle
// can attach.
HttpCookieJar::HttpCookieJar() : impl_(std::make_unique<Impl>()) {
  curlInit();
  impl_->share = curl_share_init();
  curl_share_setopt(impl_->share, CURLSHOPT_LOCKFUNC, lockShare);
  curl_share_setopt(impl_->share, CURLSHOPT_UNLOCKFUNC, unlockShare);
  curl_share_setopt(impl_->share, CURLSHOPT_USERDATA, impl_.get());
  curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
}

HttpCookieJar::~HttpCookieJar() { curl_share_cleanup(impl_->share); }

// Adds the cookie through a throwaway easy handle attached to the share. The line's subdomain
// field is FALSE, so the cookie is host-only, and expiry 0 makes it a session cookie.
Status HttpCookieJar::set(std::string_view host, std::string_view name, std::string_view value,
                          std::string_view path) {
  Easy e;
  curl_easy_setopt(e.h, CURLOPT_SHARE, impl_->share);
  curl_easy_setopt(e.h, CURLOPT_COOKIEFILE, "");
  // Netscape cookie line: host, subdomains, path, secure, expiry (0: session), name, value.
  std::string line = std::string(host) + "\tFALSE\t" + std::string(path) + "\tFALSE\t0\t" +
                     std::string(name) + "\t" + std::string(value);
  if (curl_easy_setopt(e.h, CURLOPT_COOKIELIST, line.c_str()) != CURLE_OK)
    return fail("cookie qo‘shib bo‘lmadi: " + std::string(name));
  return {};
}

namespace {

// Each cookie of the jar as the fields of its Netscape line.
template <class F>
void eachCookie(HttpCookieJar::Impl* impl, F&& f) {
  // A throwaway handle lists the share's cookies; if listing fails, f is never called.
  Easy e;
  curl_easy_setopt(e.h, CURLOPT_SHARE, impl->share);
  curl_easy_setopt(e.h, CURLOPT_COOKIEFILE, "");
  curl_slist* list = nullptr;
  if (curl_easy_getinfo(e.h, CURLINFO_COOKIELIST, &list) != CURLE_OK) return;
  for (curl_slist* it = list; it; it = it->next) {
    std::vector<std::string_view> fields;
    std::string_view line(it->data);
    // Splits the line on tabs. For example "h\tFALSE\t/\tFALSE\t0\tlang\tru" gives seven fields,
    // with the name at 5 and the value at 6.
    for (size_t at = 0;;) {
      size_t tab = line.find('\t', at);
      fields.push_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
      if (tab == std::string_view::npos) break;
      at = tab + 1;
    }
    // Lines with fewer than seven fields are skipped. f returning true stops the walk, and the
    // list is still freed afterwards.
    if (fields.size() >= 7 && f(fields)) break;
  }
  curl_slist_free_all(list);
}

}  // namespace

// The first cookie whose name matches, whatever its host and path.
std::optional<std::string> HttpCookieJar::value(std::string_view name) const {
  std::optional<std::string> found;
  eachCookie(impl_.get(), [&](const std::vector<std::string_view>& f) {
    if (f[5] != name) return false;
    found = std::string(f[6]);
    return true;
  });
  return found;
}

std::optional<std::string> HttpCookieJar::valueFor(std::string_view host, std::string_view name) const {
  const std::string want = asciiLower(host);
  std::optional<std::string> found;
  eachCookie(impl_.get(), [&](const std::vector<std::string_view>& f) {
    if (f[5] != name) return false;
    std::string_view domain = f[0];
    // libcurl marks HttpOnly cookies with this prefix on the domain field; the prefix is 10
    // characters long.
    if (domain.starts_with("#HttpOnly_")) domain.remove_prefix(10);
    if (domain.starts_with('.')) domain.remove_prefix(1);
    const std::string d = asciiLower(domain);
    const bool applies = d == want || (f[1] == "TRUE" && want.size() > d.size() && want.ends_with("." + d));
    if (!applies) return false;
    found = std::string(f[6]);
    return true;
  });
  return found;
}

// A linear scan, so the first match wins when a header repeats.
std::string HttpResponse::header(std::string_view name) const {
  for (const auto& [n, v] : Headers)
    if (asciiEqualFold(n, name)) return v;
  return {};
}

// Every entry of that name is removed before the new one is appended, so the new header ends up
// last and alone.
void setHttpHeader(HttpHeaders& headers, std::string_view name, std::string value) {
  std::erase_if(headers, [&](const auto& h) { return asciiEqualFold(h.first, name); });
  headers.emplace_back(std::string(name), std::move(value));
}

ErrorKind httpStatusKind(long status) {
  if (status == 401 || status == 403) return ErrorKind::Unauthorized;
  if (status == 407) return ErrorKind::ProxyAuth;
  if (status == 413) return ErrorKind::TooLarge;
  if (status == 429) return ErrorKind::RateLimit;
  return ErrorKind::Refused;
}

// Scans the template once, and only the template's markers are replaced, so a "%d" inside the body
// is copied as it is. Example: ("a HTTP %d: %s", 500, "100%d %s") gives "a HTTP 500: 100%d %s". A
// lone "%" at the end stays, because the two-character match fails there.
Error httpStatusError(std::string_view text, long status, std::string_view body) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 2) == "%d") {
      out += std::to_string(status);
      ++i;
    } else if (text.substr(i, 2) == "%s") {
      out += compact(body);
      ++i;
    } else {
      out += text[i];
    }
  }
  return Error{std::move(out), httpStatusKind(status)};
}

Error httpStatusError(std::string_view text, const HttpResponse& r) { return httpStatusError(text, r.Status, r.Body); }

// Joins with ": " only when both parts are non-empty. Empty words leave what alone, and an empty
// what leaves the words alone.
Error serviceReplyError(std::string_view what, std::string_view words, ErrorKind kind) {
  std::string text(what);
  if (std::string said = compact(words); !said.empty()) text += (text.empty() ? "" : ": ") + said;
  return Error{std::move(text), kind};
}

Status checkHttpRequest(std::string_view method, std::string_view url) {
  if (!isToken(method)) return fail("noto‘g‘ri HTTP usuli: " + std::string(method));
  if (auto p = parseUrl(url); !p) return fail(p.error());
  return {};
}

// One deadline covers all hops, and each hop's time-out is whatever is left of it.
Result<HttpResponse> httpSend(const HttpClient& client, const HttpRequest& request) {
  curlInit();
  if (auto ok = checkHttpRequest(request.Method, request.URL); !ok) return fail(ok.error());
  if (request.Stop.stop_requested()) return fail(cancelledError());
  // A request's positive Timeout overrides the client's.
  auto total = request.Timeout.count() > 0 ? request.Timeout : client.Timeout;
  auto deadline = std::chrono::steady_clock::now() + total;

  Hop hop{request.Method, request.URL, request.Headers, true};
  for (int count = 1;; ++count) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Reached when earlier hops have used up the time.
    if (left.count() <= 0) return fail("HTTP so‘rov vaqti tugadi: " + hop.url);
    std::string to;
    auto resp = sendOnce(client, request, hop, left, to);
    if (!resp) return resp;
    // Not following, not a redirect, or no Location: the reply is returned as it is.
    if (!client.FollowRedirects || !isRedirect(resp->Status) || to.empty()) return resp;

    HttpRedirect step{resp->FinalURL, to, count};
    // The hook replaces the ten-hop cap and runs before the target is checked, so it also sees
    // targets the layer refuses, such as a file address. Without a hook, hops 1 to 10 are followed
    // and the 11th redirect fails.
    if (client.Redirect) {
      if (auto ok = client.Redirect(step); !ok) return fail(ok.error());
    } else if (count > 10) {
      return fail("HTTP so‘rov 10 martadan ortiq qayta yo‘naltirildi: " + request.URL);
    }
    // Rejects a target that is not http or https, or that has no host.
    auto target = parseUrl(to);
    if (!target) return fail(target.error());
    // Credentials never follow a redirect to another host.
    auto from = parseUrl(hop.url);
    // Only the host is compared, so a different port on the same host keeps the credentials. A
    // current address that does not parse loses them.
    if (!from || from->Host != target->Host) {
      std::erase_if(hop.headers, [](const auto& h) {
        return asciiEqualFold(h.first, "Authorization") || asciiEqualFold(h.first, "Cookie");
      });
    }
    // As browsers do: 303, and 301/302 after a POST, become a GET without a body.
    if ((resp->Status == 303 && hop.method != "HEAD") ||
        ((resp->Status == 301 || resp->Status == 302) && hop.method == "POST")) {
      // Content-Type is removed together with the body it described.
      hop.method = "GET";
      hop.withBody = false;
      std::erase_if(hop.headers, [](const auto& h) { return asciiEqualFold(h.first, "Content-Type"); });
    }
    // A streamed body cannot be produced a second time; a redirect that turned the request into a
    // GET needs no body.
    if (request.BodyStream && hop.withBody) return fail("HTTP so‘rov bajarilmadi: oqimli so‘rov qayta yo‘naltirildi");
    // A body that would be sent again (307, 308, or 301/302 of another method than POST)
    // goes to no other scheme, host or port than the one it was meant for.
    const bool resends = hop.withBody && (request.Body || !request.Mime.empty());
    if (resends && (!from || !sameOrigin(*from, *target)))
      return fail("HTTP so‘rov bajarilmadi: so‘rov ma’lumoti boshqa serverga qayta yo‘naltirildi: " + to);
    // The method, headers and body flag carry over to the next hop.
    hop.url = to;
  }
}

// Percent-encodes every byte outside the unreserved set, for example a space as %20 and "=" as
// %3D; a null result gives an empty string.
std::string urlEscape(std::string_view s) {
  curlInit();
  char* out = curl_easy_escape(nullptr, s.data(), static_cast<int>(s.size()));
  std::string r = out ? out : "";
  curl_free(out);
  return r;
}

// "&" is added only between pairs, so an empty list gives an empty string.
std::string urlEncodedForm(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    if (!out.empty()) out += '&';
    out += urlEscape(name) + "=" + urlEscape(value);
  }
  return out;
}

std::optional<std::chrono::seconds> parseRetryAfter(std::string_view value, std::time_t now) {
  while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front()))) value.remove_prefix(1);
  while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.remove_suffix(1);
  if (value.empty()) return std::nullopt;
  // At most nine digits keeps stoll well inside its range. Examples: "120" gives 120 s, "0" gives
  // none, and "99999999999" gives none.
  if (std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    if (value.size() > 9) return std::nullopt;
    long long n = std::stoll(std::string(value));
    if (n < 1) return std::nullopt;
    return std::chrono::seconds(n);
  }
  // An HTTP date has letters (day or month names); this keeps "-5" and the like out.
  if (std::none_of(value.begin(), value.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  std::string text(value);
  // curl_getdate returns -1 when it cannot read the value.
  std::time_t at = curl_getdate(text.c_str(), &now);
  // An instant equal to now, or before it, gives none.
  if (at == -1 || at <= now) return std::nullopt;
  return std::chrono::seconds(at - now);
}
