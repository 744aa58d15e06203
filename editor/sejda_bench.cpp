// The scan of Sejda's result page (sejdaDownloadURLInPage), run on every poll of the wait, over
// pages made to be slow as a hostile server would make them, at 1 MiB and at the page's read
// limit (6 MiB):
//   kind 0: "http://x" over and over in one run and no link;
//   kind 1: escaped slashes "\/" and no link;
//   kind 2: one link whose query is "&amp;" over and over;
//   kind 3: an ordinary page of that size with the link at its end.
#include <benchmark/benchmark.h>

#include <string>

#include "editor/sejda_task.h"

namespace {

std::string repeatedTo(const std::string& unit, size_t size) {
  std::string s;
  s.reserve(size + unit.size());
  while (s.size() < size) s += unit;
  return s;
}

std::string craftedPage(int kind, size_t size) {
  switch (kind) {
    case 0: return repeatedTo("http://x", size);
    case 1: return repeatedTo("\\/", size);
    case 2: return "https://www.sejda.test/api/tasks/T/download/f.pdf?" + repeatedTo("&amp;", size);
    default:
      return repeatedTo("<div class=\"row\"><span>Natija tayyorlanmoqda</span> <a href=\"/ru/help\">?</a></div>\n", size) +
             "<a href=\"/api/tasks/K7Q2M9XA-000000004242/download/f.pdf\">Yuklab olish</a>";
  }
}

void BM_SejdaResultPageCrafted(benchmark::State& state) {
  const std::string page = craftedPage(int(state.range(0)), size_t(state.range(1)) << 20);
  size_t found = 0;
  for (auto _ : state) {
    const std::string url = sejdaDownloadURLInPage(page, "https://www.sejda.test");
    found = url.size();
    benchmark::DoNotOptimize(url.data());
  }
  state.counters["link"] = double(found);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
}
BENCHMARK(BM_SejdaResultPageCrafted)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 6}})
    ->ArgNames({"kind", "MiB"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
