// The HTTP layer against loopback mock servers.
#include "core/base/http.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <thread>

#include "core/base/strings.h"
#include "tests/mock_http.h"
#include "tests/raw_server_posix.h"
#include "tests/scoped_env_posix.h"

using namespace std::chrono_literals;

namespace {

// A reply that sends a few bytes and then stalls until released or the client goes away.
void stall(httplib::Response& res, std::atomic<bool>& released, std::atomic<bool>& ended) {
  // Sends "part" at once, then waits in 10 ms steps for up to about 20 s, until released or until
  // the client stops reading. ended is set only when the release came first.
  res.set_chunked_content_provider("text/plain", [&](size_t, httplib::DataSink& sink) {
    sink.write("part", 4);
    for (int i = 0; i < 2000 && !released && sink.is_writable(); ++i) std::this_thread::sleep_for(10ms);
    if (released) ended = true;
    sink.done();
    return true;
  });
}

}  // namespace

// The first request checks the browser set with the request's own headers on top. The second, with
// BrowserHeaders off, checks that only the client's User-Agent remains.
TEST(Http, SendsBrowserHeadersAndRequestHeadersOnTop) {
  MockHttpServer mock;
  httplib::Headers seen;
  mock.server().Get("/h", [&](const httplib::Request& req, httplib::Response& res) {
    seen = req.headers;
    res.set_content("ok", "text/plain");
  });
  mock.start();
  HttpClient c;
  c.Origin = "https://site.example";
  c.Referer = "https://site.example/";
  HttpRequest r;
  r.URL = mock.url("/h");
  // "dnt" in lower case still replaces the DNT browser header, and its empty value removes it.
  r.Headers = {{"Accept", "application/json"}, {"dnt", ""}};
  auto resp = httpSend(c, r);
  ASSERT_TRUE(resp) << resp.error().message();
  EXPECT_EQ(resp->Status, 200);
  EXPECT_EQ(resp->Body, "ok");
  EXPECT_EQ(resp->FinalURL, mock.url("/h"));
  auto get = [&](const char* n) {
    auto it = seen.find(n);
    return it == seen.end() ? std::string("<none>") : it->second;
  };
  EXPECT_EQ(get("User-Agent"), std::string(browserUserAgent));
  EXPECT_EQ(get("Accept-Language"), "en-US,en;q=0.9,ru;q=0.8,uz;q=0.7");
  EXPECT_EQ(get("DNT"), "<none>");  // removed by the request
  EXPECT_EQ(get("Origin"), "https://site.example");
  EXPECT_EQ(get("Referer"), "https://site.example/");
  EXPECT_EQ(get("Accept"), "application/json");

  // seen is overwritten by the second request before the checks below.
  r.BrowserHeaders = false;
  r.Headers.clear();
  ASSERT_TRUE(httpSend(c, r));
  EXPECT_EQ(get("User-Agent"), std::string(browserUserAgent));
  EXPECT_EQ(get("Accept-Language"), "<none>");
  EXPECT_EQ(get("Origin"), "<none>");
  EXPECT_EQ(get("DNT"), "<none>");
}

