#include "pdf/pagecount.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <zlib.h>

#include "core/base/byte_regex.h"
#include "core/base/fs.h"
#include "pdf/pagecount_objects.h"

namespace {

constexpr size_t headerWindow = 1024;
constexpr int64_t countLimit = 100000;
// An object stream holds a few hundred objects; the caps only stop a deflate bomb from
// filling memory or holding the UI thread, and leave real files untouched.
constexpr size_t streamInflateCap = 64u << 20;
constexpr size_t totalInflateCap = 512u << 20;
constexpr size_t npos = std::string_view::npos;
// As many page trees as a file may have pages.
static_assert(PDFLastDefinitions::countEntriesCap == maxPDFPageCount);

struct PageFigures {
  // Page objects and the largest count outside any object definition, and what the objects
  // hold as they were defined last.
  int64_t LoosePages{0};
  int64_t LooseCount{0};
  PDFLastDefinitions Defined;
  bool tooMany() const { return LoosePages + Defined.pages() > maxPDFPageCount; }
};

// The patterns are matched by hand, byte by byte as RE2 reads them (\s is [\t\n\f\r ], \b an
// ASCII word boundary), so that every byte is looked at a bounded number of times however
// densely the matches come.
class Scanner {
 public:
  explicit Scanner(std::string_view s) : s_(s) {}

  // Counts into f, each match for the object definition it lies in (bounds tells where they
  // start and end), and calls onObjStm with the end of every "/Type\s*/ObjStm\b"; stops early
  // once there are more page objects than any file may have.
  template <class Bounds, class OnObjStm>
  void run(PageFigures& f, Bounds& bounds, OnObjStm&& onObjStm) {
    for (size_t i = 0; i < s_.size() && !f.tooMany();) {
      const void* hit = std::memchr(s_.data() + i, '/', s_.size() - i);
      if (!hit) break;
      const size_t p = static_cast<size_t>(static_cast<const char*>(hit) - s_.data());
      size_t end = p + 1;
      if (at(p, "/Type")) {
        // "/Type\s*/Page\b" or "/Type\s*/ObjStm\b"
        size_t q = skipSpaces(p + 5);
        if (at(q, "/Page") && boundary(q + 5)) {
          moveTo(p, bounds, f);
          if (open_) {
            page_ = true;
          } else {
            ++f.LoosePages;
          }
          end = q + 5;
        } else if (at(q, "/ObjStm") && boundary(q + 7)) {
          // The stream's objects stand after every definition before it.
          moveTo(p, bounds, f);
          onObjStm(q + 7);
          end = q + 7;
        }
      } else if (at(p, "/Count")) {
        // "/Count\s+([0-9]+)\b"
        size_t q = skipSpaces(p + 6);
        size_t r = q;
        while (r < s_.size() && pdfDigit(s_[r])) ++r;
        if (q > p + 6 && r > q && boundary(r)) {
          int64_t n = parseCount(s_.substr(q, r - q));
          if (n < countLimit) {
            moveTo(p, bounds, f);
            if (open_) {
              count_ = std::max(count_, n);
            } else {
              f.LooseCount = std::max(f.LooseCount, n);
            }
          }
          end = r;
        }
      }
      i = end;
    }
    // Definitions after the last match still replace earlier ones.
    moveTo(npos, bounds, f);
    if (!f.tooMany()) close(f);
  }

 private:
  // Ends and starts definitions up to pos.
  template <class Bounds>
  void moveTo(size_t pos, Bounds& bounds, PageFigures& f) {
    for (PDFBoundary b; !f.tooMany() && bounds.nextBefore(pos, b);) {
      close(f);
      if (b.starts) {
        open_ = true;
        num_ = b.num;
      }
    }
  }
  void close(PageFigures& f) {
    if (open_) f.Defined.define(num_, page_, count_);
    open_ = page_ = false;
    count_ = -1;
  }

