#include "editor/textlayer.h"

#include <httplib.h>
#include <sodium.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <system_error>
#include <thread>

#include "core/base/clock.h"
#include "core/base/embedded.h"
#include "core/base/fs.h"
#include "core/base/json_decode.h"
#include "core/base/strings.h"
#include "editor/browser.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* scriptType = "application/javascript; charset=utf-8";

std::string_view asText(std::span<const unsigned char> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void replaceOnce(std::string& s, std::string_view what, std::string_view with) {
  if (const size_t at = s.find(what); at != std::string::npos) s.replace(at, what.size(), with);
}

// httplib's routes are regular expressions: a path matches only itself.
std::string exactly(std::string_view path) {
  std::string out;
  for (char c : path) {
    if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// When the connection a worker is running was accepted: httplib hands each connection to its
// pool right after the accept.
thread_local std::chrono::steady_clock::time_point connectionAccepted;

class AcceptStampingPool : public httplib::ThreadPool {
 public:
  using ThreadPool::ThreadPool;
  void enqueue(std::function<void()> fn) override {
    ThreadPool::enqueue([fn = std::move(fn), at = std::chrono::steady_clock::now()] {
      connectionAccepted = at;
      fn();
    });
  }
};

// Whether the socket has bytes (or its end) within the wait.
bool readableWithin(socket_t sock, std::chrono::milliseconds wait) {
#ifndef _WIN32
  if (sock >= FD_SETSIZE) return true;  // beyond select's reach: the read's own time-out bounds it
#endif
  fd_set fds;
  FD_ZERO(&fds);
  FD_SET(sock, &fds);
  timeval tv{};
  tv.tv_sec = static_cast<decltype(tv.tv_sec)>(wait.count() / 1000);
  tv.tv_usec = static_cast<decltype(tv.tv_usec)>(wait.count() % 1000 * 1000);
  // On an error the read that follows tells.
  return select(static_cast<int>(sock + 1), &fds, nullptr, nullptr, &tv) != 0;
}

// httplib's server, with one request per connection. Its head is read here first, within
// textLayerHeadLimit bytes and headTime from the accept: httplib parses a head (a Range header
// by a regular expression that recurses once per byte) before any handler can refuse it, and a
// worker waits for a head as long as its peer keeps sending. The rest is read through a stream
// that reads at most a fixed number of bytes and gives up once the run ends: no peer, however
// slowly it sends or reads, holds a connection (and with it the run) past the end by more than
// the socket's time-outs, and none makes the server hold more than the limit in memory.
class LoopbackServer : public httplib::Server {
 public:
  static constexpr size_t requestLimit = textLayerBodyLimit + 64 * 1024;  // the result and headers
  // A browser sends its head at once; no peer that trickles holds one of the pool's workers
  // (eight or more) longer.
  static constexpr std::chrono::milliseconds headTime{1000};

  LoopbackServer() {
    // Every wait of a connection on its peer ends within a second.
    set_read_timeout(1, 0);
    set_write_timeout(1, 0);
    new_task_queue = [] { return new AcceptStampingPool(CPPHTTPLIB_THREAD_POOL_COUNT); };
  }
  // From now on every connection ends at its next read or write (within a second).
  void end() { ending_ = true; }

 private:
  class Stream : public httplib::Stream {
   public:
    Stream(socket_t sock, const std::atomic<bool>& ending, std::string head)
        : sock_(sock), ending_(ending), head_(std::move(head)), left_(requestLimit - head_.size()) {}
    bool is_readable() const override { return !ending_; }
    bool is_writable() const override { return !ending_; }
    ssize_t read(char* ptr, size_t size) override {
      if (ending_) return -1;
      if (at_ < head_.size()) {
        const size_t n = std::min(size, head_.size() - at_);
        std::memcpy(ptr, head_.data() + at_, n);
        at_ += n;
        return static_cast<ssize_t>(n);
      }
      if (left_ == 0) return -1;
      // The socket's receive time-out (the server's read time-out) bounds the wait.
      const ssize_t n = httplib::detail::read_socket(sock_, ptr, std::min(size, left_), 0);
      if (n > 0) left_ -= static_cast<size_t>(n);
      return n;
    }
    ssize_t write(const char* ptr, size_t size) override {
      if (ending_) return -1;
      return httplib::detail::send_socket(sock_, ptr, size, 0);
    }
    // Nothing of the run reads the addresses.
    void get_remote_ip_and_port(std::string& ip, int& port) const override { unknownAddress(ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { unknownAddress(ip, port); }
    socket_t socket() const override { return sock_; }

   private:
    static void unknownAddress(std::string& ip, int& port) {
      ip.clear();
      port = 0;
    }
    socket_t sock_;
    const std::atomic<bool>& ending_;
    std::string head_;  // read before the stream was made, the start of a body with it
    size_t at_{0};
    size_t left_;
  };

  enum class Head { Complete, TooLong, Missing };

  // Reads the connection's bytes up to its head's blank line, into got. Past the deadline only
  // what has come already is read: a head that waited for a worker while it was busy counts.
  Head readHead(socket_t sock, std::string& got) const {
    using std::chrono::milliseconds;
    const auto deadline = connectionAccepted + headTime;
    char buf[1024];
    while (!ending_) {
      const auto left =
          std::max(std::chrono::ceil<milliseconds>(deadline - std::chrono::steady_clock::now()), milliseconds(0));
      if (!readableWithin(sock, std::min(left, milliseconds(1000)))) {
        if (left == milliseconds(0)) return Head::Missing;
        continue;
      }
      const size_t room = std::min(sizeof buf, textLayerHeadLimit - got.size());
      const ssize_t n = httplib::detail::read_socket(sock, buf, room, 0);
      if (n <= 0) return Head::Missing;
      const size_t from = got.size() < 3 ? 0 : got.size() - 3;
      got.append(buf, static_cast<size_t>(n));
      if (got.find("\r\n\r\n", from) != std::string::npos) return Head::Complete;
      if (got.size() == textLayerHeadLimit) return Head::TooLong;
    }
    return Head::Missing;
  }

  // A socket closed with bytes unread resets its connection, which may take the answer with it
  // before the peer reads it: what the peer still sends is read and dropped first, within 64 KiB
  // and only until the head's own deadline, so that a refused peer holds its worker no longer
  // than a head may take (one that waited for a worker past it, not at all).
  void discardRest(socket_t sock) const {
    const auto until = connectionAccepted + headTime;
    char buf[4096];
    for (size_t left = 64 * 1024; left > 0 && !ending_;) {
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (wait <= std::chrono::milliseconds(0) || !readableWithin(sock, wait)) return;
      const ssize_t n = httplib::detail::read_socket(sock, buf, std::min(sizeof buf, left), 0);
      if (n <= 0) return;
      left -= static_cast<size_t>(n);
    }
  }

  bool process_and_close_socket(socket_t sock) override {
    std::string head;
    bool ok = false;
    switch (readHead(sock, head)) {
      case Head::Complete: {
        Stream stream(sock, ending_, std::move(head));
        bool closed = false;
        ok = process_request(stream, true, closed, nullptr);
        break;
      }
      case Head::TooLong: {
        static constexpr std::string_view refusal =
            "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        httplib::detail::send_socket(sock, refusal.data(), refusal.size(), 0);
        discardRest(sock);
        break;
      }
      case Head::Missing: break;  // closed unanswered
    }
    httplib::detail::close_socket(sock);
    return ok;
  }

  std::atomic<bool> ending_{false};
};

// The declared length of a request's body; nullopt when it declares none (or not a number).
std::optional<uint64_t> declaredLength(const httplib::Request& req) {
  if (!req.has_header("Content-Length")) return std::nullopt;
  const std::string v = req.get_header_value("Content-Length");
  uint64_t n = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc{} || end != v.data() + v.size()) return std::nullopt;
  return n;
}

// An HTTP date (IMF-fixdate) of a Unix time in seconds.
std::string httpDate(int64_t unixSeconds) {
  using namespace std::chrono;
  static constexpr const char* dayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* monthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const sys_seconds t{seconds{unixSeconds}};
  const sys_days day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss hms{t - day};
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s, %02u %s %04d %02d:%02d:%02d GMT", dayNames[weekday(day).c_encoding()],
                unsigned(ymd.day()), monthNames[unsigned(ymd.month()) - 1], int(ymd.year()), int(hms.hours().count()),
                int(hms.minutes().count()), int(hms.seconds().count()));
  return buf;
}

// The PDF as a static file: byte ranges (by httplib), Last-Modified and If-Modified-Since.
void servePDF(const std::string& pdfPath, const httplib::Request& req, httplib::Response& res) {
  const auto stamp = fileStamp(pdfPath);
  auto file = std::make_shared<std::ifstream>(toPath(pdfPath), std::ios::binary);
  if (!stamp || !*file) {
    res.status = 404;
    return;
  }
  const std::string modified = httpDate(stamp->modifiedUnixNanos / 1'000'000'000);
  res.set_header("Last-Modified", modified);
  res.set_header("Accept-Ranges", "bytes");
  if (req.get_header_value("If-Modified-Since") == modified && !req.has_header("Range")) {
    res.status = 304;
    return;
  }
  const size_t size = static_cast<size_t>(stamp->size);
  for (const auto& [first, last] : req.ranges) {
    if (first >= 0 && static_cast<size_t>(first) >= size) {
      res.status = 416;
      res.set_header("Content-Range", "bytes */" + std::to_string(size));
      return;
    }
  }
  res.set_content_provider(size, "application/pdf", [file](size_t offset, size_t length, httplib::DataSink& sink) {
    char buf[1 << 16];
    file->clear();
    file->seekg(static_cast<std::streamoff>(offset));
    file->read(buf, static_cast<std::streamsize>(std::min(length, sizeof buf)));
    const auto got = file->gcount();
    if (got <= 0) return false;
    return sink.write(buf, static_cast<size_t>(got));
  });
}

void makeOpenFolder(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                           fs::perms::others_exec, ec);
}

// The browser's processes may let go of their files a moment after they were killed.
void removeFolder(const fs::path& dir) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (!ec && !fs::exists(dir, ec)) return;
    std::this_thread::sleep_for(50ms);
  }
}

// The threads of one run, ended in this order on every way out, a throw included (a std::thread
// still running at its end would end the process): the browser killed and waited for, the
// server's connections ended, the profile folder removed, the server stopped and waited for.
struct RunTeardown {
  LoopbackServer& server;
  std::thread serverThread, watcher;
  std::stop_source kill;
  fs::path profile;

  ~RunTeardown() {
    kill.request_stop();
    if (watcher.joinable()) watcher.join();
    // Whatever still talks to the server now is no page of this run: its connections wind down
    // while the profile folder is removed.
    server.end();
    if (!profile.empty()) removeFolder(profile);
    server.stop();
    if (serverThread.joinable()) serverThread.join();
  }
};

}  // namespace

