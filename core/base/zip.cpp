#include "core/base/zip.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "core/base/strings.h"

namespace {

Error takeError(zip_error_t& err) {
  Error e{zip_error_strerror(&err)};
  zip_error_fini(&err);
  return e;
}

Error entryTooLarge(const char* name, size_t limit) {
  return Error{printfText("%s %zu bayt chegarasiga yetdi: natija to‘liq yuklab olinmadi", name ? name : "?", limit),
               ErrorKind::Cut, {}, nullptr};
}

Error totalTooLarge(size_t limit) {
  return Error{printfText("ZIP ichidagi fayllar jami %zu bayt chegarasiga yetdi: natija to‘liq yuklab olinmadi",
                          limit),
               ErrorKind::Cut, {}, nullptr};
}

uint64_t getLE(std::string_view s, size_t at, int bytes) {
  uint64_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(s[at + static_cast<size_t>(k)]);
  return v;
}

bool signatureAt(std::string_view s, uint64_t at, std::string_view sig, uint64_t room) {
  return at <= s.size() && s.size() - at >= room && s.substr(static_cast<size_t>(at), 4) == sig;
}

struct StoredRange {
  uint64_t Start, End;
};

// Where a central directory lies, as an end record gives it.
struct DirectoryAt {
  uint64_t Offset, Size;
  bool operator<(const DirectoryAt& o) const { return Offset != o.Offset ? Offset < o.Offset : Size < o.Size; }
};

// The directory of the end record at eocd, when libzip would read one there: the record and
// its ZIP64 record (when the locator stands before it) on disk 0, the directory before the end
// record, the comment within the archive.
std::optional<DirectoryAt> directoryOf(std::string_view s, size_t eocd, size_t window) {
  if (getLE(s, eocd + 20, 2) > s.size() - eocd - 22) return std::nullopt;
  DirectoryAt d{getLE(s, eocd + 16, 4), getLE(s, eocd + 12, 4)};
  if (eocd - window >= 20 && signatureAt(s, eocd - 20, "PK\x06\x07", 20)) {  // ZIP64
    const size_t locator = eocd - 20;
    const uint64_t record = getLE(s, locator + 8, 8);
    if (record > locator || locator - record < 56 || !signatureAt(s, record, "PK\x06\x06", 56)) return std::nullopt;
    const size_t r = static_cast<size_t>(record);
    uint64_t disks = getLE(s, locator + 4, 2), disk = getLE(s, locator + 6, 2);
    if (disks == 0xFFFF) disks = getLE(s, r + 16, 4);
    if (disk == 0xFFFF) disk = getLE(s, r + 20, 4);
    if (disks != 0 || disk != 0 || getLE(s, r + 24, 8) != getLE(s, r + 32, 8)) return std::nullopt;
    d = {getLE(s, r + 48, 8), getLE(s, r + 40, 8)};
  } else if (getLE(s, eocd + 4, 4) != 0 || getLE(s, eocd + 8, 2) != getLE(s, eocd + 10, 2)) {
    return std::nullopt;
  }
  if (d.Offset > eocd || d.Size > eocd - d.Offset) return std::nullopt;
  return d;
}

// What checking one directory found.
enum class Directory { Other, Apart, Refused };

// Checks the directory at d when it names the archive's entries as libzip has them, in order,
// and fills its whole size: each entry's local header must be where the directory says, and no
// two entries' stored data (local header, name, extra field, compressed data) may overlap.
// walked counts the directory entries read.
Directory checkDirectory(std::string_view s, DirectoryAt d, zip_t* za, zip_uint64_t count, uint64_t& walked) {
  struct Stored {
    uint64_t Local, Compressed;
  };
  std::vector<Stored> entries;
  uint64_t at = d.Offset;
  const uint64_t end = d.Offset + d.Size;
  for (zip_uint64_t k = 0; k < count; ++k, ++walked) {
    if (end - at < 46 || !signatureAt(s, at, "PK\x01\x02", 46)) return Directory::Other;
    const size_t c = static_cast<size_t>(at);
    const uint64_t nameSize = getLE(s, c + 28, 2), extraSize = getLE(s, c + 30, 2), commentSize = getLE(s, c + 32, 2);
    if (end - at - 46 < nameSize + extraSize + commentSize) return Directory::Other;
    const char* name = zip_get_name(za, k, ZIP_FL_ENC_RAW);
    if (!name || s.substr(c + 46, static_cast<size_t>(nameSize)) != name) return Directory::Other;
    uint64_t compressed = getLE(s, c + 20, 4), size = getLE(s, c + 24, 4), local = getLE(s, c + 42, 4);
    // The ZIP64 field holds, in order, those of the three that do not fit.
    for (size_t e = c + 46 + static_cast<size_t>(nameSize), fields = e + static_cast<size_t>(extraSize); e + 4 <= fields;) {
      const uint64_t id = getLE(s, e, 2), len = getLE(s, e + 2, 2);
      if (e + 4 + len > fields) break;
      if (id == 1) {
        size_t f = e + 4;
        for (uint64_t* v : {&size, &compressed, &local}) {
          if (*v != 0xFFFFFFFFu || f + 8 > e + 4 + len) continue;
          *v = getLE(s, f, 8);
          f += 8;
        }
      }
      e += 4 + static_cast<size_t>(len);
    }
    entries.push_back({local, compressed});
    at += 46 + nameSize + extraSize + commentSize;
  }
  if (at != end) return Directory::Other;
  // The directory names what libzip reads: from here on a fault is the archive's.
  std::vector<StoredRange> ranges;
  for (const Stored& e : entries) {
    if (!signatureAt(s, e.Local, "PK\x03\x04", 30)) return Directory::Refused;
    const size_t l = static_cast<size_t>(e.Local);
    const uint64_t header = 30 + getLE(s, l + 26, 2) + getLE(s, l + 28, 2);
    ranges.push_back({e.Local, std::min<uint64_t>(s.size(), e.Local + header + std::min<uint64_t>(e.Compressed, s.size()))});
  }
  std::sort(ranges.begin(), ranges.end(), [](const StoredRange& a, const StoredRange& b) { return a.Start < b.Start; });
  for (size_t k = 1; k < ranges.size(); ++k)
    if (ranges[k].Start < ranges[k - 1].End) return Directory::Refused;
  return Directory::Apart;
}

}  // namespace