  // A literal's length known at compile time lets the comparison inline: it runs at every '/'.
  template <size_t N>
  bool at(size_t p, const char (&lit)[N]) const {
    return p <= s_.size() && s_.size() - p >= N - 1 && std::memcmp(s_.data() + p, lit, N - 1) == 0;
  }
  bool boundary(size_t p) const { return p >= s_.size() || !pdfWordByte(s_[p]); }
  size_t skipSpaces(size_t p) const {
    while (p < s_.size() && pdfSpaceByte(s_[p])) ++p;
    return p;
  }
  // "/Count" numbers of any length: those of 100000 or more are ignored.
  static int64_t parseCount(std::string_view digits) {
    size_t i = 0;
    while (i + 1 < digits.size() && digits[i] == '0') ++i;
    if (digits.size() - i > 6) return countLimit;
    int64_t n = 0;
    for (; i < digits.size(); ++i) n = n * 10 + (digits[i] - '0');
    return n;
  }

  std::string_view s_;
  bool open_{false};
  uint64_t num_{0};
  bool page_{false};
  int64_t count_{-1};
};

// The last occurrence of a word that starts at or before a position, for positions that
// only grow: the text is searched once from start to end, however many questions are asked.
class LastOccurrence {
 public:
  LastOccurrence(std::string_view hay, std::string_view word) : hay_(hay), word_(word) {}
  size_t atOrBefore(size_t pos) {
    if (!started_) {
      next_ = hay_.find(word_);
      started_ = true;
    }
    while (next_ != npos && next_ <= pos) {
      last_ = next_;
      next_ = hay_.find(word_, next_ + 1);
    }
    return last_;
  }

 private:
  std::string_view hay_, word_;
  bool started_{false};
  size_t next_{npos};
  size_t last_{npos};
};

// The object streams of a file, met in file order. Each stream is inflated once, and each
// byte of the file is inflated at most once: a stream whose data lies inside one already
// inflated is no stream of its own.
class ObjectStreams {
 public:
  explicit ObjectStreams(std::string_view bytes)
      : bytes_(bytes), obj_(bytes, "obj"), flate_(bytes, "/FlateDecode"), first_(bytes, "/First") {}
  ~ObjectStreams() {
    if (zReady_) inflateEnd(&z_);
  }
  ObjectStreams(const ObjectStreams&) = delete;
  ObjectStreams& operator=(const ObjectStreams&) = delete;

  // The stream whose dictionary holds a "/Type /ObjStm" ending at pos: when it is
  // FlateDecode, its inflated content is scanned.
  void found(size_t pos, PageFigures& f) {
    if (budget_ == 0) return;
    size_t kw = keywordFrom(pos);
    if (kw == npos || kw == lastKeyword_) return;
    lastKeyword_ = kw;
    size_t objStart = obj_.atOrBefore(pos);
    if (objStart == npos) objStart = 0;
    // "/FlateDecode" between the object's start and the keyword.
    size_t flate = kw >= 12 ? flate_.atOrBefore(kw - 12) : npos;
    if (flate == npos || flate < objStart) return;
    size_t data = kw + 6;
    if (bytes_.substr(data, 2) == "\r\n") {
      data += 2;
    } else if (data < bytes_.size() && (bytes_[data] == '\n' || bytes_[data] == '\r')) {
      data += 1;
    }
    if (data >= bytes_.size() || data < inflatedUpTo_) return;
    const size_t first = firstObjectAt(objStart, kw);
    inflateAt(data, std::min(streamInflateCap, budget_));
    budget_ -= out_.size();
    PDFStreamBoundaries bounds(out_, first);
    Scanner(out_).run(f, bounds, [](size_t) {});
  }

 private:
  // The first "stream" keyword (not the end of an "endstream") at or after pos, npos for none.
  // Positions only grow, so a keyword found earlier answers until pos passes it.
  size_t keywordFrom(size_t pos) {
    if (keywordKnown_ && (keyword_ == npos || keyword_ >= pos)) return keyword_;
    size_t kw = pos;
    for (;;) {
      kw = bytes_.find("stream", kw);
      if (kw == npos || kw < 3 || bytes_.substr(kw - 3, 3) != "end") break;
      kw += 6;
    }
    keywordKnown_ = true;
    keyword_ = kw;
    return kw;
  }

