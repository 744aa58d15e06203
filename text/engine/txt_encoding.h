#pragma once
// TXT files in their four encodings: the text of a file and the name of its encoding, and back.
//
// Encoding names: "utf8" (no byte-order mark), "utf8bom" (EF BB BF), "utf16le" (FF FE),
// "utf16be" (FE FF). Decoding fails with a message the user can read; encoding never fails, and
// an unknown name writes plain UTF-8. A file of only a mark decodes to an empty text and comes
// back as the same mark. Text with NUL bytes is never taken for UTF-8: a UTF-16 file without a
// mark would otherwise pass as valid UTF-8 and be converted into garbage.
//
// Both take their bytes by value: moved in, a UTF-8 text keeps its buffer (a large file is not
// copied on the way in or out).
#include <string>
#include <string_view>

#include "core/base/error.h"

struct DecodedText {
  std::string Text;      // UTF-8
  std::string Encoding;  // one of the four names
};

Result<DecodedText> decodeTextBytes(std::string bytes);
std::string encodeTextBytes(std::string text, std::string_view encoding);
