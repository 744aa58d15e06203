// One keystroke into a 500,000-character input: the change handling, the conversion that the
// debounce's end starts (on a synchronous stand-in for the background thread) and the UI task
// that shows its result. Windows' edit controls are not in it (the Wine test prints those).
#include <benchmark/benchmark.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/base/uitask.h"
#include "text/workspace.h"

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
  std::vector<uintptr_t> posted;
  std::deque<std::function<void()>> background;
  TextSurface& s = textSurface();
  s.inputText = [&] { return input; };
  s.outputText = [&] { return output; };
  s.setInput = [&](std::string_view t) { input = windowLineEnds(t); };
  s.setOutput = [&](std::string_view t) { output = windowLineEnds(t); };
  s.setTimer = [](uintptr_t, unsigned) {};
  s.killTimer = [](uintptr_t) {};
  s.repaint = [] {};
  s.runBackground = [&](std::function<void()> f) { background.push_back(std::move(f)); };
  s.translate = localTranslate;
  setUITaskPoster([&](uintptr_t n) {
    posted.push_back(n);
    return true;
  });
  textMode = "translate";
  textDirection = state.range(1) ? "lattocyr" : "cyrtolat";
  for (auto _ : state) {
    input += 'x';
    scheduleText();  // EN_CHANGE
    beginText();     // the debounce's end
    while (!background.empty()) {
      auto f = std::move(background.front());
      background.pop_front();
      f();
    }
    for (uintptr_t n : posted) runUITask(n);
    posted.clear();
    input.pop_back();
    benchmark::DoNotOptimize(output.data());
  }
  setUITaskPoster(nullptr);
  s = TextSurface{};
}
}  // namespace

BENCHMARK(BM_workspaceKeystroke)->Args({500000, 1})->Args({500000, 0})->Unit(benchmark::kMillisecond);
