#pragma once
// ZIP archives opened from memory (libzip), held by handles that free what they hold on every
// way out, and the entries of untrusted archives read within limits (ZipEntryReader).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <zip.h>

#include "core/base/error.h"

struct ZipDiscard {
  void operator()(zip_t* za) const { zip_discard(za); }
};
// An open archive: discarded when it goes (nothing is written) unless closeZip ended it.
using ZipArchive = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipSourceFree {
  void operator()(zip_source_t* src) const { zip_source_free(src); }
};
// A source no archive has taken yet.
using ZipSource = std::unique_ptr<zip_source_t, ZipSourceFree>;

// libzip's message for one of its error codes (ZIP_ER_...).
Error zipError(int code);

// Opens an archive over source with zip_open_from_source's flags; the archive owns the source
// from then on, and when it does not open the source is freed. The error is libzip's message.
Result<ZipArchive> openZip(ZipSource source, int flags);
// Opens bytes read-only where they lie (they must outlive the archive). Empty bytes are no
// archive ("Not a zip archive"), where libzip would open them as a new, empty one.
Result<ZipArchive> openZipBytes(std::string_view bytes);
// Writes the archive's changes through its source and ends it. On failure the archive stays
// open, to be discarded; the error is libzip's message.
Status closeZip(ZipArchive& archive);

// Checks that no two entries' stored data overlap in the archive's bytes (its local header, name,
// extra field and compressed data), so that no one stream is inflated once for each of many
// entries: their central directory is read as libzip reads it (the same entries, in order) and
// an overlap is refused as an inconsistent archive. An entry whose local header cannot be read is
// left to the reading, which fails on it.
Status zipEntriesApart(std::string_view bytes, zip_t* archive);

inline constexpr size_t zipTotalLimit = 536'870'912;  // 512 MiB

// Entries of an archive from outside, read within limits: each entry at most its limit, and all
// entries read through one reader together at most a total (zipTotalLimit unless given), so that
// a small archive of a huge, highly compressible entry cannot fill memory. An entry past a limit
// is an error (kind Cut), never a result cut short. The archive stays the caller's.
class ZipEntryReader {
 public:
  ZipEntryReader(zip_t* archive, size_t entryLimit, size_t totalLimit = zipTotalLimit)
      : archive_(archive), entryLimit_(entryLimit), totalLimit_(totalLimit) {}
  // The whole entry; none when it cannot be opened or read; an error when it is over its
  // limit or would take the reads past the total.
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
