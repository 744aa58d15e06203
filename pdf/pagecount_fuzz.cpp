// Page count estimate over arbitrary bytes, raw and inside a deflated object stream (whole,
// cut short, followed by junk, or with a header of objects): it must return a count of at
// least 1 or the header error.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <zlib.h>

#include "pdf/pagecount.h"

namespace {

void check(const std::string& bytes) {
  auto got = estimatePDFPageCountOf(bytes);
  if (got ? *got < 1 : got.error().message() != "PDF sarlavhasi topilmadi") std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  check(input);
  check("%PDF-1.5\n" + input);

  uLongf n = compressBound(size);
  std::string z(n, '\0');
  compress(reinterpret_cast<Bytef*>(z.data()), &n, data, size);
  z.resize(n);
  std::string head = "%PDF-1.5\n4 0 obj << /Type /ObjStm /Filter /FlateDecode >>\nstream\n";
  check(head + z);
  check(head + z.substr(0, z.size() / 2));
  check(head + z + input);
  // The same content read as objects: its first bytes as the header of numbers and offsets.
  check("%PDF-1.5\n4 0 obj << /Type /ObjStm /First 16 /Filter /FlateDecode >>\nstream\n" + z +
        "\nendstream\nendobj\n" + input);
  return 0;
}