TEST(Http, FormAndMultipartBodies) {
  MockHttpServer mock;
  std::string form, method, contentType;
  httplib::MultipartFormDataMap files;
  mock.server().Post("/form", [&](const httplib::Request& req, httplib::Response& res) {
    form = req.body;
    contentType = req.get_header_value("Content-Type");
  });
  mock.server().Put("/upload", [&](const httplib::Request& req, httplib::Response& res) {
    method = req.method;
    files = req.files;
  });
  mock.start();
  HttpRequest r;
  r.Method = "POST";
  r.URL = mock.url("/form");
  // The expected body shows each name and value escaped: spaces, "&", "=" and the multi-byte quote
  // marks.
  r.Body = urlEncodedForm({{"text", "Salom dunyo & o‘g‘il"}, {"mod", "lat=cyr"}});
  r.Headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  ASSERT_TRUE(httpSend({}, r));
  EXPECT_EQ(form, "text=Salom%20dunyo%20%26%20o%E2%80%98g%E2%80%98il&mod=lat%3Dcyr");
  EXPECT_EQ(contentType, "application/x-www-form-urlencoded");

  HttpRequest u;
  u.Method = "PUT";
  u.URL = mock.url("/upload");
  // The PUT verb is sent over libcurl's multipart POST as a custom request. The file part holds a
  // NUL byte, which its six-byte length counts.
  u.Mime = {{"task", "42", "", ""}, {"file", std::string("%PDF\0x", 6), "hujjat.pdf", "application/pdf"}};
  ASSERT_TRUE(httpSend({}, u));
  EXPECT_EQ(method, "PUT");
  ASSERT_EQ(files.count("task"), 1u);
  EXPECT_EQ(files.find("task")->second.content, "42");
  ASSERT_EQ(files.count("file"), 1u);
  EXPECT_EQ(files.find("file")->second.filename, "hujjat.pdf");
  EXPECT_EQ(files.find("file")->second.content_type, "application/pdf");
  EXPECT_EQ(files.find("file")->second.content, std::string("%PDF\0x", 6));
}

TEST(Http, BodyIsReadUpToTheLimit) {
  MockHttpServer mock;
  mock.server().Get("/big", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(100000, 'a'), "application/octet-stream");
  });
  mock.start();
  struct Case {
    size_t limit;
    size_t size;
    bool cut;
  };
  // A limit of 100000 against a 100000-byte body still reports Cut, because the piece that fills
  // the room sets it even with nothing left to read. Only a limit above the body size leaves Cut
  // false.
  for (Case k : {Case{100, 100, true}, Case{99999, 99999, true}, Case{100000, 100000, true},
                 Case{100001, 100000, false}}) {
    HttpRequest r;
    r.URL = mock.url("/big");
    r.Limit = k.limit;
    auto resp = httpSend({}, r);
    ASSERT_TRUE(resp) << resp.error().message();
    EXPECT_EQ(resp->Body.size(), k.size) << k.limit;
    EXPECT_EQ(resp->Cut, k.cut) << k.limit;
    EXPECT_EQ(resp->Status, 200);
  }
}

TEST(Http, BodySinkTakesTheFinalBodyAsItArrives) {
  MockHttpServer mock;
  const std::string big(300000, 'b');
  mock.server().Get("/big", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(big, "application/octet-stream");
  });
  mock.server().Get("/moved", [](const httplib::Request&, httplib::Response& res) {
    // The redirect's own body must be held, not handed to the sink.
    res.set_redirect("/big", 302);
    res.set_content("redirect body", "text/plain");
  });
  mock.server().Get("/gone", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("not here", "text/plain");
  });
  mock.start();
  // Limits below, equal to and above the body size.
  for (size_t limit : {size_t(1000), big.size(), big.size() + 1}) {
    std::string got;
    std::vector<long> statuses;
    HttpRequest r;
    r.URL = mock.url("/moved");
    r.Limit = limit;
    r.BodySink = [&](long status, std::string_view piece) -> Status {
      statuses.push_back(status);
      got.append(piece);
      return {};
    };
    auto resp = httpSend({}, r);
    ASSERT_TRUE(resp) << resp.error().message();
    EXPECT_EQ(got, big.substr(0, limit)) << "the redirect's own body is not handed on";
    EXPECT_TRUE(resp->Body.empty());
    EXPECT_EQ(resp->Cut, limit <= big.size()) << limit;
    // The test expects several pieces at large limits, which shows that the body is handed on as
    // it arrives, not buffered.
    if (limit > 100000) {
      EXPECT_GT(statuses.size(), 1u) << "pieces, not one buffer";
    }
    for (long s : statuses) EXPECT_EQ(s, 200);
  }

  long seen = 0;
  HttpRequest gone;
  gone.URL = mock.url("/gone");
  // The sink refuses the first piece, and its own error must come back, not a write error.
  gone.BodySink = [&](long status, std::string_view) -> Status {
    seen = status;
    return fail("HTTP " + std::to_string(status));
  };
  auto refused = httpSend({}, gone);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "HTTP 404") << "the sink's error fails the request as it is";
  EXPECT_EQ(seen, 404);
}

