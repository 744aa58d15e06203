// Page count estimate over a large file already in memory: the scan of the raw bytes for the
// patterns and the object definitions, plus the object streams.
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

// A four-page PDF saved again in place `updates` times, each update writing every page object
// and the page tree again under their old numbers, with its own cross-reference section.
std::string updatedPDF(int updates) {
  const int pages = 4;
  std::string s = "%PDF-1.7\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n";
  for (int u = 0; u <= updates; ++u) {
    s += "2 0 obj << /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >> endobj\n";
    for (int p = 0; p < pages; ++p) {
      s += std::to_string(3 + p) + " 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Annots [" +
           std::to_string(7 + u) + " 0 R] >> endobj\n";
    }
    s += "xref\n2 5\n0000000000 00000 n \ntrailer << /Size 7 /Root 1 0 R >>\nstartxref\n0\n%%EOF\n";
  }
  return s;
}

void BM_EstimatePageCountUpdated(benchmark::State& state) {
  std::string pdf = updatedPDF(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(estimatePDFPageCountOf(pdf));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * pdf.size());
  state.counters["pages"] = static_cast<double>(estimatePDFPageCountOf(pdf).value_or(0));
}
BENCHMARK(BM_EstimatePageCountUpdated)->Arg(2500)->Arg(10000)->ArgName("updates")->Unit(benchmark::kMillisecond);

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
    case 5:  // one page object saved again in place, over and over
      return repeatedTo("7 0 obj<</Type/Page>>endobj\n", size);
    case 6: {  // page tree counts, each of an object of its own
      std::string s = "%PDF-1.7\n";
      for (int64_t n = 1; s.size() < size; ++n) s += std::to_string(n) + " 0 obj<</Count 3>>endobj\n";
      return s;
    }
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
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {4, 250}})
    ->ArgNames({"kind", "MiB"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