std::string timeoutSecondsText(std::chrono::milliseconds t) {
  const auto ms = std::max<std::chrono::milliseconds::rep>(t.count(), 0);
  std::string text = std::to_string(ms / 1000);
  if (ms % 1000 != 0) {
    std::string decimals = std::to_string(1000 + ms % 1000).substr(1);
    while (decimals.back() == '0') decimals.pop_back();
    text += "," + decimals;
  }
  return text;
}

std::string textLayerTimeoutText(std::chrono::milliseconds t) {
  return "PDF.js matn qatlami " + timeoutSecondsText(t) + " soniyada tayyor bo‘lmadi";
}

void TextLayerReports::blocks(std::vector<pdfEditorTextBlock> b) {
  std::lock_guard lock(mu_);
  if (blocks_) return;
  blocks_ = std::move(b);
  ready_.notify_all();
}

void TextLayerReports::error(std::string text) {
  std::lock_guard lock(mu_);
  if (error_) return;
  error_ = std::move(text);
  ready_.notify_all();
}

void TextLayerReports::ended(std::optional<Error> failure, bool startFailed) {
  std::lock_guard lock(mu_);
  if (ended_) return;
  ended_ = true;
  endFailure_ = std::move(failure);
  startFailed_ = startFailed;
  ready_.notify_all();
}

