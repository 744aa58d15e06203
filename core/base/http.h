#pragma once
// The one HTTP layer of the program, over libcurl. Every web client builds its requests here,
// so every request gets the same rules:
//  - only http and https addresses are fetched (also after a redirect); any other scheme fails;
//  - a total time-out per client (connecting, sending, reading and redirects together), which
//    a request may shorten or lengthen with its own;
//  - an optional cookie jar (HttpCookieJar) shared by the requests of one client;
//  - redirects followed by the layer itself, each hop offered to the client's policy hook; one
//    that would send the request's body again (307, 308) goes only to the same scheme, host
//    and port, and anywhere else fails the request;
//  - the reply body read up to the request's limit; the rest is not read and `Cut` is set;
//    the body is held in the response, or handed to the request's sink as it arrives;
//  - the desktop-browser headers on every request unless the request turns them off;
//  - cancellation through a std::stop_token: a request in flight is aborted at once (the
//    transfer loop is woken, not polled), and one sent after the cancellation fails at once;
//    both with cancelledError();
//  - trust: the system's store, or the PEM file `CAFile` when a client names one (tests).
// A reply with any status is a response, not an error; errors are transport failures,
// refused addresses, redirect-policy refusals, time-outs and cancellation.
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/error.h"

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// Desktop-browser header values.
inline constexpr std::string_view browserUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/152.0.0.0 Safari/537.36";
inline constexpr std::string_view browserAcceptLanguage = "en-US,en;q=0.9,ru;q=0.8,uz;q=0.7";

// One part of a multipart/form-data body (curl_mime). A part with a FileName is a file field.
struct HttpMimePart {
  std::string Name;
  std::string Data;
  std::string FileName;     // empty: a plain field
  std::string ContentType;  // empty: libcurl's choice (none for fields, octet-stream for files)
};

// A cookie jar: libcurl's cookie engine shared by every request that names the jar. Safe to
// use from several threads. Cookies live in memory only.
class HttpCookieJar {
 public:
  HttpCookieJar();
  ~HttpCookieJar();
  HttpCookieJar(const HttpCookieJar&) = delete;
  HttpCookieJar& operator=(const HttpCookieJar&) = delete;
  // Sets a cookie for host (no subdomains) and path, as a server would.
  Status set(std::string_view host, std::string_view name, std::string_view value,
             std::string_view path = "/");
  // The value of the first cookie with that name (any host), if any.
  std::optional<std::string> value(std::string_view name) const;
  // The value of the first cookie with that name that a request to host would carry (set for
  // that host, or for a domain of it that admits subdomains), if any.
  std::optional<std::string> valueFor(std::string_view host, std::string_view name) const;
  struct Impl;
  Impl* impl() const { return impl_.get(); }

 private:
  std::unique_ptr<Impl> impl_;
};

struct HttpRedirect {
  std::string From;  // the address that answered with the redirect
  std::string To;    // the address it points to (absolute)
  int Count{1};      // 1 for the first redirect of the request, 2 for the second, ...
};

// Per-client settings; a client is a plain value, copied freely.
struct HttpClient {
  std::chrono::milliseconds Timeout{std::chrono::seconds(120)};  // whole exchange
  std::shared_ptr<HttpCookieJar> Cookies;  // none: no cookies kept
  // Redirects: when FollowRedirects is false a 3xx reply is returned as it is. Otherwise each
  // hop is offered to Redirect first, also one to an address the layer would refuse; its error
  // fails the request (returned as it is). Without a hook up to 10 redirects are followed and
  // the 11th fails.
  bool FollowRedirects{true};
  std::function<Status(const HttpRedirect&)> Redirect;
  // Browser headers sent on every request whose BrowserHeaders is on: User-Agent,
  // Accept-Language, DNT "1", Origin and Referer (each only when not empty).
  std::string UserAgent{browserUserAgent};
  std::string Origin;   // the service's site, e.g. "https://example.com"
  std::string Referer;  // e.g. "https://example.com/"
  std::string CAFile;   // empty: the system's trust store
  // Fixed addresses for host names, "host:port:address" (CURLOPT_RESOLVE): tests reach a
  // loopback mock under a real-looking host name. Empty: the system's resolver.
  std::vector<std::string> Resolve;
};