TEST(Http, RedirectsGoThroughThePolicyHook) {
  MockHttpServer mock;
  std::string lastMethod, lastBody, lastAuth;
  mock.server().Post("/see-other", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/end", 303); });
  mock.server().Post("/keep", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/end", 307); });
  mock.server().Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop", 302); });
  mock.server().Get("/file", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd", 302); });
  // The same server under the name localhost, which counts as another host when hosts are
  // compared.
  mock.server().Get("/to-localhost", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(mock.url("/end", "localhost"), 302);
  });
  auto end = [&](const httplib::Request& req, httplib::Response& res) {
    lastMethod = req.method;
    lastBody = req.body;
    lastAuth = req.get_header_value("Authorization");
    res.set_content("end", "text/plain");
  };
  mock.server().Get("/end", end);
  mock.server().Post("/end", end);
  mock.start();

  std::vector<HttpRedirect> steps;
  HttpClient c;
  // The hook records each hop and refuses from the sixth one on.
  c.Redirect = [&](const HttpRedirect& s) -> Status {
    steps.push_back(s);
    if (s.Count >= 6) return fail("HTTPS qayta yo‘naltirish noto‘g‘ri");
    return {};
  };
  // A 303 after a POST is followed as a GET, with one hop seen.
  HttpRequest r;
  r.Method = "POST";
  r.URL = mock.url("/see-other");
  r.Body = "payload";
  auto resp = httpSend(c, r);
  ASSERT_TRUE(resp) << resp.error().message();
  EXPECT_EQ(resp->Body, "end");
  EXPECT_EQ(resp->FinalURL, mock.url("/end"));
  EXPECT_EQ(lastMethod, "GET");
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].From, mock.url("/see-other"));
  EXPECT_EQ(steps[0].To, mock.url("/end"));
  EXPECT_EQ(steps[0].Count, 1);

  // A 307 on the same origin keeps both the method and the body.
  r.URL = mock.url("/keep");
  ASSERT_TRUE(httpSend(c, r));
  EXPECT_EQ(lastMethod, "POST");
  EXPECT_EQ(lastBody, "payload");

  steps.clear();
  HttpRequest loop;
  loop.URL = mock.url("/loop");
  // The loop never ends by itself; the hook's refusal at Count 6 is returned as it is, after six
  // calls.
  auto refused = httpSend(c, loop);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "HTTPS qayta yo‘naltirish noto‘g‘ri");
  EXPECT_EQ(steps.size(), 6u);

  auto endless = httpSend({}, loop);  // no hook: ten redirects, then an error
  ASSERT_FALSE(endless);
  EXPECT_NE(endless.error().message().find("10"), std::string::npos);

  HttpClient stay;
  stay.FollowRedirects = false;
  // With FollowRedirects off, the 302 and its relative Location come back unchanged.
  auto raw = httpSend(stay, loop);
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->Status, 302);
  EXPECT_EQ(raw->header("location"), "/loop");

  HttpRequest toFile;
  toFile.URL = mock.url("/file");
  // Without a hook, the file target fails the scheme check.
  EXPECT_FALSE(httpSend({}, toFile));
  steps.clear();
  auto byHook = httpSend(c, toFile);
  ASSERT_FALSE(byHook);
  ASSERT_EQ(steps.size(), 1u) << "the hook sees a hop the layer would refuse";
  EXPECT_EQ(steps[0].To, "file:///etc/passwd");

  // A token never follows a redirect to another host.
  HttpRequest auth;
  auth.URL = mock.url("/to-localhost");
  auth.Headers = {{"Authorization", "Bearer secret"}};
  // The mock answers under both names, so the request succeeds, but the Authorization header is
  // left behind on the host change.
  ASSERT_TRUE(httpSend({}, auth));
  EXPECT_EQ(lastAuth, "");
  // On the same host, the header is kept.
  auth.URL = mock.url("/end");
  ASSERT_TRUE(httpSend({}, auth));
  EXPECT_EQ(lastAuth, "Bearer secret");
}

