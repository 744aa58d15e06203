#pragma once
// Entries of ZIP replies, read within limits: each entry at most its limit, and all entries
// read from one reply together at most a total (zipTotalLimit unless given), so that a small
// archive of a huge, highly compressible entry cannot fill memory. An entry past a limit is an error (kind Cut),
// never a result cut short.
//
// The PDF inside a ZIP reply: entries in archive order, the first whose name ends ".pdf"
// (any case), that reads without error within the limits and looks like a PDF.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <zip.h>

#include "core/base/error.h"

inline constexpr size_t zipTotalLimit = 536'870'912;  // 512 MiB

class ZipEntryReader {
 public:
  ZipEntryReader(zip_t* archive, size_t entryLimit, size_t totalLimit = zipTotalLimit)
      : archive_(archive), entryLimit_(entryLimit), totalLimit_(totalLimit) {}
  // The whole entry; none when it cannot be opened or read; an error when it is over its
  // limit or would take the reply past the total.
  Result<std::optional<std::string>> read(zip_uint64_t index);
  // Fails at once when the sizes the archive declares for these entries are already over a
  // limit, before anything is inflated.
  Status checkDeclared(const std::vector<zip_uint64_t>& indexes) const;

 private:
  zip_t* archive_;
  size_t entryLimit_;
  size_t totalLimit_;
  size_t used_{0};
};

// The PDF's bytes; empty when the archive holds none; an error when it does not open or an
// entry is over a limit.
Result<std::string> firstPDFInZip(std::string_view archive, size_t entryLimit);
