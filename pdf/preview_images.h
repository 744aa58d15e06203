#pragma once
// The pictures of a "pdfjpg" reply: a ZIP of page pictures or one picture, put in page order,
// and their decoding (JPEG, by a decoder made for outside input) with a size limit checked
// before any pixel is allocated.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"
#include "core/base/picture.h"

inline constexpr size_t previewEntryLimit = 31'457'280;
inline constexpr int previewMaxSide = 20'000;
inline constexpr int64_t previewMaxPixels = 64'000'000;

struct namedImage {
  std::string name;
  std::string data;
};

// The last run of the digits 0-9 in text as a decimal number; -1 when none or it does not fit.
int64_t lastNumberInString(std::string_view text);
// Page order of picture names: by their last numbers when both have one and they differ,
// otherwise by the lower-cased names, byte by byte.
bool naturalPageLess(std::string_view a, std::string_view b);

// The reply's first `pages` pictures in page order. A ZIP (the reply, trimmed, begins "PK", or
// its Content-Type contains "zip"): the names of its ".jpg", ".jpeg" and ".png" entries are put
// in page order first, and only then are entries read, in that order, until `pages` pictures
// are held; an entry that does not open or read, or whose declared size is over the entry
// limit, is skipped. An archive that does not open, an entry whose data runs past the entry
// limit, or pictures past the reply's total (zipTotalLimit) are an error. Any other reply is
// one picture.
Result<std::vector<namedImage>> previewImagesFromReply(const std::string& body, std::string_view contentType,
                                                       size_t pages, size_t entryLimit = previewEntryLimit);

// The picture decoded (a JPEG; anything else does not decode), refused when its declared size
// is over the limits.
Result<Picture> decodePreviewPicture(std::string_view bytes, int maxSide = previewMaxSide,
                                     int64_t maxPixels = previewMaxPixels);
