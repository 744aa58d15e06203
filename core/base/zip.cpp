#include "core/base/zip.h"

#include <algorithm>
#include <cstdint>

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

// The entries' stored data of the central directory that the end record at eocd names, when it
// holds the archive's entries by the names libzip has; none otherwise.
std::optional<std::vector<StoredRange>> storedRanges(std::string_view s, size_t eocd, zip_t* za, zip_uint64_t count) {
  uint64_t entries = getLE(s, eocd + 10, 2), offset = getLE(s, eocd + 16, 4);
  if (eocd >= 20 && signatureAt(s, eocd - 20, "PK\x06\x07", 20)) {  // ZIP64
    const uint64_t record = getLE(s, eocd - 20 + 8, 8);
    if (!signatureAt(s, record, "PK\x06\x06", 56)) return std::nullopt;
    entries = getLE(s, static_cast<size_t>(record) + 32, 8);
    offset = getLE(s, static_cast<size_t>(record) + 48, 8);
  }
  if (entries != count) return std::nullopt;
  std::vector<StoredRange> out;
  uint64_t at = offset;
  for (zip_uint64_t k = 0; k < count; ++k) {
    if (!signatureAt(s, at, "PK\x01\x02", 46)) return std::nullopt;
    const size_t c = static_cast<size_t>(at);
    const uint64_t nameSize = getLE(s, c + 28, 2), extraSize = getLE(s, c + 30, 2), commentSize = getLE(s, c + 32, 2);
    if (s.size() - c - 46 < nameSize + extraSize + commentSize) return std::nullopt;
    const char* name = zip_get_name(za, k, ZIP_FL_ENC_RAW);
    if (!name || s.substr(c + 46, static_cast<size_t>(nameSize)) != name) return std::nullopt;
    uint64_t compressed = getLE(s, c + 20, 4), size = getLE(s, c + 24, 4), local = getLE(s, c + 42, 4);
    // The ZIP64 field holds, in order, those of the three that do not fit.
    for (size_t e = c + 46 + static_cast<size_t>(nameSize), end = e + static_cast<size_t>(extraSize); e + 4 <= end;) {
      const uint64_t id = getLE(s, e, 2), len = getLE(s, e + 2, 2);
      if (e + 4 + len > end) break;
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
    if (signatureAt(s, local, "PK\x03\x04", 30)) {
      const size_t l = static_cast<size_t>(local);
      const uint64_t start = local, header = 30 + getLE(s, l + 26, 2) + getLE(s, l + 28, 2);
      out.push_back({start, std::min<uint64_t>(s.size(), start + header + std::min<uint64_t>(compressed, s.size()))});
    }
    at += 46 + nameSize + extraSize + commentSize;
  }
  return out;
}

}  // namespace

Status zipEntriesApart(std::string_view bytes, zip_t* za) {
  const zip_int64_t count = zip_get_num_entries(za, 0);
  if (count <= 0) return {};
  // The end record: the last one whose directory holds the archive's entries.
  const size_t earliest = bytes.size() > 22 + 65535 ? bytes.size() - 22 - 65535 : 0;
  for (size_t e = bytes.size() >= 22 ? bytes.size() - 22 + 1 : 0; e-- > earliest;) {
    if (bytes.substr(e, 4) != "PK\x05\x06") continue;
    std::optional<std::vector<StoredRange>> ranges = storedRanges(bytes, e, za, static_cast<zip_uint64_t>(count));
    if (!ranges) continue;
    std::sort(ranges->begin(), ranges->end(), [](const StoredRange& a, const StoredRange& b) { return a.Start < b.Start; });
    for (size_t k = 1; k < ranges->size(); ++k) {
      if ((*ranges)[k].Start < (*ranges)[k - 1].End) return fail(zipError(ZIP_ER_INCONS));
    }
    return {};
  }
  return fail(zipError(ZIP_ER_INCONS));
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
