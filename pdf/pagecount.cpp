#include "pdf/pagecount.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include <zlib.h>

#include "core/base/byte_regex.h"
#include "core/base/fs.h"

namespace {

constexpr size_t headerWindow = 1024;
constexpr int64_t countLimit = 100000;
// An object stream holds a few hundred objects; the caps only stop a deflate bomb from
// filling memory or holding the UI thread, and leave real files untouched.
constexpr size_t streamInflateCap = 64u << 20;
constexpr size_t totalInflateCap = 512u << 20;
constexpr size_t npos = std::string_view::npos;

struct PageFigures {
  // Page objects seen outside any object definition plus objects whose latest definition is a
  // page, and the largest count seen outside any object definition.
  int64_t PageObjects{0};
  int64_t LargestCount{0};
  bool tooMany() const { return PageObjects > maxPDFPageCount; }
};

// The patterns are matched by hand, byte by byte as RE2 reads them (\s is [\t\n\f\r ], \b an
// ASCII word boundary), so that every byte is looked at a bounded number of times however
// densely the matches come.
bool pdfSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool isWord(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr size_t maxNumberDigits = 10;

// What the latest definition of each object number holds. An update saved in place writes a
// changed object again under its old number, and only its last definition is the file's.
// Only numbers whose latest definition holds a match are kept: those holding a page are
// bounded by the page limit, those holding only a count by countEntriesCap, beyond which
// every count seen is believed, as if no object had been defined again.
class Objects {
 public:
  // A definition of num has ended; count is its largest count, -1 for none.
  void define(uint64_t num, bool page, int64_t count, PageFigures& f) {
    everCount_ = std::max(everCount_, count);
    if (auto it = held_.find(num); it != held_.end()) {
      if (it->second.page) --f.PageObjects;
      if (it->second.count >= 0) --countsHeld_;
      if (page || count >= 0) {
        it->second = {page, count};
        if (count >= 0) ++countsHeld_;
      } else {
        held_.erase(it);
      }
    } else if (page || count >= 0) {
      if (count >= 0 && countsHeld_ >= countEntriesCap) {
        countsOverflowed_ = true;
        count = -1;
      }
      if (page || count >= 0) {
        held_.emplace(num, Held{page, count});
        if (count >= 0) ++countsHeld_;
      }
    }
    if (page) ++f.PageObjects;
  }

  int64_t largestCount() const {
    if (countsOverflowed_) return everCount_;
    int64_t largest = 0;
    for (const auto& [num, held] : held_) largest = std::max(largest, held.count);
    return largest;
  }

 private:
  struct Held {
    bool page;
    int64_t count;
  };
  static constexpr size_t countEntriesCap = maxPDFPageCount;

  std::unordered_map<uint64_t, Held> held_;
  size_t countsHeld_{0};
  int64_t everCount_{0};
  bool countsOverflowed_{false};
};

// Where an object definition starts (with its number) or ends.
struct Boundary {
  bool starts;
  uint64_t num;
};

// The definitions in a file's own bytes: "num gen obj" starts one, "endobj" ends it.
class FileBoundaries {
 public:
  explicit FileBoundaries(std::string_view s) : s_(s) {}

  // The next boundary whose keyword starts before pos, if any; positions only grow. The search
  // reads at most readAhead bytes past pos, so a scan that stops early reads little further.
  bool nextBefore(size_t pos, Boundary& b) {
    const size_t limit = std::min(pos, s_.size());
    for (;;) {
      if (hit_ == npos && searched_ < limit) {
        const size_t end = std::min(s_.size(), std::max(limit, searched_ + readAhead) + 2);
        hit_ = findKeyword(searched_, end);
        // No keyword starts before searched_ unless it is hit_.
        searched_ = hit_ != npos ? hit_ : end == s_.size() ? end : end - 2;
      }
      if (hit_ == npos || hit_ >= pos) return false;
      const size_t h = hit_;
      hit_ = npos;
      searched_ = h + 3;
      if (h + 3 < s_.size() && isWord(s_[h + 3])) continue;
      if (h >= 3 && s_.compare(h - 3, 3, "end") == 0) {
        b = {false, 0};
        return true;
      }
      if (headerNumber(h, b.num)) {
        b.starts = true;
        return true;
      }
    }
  }

 private:
  // The first "obj" inside [from, end), npos for none. Found by its rare last letter: the
  // names the patterns match have none.
  size_t findKeyword(size_t from, size_t end) const {
    for (size_t j = from + 2; j < end;) {
      const void* hit = std::memchr(s_.data() + j, 'j', end - j);
      if (!hit) break;
      j = static_cast<size_t>(static_cast<const char*>(hit) - s_.data());
      if (s_[j - 2] == 'o' && s_[j - 1] == 'b') return j - 2;
      ++j;
    }
    return npos;
  }

  // "num gen obj" ending with the "obj" at h. The bytes looked at are blanks and digits right
  // before h, never another keyword's, so each byte is looked at once.
  bool headerNumber(size_t h, uint64_t& num) const {
    size_t j = h;
    if (!skipBlanksBack(j) || !digitsBack(j)) return false;
    if (!skipBlanksBack(j)) return false;
    const size_t end = j;
    if (!digitsBack(j)) return false;
    num = 0;
    for (size_t k = j; k < end; ++k) num = num * 10 + uint64_t(s_[k] - '0');
    return true;
  }
  bool skipBlanksBack(size_t& j) const {
    const size_t from = j;
    while (j > 0 && pdfSpace(s_[j - 1])) --j;
    return j < from;
  }
  // A whole number of at most maxNumberDigits digits ending at j.
  bool digitsBack(size_t& j) const {
    const size_t from = j;
    while (j > 0 && from - j <= maxNumberDigits && isDigit(s_[j - 1])) --j;
    return j < from && from - j <= maxNumberDigits;
  }

  static constexpr size_t readAhead = 64 * 1024;

  std::string_view s_;
  size_t searched_{0};
  size_t hit_{npos};
};

// The definitions in an object stream's content: its header's pairs "num offset", each object
// starting at first + offset. A stream whose header cannot be read defines nothing, and its
// matches count as if outside any object.
class StreamBoundaries {
 public:
  StreamBoundaries(std::string_view s, size_t first) : s_(s), first_(first) {}

  bool nextBefore(size_t pos, Boundary& b) {
    if (!pending_ && !readPair()) return false;
    if (start_ > pos) return false;
    pending_ = false;
    b = {true, num_};
    return true;
  }

 private:
  bool readPair() {
    if (done_) return false;
    uint64_t offset = 0;
    if (!number(num_) || !number(offset) || first_ > s_.size() || offset > s_.size() - first_) {
      done_ = true;
      return false;
    }
    start_ = first_ + static_cast<size_t>(offset);
    pending_ = true;
    return true;
  }
  // The next number of the header, before first.
  bool number(uint64_t& n) {
    while (at_ < first_ && at_ < s_.size() && pdfSpace(s_[at_])) ++at_;
    const size_t from = at_;
    n = 0;
    while (at_ < first_ && at_ < s_.size() && isDigit(s_[at_]) && at_ - from < maxNumberDigits) {
      n = n * 10 + uint64_t(s_[at_++] - '0');
    }
    return at_ > from && (at_ >= s_.size() || !isDigit(s_[at_]));
  }

  std::string_view s_;
  size_t first_;
  size_t at_{0};
  uint64_t num_{0};
  size_t start_{0};
  bool pending_{false};
  bool done_{false};
};

class Scanner {
 public:
  Scanner(std::string_view s, Objects& objects) : s_(s), objects_(objects) {}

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
            ++f.PageObjects;
          }
          end = q + 5;
        } else if (at(q, "/ObjStm") && boundary(q + 7)) {
          onObjStm(q + 7);
          end = q + 7;
        }
      } else if (at(p, "/Count")) {
        // "/Count\s+([0-9]+)\b"
        size_t q = skipSpaces(p + 6);
        size_t r = q;
        while (r < s_.size() && isDigit(s_[r])) ++r;
        if (q > p + 6 && r > q && boundary(r)) {
          int64_t n = parseCount(s_.substr(q, r - q));
          if (n < countLimit) {
            moveTo(p, bounds, f);
            if (open_) {
              count_ = std::max(count_, n);
            } else {
              f.LargestCount = std::max(f.LargestCount, n);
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
    for (Boundary b; !f.tooMany() && bounds.nextBefore(pos, b);) {
      close(f);
      if (b.starts) {
        open_ = true;
        num_ = b.num;
      }
    }
  }
  void close(PageFigures& f) {
    if (open_) objects_.define(num_, page_, count_, f);
    open_ = page_ = false;
    count_ = -1;
  }

  // A literal's length known at compile time lets the comparison inline: it runs at every '/'.
  template <size_t N>
  bool at(size_t p, const char (&lit)[N]) const {
    return p <= s_.size() && s_.size() - p >= N - 1 && std::memcmp(s_.data() + p, lit, N - 1) == 0;
  }
  bool boundary(size_t p) const { return p >= s_.size() || !isWord(s_[p]); }
  size_t skipSpaces(size_t p) const {
    while (p < s_.size() && pdfSpace(s_[p])) ++p;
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
  Objects& objects_;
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
  ObjectStreams(std::string_view bytes, Objects& objects)
      : bytes_(bytes), objects_(objects), obj_(bytes, "obj"), flate_(bytes, "/FlateDecode"), first_(bytes, "/First") {}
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
    StreamBoundaries bounds(out_, first);
    Scanner(out_, objects_).run(f, bounds, [](size_t) {});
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
    while (q < kw && pdfSpace(bytes_[q])) ++q;
    for (r = q; r < kw && r - q < maxNumberDigits && isDigit(bytes_[r]); ++r) {}
    if (r == q || at + 6 == q || isWord(bytes_[r])) return npos;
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
  Objects& objects_;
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
  Objects objects;
  ObjectStreams streams(bytes, objects);
  FileBoundaries bounds(bytes);
  Scanner(bytes, objects).run(f, bounds, [&](size_t end) {
    if (!f.tooMany()) streams.found(end, f);
  });
  if (f.tooMany()) return fail(std::string(tooManyPDFPagesMessage));
  return std::max<int64_t>({f.PageObjects, f.LargestCount, objects.largestCount(), 1});
}

Result<int64_t> estimatePDFPageCount(std::string_view path) {
  auto bytes = readFile(path);
  if (!bytes) return fail(bytes.error());
  return estimatePDFPageCountOf(*bytes);
}
