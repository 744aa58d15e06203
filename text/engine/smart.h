#pragma once
// The program's own Latin <-> Cyrillic transliterator for Uzbek.
//
// A pure function of its inputs: no state, no failure, no I/O; every call may run on any thread
// at the same time as others. It works on code points: a position is one code point of the input
// as core/base/utf.h's decodeUTF8 reads it, so each byte of invalid UTF-8 is one position of its own
// (read as U+FFFD, and written as U+FFFD). The output is always valid UTF-8.
//
// Every input position yields exactly one entry (often one or two characters, sometimes empty):
// a position consumed by a digraph or a dictionary rule that started further left has an empty
// entry. smartText is the concatenation of those entries, built without keeping them apart.
//
// With ProtectLinks, a web or e-mail address is copied as typed, and neither a dictionary rule
// nor a digraph that starts before it may take in any of its code points.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/choices.h"
#include "text/engine/exception.h"

// The engine's switches and the user's dictionary, copied by the caller when a job starts.
struct SmartOptions {
  bool ProtectLinks{true};       // web and e-mail addresses are copied as typed
  bool ProtectCaps{true};        // all-capital words of 2-6 letters or digits are copied
  std::vector<Exception> Rules;  // in the user's order; the engine never changes the list
};

// The per-position output of smartChunks, kept flat: Text holds every entry back to back and
// Ends[k] is the byte offset in Text just past entry k, so entry k is
// Text[k == 0 ? 0 : Ends[k-1], Ends[k]). size() equals the number of input positions; an empty
// entry has Ends[k] == Ends[k-1]. Text alone equals smartText of the same arguments.
struct SmartChunkList {
  std::string Text;
  std::vector<size_t> Ends;

  size_t size() const { return Ends.size(); }
  bool empty() const { return Ends.empty(); }
  size_t begin(size_t k) const { return k == 0 ? 0 : Ends[k - 1]; }
  std::string_view operator[](size_t k) const {
    size_t b = begin(k);
    return std::string_view(Text).substr(b, Ends[k] - b);
  }
  // Entries [from, to) joined: the share of output that belongs to those input positions.
  std::string_view span(size_t from, size_t to) const {
    if (from >= to) return {};
    size_t b = begin(from);
    return std::string_view(Text).substr(b, Ends[to - 1] - b);
  }
};

// smartChunks' entries at one byte per position beside the text, where SmartChunkList takes
// eight: Text is smartText's; EndLows[k] is the low byte of the offset in Text just past entry k,
// and an entry of 256 bytes or more (only a long rule replacement) is also listed in Long with
// its length, by position. Read with SmartEntryCursor, in order.
struct SmartCompactChunks {
  std::string Text;
  std::vector<uint8_t> EndLows;
  std::vector<std::pair<size_t, size_t>> Long;  // (position, length of its entry)

  size_t size() const { return EndLows.size(); }
};

// Walks the entries of a SmartCompactChunks from the first: offset() is where the entries
// passed so far end in Text.
class SmartEntryCursor {
 public:
  explicit SmartEntryCursor(const SmartCompactChunks& chunks) : chunks_(chunks) {}
  // Passes the next n entries (no further than the last) and returns offset().
  size_t skip(size_t n);
  size_t offset() const { return offset_; }

 private:
  const SmartCompactChunks& chunks_;
  size_t position_{0}, offset_{0}, nextLong_{0};
};

// The converted text: the concatenation of smartChunks' entries in order.
std::string smartText(std::string_view text, Direction direction, const SmartOptions& options);

// One entry per position of text, in order (see SmartChunkList).
SmartChunkList smartChunks(std::string_view text, Direction direction, const SmartOptions& options);

// smartChunks in the form of SmartCompactChunks.
SmartCompactChunks smartCompactChunks(std::string_view text, Direction direction, const SmartOptions& options);

// The number of positions of text (decodeUTF8's code points), i.e. smartChunks(text).size().
size_t smartPositionCount(std::string_view text);

// U+2018, U+2019, U+02BB, U+02BC, U+0060 and U+00B4 become the ASCII apostrophe; all else stays.
std::string normalizeApostrophes(std::string_view text);

// target with the letter case of source applied: all capitals (more than one letter) upper-case
// the whole target; else a capital first code point upper-cases the target's first. Never lowers.
std::string matchCase(std::string_view source, std::string_view target);

// A letter (category L), a decimal digit (Nd), the underscore or the ASCII apostrophe.
bool wordRune(char32_t c);
