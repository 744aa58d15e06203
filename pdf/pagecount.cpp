#include "pdf/pagecount.h"

#include <algorithm>
#include <string>

#include <zlib.h>

#include "core/base/fs.h"

namespace {

constexpr size_t headerWindow = 1024;
constexpr int64_t countLimit = 100000;
// An object stream holds a few hundred objects; the caps only stop a deflate bomb from
// filling memory or holding the UI thread, and leave real files untouched.
constexpr size_t streamInflateCap = 64u << 20;
constexpr size_t totalInflateCap = 512u << 20;

RE2::Options byteOptions() {
  RE2::Options o;
  o.set_encoding(RE2::Options::EncodingLatin1);
  o.set_log_errors(false);
  return o;
}

const RE2& objStmPattern() {
  static const RE2 re(R"(/Type\s*/ObjStm\b)", byteOptions());
  return re;
}

struct PageFigures {
  int64_t PageObjects{0};
  int64_t LargestCount{0};
};

// "/Count" numbers of any length: those of 100000 or more are ignored.
int64_t parseCount(re2::StringPiece digits) {
  size_t i = 0;
  while (i + 1 < digits.size() && digits[i] == '0') ++i;
  if (digits.size() - i > 6) return countLimit;
  int64_t n = 0;
  for (; i < digits.size(); ++i) n = n * 10 + (digits[i] - '0');
  return n;
}

void scan(std::string_view bytes, PageFigures& f) {
  re2::StringPiece in(bytes.data(), bytes.size());
  while (RE2::FindAndConsume(&in, pdfPagePattern())) ++f.PageObjects;
  in = re2::StringPiece(bytes.data(), bytes.size());
  re2::StringPiece digits;
  while (RE2::FindAndConsume(&in, pdfCountPattern(), &digits)) {
    int64_t n = parseCount(digits);
    if (n < countLimit) f.LargestCount = std::max(f.LargestCount, n);
  }
}

// Inflates a zlib stream that starts at data and ends wherever its own end marker says, at
// most cap bytes of output. What inflated before an error is kept.
std::string inflateFrom(std::string_view data, size_t cap) {
  std::string out;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return out;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(std::min<size_t>(data.size(), UINT32_MAX));
  char buf[64 * 1024];
  for (;;) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    int rc = inflate(&z, Z_NO_FLUSH);
    size_t got = sizeof buf - z.avail_out;
    out.append(buf, std::min(got, cap - out.size()));
    if (rc != Z_OK || out.size() >= cap || (got == 0 && z.avail_in == 0)) break;
  }
  inflateEnd(&z);
  return out;
}

// Where the data of the stream whose dictionary holds the match at pos begins, or npos when
// it has no stream keyword or is not FlateDecode.
size_t objectStreamData(std::string_view bytes, size_t pos) {
  size_t kw = pos;
  for (;;) {
    kw = bytes.find("stream", kw);
    if (kw == std::string_view::npos) return kw;
    if (kw < 3 || bytes.substr(kw - 3, 3) != "end") break;
    kw += 6;
  }
  size_t objStart = bytes.rfind("obj", pos);
  if (objStart == std::string_view::npos) objStart = 0;
  if (bytes.substr(objStart, kw - objStart).find("/FlateDecode") == std::string_view::npos) {
    return std::string_view::npos;
  }
  size_t data = kw + 6;
  if (bytes.substr(data, 2) == "\r\n") return data + 2;
  if (data < bytes.size() && (bytes[data] == '\n' || bytes[data] == '\r')) return data + 1;
  return data;
}

void scanObjectStreams(std::string_view bytes, PageFigures& f) {
  size_t budget = totalInflateCap;
  re2::StringPiece in(bytes.data(), bytes.size());
  while (budget > 0 && RE2::FindAndConsume(&in, objStmPattern())) {
    size_t pos = static_cast<size_t>(in.data() - bytes.data());
    size_t data = objectStreamData(bytes, pos);
    if (data == std::string_view::npos || data >= bytes.size()) continue;
    std::string inflated = inflateFrom(bytes.substr(data), std::min(streamInflateCap, budget));
    budget -= inflated.size();
    scan(inflated, f);
  }
}

}  // namespace

const RE2& pdfPagePattern() {
  static const RE2 re(R"(/Type\s*/Page\b)", byteOptions());
  return re;
}

const RE2& pdfCountPattern() {
  static const RE2 re(R"(/Count\s+([0-9]+)\b)", byteOptions());
  return re;
}

Result<int64_t> estimatePDFPageCountOf(std::string_view bytes) {
  std::string_view head = bytes.substr(0, std::min(bytes.size(), headerWindow));
  if (bytes.size() < 5 || head.find("%PDF-") == std::string_view::npos) {
    return fail("PDF sarlavhasi topilmadi");
  }
  PageFigures f;
  scan(bytes, f);
  scanObjectStreams(bytes, f);
  return std::max<int64_t>({f.PageObjects, f.LargestCount, 1});
}

Result<int64_t> estimatePDFPageCount(std::string_view path) {
  auto bytes = readFile(path);
  if (!bytes) return fail(bytes.error());
  return estimatePDFPageCountOf(*bytes);
}
