// The OCR upload (a multipart form streamed from the file while it is sent) and the identity
// session of the OCR service.
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/base/json_decode.h"
#include "core/base/path.h"
#include "core/base/strings.h"
#include "core/base/work.h"
#include "text/services.h"
#include "text/services_settings.h"

namespace {

// A bounded pipe between the form writer (its own thread) and the request's body reader.
// Closing the reading end makes every later write fail, which stops the writer.
class BodyPipe {
 public:
  // False once the reader has closed.
  bool write(std::string_view data) {
    // Blocks until there is room or the reader is gone, then appends only what fits, so buf_ never
    // exceeds capacity. Example: a 64 KiB chunk with 200 KiB queued appends 56 KiB and waits for
    // the reader to drain the rest.
    std::unique_lock lock(mu_);
    while (!data.empty()) {
      cv_.wait(lock, [&] { return readerClosed_ || buf_.size() < capacity; });
      if (readerClosed_) return false;
      size_t n = std::min(data.size(), capacity - buf_.size());
      buf_.append(data.substr(0, n));
      data.remove_prefix(n);
      // Wakes a reader waiting in read for data.
      cv_.notify_all();
    }
    return true;
  }
  // Marks the end of the body. With err set, the reader's last read fails with it instead of
  // returning 0, the end of the stream.
  void closeWrite(std::optional<Error> err) {
    std::lock_guard lock(mu_);
    writerClosed_ = true;
    err_ = std::move(err);
    cv_.notify_all();
  }
  // Waits for data, the writer's close or a stop of ctx. It returns up to max bytes, 0 at a clean
  // end, or the writer's error, and it wakes a writer that is waiting for room.
  Result<size_t> read(char* out, size_t max, std::stop_token stop) {
    std::unique_lock lock(mu_);
    // The stop_token overload returns the predicate's value, false only when a stop came while
    // there was still nothing to read.
    if (!cv_.wait(lock, stop, [&] { return !buf_.empty() || writerClosed_; })) return fail(cancelledError());
    if (buf_.empty()) {
      if (err_) return fail(*err_);
      return size_t{0};
    }
    size_t n = std::min(max, buf_.size());
    std::copy_n(buf_.data(), n, out);
    buf_.erase(0, n);
    cv_.notify_all();
    return n;
  }
  // Wakes a writer blocked for room; its write then returns false and it stops.
  void closeRead() {
    std::lock_guard lock(mu_);
    readerClosed_ = true;
    cv_.notify_all();
  }

 private:
  static constexpr size_t capacity = 256 << 10;
  std::mutex mu_;
  // condition_variable_any is needed for the wait that also takes a stop_token.
  std::condition_variable_any cv_;
  std::string buf_;
  bool writerClosed_{false}, readerClosed_{false};
  std::optional<Error> err_;
};

// A MIME token character: printable ASCII except space and the listed separators.
bool isTokenChar(unsigned char c) {
  static constexpr std::string_view special = "()<>@,;:\\\"/[]?=";
  return c > 0x20 && c < 0x7F && special.find(char(c)) == std::string_view::npos;
}

// 30 lowercase hex characters drawn from random_device; the same boundary opens both parts and
// closes the form.
std::string randomBoundary() {
  std::random_device rd;
  static constexpr char hex[] = "0123456789abcdef";
  std::string b;
  for (int i = 0; i < 30; ++i) b += hex[rd() % 16];
  return b;
}

std::string ocrSetting(std::string_view key) {
  std::string v(trimSpace(endpoint(key)));
  while (!v.empty() && v.back() == '/') v.pop_back();
  return v;
}

}  // namespace

// The upload host is checked first, then the sign-up base, token base and key; the OCR origin is
// not required.
Status ocrConfigured() {
  if (ocrSetting(keyOCRUploadHost).empty()) return fail("OCR xizmati manzili sozlanmagan", ErrorKind::NotConfigured);
  for (std::string_view key : {keyOCRSignUpBase, keyOCRTokenBase, keyOCRAPIKey})
    if (ocrSetting(key).empty()) return fail("OCR avtorizatsiya xizmati sozlanmagan", ErrorKind::NotConfigured);
  return {};
}