Result<std::vector<pdfEditorTextBlock>> TextLayerReports::wait(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mu_);
  ready_.wait_for(lock, timeout, [&] { return blocks_ || error_ || ended_; });
  if (blocks_) return *blocks_;
  if (error_) return fail(*error_);
  if (ended_ && startFailed_) return fail(wrapError("PDF.js brauzerini ishga tushirib bo‘lmadi: %w", *endFailure_));
  if (ended_ && endFailure_) return fail(wrapError("PDF.js brauzeri: %w", *endFailure_));
  if (ended_) return fail("PDF.js brauzeri natijasiz yopildi");
  return fail(textLayerTimeoutText(timeout));
}

std::string textLayerToken() {
  const auto ns = unixNanos();
  unsigned char random[16];
  // Without random bits a token could be guessed: then there is none.
  if (sodium_init() < 0) return "";
  randombytes_buf(random, sizeof random);
  char hex[2 * sizeof random + 1];
  sodium_bin2hex(hex, sizeof hex, random, sizeof random);
  return base36(static_cast<uint64_t>(ns)) + hex;
}

std::vector<std::string> pdfjsBrowserArgs(std::string_view profileDir, std::string_view pageURL) {
  return {"--headless=new",
          "--disable-gpu",
          "--disable-extensions",
          "--disable-sync",
          "--disable-background-networking",
          "--no-first-run",
          "--no-default-browser-check",
          "--user-data-dir=" + std::string(profileDir),
          std::string(pageURL)};
}

