#include "pdf/services/ilove_zip.h"

#include <zip.h>

#include "core/wording.h"
#include "pdf/services/pdfreply.h"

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
  std::string found;
  const zip_int64_t count = zip_get_num_entries(za, 0);
  for (zip_int64_t k = 0; k < count && found.empty(); ++k) {
    auto index = static_cast<zip_uint64_t>(k);
    const char* name = zip_get_name(za, index, 0);
    if (!name || !asciiLower(name).ends_with(".pdf")) continue;
    zip_stat_t st;
    if (zip_stat_index(za, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > entryLimit) continue;
    zip_file_t* f = zip_fopen_index(za, index, 0);
    if (!f) continue;
    std::string data(st.size, '\0');
    zip_int64_t got = data.empty() ? 0 : zip_fread(f, data.data(), data.size());
    zip_fclose(f);
    if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) continue;
    if (looksLikePDF(data, "application/pdf")) found = std::move(data);
  }
  zip_discard(za);  // read only; also frees the source
  return found;
}
