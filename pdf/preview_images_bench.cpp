// The pictures of a "pdfjpg" reply turned into thumbnails: a ZIP of 200 JPEG pages of
// 1240 x 1754 opened, each page decoded, scaled to 360 wide and written as a BMP. Beside it the
// same decoding two ways: Dokvela's alone (BM_DecodePages, all pages in this process) and djpeg's
// (libjpeg-turbo's own program, BM_DjpegSamePages), less what starting djpeg costs. Each on one
// core.
// BM_ThumbnailsFromCraftedZip: a 1.4 MB reply of 48 entries of 30 MiB each (zeros) for a PDF
// of 4 pages; its peak memory is the figure (/usr/bin/time -v with this filter).
#include <benchmark/benchmark.h>

#include <zip.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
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
std::string jpegPage(int page, int w = pageW, int h = pageH) {
  std::mt19937 rng{uint32_t(page)};
  std::vector<uint8_t> px(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    const bool line = y > 120 && y < h - 120 && (y / 14) % 2 == 0;
    for (int x = 0; x < w; ++x) {
      int v = 246 - int(rng() % 8);
      if (line && x > 100 && x < w - 100 && (x / 9 + y / 14 + page) % 7 != 0) v = 40 + int(rng() % 30);
      uint8_t* p = &px[(size_t(y) * w + size_t(x)) * 3];
      p[0] = p[1] = p[2] = uint8_t(v);
    }
  }
  std::string out;
  stbi_write_jpg_to_func([](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size_t(size)); },
                         &out, w, h, 3, px.data(), 85);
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

void BM_DecodePages(benchmark::State& state) {
  Pages& p = pages();
  for (auto _ : state)
    for (const std::string& jpeg : p.jpegs) {
      auto picture = decodePreviewPicture(jpeg);
      if (!picture) {
        state.SkipWithError("a page did not decode");
        break;
      }
      benchmark::DoNotOptimize(picture->rgba.data());
    }
  state.counters["pages"] = pageCount;
}
BENCHMARK(BM_DecodePages)->Unit(benchmark::kMillisecond)->Iterations(3);

// Processor time of the children that have ended (with their own children's), in seconds.
double childSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// djpeg is started once per page, as a shell loop starts it, and writes its plainest output (PPM)
// to /dev/null. What starting 200 djpegs costs is measured beside it in each iteration, the same
// loop over an 8 x 8 page, and taken off. The time is the children's processor time: the same
// work as BM_DecodePages's CPU column, and as little disturbed by a busy machine.
void BM_DjpegSamePages(benchmark::State& state) {
  Pages& p = pages();
  if (!fs::exists("/usr/bin/djpeg")) {
    state.SkipWithError("djpeg missing (libjpeg-turbo-progs)");
    return;
  }
  const std::string tiny = pathString(p.dir / "tiny.jpg");
  (void)writeFile(tiny, jpegPage(1, 8, 8));
  const std::string decodePages =
      "for f in '" + pathString(p.dir) + "'/page-*.jpg; do /usr/bin/djpeg -outfile /dev/null \"$f\" || exit 1; done";
  const std::string startOnly = "for n in $(seq " + std::to_string(pageCount) + "); do /usr/bin/djpeg -outfile /dev/null '" +
                                tiny + "' || exit 1; done";
  const auto seconds = [&](const std::string& cmd) {
    const double before = childSeconds();
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("djpeg failed");
    return childSeconds() - before;
  };
  double starts = 0;
  for (auto _ : state) {
    const double all = seconds(decodePages);
    const double start = seconds(startOnly);
    starts += start;
    state.SetIterationTime(std::max(0.0, all - start));
  }
  state.counters["pages"] = pageCount;
  state.counters["starts_ms"] = 1e3 * starts / double(state.iterations());
}
BENCHMARK(BM_DjpegSamePages)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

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
