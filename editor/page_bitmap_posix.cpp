#include <cstdint>
#include <cstring>
#include <string>

#include "core/base/fs.h"
#include "editor/page_bitmap.h"

namespace {

struct PosixBitmap {
  int width{0};
  int height{0};
  std::string bytes;  // the whole BMP file
};

uint32_t le32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + size_t(i)]);
  return v;
}

}  // namespace

EditorBitmap loadEditorPageBitmap(const std::string& path) {
  auto file = readFile(path, size_t(1) << 30);
  // A BMP: its signature, a header of at least 40 bytes, pixels after the headers.
  if (!file || file->size() < 54 || file->compare(0, 2, "BM") != 0 || le32(*file, 14) < 40 ||
      le32(*file, 10) >= file->size())
    return nullptr;
  const int32_t width = static_cast<int32_t>(le32(*file, 18));
  const int32_t height = static_cast<int32_t>(le32(*file, 22));
  // A negative height is a top-down picture; INT32_MIN has no positive counterpart.
  if (width <= 0 || height == 0 || height == INT32_MIN) return nullptr;
  return new PosixBitmap{width, height < 0 ? -height : height, std::move(*file)};
}

void releaseEditorPageBitmap(EditorBitmap bitmap) { delete static_cast<PosixBitmap*>(bitmap); }

EditorBitmapInfo editorBitmapInfo(EditorBitmap bitmap) {
  if (!bitmap) return {};
  const auto* b = static_cast<const PosixBitmap*>(bitmap);
  return {b->width, b->height, b->bytes.size() - le32(b->bytes, 10)};
}
