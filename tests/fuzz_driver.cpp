// A standalone driver for fuzz targets where the compiler has no libFuzzer: replays every file
// of the corpus folders given, then --runs=N inputs mutated from them (fixed seed, so a failure
// repeats). The target aborts on a broken invariant.
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
#ifdef M_TRIM_THRESHOLD
  // Freed heap stays with the process: a target that takes and frees a few hundred KiB per input
  // (a deflate stream) would otherwise hand it back and fault it in again every run, which took
  // most of the time of a run.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
  // With TZ unset, every localtime() looks at /etc/localtime again (a stat each time), and libzip
  // takes the local time of every entry it writes: a third of a package input's time went there.
  setenv("TZ", "UTC", 0);
  long runs = 0;
  std::vector<std::string> corpus;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--runs=", 7) == 0) {
      runs = std::atol(argv[i] + 7);
      continue;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(argv[i], ec)) {
      for (auto& e : std::filesystem::directory_iterator(argv[i])) {
        std::ifstream f(e.path(), std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
      }
    }
  }
  if (corpus.empty()) corpus.emplace_back("");
  for (auto& c : corpus) LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(c.data()), c.size());
  std::mt19937_64 rng(20261216);
  for (long r = 0; r < runs; ++r) {
    std::string s = corpus[rng() % corpus.size()];
    int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) {
      switch (rng() % 4) {
        case 0: if (!s.empty()) s[rng() % s.size()] = static_cast<char>(rng()); break;
        case 1: s.insert(s.begin() + static_cast<long>(s.empty() ? 0 : rng() % s.size()), static_cast<char>(rng())); break;
        case 2: if (!s.empty()) s.erase(rng() % s.size(), 1 + rng() % 4); break;
        case 3: if (!s.empty()) { size_t a = rng() % s.size(); s += s.substr(a, 1 + rng() % 16); } break;
      }
    }
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  }
  std::printf("fuzz driver: %zu corpus inputs, %ld mutated runs, no failure\n", corpus.size(), runs);
  return 0;
}