TEST(Http, ARedirectThatWouldResendTheBodyStaysOnItsOrigin) {
  MockHttpServer mock, other;
  std::atomic<int> arrived{0};
  std::string lastMethod, lastBody;
  auto end = [&](const httplib::Request& req, httplib::Response& res) {
    ++arrived;
    lastMethod = req.method;
    lastBody = req.body;
    res.set_content("end", "text/plain");
  };
  for (auto* m : {&mock, &other}) {
    m->server().Post("/end", end);
    m->server().Put("/end", end);
    m->server().Get("/end", end);
  }
  std::string toOtherHost, toOtherPort;  // known once the servers listen
  // /<status>/<target>: a redirect with that status to the target (0: this server's /end).
  auto redirect = [&](const httplib::Request& req, httplib::Response& res) {
    int status = std::stoi(req.matches[1]);
    int target = std::stoi(req.matches[2]);
    res.set_redirect(target == 0 ? "/end" : target == 1 ? toOtherHost : toOtherPort, status);
  };
  mock.server().Post(R"(/(\d+)/(\d))", redirect);
  mock.server().Put(R"(/(\d+)/(\d))", redirect);
  mock.server().Get(R"(/(\d+)/(\d))", redirect);
  mock.start();
  other.start();
  toOtherHost = mock.url("/end", "localhost");
  toOtherPort = other.url("/end");

  struct Case {
    const char* name;
    std::string method;
    int status, target;
    bool body, followed;
    std::string arrivedAs;  // method seen at the end, with the body when it came
  };
  // A 301 turns only a POST into a GET, so a PUT keeps its body and may not leave its origin. A
  // 303, or a 302 after a POST, drops the body and may go anywhere. A GET has no body to resend.
  const Case cases[] = {
      {"307 to the same origin", "POST", 307, 0, true, true, "POST refresh_token=secret"},
      {"308 to the same origin", "POST", 308, 0, true, true, "POST refresh_token=secret"},
      {"307 to another host", "POST", 307, 1, true, false, ""},
      {"308 to another port", "POST", 308, 2, true, false, ""},
      {"301 keeps a PUT's body: not to another host", "PUT", 301, 1, true, false, ""},
      {"303 drops the body: followed", "POST", 303, 1, true, true, "GET "},
      {"302 after a POST drops the body: followed", "POST", 302, 2, true, true, "GET "},
      {"307 of a GET carries no body: followed", "GET", 307, 1, false, true, "GET "},
  };
  for (const auto& c : cases) {
    arrived = 0;
    lastMethod.clear();
    lastBody.clear();
    HttpRequest r;
    r.Method = c.method;
    // For example "/307/1" answers 307 to the localhost name.
    r.URL = mock.url("/" + std::to_string(c.status) + "/" + std::to_string(c.target));
    if (c.body) r.Body = "refresh_token=secret";
    auto resp = httpSend({}, r);
    if (c.followed) {
      ASSERT_TRUE(resp) << c.name << ": " << resp.error().message();
      EXPECT_EQ(resp->Body, "end") << c.name;
      EXPECT_EQ(lastMethod + " " + lastBody, c.arrivedAs) << c.name;
    } else {
      ASSERT_FALSE(resp) << c.name << ": the body went to " << resp->FinalURL;
      EXPECT_EQ(resp.error().message(), "HTTP so‘rov bajarilmadi: so‘rov ma’lumoti boshqa serverga qayta yo‘naltirildi: " +
                                            (c.target == 1 ? toOtherHost : toOtherPort))
          << c.name;
      // arrived stays 0 because the refusal happens before the next hop is sent.
      EXPECT_EQ(arrived, 0) << c.name;
    }
  }
  // A multipart body is a body too.
  arrived = 0;
  // A Mime body counts under the resend rule just as Body does.
  HttpRequest form;
  form.Method = "POST";
  form.URL = mock.url("/307/1");
  form.Mime = {{"token", "secret", "", ""}};
  EXPECT_FALSE(httpSend({}, form));
  EXPECT_EQ(arrived, 0);
}