// Any byte outside 0x20..0x7E other than tab selects the extended form, where every byte that is
// not a token character, or is one of * ' %, becomes %XX. A space is %20 and each byte of a UTF-8
// letter is encoded on its own.
std::string mimeParameter(std::string_view name, std::string_view value) {
  bool printable = std::all_of(value.begin(), value.end(), [](char ch) {
    auto c = static_cast<unsigned char>(ch);
    return (c >= 0x20 && c <= 0x7E) || c == '\t';
  });
  if (!printable) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out = std::string(name) + "*=utf-8''";
    for (char ch : value) {
      auto c = static_cast<unsigned char>(ch);
      if (isTokenChar(c) && c != '*' && c != '\'' && c != '%') {
        out += ch;
      } else {
        out += '%';
        out += hex[c >> 4];
        out += hex[c & 15];
      }
    }
    return out;
  }
  // An empty value is not a token, so it is written as a quoted "".
  if (!value.empty() && std::all_of(value.begin(), value.end(), [](char c) { return isTokenChar(c); }))
    return std::string(name) + "=" + std::string(value);
  std::string out = std::string(name) + "=\"";
  for (char c : value) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The file name comes before name=file; the part's bytes follow the blank line.
std::string ocrFormHead(std::string_view boundary, std::string_view fileName) {
  return "--" + std::string(boundary) + "\r\nContent-Disposition: form-data; " + mimeParameter("filename", fileName) +
         "; " + mimeParameter("name", "file") + "\r\nContent-Type: application/pdf\r\n\r\n";
}

// The leading CRLF ends the file's bytes before the lang field, and the final boundary ends with
// "--".
std::string ocrFormTail(std::string_view boundary) {
  std::string b(boundary);
  return "\r\n--" + b + "\r\nContent-Disposition: form-data; name=lang\r\n\r\nuz\r\n--" + b + "--\r\n";
}

// All local checks (open, size, limit, PDF magic, address, trust) come before any network traffic.
// A file of exactly OCRFileLimit bytes passes because the test is strict.
Result<std::string> ServiceClient::OCR(std::stop_token ctx, const std::string& path) const {
  std::ifstream file(toPath(path), std::ios::binary);
  if (!file) return fail("Faylni ochib bo‘lmadi: " + path);
  std::error_code ec;
  auto size = std::filesystem::file_size(toPath(path), ec);
  if (ec) return fail("Fayl hajmini o‘qib bo‘lmadi: " + path);
  if (size > OCRFileLimit) return fail("OCR uchun fayl 50 MB dan oshmasin");
  char magic[5] = {};
  if (!file.read(magic, 5) || std::string_view(magic, 5) != "%PDF-") return fail("OCR uchun haqiqiy PDF faylini tanlang");
  // Rewinds past the magic so the writer sends the file from its first byte.
  file.seekg(0);
  if (OCRURL.empty()) return fail("OCR xizmati manzili sozlanmagan", ErrorKind::NotConfigured);
  if (!serviceAddressTrusted(OCRURL)) return fail("OCR tokeni faqat https manziliga yuboriladi");

  std::string boundary = randomBoundary();
  std::string origin = ocrSetting(keyOCROrigin);
  HttpRequest r;
  r.Method = "POST";
  r.URL = OCRURL;
  r.Stop = ctx;
  r.Headers = {{"Content-Type", "multipart/form-data; boundary=" + boundary},
               {"Authorization", OCRToken},
               {"Origin", origin},
               {"Referer", origin + "/"},
               {"Accept", "application/json"}};
  BodyPipe pipe;
  std::string name = pathBaseName(path);
  // The writer takes pipe, file and boundary by reference, which holds only because JoinWriter
  // joins it before they go out of scope. It sends the head, 64 KiB chunks and the tail.
  std::thread writer([&pipe, &file, &boundary, name] {
    try {
      if (!pipe.write(ocrFormHead(boundary, name))) return pipe.closeWrite(std::nullopt);
      std::string chunk(64 << 10, '\0');
      // A last short read sets eof but still has bytes in gcount, so they are sent before the loop
      // ends.
      while (file) {
        file.read(chunk.data(), std::streamsize(chunk.size()));
        auto got = static_cast<size_t>(file.gcount());
        if (got && !pipe.write(std::string_view(chunk.data(), got))) return pipe.closeWrite(std::nullopt);
      }
      // Leaving the loop without eof means a read error; the reader receives it and the request
      // fails.
      if (!file.eof()) return pipe.closeWrite(Error{"Faylni o‘qib bo‘lmadi: " + name});
      pipe.write(ocrFormTail(boundary));
      pipe.closeWrite(std::nullopt);
    } catch (...) {
      pipe.closeWrite(exceptionError(std::current_exception()));
    }
  });
  // On every way out, also when the request throws: the reading end is closed first, which stops
  // a writer waiting for room, and the writer is joined before the pipe and the file go.
  struct JoinWriter {
    BodyPipe& pipe;
    std::thread& writer;
    // closeRead must come before join: a writer blocked on a full pipe would otherwise never
    // return.
    ~JoinWriter() {
      pipe.closeRead();
      writer.join();
    }
  } joinWriter{pipe, writer};
  // The request pulls its body through the pipe; ctx lets a read that is waiting end as cancelled.
  r.BodyStream = [&pipe, ctx](char* buf, size_t max) { return pipe.read(buf, max, ctx); };
  auto body = request(std::move(r));
  if (!body) return fail(body.error());

  auto v = parseReplyJSON(*body);
  if (v.is_discarded()) return fail("OCR xizmati JSON qaytarmadi", ErrorKind::Refused);
  auto text = extractServiceText(v);
  if (!text) return fail("OCR javobida matn topilmadi", ErrorKind::Refused);
  return *text;
}

