#pragma once
// JPEG and PNG decoding into 8-bit RGBA pictures. Fails, with a readable message, on empty
// bytes or bytes that are not a picture it knows.
#include <cstdint>
#include <span>

#include "core/base/error.h"
#include "core/base/picture.h"

Result<Picture> decodeImage(std::span<const unsigned char> bytes);

// Like decodeImage, but refuses, before any pixel is allocated, a picture whose declared size
// is over maxSide pixels on a side or over maxPixels pixels in all (a hostile or broken header
// cannot exhaust memory).
Result<Picture> decodeImageBounded(std::span<const unsigned char> bytes, int maxSide, int64_t maxPixels);