TEST(Http, OnlyHttpAndHttpsAddresses) {
  // Each address either lacks http or https or lacks a host; checkHttpRequest must reject the same
  // addresses that httpSend does.
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "dict://127.0.0.1/",
                          "ldap://127.0.0.1/", "javascript:alert(1)", "", "127.0.0.1/x", "http://"}) {
    HttpRequest r;
    r.URL = url;
    auto resp = httpSend({}, r);
    EXPECT_FALSE(resp) << url;
    EXPECT_FALSE(checkHttpRequest("GET", url)) << url;
  }
  // An upper-case scheme is accepted.
  EXPECT_TRUE(checkHttpRequest("GET", "HTTPS://example.com/a?b=c"));
  EXPECT_TRUE(checkHttpRequest("PATCH", "http://127.0.0.1:1/"));
  // A space, a CR LF or a parenthesis is not a token character.
  for (const char* method : {"", "GE T", "GET\r\nX: y", "P(ST"}) EXPECT_FALSE(checkHttpRequest(method, "http://127.0.0.1/")) << method;
}

TEST(Http, CancellationAbortsAStalledReplyAtOnce) {
  // Before the mock: its reply thread reads them until the mock stops.
  std::atomic<bool> released{false}, ended{false}, reached{false};
  MockHttpServer mock;
  mock.server().Get("/stall", [&](const httplib::Request&, httplib::Response& res) {
    reached = true;
    stall(res, released, ended);
  });
  mock.start();
  std::stop_source source;
  HttpRequest r;
  r.URL = mock.url("/stall");
  r.Stop = source.get_token();
  std::chrono::steady_clock::time_point cancelledAt;
  // Cancels from another thread once the stalled reply has started.
  std::thread canceller([&] {
    while (!reached) std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(100ms);  // mid-transfer: the first bytes have arrived
    cancelledAt = std::chrono::steady_clock::now();
    // request_stop runs the stop_callback, which wakes the poll in sendOnce.
    source.request_stop();
  });
  auto resp = httpSend({}, r);
  auto returned = std::chrono::steady_clock::now();
  canceller.join();
  ASSERT_FALSE(resp);
  EXPECT_TRUE(resp.error().is(ErrorKind::Cancelled));
  EXPECT_EQ(resp.error().message(), "Jarayon bekor qilindi");
  EXPECT_FALSE(ended);  // the reply was still stalled when the request gave up
  // Prints the latency for inspection; no bound on it is asserted.
  std::cout << "cancel latency: "
            << std::chrono::duration_cast<std::chrono::microseconds>(returned - cancelledAt).count() << " us\n";
  // Lets the stall thread finish, so the mock can stop quickly.
  released = true;

  // Sent after the cancellation: fails at once and never reaches the server.
  reached = false;
  // The token is still stopped, so httpSend fails before connecting and reached stays false.
  auto late = httpSend({}, r);
  ASSERT_FALSE(late);
  EXPECT_TRUE(late.error().is(ErrorKind::Cancelled));
  EXPECT_FALSE(reached);
}

TEST(Http, TimeOutIsAnErrorOfItsOwn) {
  std::atomic<bool> released{false}, ended{false};  // outlive the mock's reply thread
  MockHttpServer mock;
  mock.server().Get("/stall", [&](const httplib::Request&, httplib::Response& res) { stall(res, released, ended); });
  mock.start();
  HttpClient c;
  // The stall lasts far longer than 300 ms, so libcurl's time-out fires; the error must not read
  // as a cancellation.
  c.Timeout = 300ms;
  HttpRequest r;
  r.URL = mock.url("/stall");
  auto resp = httpSend(c, r);
  released = true;
  ASSERT_FALSE(resp);
  EXPECT_FALSE(resp.error().is(ErrorKind::Cancelled));
  // This text is shared by libcurl's time-out and by the deadline check between hops.
  EXPECT_NE(resp.error().message().find("vaqti tugadi"), std::string::npos) << resp.error().message();
}