  // The "/First n" of the dictionary between objStart and the keyword kw: where the stream's
  // first object starts. npos when there is none.
  size_t firstObjectAt(size_t objStart, size_t kw) {
    size_t at = kw >= 6 ? first_.atOrBefore(kw - 6) : npos;
    if (at == npos || at < objStart) return npos;
    size_t q = at + 6, r;
    while (q < kw && pdfSpaceByte(bytes_[q])) ++q;
    for (r = q; r < kw && r - q < maxPDFNumberDigits && pdfDigit(bytes_[r]); ++r) {}
    if (r == q || at + 6 == q || pdfWordByte(bytes_[r])) return npos;
    size_t n = 0;
    for (; q < r; ++q) n = n * 10 + size_t(bytes_[q] - '0');
    return n;
  }

  // Inflates the zlib stream that starts at data and ends wherever its own end marker says,
  // at most cap bytes of output, into out_. What inflated before an error is kept.
  void inflateAt(size_t data, size_t cap) {
    out_.clear();
    if (!zReady_) {
      z_ = z_stream{};
      if (inflateInit(&z_) != Z_OK) return;
      zReady_ = true;
    } else if (inflateReset(&z_) != Z_OK) {
      return;
    }
    const auto* start = reinterpret_cast<const Bytef*>(bytes_.data() + data);
    z_.next_in = const_cast<Bytef*>(start);
    z_.avail_in = static_cast<uInt>(std::min<size_t>(bytes_.size() - data, UINT32_MAX));
    char buf[64 * 1024];
    for (;;) {
      z_.next_out = reinterpret_cast<Bytef*>(buf);
      z_.avail_out = sizeof buf;
      int rc = inflate(&z_, Z_NO_FLUSH);
      size_t got = sizeof buf - z_.avail_out;
      out_.append(buf, std::min(got, cap - out_.size()));
      if (rc != Z_OK || out_.size() >= cap || (got == 0 && z_.avail_in == 0)) break;
    }
    inflatedUpTo_ = data + static_cast<size_t>(z_.next_in - start);
  }

  std::string_view bytes_;
  LastOccurrence obj_, flate_, first_;
  bool keywordKnown_{false};
  size_t keyword_{npos};
  size_t lastKeyword_{npos};
  size_t inflatedUpTo_{0};
  size_t budget_{totalInflateCap};
  z_stream z_{};
  bool zReady_{false};
  std::string out_;
};

}  // namespace

const RE2& pdfPagePattern() {
  static const RE2 re(R"(/Type\s*/Page\b)", byteRegexOptions());
  return re;
}

const RE2& pdfCountPattern() {
  static const RE2 re(R"(/Count\s+([0-9]+)\b)", byteRegexOptions());
  return re;
}

Result<int64_t> estimatePDFPageCountOf(std::string_view bytes) {
  std::string_view head = bytes.substr(0, std::min(bytes.size(), headerWindow));
  if (bytes.size() < 5 || head.find("%PDF-") == std::string_view::npos) {
    return fail("PDF sarlavhasi topilmadi");
  }
  PageFigures f;
  ObjectStreams streams(bytes);
  PDFFileBoundaries bounds(bytes);
  Scanner(bytes).run(f, bounds, [&](size_t end) {
    if (!f.tooMany()) streams.found(end, f);
  });
  if (f.tooMany()) return fail(std::string(tooManyPDFPagesMessage));
  return std::max<int64_t>({f.LoosePages + f.Defined.pages(), f.LooseCount, f.Defined.largestCount(), 1});
}

Result<int64_t> estimatePDFPageCount(std::string_view path) {
  auto bytes = readFile(path);
  if (!bytes) return fail(bytes.error());
  return estimatePDFPageCountOf(*bytes);
}
