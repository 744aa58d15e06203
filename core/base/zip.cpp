#include "core/base/zip.h"

#include <algorithm>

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

}  // namespace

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