// No server to reach is one cause for the user, whatever the service: a refused connection and
// a host name that does not resolve. A server that answers badly is not.
TEST(Http, AServerThatCannotBeReachedIsOffline) {
  HttpClient c;
  c.Timeout = 5s;
  // Port 1 refuses the connection and a name under .invalid does not resolve; both must map to
  // Offline.
  for (const char* url : {"http://127.0.0.1:1/", "http://dokvela-no-such-host.invalid/"}) {
    HttpRequest r;
    r.URL = url;
    auto resp = httpSend(c, r);
    ASSERT_FALSE(resp) << url;
    EXPECT_TRUE(resp.error().is(ErrorKind::Offline)) << url << ": " << resp.error().message();
  }
  MockHttpServer mock;
  // A 500 is a reply, returned with its status, not an error.
  mock.server().Get("/bad", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
  mock.start();
  HttpRequest r;
  r.URL = mock.url("/bad");
  auto resp = httpSend(c, r);
  ASSERT_TRUE(resp);
  EXPECT_EQ(resp->Status, 500);
}

// Every failed transfer has a kind: a line dropped before or during the reply is the connection,
// a proxy that asks for a login is neither the connection nor the service refusing.
TEST(Http, EveryFailedTransferHasItsKind) {
  HttpClient c;
  // Only a bound: each server answers at once, and a time-out would read as the connection too.
  c.Timeout = 60s;
  // Each raw server sends fixed bytes. The cases cover nothing at all, a body short of its
  // Content-Length, and a banner that is not HTTP.
  struct Case {
    const char* name;
    std::string answer;
    ErrorKind kind;
  } cases[] = {
      {"closed without a reply", "", ErrorKind::Offline},
      {"dropped within the body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nten bytes.", ErrorKind::Offline},
      {"no HTTP at all", "SSH-2.0-OpenSSH_9.2\r\n\r\n", ErrorKind::Refused},
  };
  for (const auto& k : cases) {
    RawServer server(k.answer);
    HttpRequest r;
    r.URL = server.url();
    auto resp = httpSend(c, r);
    ASSERT_FALSE(resp) << k.name;
    EXPECT_EQ(resp.error().Kind, k.kind) << k.name << ": " << resp.error().message();
  }

  const std::string proxyLogin =
      "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"ofis\"\r\n"
      "Content-Length: 0\r\n\r\n";
  RawServer proxy(proxyLogin);
  // An empty no_proxy sends every host through the proxy; libcurl reads these variables.
  ScopedEnv noExceptions("no_proxy", "");
  ScopedEnv plain("http_proxy", proxy.url());
  ScopedEnv secure("https_proxy", proxy.url());
  HttpRequest r;
  r.URL = "https://dokvela-proxy-test.invalid/";  // through the proxy's tunnel, refused with 407
  // https goes through a CONNECT tunnel, whose 407 reaches transportError as the connect code.
  auto tunnel = httpSend(c, r);
  ASSERT_FALSE(tunnel);
  EXPECT_EQ(tunnel.error().Kind, ErrorKind::ProxyAuth) << tunnel.error().message();
  r.URL = "http://dokvela-proxy-test.invalid/";  // a plain request: the proxy's reply is the reply
  auto plainReply = httpSend(c, r);
  ASSERT_TRUE(plainReply) << plainReply.error().message();
  EXPECT_EQ(plainReply->Status, 407);
  // httpStatusKind maps the plain 407 status to the same kind.
  EXPECT_EQ(httpStatusError("Xizmat HTTP %d xatosini qaytardi", *plainReply).Kind, ErrorKind::ProxyAuth);
}

// One error for a reply's status, whoever asked: each client's own text, the status and the
// reply's words in one line where the text has room for them.
TEST(Http, AStatusErrorNamesTheRequestAndQuotesTheReplyInOneLine) {
  // As the expected text shows, compact turns each CR and LF into a space and trims the ends.
  EXPECT_EQ(httpStatusError("upload HTTP %d: %s", 500, "  busy\r\nlater \n").message(), "upload HTTP 500: busy  later");
  // Without %s, the body is left out.
  EXPECT_EQ(httpStatusError("HTTP %d", 404, "not found").message(), "HTTP 404");
  EXPECT_EQ(httpStatusError("Xizmat HTTP %d xatosini qaytardi", 503, "x").message(), "Xizmat HTTP 503 xatosini qaytardi");
  EXPECT_EQ(httpStatusError("HTTP %d", 429, {}).Kind, ErrorKind::RateLimit);
  // Markers inside the body are copied, not expanded.
  EXPECT_EQ(httpStatusError("a HTTP %d: %s", 500, "100%d %s").message(), "a HTTP 500: 100%d %s");
  const std::string longBody(5000, 'x');
  // A long body appears as whatever compact makes of it; httpStatusError cuts nothing further.
  EXPECT_EQ(httpStatusError("a HTTP %d: %s", 500, longBody).message(), "a HTTP 500: " + compact(longBody));
  EXPECT_EQ(serviceReplyError("server xatosi", "bir\nikki").message(), "server xatosi: bir ikki");
  EXPECT_EQ(serviceReplyError("server xatosi", "bir\nikki").Kind, ErrorKind::Refused);
  // Empty words leave the text alone, with no trailing ": ".
  EXPECT_EQ(serviceReplyError("bo‘sh", "").message(), "bo‘sh");
}

// What a reply's status stands for, so that a client's error for it keeps the kind to the box.
TEST(Http, EachErrorStatusHasItsKind) {
  const std::pair<long, ErrorKind> cases[] = {
      {401, ErrorKind::Unauthorized}, {403, ErrorKind::Unauthorized}, {407, ErrorKind::ProxyAuth},
      {413, ErrorKind::TooLarge},     {429, ErrorKind::RateLimit},    {400, ErrorKind::Refused},
      {404, ErrorKind::Refused},      {500, ErrorKind::Refused},      {503, ErrorKind::Refused},
      {302, ErrorKind::Refused},
  };
  for (auto [status, kind] : cases) EXPECT_EQ(httpStatusKind(status), kind) << status;
}

TEST(Http, ResolveReachesTheMockUnderAHostNameAndCookiesStayWithTheirHost) {
  MockHttpServer mock;
  std::string host, cookies;
  mock.server().Get("/set", [&](const httplib::Request& req, httplib::Response& res) {
    host = req.get_header_value("Host");
    res.set_header("Set-Cookie", "_s=7; Path=/");
  });
  mock.server().Get("/echo", [&](const httplib::Request& req, httplib::Response&) {
    cookies = req.get_header_value("Cookie");
  });
  mock.start();
  const std::string port = std::to_string(mock.port());
  HttpClient c;
  c.Cookies = std::make_shared<HttpCookieJar>();
  // Both names map to loopback at the mock's port, so the Host header carries the real-looking
  // name.
  c.Resolve = {"www.site.test:" + port + ":127.0.0.1", "other.test:" + port + ":127.0.0.1"};
  HttpRequest r;
  r.URL = "http://www.site.test:" + port + "/set";
  ASSERT_TRUE(httpSend(c, r));
  EXPECT_EQ(host, "www.site.test:" + port);
  // Host matching folds case.
  EXPECT_EQ(c.Cookies->valueFor("WWW.site.test", "_s"), "7");
  // The cookie has no Domain attribute, so it is host-only: neither the parent domain nor a
  // subdomain gets it.
  EXPECT_EQ(c.Cookies->valueFor("site.test", "_s"), std::nullopt);
  EXPECT_EQ(c.Cookies->valueFor("a.www.site.test", "_s"), std::nullopt) << "a host-only cookie";
  // set makes a host-only cookie for exactly this name.
  ASSERT_TRUE(c.Cookies->set("www.site.test", "lang", "ru"));
  EXPECT_EQ(c.Cookies->valueFor("www.site.test", "lang"), "ru");
  r.URL = "http://other.test:" + port + "/echo";
  ASSERT_TRUE(httpSend(c, r));
  EXPECT_EQ(cookies, "") << "cookies of one host never go to another";
}

TEST(Http, CookieJarKeepsCookiesAcrossRequests) {
  MockHttpServer mock;
  std::string cookies;
  mock.server().Get("/set", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "session=abc123; Path=/");
  });
  mock.server().Get("/echo", [&](const httplib::Request& req, httplib::Response&) {
    cookies = req.get_header_value("Cookie");
  });
  mock.start();
  HttpClient c;
  c.Cookies = std::make_shared<HttpCookieJar>();
  HttpRequest r;
  r.URL = mock.url("/set");
  ASSERT_TRUE(httpSend(c, r));
  // value finds the cookie by its name alone.
  EXPECT_EQ(c.Cookies->value("session"), "abc123");
  // This is the host of the mock's address, so the next request carries the cookie.
  ASSERT_TRUE(c.Cookies->set("127.0.0.1", "lang", "ru"));
  r.URL = mock.url("/echo");
  ASSERT_TRUE(httpSend(c, r));
  EXPECT_NE(cookies.find("session=abc123"), std::string::npos) << cookies;
  EXPECT_NE(cookies.find("lang=ru"), std::string::npos) << cookies;

  HttpClient none;  // no jar: nothing kept
  // The earlier client's jar is not consulted.
  ASSERT_TRUE(httpSend(none, r));
  EXPECT_EQ(cookies, "");
}

