#pragma once
// A baseline JPEG of the given RGBA pixels (alpha dropped; 4:4:4, quality 95), for tests that
// need a real one.
#include <turbojpeg.h>

#include <cstdint>
#include <string>
#include <vector>

inline std::string makeTestJPEG(int w, int h, const std::vector<uint8_t>& rgba) {
  tjhandle tj = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  std::string jpeg;
  if (tj && tjCompress2(tj, rgba.data(), w, w * 4, h, TJPF_RGBA, &out, &size, TJSAMP_444, 95, 0) == 0)
    jpeg.assign(reinterpret_cast<const char*>(out), size);
  tjFree(out);
  if (tj) tjDestroy(tj);
  return jpeg;
}
