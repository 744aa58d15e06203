#pragma once
// Picture decoding into 8-bit RGBA pictures. Fails, with a readable message, on empty bytes or
// bytes that are not a picture it knows.
#include <cstdint>
#include <span>

#include "core/base/error.h"
#include "core/base/picture.h"

// JPEG or PNG, by stb_image: only for the program's own embedded pictures, never for bytes that
// come from outside.
Result<Picture> decodeImage(std::span<const unsigned char> bytes);

// A JPEG that comes from outside, by libjpeg-turbo (made and fuzzed for untrusted input).
// Refuses, before any pixel is allocated, a picture whose declared size is over maxSide pixels
// on a side or over maxPixels pixels in all (a hostile or broken header cannot exhaust memory),
// and a damaged one (corrupt or cut data) rather than half decoding it.
Result<Picture> decodeJPEG(std::span<const unsigned char> bytes, int maxSide, int64_t maxPixels);