TEST(Http, HttpsWithATestCA) {
  if (!MockHttpServer::tlsAvailable()) GTEST_SKIP() << "no TLS mocks in this build";
  MockHttpServer mock(true);
  mock.server().Get("/s", [](const httplib::Request&, httplib::Response& res) { res.set_content("secure", "text/plain"); });
  mock.start();
  HttpRequest r;
  r.URL = mock.url("/s");
  auto untrusted = httpSend({}, r);  // the system's store does not know the test CA
  ASSERT_FALSE(untrusted);
  // A failed certificate check maps to the TLS kind.
  EXPECT_EQ(untrusted.error().Kind, ErrorKind::TLS) << untrusted.error().message();
  HttpClient c;
  c.CAFile = mock.caFile();
  auto resp = httpSend(c, r);
  ASSERT_TRUE(resp) << resp.error().message();
  EXPECT_EQ(resp->Body, "secure");
  // The test expects the test CA's certificate to match the localhost name as well.
  r.URL = mock.url("/s", "localhost");
  EXPECT_TRUE(httpSend(c, r));
}

TEST(Http, RetryAfterForms) {
  std::time_t now = 784111777;  // Sun, 06 Nov 1994 08:49:37 GMT
  struct Case {
    const char* value;
    long long seconds;  // -1: none
  };
  // Digits trimmed of spaces are seconds. 0, a sign, words that are not a date, empty text and
  // more than nine digits give none. The three date forms name an instant 600 s after now, and an
  // instant at or before now gives none.
  for (Case k : {Case{"120", 120}, Case{" 30 ", 30}, Case{"1", 1}, Case{"0", -1}, Case{"-5", -1}, Case{"soon", -1},
                 Case{"", -1}, Case{"99999999999", -1},
                 Case{"Sun, 06 Nov 1994 08:59:37 GMT", 600},     // IMF-fixdate
                 Case{"Sunday, 06-Nov-94 08:59:37 GMT", 600},    // RFC 850
                 Case{"Sun Nov  6 08:59:37 1994", 600},          // asctime
                 Case{"Sun, 06 Nov 1994 08:49:37 GMT", -1},      // now: not in the future
                 Case{"Sat, 05 Nov 1994 08:49:37 GMT", -1}}) {
    auto got = parseRetryAfter(k.value, now);
    if (k.seconds < 0) {
      EXPECT_FALSE(got) << k.value;
    } else {
      ASSERT_TRUE(got) << k.value;
      EXPECT_EQ(got->count(), k.seconds) << k.value;
    }
  }
}