// Sign-up replies use camelCase keys and refresh replies snake_case; both tokens must be
// non-empty, so a reply with the wrong style of keys fails with the session error.
Result<OCRSessionTokens> parseOCRSession(std::string_view body, bool refreshed) {
  auto v = parseReplyJSON(body);
  if (v.is_discarded() || !v.is_object()) return fail("OCR avtorizatsiya javobi noto‘g‘ri", ErrorKind::Refused);
  OCRSessionTokens t;
  decodeField(v, refreshed ? "id_token" : "idToken", t.IDToken);
  decodeField(v, refreshed ? "refresh_token" : "refreshToken", t.RefreshToken);
  if (t.IDToken.empty() || t.RefreshToken.empty()) return fail("OCR sessiyasi yaratilmadi", ErrorKind::Refused);
  return t;
}

// A non-empty refresh token selects the token base with a form body; an empty one selects the
// sign-up base with a JSON body. The key is URL-escaped into the query.
Result<OCRSessionTokens> ServiceClient::OCRSession(std::stop_token ctx, const std::string& refreshToken) const {
  bool refresh = !refreshToken.empty();
  std::string base = ocrSetting(refresh ? keyOCRTokenBase : keyOCRSignUpBase);
  std::string key(trimSpace(endpoint(keyOCRAPIKey)));
  if (base.empty() || key.empty()) return fail("OCR avtorizatsiya xizmati sozlanmagan", ErrorKind::NotConfigured);
  // The key travels in the URL, so the address must pass the trust check before any request is
  // built.
  if (!serviceAddressTrusted(base)) return fail("OCR avtorizatsiya kaliti faqat https manziliga yuboriladi");
  std::string origin = ocrSetting(keyOCROrigin);
  HttpRequest r;
  r.Method = "POST";
  r.URL = base + (refresh ? "/v1/token" : "/v1/accounts:signUp") + "?key=" + urlEscape(key);
  r.Stop = std::move(ctx);
  if (refresh) {
    r.Body = urlEncodedForm({{"grant_type", "refresh_token"}, {"refresh_token", refreshToken}});
    r.Headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  } else {
    r.Body = R"({"returnSecureToken":true})";
    r.Headers.emplace_back("Content-Type", "application/json");
  }
  r.Headers.emplace_back("Origin", origin);
  r.Headers.emplace_back("Referer", origin + "/");
  auto body = request(std::move(r));
  if (!body) return fail(body.error());
  return parseOCRSession(*body, refresh);
}
