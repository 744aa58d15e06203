#include "pdf/pagecount_objects.h"

#include <algorithm>
#include <cstring>

void PDFLastDefinitions::define(uint64_t num, bool page, int64_t count) {
  everCount_ = std::max(everCount_, count);
  if (auto it = held_.find(num); it != held_.end()) {
    if (it->second.page) --pages_;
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
  if (page) ++pages_;
}

int64_t PDFLastDefinitions::largestCount() const {
  if (countsOverflowed_) return everCount_;
  int64_t largest = 0;
  for (const auto& [num, held] : held_) largest = std::max(largest, held.count);
  return largest;
}

bool PDFFileBoundaries::nextBefore(size_t pos, PDFBoundary& b) {
  const size_t limit = std::min(pos, s_.size());
  for (;;) {
    if (hit_ == std::string_view::npos && searched_ < limit) {
      const size_t end = std::min(s_.size(), std::max(limit, searched_ + readAhead) + 2);
      hit_ = findKeyword(searched_, end);
      // No keyword starts before searched_ unless it is hit_.
      searched_ = hit_ != std::string_view::npos ? hit_ : end == s_.size() ? end : end - 2;
    }
    if (hit_ == std::string_view::npos || hit_ >= pos) return false;
    const size_t h = hit_;
    hit_ = std::string_view::npos;
    searched_ = h + 3;
    if (h + 3 < s_.size() && pdfWordByte(s_[h + 3])) continue;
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

// The first "obj" inside [from, end), npos for none. Found by its rare last letter: the names
// the patterns match have none.
size_t PDFFileBoundaries::findKeyword(size_t from, size_t end) const {
  for (size_t j = from + 2; j < end;) {
    const void* hit = std::memchr(s_.data() + j, 'j', end - j);
    if (!hit) break;
    j = static_cast<size_t>(static_cast<const char*>(hit) - s_.data());
    if (s_[j - 2] == 'o' && s_[j - 1] == 'b') return j - 2;
    ++j;
  }
  return std::string_view::npos;
}

// "num gen obj" ending with the "obj" at h. The bytes looked at are blanks and digits right
// before h, never another keyword's, so each byte is looked at once.
bool PDFFileBoundaries::headerNumber(size_t h, uint64_t& num) const {
  size_t j = h;
  if (!skipBlanksBack(j) || !digitsBack(j)) return false;
  if (!skipBlanksBack(j)) return false;
  const size_t end = j;
  if (!digitsBack(j)) return false;
  num = 0;
  for (size_t k = j; k < end; ++k) num = num * 10 + uint64_t(s_[k] - '0');
  return true;
}

bool PDFFileBoundaries::skipBlanksBack(size_t& j) const {
  const size_t from = j;
  while (j > 0 && pdfSpaceByte(s_[j - 1])) --j;
  return j < from;
}

// A whole number of at most maxPDFNumberDigits digits ending at j.
bool PDFFileBoundaries::digitsBack(size_t& j) const {
  const size_t from = j;
  while (j > 0 && from - j <= maxPDFNumberDigits && pdfDigit(s_[j - 1])) --j;
  return j < from && from - j <= maxPDFNumberDigits;
}

bool PDFStreamBoundaries::nextBefore(size_t pos, PDFBoundary& b) {
  if (!pending_ && !readPair()) return false;
  if (start_ > pos) return false;
  pending_ = false;
  b = {true, num_};
  return true;
}

bool PDFStreamBoundaries::readPair() {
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

// The next number of the header, which ends at first.
bool PDFStreamBoundaries::number(uint64_t& n) {
  while (at_ < first_ && at_ < s_.size() && pdfSpaceByte(s_[at_])) ++at_;
  const size_t from = at_;
  n = 0;
  while (at_ < first_ && at_ < s_.size() && pdfDigit(s_[at_]) && at_ - from < maxPDFNumberDigits) {
    n = n * 10 + uint64_t(s_[at_++] - '0');
  }
  return at_ > from && (at_ >= s_.size() || !pdfDigit(s_[at_]));
}
