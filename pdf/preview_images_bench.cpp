// The pictures of a "pdfjpg" reply turned into thumbnails: a ZIP of 200 JPEG pages of
// 1240 x 1754 opened, each page decoded, scaled to 360 wide and written as a BMP; beside it,
// djpeg (libjpeg-turbo) decoding the same 200 files, one process per page as a shell loop
// starts them. Both on one core.
// BM_ThumbnailsFromCraftedZip: a 1.4 MB reply of 48 entries of 30 MiB each (zeros) for a PDF
// of 4 pages; its peak memory is the figure (/usr/bin/time -v with this filter).
#include <benchmark/benchmark.h>

#include <zip.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include "core/base/fs.h"
#include "core/base/picture.h"
#include "pdf/preview_images.h"

namespace fs = std::filesystem;

namespace {

constexpr int pageW = 1240, pageH = 1754, pageCount = 200;

// A scanned-looking page: off-white paper with dark lines of "text" and some grain.
std::string jpegPage(int page) {
  std::mt19937 rng{uint32_t(page)};
  std::vector<uint8_t> px(size_t(pageW) * pageH * 3);
  for (int y = 0; y < pageH; ++y) {
    const bool line = y > 120 && y < pageH - 120 && (y / 14) % 2 == 0;
    for (int x = 0; x < pageW; ++x) {
      int v = 246 - int(rng() % 8);
      if (line && x > 100 && x < pageW - 100 && (x / 9 + y / 14 + page) % 7 != 0) v = 40 + int(rng() % 30);
      uint8_t* p = &px[(size_t(y) * pageW + size_t(x)) * 3];
      p[0] = p[1] = p[2] = uint8_t(v);
    }
  }
  std::string out;
  stbi_write_jpg_to_func([](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size_t(size)); },
                         &out, pageW, pageH, 3, px.data(), 85);
  return out;
}

struct Pages {
  std::vector<std::string> jpegs;
  std::string zip;
  fs::path dir;
  Pages() {
    dir = fs::temp_directory_path() / ("dokvela-bench-pages-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_source_keep(src);
    zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &err);
    for (int n = 1; n <= pageCount; ++n) {
      jpegs.push_back(jpegPage(n));
      (void)writeFile(pathString(dir / ("page-" + std::to_string(n) + ".jpg")), jpegs.back());
    }
    for (int n = 1; n <= pageCount; ++n) {
      const std::string& data = jpegs[size_t(n - 1)];
      zip_file_add(za, ("page-" + std::to_string(n) + ".jpg").c_str(),
                   zip_source_buffer(za, data.data(), data.size(), 0), ZIP_FL_ENC_UTF_8);
    }
    zip_close(za);
    zip_source_open(src);
    zip_source_seek(src, 0, SEEK_END);
    zip.resize(size_t(zip_source_tell(src)));
    zip_source_seek(src, 0, SEEK_SET);
    zip_source_read(src, zip.data(), zip_int64_t(zip.size()));
    zip_source_close(src);
    zip_source_free(src);
    zip_error_fini(&err);
  }
  ~Pages() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Pages& pages() {
  static Pages p;
  return p;
}

void BM_ThumbnailsFromZip(benchmark::State& state) {
  Pages& p = pages();
  const std::string out = pathString(p.dir / "thumb.bmp");
  for (auto _ : state) {
    auto images = previewImagesFromReply(p.zip, "application/zip", pageCount);
    if (!images || images->size() != size_t(pageCount)) state.SkipWithError("the ZIP did not open");
    for (const auto& img : *images) {
      auto picture = decodePreviewPicture(img.data);
      if (!picture) {
        state.SkipWithError("a page did not decode");
        break;
      }
      if (!writeBMP24(out, scaleImageNearest(*picture, 360))) state.SkipWithError("BMP not written");
    }
  }
  state.counters["pages"] = pageCount;
}
BENCHMARK(BM_ThumbnailsFromZip)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DjpegSamePages(benchmark::State& state) {
  Pages& p = pages();
  const std::string cmd = "for f in '" + pathString(p.dir) + "'/page-*.jpg; do /usr/bin/djpeg -bmp -outfile /dev/null \"$f\" || exit 1; done";
  if (!fs::exists("/usr/bin/djpeg")) {
    state.SkipWithError("djpeg missing (libjpeg-turbo-progs)");
    return;
  }
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("djpeg failed");
  state.counters["pages"] = pageCount;
}
BENCHMARK(BM_DjpegSamePages)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ThumbnailsFromCraftedZip(benchmark::State& state) {
  static const std::string zip = [] {
    const std::string zeros(30u << 20, '\0');
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_source_keep(src);
    zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &err);
    for (int n = 1; n <= 48; ++n)
      zip_file_add(za, ("page-" + std::to_string(n) + ".jpg").c_str(), zip_source_buffer(za, zeros.data(), zeros.size(), 0),
                   ZIP_FL_ENC_UTF_8);
    zip_close(za);
    std::string out;
    zip_source_open(src);
    char buf[65536];
    for (zip_int64_t got; (got = zip_source_read(src, buf, sizeof buf)) > 0;) out.append(buf, size_t(got));
    zip_source_close(src);
    zip_source_free(src);
    zip_error_fini(&err);
    return out;
  }();
  for (auto _ : state) {
    auto images = previewImagesFromReply(zip, "application/zip", 4);
    if (!images || images->size() != 4) state.SkipWithError("the pages were not read");
    benchmark::DoNotOptimize(images);
  }
  state.counters["reply_MB"] = double(zip.size()) / 1e6;
}
BENCHMARK(BM_ThumbnailsFromCraftedZip)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
