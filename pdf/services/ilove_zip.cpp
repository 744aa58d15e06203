#include "pdf/services/ilove_zip.h"

#include <algorithm>
#include <vector>

#include "core/shared/wording.h"
#include "pdf/services/pdfreply.h"

namespace {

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

Result<std::string> firstPDFInZip(std::string_view archive, size_t entryLimit) {
  zip_error_t err;
  zip_error_init(&err);
  if (archive.empty()) zip_error_set(&err, ZIP_ER_NOZIP, 0);
  zip_source_t* src = archive.empty() ? nullptr : zip_source_buffer_create(archive.data(), archive.size(), 0, &err);
  zip_t* za = src ? zip_open_from_source(src, ZIP_RDONLY, &err) : nullptr;
  if (!za) {
    std::string msg = zip_error_strerror(&err);
    zip_error_fini(&err);
    if (src) zip_source_free(src);
    return fail(msg);
  }
  zip_error_fini(&err);
  ZipEntryReader reader(za, entryLimit);
  std::string found;
  const zip_int64_t count = zip_get_num_entries(za, 0);
  for (zip_int64_t k = 0; k < count && found.empty(); ++k) {
    auto index = static_cast<zip_uint64_t>(k);
    const char* name = zip_get_name(za, index, 0);
    if (!name || !asciiLower(name).ends_with(".pdf")) continue;
    if (auto declared = reader.checkDeclared({index}); !declared) {
      zip_discard(za);
      return fail(declared.error());
    }
    auto data = reader.read(index);
    if (!data) {
      zip_discard(za);
      return fail(data.error());
    }
    if (*data && looksLikePDF(**data, "application/pdf")) found = std::move(**data);
  }
  zip_discard(za);  // read only; also frees the source
  return found;
}
