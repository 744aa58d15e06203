/*
 * Encodes RGBA pixels as a PNG in memory with zlib. Each row gets a leading zero filter byte, all
 * rows are compressed into one IDAT chunk, and the result is the signature followed by IHDR, IDAT
 * and an empty IEND.
 */
#pragma once
// A minimal RGBA PNG of the given pixels (stored zlib stream), for tests that need a real one.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

inline std::string makeTestPNG(int w, int h, const std::vector<uint8_t>& rgba) {
  auto be32 = [](std::string& s, uint32_t v) {
    for (int k = 3; k >= 0; --k) s.push_back(char((v >> (8 * k)) & 0xFF));
  };
  auto chunk = [&](std::string& out, const char* type, const std::string& data) {
    be32(out, uint32_t(data.size()));
    std::string td = std::string(type, 4) + data;
    out += td;
    // The CRC covers the four-letter type and the data but not the length, which is why td is
    // built first.
    be32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(td.data()), uInt(td.size()))));
  };
  std::string raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    // rgba must hold at least w*h*4 bytes; row y starts at y*w*4, so with w 10 row 2 starts at
    // byte 80.
    raw.append(reinterpret_cast<const char*>(rgba.data()) + size_t(y) * size_t(w) * 4, size_t(w) * 4);
  }
  uLongf zlen = compressBound(uLong(raw.size()));
  std::string z(zlen, '\0');
  compress(reinterpret_cast<Bytef*>(z.data()), &zlen, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()));
  z.resize(zlen);
  std::string ihdr;
  be32(ihdr, uint32_t(w));
  be32(ihdr, uint32_t(h));
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  std::string png("\x89PNG\r\n\x1a\n", 8);
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", "");
  return png;
}
