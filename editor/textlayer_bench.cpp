// One text-layer run with Debian's Chromium and pdf.js: a browser start on a fresh profile, the
// host page, pdf.js reading one page of a real PDF over the loopback server, the blocks posted
// back, and the tear-down. PDFs made by LibreOffice: one page, and 36 pages (its 12-page PDF
// three times over, joined by qpdf).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "core/base/fs.h"
#include "core/base/process.h"
#include "editor/textlayer.h"
#include "tests/test_env.h"

namespace fs = std::filesystem;

namespace {

void runTextLayer(benchmark::State& state, const std::string& pdf, int page) {
  if (!fs::exists("/usr/bin/chromium")) {
    state.SkipWithError("chromium is not installed (tools/install-deps.sh)");
    return;
  }
  const fs::path temp = fs::temp_directory_path() / ("dokvela-textlayer-bench-" + std::to_string(::getpid()));
  fs::create_directories(temp);
  // Chromium keeps its singleton socket in a folder of TMPDIR, which a killed browser leaves.
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string savedTmp = oldTmp ? oldTmp : "";
  ::setenv("TMPDIR", pathString(temp).c_str(), 1);
  const TextLayerEnv env{sourcePath("tests/chromium_no_sandbox.sh"), {},
                         std::chrono::milliseconds(12000), pathString(temp)};
  size_t blocks = 0;
  for (auto _ : state) {
    auto r = extractPDFEditorTextLayer(env, pdf, page);
    if (!r) {
      state.SkipWithError(r.error().message().c_str());
      break;
    }
    blocks = r->size();
  }
  state.counters["blocks"] = double(blocks);
  if (oldTmp)
    ::setenv("TMPDIR", savedTmp.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  std::error_code ec;
  fs::remove_all(temp, ec);
}

void BM_TextLayerOnePage(benchmark::State& state) {
  runTextLayer(state, sourcePath("tests/fixtures/pdf/libreoffice-1.pdf"), 1);
}
BENCHMARK(BM_TextLayerOnePage)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_TextLayer36Pages(benchmark::State& state) {
  const std::string twelve = sourcePath("tests/fixtures/pdf/libreoffice-12.pdf");
  const std::string joined = pathString(fs::temp_directory_path() / "dokvela-bench-libreoffice-36.pdf");
  auto made = runProcess({"/usr/bin/qpdf", {"--empty", "--pages", twelve, twelve, twelve, "--", joined}});
  if (!made || made->ExitCode != 0) {
    state.SkipWithError("qpdf could not join the pages");
    return;
  }
  runTextLayer(state, joined, int(state.range(0)));
  std::error_code ec;
  fs::remove(joined, ec);
}
BENCHMARK(BM_TextLayer36Pages)->Arg(1)->Arg(36)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