Status zipEntriesApart(std::string_view bytes, zip_t* za) {
  const zip_int64_t count = zip_get_num_entries(za, 0);
  if (count <= 0) return {};
  // libzip looks for end records in the archive's last 65,577 bytes, from the front (past the
  // room for a ZIP64 locator when there are that many), and takes the first whose directory
  // reads, or a later one that its consistency check finds to span more of the archive. Rather
  // than repeat that check, every directory it could take (one, in any archive but a crafted
  // one) is checked. Only a crafted archive makes many directories name the entries: past a
  // few, it is refused rather than read again and again.
  constexpr size_t tail = 65535 + 22 + 20;
  const size_t window = bytes.size() - std::min(bytes.size(), tail);
  const size_t first = window + (bytes.size() >= tail ? 20 : 0);
  const uint64_t mostWalked = 2 * static_cast<uint64_t>(count) + 64;
  uint64_t walked = 0;
  std::set<DirectoryAt> seen;
  bool found = false;
  for (size_t e = first; e + 22 <= bytes.size(); ++e) {
    if (bytes.substr(e, 4) != "PK\x05\x06") continue;
    const std::optional<DirectoryAt> d = directoryOf(bytes, e, window);
    if (!d || !seen.insert(*d).second) continue;
    switch (checkDirectory(bytes, *d, za, static_cast<zip_uint64_t>(count), walked)) {
      case Directory::Refused:
        return fail(zipError(ZIP_ER_INCONS));
      case Directory::Apart:
        found = true;
        break;
      case Directory::Other:
        break;
    }
    if (walked > mostWalked) return fail(zipError(ZIP_ER_INCONS));
  }
  if (!found) return fail(zipError(ZIP_ER_INCONS));
  return {};
}

Error zipError(int code) {
  zip_error_t err;
  zip_error_init_with_code(&err, code);
  return takeError(err);
}

Result<ZipArchive> openZip(ZipSource source, int flags) {
  zip_error_t err;
  zip_error_init(&err);
  zip_t* za = zip_open_from_source(source.get(), flags, &err);
  if (!za) return fail(takeError(err));
  source.release();  // the archive's now
  zip_error_fini(&err);
  return ZipArchive(za);
}

Result<ZipArchive> openZipBytes(std::string_view bytes) {
  if (bytes.empty()) return fail(zipError(ZIP_ER_NOZIP));
  zip_error_t err;
  zip_error_init(&err);
  ZipSource src(zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err));
  if (!src) return fail(takeError(err));
  zip_error_fini(&err);
  return openZip(std::move(src), ZIP_RDONLY);
}

Status closeZip(ZipArchive& archive) {
  if (zip_close(archive.get()) < 0) return fail(zip_error_strerror(zip_get_error(archive.get())));
  archive.release();  // zip_close freed it
  return {};
}

Status ZipEntryReader::checkDeclared(const std::vector<zip_uint64_t>& indexes) const {
  size_t total = used_;
  for (zip_uint64_t index : indexes) {
    zip_stat_t st;
    if (zip_stat_index(archive_, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) continue;
    if (st.size > entryLimit_) return fail(entryTooLarge(zip_get_name(archive_, index, 0), entryLimit_));
    total += size_t(st.size);
    if (total > totalLimit_) return fail(totalTooLarge(totalLimit_));
  }
  return {};
}

Result<std::optional<std::string>> ZipEntryReader::read(zip_uint64_t index) {
  const char* name = zip_get_name(archive_, index, 0);
  // The declared size may lie: the bytes read are what counts, one past the bound shows more.
  const size_t room = std::min(entryLimit_, totalLimit_ - used_);
  zip_file_t* f = zip_fopen_index(archive_, index, 0);
  if (!f) return std::optional<std::string>();
  std::string bytes;
  char buf[65536];
  bool ok = true;
  while (bytes.size() <= room) {
    const zip_int64_t got = zip_fread(f, buf, std::min(sizeof buf, room + 1 - bytes.size()));
    if (got < 0) ok = false;
    if (got <= 0) break;
    bytes.append(buf, size_t(got));
  }
  zip_fclose(f);
  if (bytes.size() > room) {
    if (room == entryLimit_) return fail(entryTooLarge(name, entryLimit_));
    return fail(totalTooLarge(totalLimit_));
  }
  used_ += bytes.size();
  if (!ok) return std::optional<std::string>();
  return std::optional<std::string>(std::move(bytes));
}
