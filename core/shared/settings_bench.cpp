// Reading and saving the settings files over what another writer may leave in them: many empty
// objects under a key the program does not know, many keys, a long rule list. Each shape runs at
// two sizes a factor of 4 apart: linear reading takes about 4 times as long at the larger one.
#include <benchmark/benchmark.h>

#include <string>

#include "core/base/fs.h"
#include "core/shared/settings.h"
#include "tests/test_env.h"

namespace {

enum Shape { EmptyObjects, ManyKeys, Rules };

// The file of a shape at scale 1 or 4: 50,000 (200,000) `{}` under an unknown key, 25,000
// (100,000) top-level keys, 10,000 (40,000) rules as the program writes them.
std::string storedFile(Shape shape, int64_t scale) {
  std::string s;
  switch (shape) {
    case EmptyObjects:
      s = R"({"theme": "Dark", "x": [)";
      for (int64_t k = 0; k < 50'000 * scale; ++k) s += k ? ",{}" : "{}";
      return s + "]}";
    case ManyKeys:
      s = "{";
      for (int64_t k = 0; k < 25'000 * scale; ++k) s += (k ? ",\"k" : "\"k") + std::to_string(k) + "\":0";
      return s + "}";
    case Rules: {
      ProSettings p;
      p.Rules.clear();
      for (int64_t k = 0; k < 10'000 * scale; ++k)
        p.Rules.push_back({"So‘z" + std::to_string(k), "Сўз" + std::to_string(k), "Ism"});
      return encodePro(p);
    }
  }
  return s;
}

void BM_decodePro(benchmark::State& state) {
  const std::string file = storedFile(Shape(state.range(0)), state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(decodePro(file));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_decodePro)
    ->ArgsProduct({{EmptyObjects, ManyKeys, Rules}, {1, 4}})
    ->ArgNames({"shape", "scale"})
    ->Unit(benchmark::kMillisecond);

void BM_decodeSettings(benchmark::State& state) {
  const std::string file = storedFile(Shape(state.range(0)), state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(decodeSettings(file));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_decodeSettings)
    ->ArgsProduct({{EmptyObjects, ManyKeys}, {1, 4}})
    ->ArgNames({"shape", "scale"})
    ->Unit(benchmark::kMillisecond);

// Start-up's read of professional.json, and the first save over that file (merged with it).
void BM_loadAndFirstSave(benchmark::State& state) {
  ScopedConfigFolder config;
  const std::string file = storedFile(Shape(state.range(0)), state.range(1));
  const bool save = state.range(2) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    (void)writeFile(proPath(), file);
    if (save) loadPro();
    state.ResumeTiming();
    if (save) {
      proSettings.Smart = !proSettings.Smart;
      benchmark::DoNotOptimize(savePro());
    } else {
      loadPro();
    }
  }
}
BENCHMARK(BM_loadAndFirstSave)
    ->ArgsProduct({{EmptyObjects, ManyKeys, Rules}, {1, 4}, {0, 1}})
    ->ArgNames({"shape", "scale", "save"})
    ->Unit(benchmark::kMillisecond);

// A save over a long dictionary: the file is read, merged and written whole each time.
void BM_saveOverRules(benchmark::State& state) {
  ScopedConfigFolder config;
  ProSettings p;
  p.Rules.clear();
  for (int64_t k = 0; k < state.range(0); ++k) p.Rules.push_back({"So‘z" + std::to_string(k), "Сўз" + std::to_string(k), "Ism"});
  (void)writeFile(proPath(), encodePro(p));
  loadPro();
  for (auto _ : state) {
    proSettings.Smart = !proSettings.Smart;
    benchmark::DoNotOptimize(savePro());
  }
}
BENCHMARK(BM_saveOverRules)->Arg(250'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
