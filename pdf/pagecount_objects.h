#pragma once
// The object definitions of a PDF as the page-count estimate reads them from raw bytes, with
// no parsing of the file's structure: where each definition starts and ends, and what the last
// definition of each object number holds. A PDF saved again in place (an annotation added, a
// form filled, a signature) appends each changed object under its old number, and only the
// definition that comes last in the file is the file's.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

// Bytes as PDF and RE2 class them: \s is [\t\n\f\r ], a word byte is [0-9A-Za-z_].
inline bool pdfSpaceByte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
inline bool pdfDigit(char c) { return c >= '0' && c <= '9'; }
inline bool pdfWordByte(char c) {
  return pdfDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
// Object numbers and offsets longer than this are no numbers of a definition.
inline constexpr size_t maxPDFNumberDigits = 10;

// What the last definition so far of each object number holds: a page object, and its largest
// page tree count. Only numbers whose last definition holds either are kept: those holding a
// page are bounded by the caller, who stops at too many pages; those holding only a count stop
// at countEntriesCap, past which largestCount is the largest count ever defined.
class PDFLastDefinitions {
 public:
  // A definition of num has ended; count is its largest count, -1 for none.
  void define(uint64_t num, bool page, int64_t count);
  // The object numbers whose last definition is a page.
  int64_t pages() const { return pages_; }
  int64_t largestCount() const;

  static constexpr size_t countEntriesCap = 99999;

 private:
  struct Held {
    bool page;
    int64_t count;
  };
  std::unordered_map<uint64_t, Held> held_;
  int64_t pages_{0};
  size_t countsHeld_{0};
  int64_t everCount_{0};
  bool countsOverflowed_{false};
};

// Where an object definition starts (with its number) or ends.
struct PDFBoundary {
  bool starts;
  uint64_t num;
};

// The definitions in a file's own bytes: "num gen obj" starts one, "endobj" ends it.
class PDFFileBoundaries {
 public:
  explicit PDFFileBoundaries(std::string_view s) : s_(s) {}
  // The next boundary whose keyword starts before pos, if any; positions only grow. The search
  // reads at most readAhead bytes past pos, so a scan that stops early reads little further.
  bool nextBefore(size_t pos, PDFBoundary& b);

 private:
  size_t findKeyword(size_t from, size_t end) const;
  bool headerNumber(size_t h, uint64_t& num) const;
  bool skipBlanksBack(size_t& j) const;
  bool digitsBack(size_t& j) const;

  static constexpr size_t readAhead = 64 * 1024;

  std::string_view s_;
  size_t searched_{0};
  size_t hit_{std::string_view::npos};
};

// The definitions in an object stream's content: its header's pairs "num offset", each object
// starting at first + offset. A stream whose header cannot be read (first is npos, or past
// the content) defines nothing, and its matches count as if outside any object.
class PDFStreamBoundaries {
 public:
  PDFStreamBoundaries(std::string_view s, size_t first) : s_(s), first_(first) {}
  bool nextBefore(size_t pos, PDFBoundary& b);

 private:
  bool readPair();
  bool number(uint64_t& n);

  std::string_view s_;
  size_t first_;
  size_t at_{0};
  uint64_t num_{0};
  size_t start_{0};
  bool pending_{false};
  bool done_{false};
};
