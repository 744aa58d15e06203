// Page count estimate over a large file already in memory: two scans of the raw bytes plus
// the object streams.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "pdf/pagecount.h"

namespace {

// size bytes of binary noise with a page object every 64 KiB and a page tree count.
std::string largePDF(size_t size) {
  std::string s = "%PDF-1.7\n";
  std::mt19937 rng(7);
  while (s.size() < size) {
    for (int i = 0; i < 8192; ++i) s += static_cast<char>(rng());
    s += "\n3 0 obj << /Type /Page /Parent 2 0 R >> endobj\n";
  }
  s += "2 0 obj << /Type /Pages /Count 12 >> endobj\n";
  return s;
}

void BM_EstimatePageCount(benchmark::State& state) {
  std::string pdf = largePDF(static_cast<size_t>(state.range(0)) << 20);
  for (auto _ : state) benchmark::DoNotOptimize(estimatePDFPageCountOf(pdf));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * pdf.size());
}
BENCHMARK(BM_EstimatePageCount)->Arg(16)->Arg(250)->Unit(benchmark::kMillisecond);

}  // namespace