TextLayerPaths textLayerPaths(std::string_view token) {
  const std::string dir = "/" + std::string(token) + "/";
  return {dir + "extract.html", dir + "pdf.min.js", dir + "pdf.worker.min.js", dir + "input.pdf", dir + "result"};
}

std::string textLayerHostPage(const TextLayerPaths& paths, int page) {
  std::string html(asText(embeddedFile("extract.html")));
  // String literals, also the script's address (a quoted attribute: the paths hold no quote).
  const auto literal = [](const std::string& s) { return nlohmann::json(s).dump(); };
  replaceOnce(html, "/*SCRIPT_PATH*/", literal(paths.script));
  replaceOnce(html, "/*WORKER_PATH*/", literal(paths.worker));
  replaceOnce(html, "/*PDF_PATH*/", literal(paths.pdf));
  replaceOnce(html, "/*RESULT_PATH*/", literal(paths.result));
  replaceOnce(html, "/*PAGE_NO*/", std::to_string(page));
  // Last, so that nothing in the script is taken for a placeholder.
  replaceOnce(html, "/*TEXTLAYER_BLOCKS*/", asText(embeddedFile("textlayer_blocks.js")));
  return html;
}

TextLayerPost decodeTextLayerPost(std::string_view body) {
  const auto reply = nlohmann::json::parse(body, nullptr, false);
  if (reply.is_discarded() || !(reply.is_object() || reply.is_null())) return {400, std::nullopt, "PDF.js natijasi JSON emas"};
  std::string error;
  decodeField(reply, "error", error);
  if (!trimSpace(error).empty()) return {204, std::nullopt, error};
  std::vector<pdfEditorTextBlock> blocks;
  decodeField(reply, "blocks", blocks);
  return {204, std::move(blocks), std::nullopt};
}