struct HttpRequest {
  std::string Method{"GET"};
  std::string URL;
  // Extra headers; one with the name of a browser header replaces it, and an empty value
  // removes that header from the request.
  HttpHeaders Headers;
  // The body: raw bytes (set the Content-Type header yourself; urlEncodedForm builds a form),
  // or, when Mime is not empty, a multipart/form-data body built by libcurl.
  std::optional<std::string> Body;
  std::vector<HttpMimePart> Mime;
  // Or a body produced while it is sent (chunked, its length not announced): called for at
  // most max bytes, returns how many it wrote, 0 at the end, or an error, which fails the
  // request as it is. A redirect that would send the body again fails the request.
  std::function<Result<size_t>(char* buf, size_t max)> BodyStream;
  size_t Limit{4 << 20};                 // bytes of the reply body read at most
  // When set, the reply's body is handed here piece by piece as it arrives, with the reply's
  // status, instead of being held in Body; the body of a redirect status (301, 302, 303, 307,
  // 308 while the client follows redirects) is held as usual and never handed on. Limit bounds
  // the bytes handed on as it bounds Body. An error stops the transfer and fails the request as
  // it is.
  std::function<Status(long status, std::string_view piece)> BodySink;
  std::chrono::milliseconds Timeout{0};  // 0: the client's
  bool BrowserHeaders{true};             // false: only the User-Agent (and Headers)
  std::stop_token Stop;                  // cancellation; default: never cancelled
};

struct HttpResponse {
  long Status{0};
  HttpHeaders Headers;   // of the final reply, in the order received
  std::string Body;      // at most the request's Limit bytes, decoded (gzip etc.); empty
                         // when the body went to the request's BodySink
  bool Cut{false};       // the body reached the limit; the rest was not read
  std::string FinalURL;  // the address of the final reply, after redirects
  // The first header of that name (case-insensitive), or empty.
  std::string header(std::string_view name) const;
};

// A status of the 2xx class: the server did what was asked.
inline bool is2xx(long status) { return status >= 200 && status <= 299; }

// The kind of the failure that a reply of this status (one that did not give what was asked)
// stands for: 401 and 403 Unauthorized, 407 ProxyAuth, 413 TooLarge, 429 RateLimit, any other
// Refused.
ErrorKind httpStatusKind(long status);

// The error of a reply that did not give what was asked, of the status's kind (httpStatusKind):
// the client's own text, in which "%d" stands for the status and "%s" for the body as `compact`
// gives it ("upload HTTP %d: %s", "Xizmat HTTP %d xatosini qaytardi").
Error httpStatusError(std::string_view text, long status, std::string_view body);
Error httpStatusError(std::string_view text, const HttpResponse& r);

// A service that answered but not with what was asked: "<what>: <compact words>" (the reply's
// message or error field, or the reply itself; without what, the words alone), of kind, so that
// a box shows the kind's sentence and the service's words only as one line of detail.
Error serviceReplyError(std::string_view what, std::string_view words, ErrorKind kind = ErrorKind::Refused);

// Checks an address and a method as a request would: the address must parse and be http or
// https with a host; the method must be an HTTP token. The error names what is wrong.
Status checkHttpRequest(std::string_view method, std::string_view url);

// Sets a header, replacing every header of that name (case-insensitive).
void setHttpHeader(HttpHeaders& headers, std::string_view name, std::string value);

// Sends the request; see the promises above.
Result<HttpResponse> httpSend(const HttpClient& client, const HttpRequest& request);

// "a=1&b=x%20y": each name and value percent-encoded by libcurl (curl_easy_escape), in the
// order given. Send with Content-Type "application/x-www-form-urlencoded".
std::string urlEncodedForm(const std::vector<std::pair<std::string, std::string>>& fields);
// Percent-encodes one component (curl_easy_escape).
std::string urlEscape(std::string_view s);

// The delay a Retry-After value asks for, at the moment `now`: a decimal integer n >= 1 is n
// seconds; otherwise an HTTP date in any of the three forms (IMF-fixdate, RFC 850, asctime;
// read by curl_getdate) gives the time from now to that instant. None when the value is
// missing, unreadable, not positive, or an instant that is not in the future.
std::optional<std::chrono::seconds> parseRetryAfter(std::string_view value, std::time_t now);
