#pragma once
// JPEG and PNG decoding into 8-bit RGBA pictures. Fails, with a readable message, on empty
// bytes or bytes that are not a picture it knows.
#include <cstdint>
#include <span>

#include "core/base/error.h"
#include "core/base/picture.h"

Result<Picture> decodeImage(std::span<const unsigned char> bytes);
