// TXT decoding over any bytes: a decoded text is valid UTF-8, and encoding it back in its own
// encoding decodes to the same text and encoding.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/base/utf.h"
#include "text/engine/txt_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto decoded = decodeTextBytes(std::string(reinterpret_cast<const char*>(data), size));
  if (!decoded) return 0;
  if (!isValidUTF8(decoded->Text)) std::abort();
  auto again = decodeTextBytes(encodeTextBytes(decoded->Text, decoded->Encoding));
  if (!again || again->Text != decoded->Text || again->Encoding != decoded->Encoding) std::abort();
  return 0;
}