Result<std::vector<pdfEditorTextBlock>> extractPDFEditorTextLayer(const TextLayerEnv& env, const std::string& path,
                                                                  int page) {
  if (env.browser.empty()) return fail(std::string(textLayerNoBrowserText));

  LoopbackServer server;
  const int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) return fail(wrapError("PDF.js lokal serveri: %w", Error{"listen tcp 127.0.0.1:0: port ochilmadi"}));

  const std::string token = textLayerToken();
  if (token.empty()) return fail(wrapError("PDF.js lokal serveri: %w", Error{"tasodifiy token olinmadi"}));
  const TextLayerPaths paths = textLayerPaths(token);
  const std::string hostPage = textLayerHostPage(paths, page);
  const std::string ownHost = "127.0.0.1:" + std::to_string(port);
  TextLayerReports reports;

  // Every request is answered here, before httplib reads any body, except a POST of the result
  // within its limit, which goes on to the result handler below.
  server.set_pre_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
    using Answer = httplib::Server::HandlerResponse;
    // A page elsewhere can reach the loopback through a name of its own (DNS rebinding); its
    // requests carry that name, not the listener's address.
    if (req.get_header_value("Host") != ownHost) {
      res.status = 403;
    } else if (req.path == paths.result) {
      if (req.method != "POST") {
        res.status = 405;
      } else if (const auto n = declaredLength(req); n && *n > textLayerBodyLimit) {
        reports.error("PDF.js natijasi juda katta");
        res.status = 413;
      } else {
        return Answer::Unhandled;
      }
    } else if (req.path == paths.page) {
      res.set_content(hostPage, "text/html; charset=utf-8");
    } else if (req.path == paths.script || req.path == paths.worker) {
      const std::string_view s = asText(embeddedFile(req.path == paths.script ? "pdf.min.js" : "pdf.worker.min.js"));
      res.set_content(s.data(), s.size(), scriptType);
    } else if (req.path == paths.pdf) {
      servePDF(path, req, res);
    } else {
      res.status = 404;
    }
    return Answer::Handled;
  });
  server.Post(exactly(paths.result), [&reports](const httplib::Request&, httplib::Response& res,
                                                 const httplib::ContentReader& reader) {
    std::string body;
    bool tooLong = false;
    const bool read = reader([&](const char* data, size_t n) {
      tooLong = n > textLayerBodyLimit - body.size();
      if (!tooLong) body.append(data, n);
      return !tooLong;
    });
    if (tooLong) {
      reports.error("PDF.js natijasi juda katta");
      res.status = 413;
      return;
    }
    if (!read) {
      reports.error("PDF.js natijasini o‘qib bo‘lmadi");
      res.status = 400;
      return;
    }
    TextLayerPost post = decodeTextLayerPost(body);
    if (post.error) reports.error(std::move(*post.error));
    if (post.blocks) reports.blocks(std::move(*post.blocks));
    res.status = post.status;
  });

  // A throw in a thread of the run ends the wait; it is thrown again once the run is torn down.
  std::exception_ptr serverThrew, watcherThrew;
  std::atomic<bool> serverEnded{false};
  std::optional<Result<std::vector<pdfEditorTextBlock>>> result;
  {
    RunTeardown run{server, {}, {}, {}, {}};
    run.serverThread = std::thread([&] {
      try {
        server.listen_after_bind();
      } catch (...) {
        serverThrew = std::current_exception();
        reports.ended(std::nullopt, false);
      }
      serverEnded = true;
    });
    // A stop before the server runs would be lost, and the join of the teardown would never return.
    while (!server.is_running() && !serverEnded) std::this_thread::sleep_for(1ms);

    run.profile =
        toPath(env.tempDir.empty() ? userTempDir() : env.tempDir) / "Dokvela" / "pdfjs_browser" / toPath(token);
    makeOpenFolder(run.profile);
    const std::string pageURL = "http://" + ownHost + paths.page;

    // The browser runs until it ends or is killed (the stop); killing takes what it started along.
    // pageURL is copied: the locals of this block go before the teardown joins the thread.
    run.watcher = std::thread([&, pageURL] {
      try {
        const ProcessRun browser{env.browser, pdfjsBrowserArgs(pathString(run.profile), pageURL), 0ms,
                                 run.kill.get_token()};
        auto r = env.run ? env.run(browser) : runProcess(browser);
        if (!r) {
          // Without a time-out of the run, its errors are a failed start or the kill of the teardown.
          if (!r.error().is(ErrorKind::Cancelled)) reports.ended(r.error(), true);
        } else if (r->ExitCode != 0) {
          reports.ended(Error{"exit status " + std::to_string(r->ExitCode)}, false);
        } else {
          reports.ended(std::nullopt, false);
        }
      } catch (...) {
        watcherThrew = std::current_exception();
        reports.ended(std::nullopt, false);
      }
    });

    result = reports.wait(env.timeout);
  }
  if (serverThrew) std::rethrow_exception(serverThrew);
  if (watcherThrew) std::rethrow_exception(watcherThrew);
  return std::move(*result);
}

Result<std::vector<pdfEditorTextBlock>> extractPDFEditorTextLayerEdge(const std::string& path, int page) {
  return extractPDFEditorTextLayer(TextLayerEnv{findPDFJSBrowser(), {}, 12000ms, {}}, path, page);
}
