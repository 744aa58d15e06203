/*
 * Turns a preview reply into named pictures in page order and decodes them under size limits. A
 * ZIP reply is listed, kept to picture names within the entry limit, stably sorted by
 * naturalPageLess, and read only until the requested count is held. Any other reply becomes one
 * picture.
 */
#include "pdf/preview_images.h"

#include <algorithm>
#include <limits>

#include "core/base/image_decode.h"
#include "core/base/strings.h"
#include "core/base/zip.h"

int64_t lastNumberInString(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && !(text[end - 1] >= '0' && text[end - 1] <= '9')) --end;
  if (end == 0) return -1;
  size_t begin = end;
  while (begin > 0 && text[begin - 1] >= '0' && text[begin - 1] <= '9') --begin;
  int64_t n = 0;
  for (size_t i = begin; i < end; ++i) {
    const int d = text[i] - '0';
    // This is the same test as n*10+d > INT64_MAX, done without overflowing; a digit run too long
    // gives -1.
    if (n > (std::numeric_limits<int64_t>::max() - d) / 10) return -1;
    n = n * 10 + d;
  }
  return n;
}

bool naturalPageLess(std::string_view a, std::string_view b) {
  const int64_t na = lastNumberInString(a);
  const int64_t nb = lastNumberInString(b);
  // Equal or missing numbers fall to the name order, so equal lower-cased names compare false both
  // ways and stable_sort keeps their archive order.
  if (na >= 0 && nb >= 0 && na != nb) return na < nb;
  return asciiLower(a) < asciiLower(b);
}

namespace {

bool isPictureName(std::string_view name) {
  const std::string n = asciiLower(name);
  return n.ends_with(".jpg") || n.ends_with(".jpeg") || n.ends_with(".png");
}

Result<std::vector<namedImage>> zipPictures(const std::string& archive, size_t pages, size_t entryLimit) {
  auto opened = openZipBytes(archive);
  if (!opened) return fail(opened.error());
  zip_t* za = opened->get();
  struct Entry {
    std::string name;
    zip_uint64_t index;
  };
  std::vector<Entry> entries;
  const zip_int64_t count = zip_get_num_entries(za, 0);
  for (zip_int64_t k = 0; k < count; ++k) {
    const auto index = static_cast<zip_uint64_t>(k);
    const char* name = zip_get_name(za, index, 0);
    if (!name || !isPictureName(name)) continue;
    zip_stat_t st;
    // Entries whose size is not stated, or whose declared size is over entryLimit, are dropped
    // before sorting.
    if (zip_stat_index(za, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > entryLimit) continue;
    entries.push_back({name, index});
  }
  // Page order from the names alone; then only the pages needed are inflated.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return naturalPageLess(a.name, b.name); });
  ZipEntryReader reader(za, entryLimit);
  std::vector<zip_uint64_t> needed;
  for (size_t k = 0; k < entries.size() && k < pages; ++k) needed.push_back(entries[k].index);
  // Only the first `pages` sorted indices are checked here, and a failure ends the call before any
  // entry is read.
  if (auto declared = reader.checkDeclared(needed); !declared) return fail(declared.error());
  std::vector<namedImage> out;
  for (const Entry& e : entries) {
    if (out.size() >= pages) break;
    auto data = reader.read(e.index);
    if (!data) return fail(data.error());
    // An empty result adds nothing, so reading goes on to later entries until `pages` pictures are
    // held.
    if (*data) out.push_back({e.name, std::move(**data)});
  }
  return out;
}

}  // namespace

Result<std::vector<namedImage>> previewImagesFromReply(const std::string& body, std::string_view contentType,
                                                       size_t pages, size_t entryLimit) {
  if (asciiTrim(body).starts_with("PK") || asciiLower(contentType).find("zip") != std::string::npos)
    return zipPictures(body, pages, entryLimit);
  // An empty reply too: a picture that does not decode, so no bitmap comes of it.
  std::vector<namedImage> one;
  // pages of 0 gives an empty list.
  if (pages > 0) one.push_back({"preview", body});
  return one;
}

Result<Picture> decodePreviewPicture(std::string_view bytes, int maxSide, int64_t maxPixels) {
  return decodeJPEG({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}, maxSide, maxPixels);
}
