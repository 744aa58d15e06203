// One keystroke into a 500,000-character input: the change handling, the conversion that the
// debounce's end starts (on a synchronous stand-in for the background thread) and the UI task
// that shows its result. Windows' edit controls are not in it (the Wine test prints those).
#include <benchmark/benchmark.h>

#include <string>

#include "tests/fake_window.h"
#include "text/workspace.h"
#include "core/base/utf.h"

namespace {
std::string uzbekLines(size_t characters) {
  const std::string line = "O‘zbekiston Respublikasi poytaxti Toshkent shahri, g‘alla va paxta.\n";  // 69
  std::string out;
  while (codePointCount(out) + 69 <= characters) out += line;
  while (codePointCount(out) < characters) out += 'a';
  return out;
}

void BM_workspaceKeystroke(benchmark::State& state) {
  std::string input = uzbekLines(size_t(state.range(0)) - 1);
  std::string output;
  FakeWindow window;
  TextHooks& s = textHooks();
  s.inputText = [&] { return input; };
  s.outputText = [&] { return output; };
  s.setInput = [&](std::string_view t) { input = windowLineEnds(t); };
  s.setOutput = [&](std::string_view t) { output = windowLineEnds(t); };
  textMode = "translate";
  textDirection = state.range(1) ? Direction::LatToCyr : Direction::CyrToLat;
  for (auto _ : state) {
    input += 'x';
    scheduleText();  // EN_CHANGE
    beginText();     // the debounce's end
    window.settle();
    input.pop_back();
    benchmark::DoNotOptimize(output.data());
  }
  s = TextHooks{};
}
}  // namespace

BENCHMARK(BM_workspaceKeystroke)->Args({500000, 1})->Args({500000, 0})->Unit(benchmark::kMillisecond);
