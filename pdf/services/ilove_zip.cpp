/*
 * Opens the archive bytes and walks its entries in order until one named ".pdf" (checked in lower
 * case) reads within the entry limit and starts as a PDF. Any open, size or read error ends the
 * walk as an error, even if a later entry would qualify.
 */
#include "pdf/services/ilove_zip.h"

#include <algorithm>
#include <vector>

#include "core/base/strings.h"
#include "pdf/services/pdfreply.h"

Result<std::string> firstPDFInZip(std::string_view archive, size_t entryLimit) {
  auto opened = openZipBytes(archive);
  if (!opened) return fail(opened.error());
  zip_t* za = opened->get();
  ZipEntryReader reader(za, entryLimit);
  std::string found;
  const zip_int64_t count = zip_get_num_entries(za, 0);
  // The loop stops at the first entry whose bytes pass looksLikePDF, so a ".pdf" entry holding
  // other data leaves found empty and the search goes on.
  for (zip_int64_t k = 0; k < count && found.empty(); ++k) {
    auto index = static_cast<zip_uint64_t>(k);
    const char* name = zip_get_name(za, index, 0);
    if (!name || !asciiLower(name).ends_with(".pdf")) continue;
    // The entry's declared size is checked against the limit before any of it is read.
    if (auto declared = reader.checkDeclared({index}); !declared) return fail(declared.error());
    auto data = reader.read(index);
    if (!data) return fail(data.error());
    // The bytes decide, never the entry's name.
    if (*data && looksLikePDF(**data, "")) found = std::move(**data);
  }
  return found;
}
