// Reading the text draft over what another writer may leave in it: many empty objects under a
// key the program does not know, many keys. Two sizes a factor of 4 apart for each shape.
#include <benchmark/benchmark.h>

#include <string>

#include "core/base/fs.h"
#include "tests/test_env.h"
#include "text/stores.h"

namespace {

void BM_readDraft(benchmark::State& state) {
  const TempDir dir;
  const std::string path = dir.file("text-draft.json");
  std::string s = R"({"Text": "Salom", "x": )";
  if (state.range(0) == 0) {
    s += "[";
    for (int64_t k = 0; k < 50'000 * state.range(1); ++k) s += k ? ",{}" : "{}";
    s += "]}";
  } else {
    s += "0";
    for (int64_t k = 0; k < 25'000 * state.range(1); ++k) s += ",\"k" + std::to_string(k) + "\":0";
    s += "}";
  }
  (void)writeFile(path, s);
  for (auto _ : state) benchmark::DoNotOptimize(readDraft(path));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
}
BENCHMARK(BM_readDraft)->ArgsProduct({{0, 1}, {1, 4}})->ArgNames({"shape", "scale"})->Unit(benchmark::kMillisecond);

}  // namespace
