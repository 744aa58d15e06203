#pragma once
// TXT files in their four encodings: the text of a file and the name of its encoding, and back.
//
// Encoding names: "utf8" (no byte-order mark), "utf8bom" (EF BB BF), "utf16le" (FF FE),
// "utf16be" (FE FF). Decoding fails with a message the user can read; encoding never fails, and
// an unknown name writes plain UTF-8. A file of only a mark decodes to an empty text and comes
// back as the same mark. Text with NUL bytes is never taken for UTF-8: a UTF-16 file without a
// mark would otherwise pass as valid UTF-8 and be converted into garbage.
#include <string>
#include <string_view>

#include "core/error.h"

struct DecodedText {
  std::string Text;      // UTF-8
  std::string Encoding;  // one of the four names
};

Result<DecodedText> decodeTextBytes(std::string_view bytes);
std::string encodeTextBytes(std::string_view text, std::string_view encoding);
