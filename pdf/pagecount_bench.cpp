// Page count estimate over a large file already in memory: two scans of the raw bytes plus
// the object streams.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include <zlib.h>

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

std::string deflated(const std::string& text) {
  uLongf size = compressBound(text.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()), text.size(), 9);
  out.resize(size);
  return out;
}

std::string repeatedTo(std::string unit, size_t size) {
  std::string s = "%PDF-1.7\n";
  s.reserve(size + unit.size());
  while (s.size() < size) s += unit;
  return s;
}

// Files made to be slow or large to count, as a hostile sender would make them.
std::string craftedPDF(int kind, size_t size) {
  switch (kind) {
    case 0:  // object-stream markers with no stream after them
      return repeatedTo("/Type/ObjStm\n", size);
    case 1:  // page objects, far more than any real file
      return repeatedTo("/Type/Page\n", size);
    case 2:  // page tree counts
      return repeatedTo("/Count 7\n", size);
    case 3:  // tiny object streams, one after another
      return repeatedTo("1 0 obj<</Type/ObjStm/Filter/FlateDecode>>stream\n" + deflated("/Count 3 ") +
                            "\nendstream endobj\n",
                        size);
    default: {  // object streams that inflate to a great many counts
      std::string bomb = deflated(repeatedTo("/Count 5 ", 64u << 20));
      return repeatedTo("1 0 obj<</Type/ObjStm/Filter/FlateDecode>>stream\n" + bomb + "\nendstream endobj\n", size);
    }
  }
}

void BM_EstimatePageCountCrafted(benchmark::State& state) {
  std::string pdf = craftedPDF(static_cast<int>(state.range(0)), static_cast<size_t>(state.range(1)) << 20);
  for (auto _ : state) benchmark::DoNotOptimize(estimatePDFPageCountOf(pdf));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * pdf.size());
}
BENCHMARK(BM_EstimatePageCountCrafted)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {4, 250}})
    ->ArgNames({"kind", "MiB"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
