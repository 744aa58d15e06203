// Whole-file conversion: a 20 MiB DOCX (many paragraphs, some pictures) and a 50 MiB TXT, both
// made here. BM_smartFilePeak* give the memory: peak_MiB is the growth of resident memory during
// one conversion, peak_x_file that growth over the file's size. They hand freed heap memory back
// to the system first, as pages kept from an earlier conversion would hide what a conversion
// needs, and run after the timed benchmarks, whose heap they would otherwise change.
// BM_smartFilePeakDOCXOneParagraph does the same for a document of one long paragraph.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <fstream>
#include <map>
#include <random>
#include <string>

#include "core/base/fs.h"
#include "text/engine/document.h"
#include "tests/office_zip_fixture.h"
#include "tests/resident_memory.h"

namespace {

const char* const words[] = {"shahar", "Toshkent", "o'zbek", "maktab", "kecha", "ertaga", "yer", "bog'",
                             "ma'no", "choyxona", "yangi", "yo'l", "hayot", "kitob", "o'qituvchi", "talaba",
                             "qishloq", "daryo", "tog'", "salom", "rahmat", "bugun", "ish", "vaqt",
                             "g'alaba", "shirin", "olma", "uzum", "non", "suv", "Samarqand", "Buxoro"};

std::string sentence(std::mt19937& rng, int n) {
  std::string s;
  for (int k = 0; k < n; ++k) {
    if (k) s += ' ';
    s += words[rng() % std::size(words)];
  }
  return s;
}

std::string tempFile(const char* name) { return pathString(std::filesystem::temp_directory_path() / name); }

const std::string& docxPath() {
  static const std::string path = [] {
    std::mt19937 rng(7);
    std::string doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
    while (doc.size() < 30u << 20) {
      doc += "<w:p w:rsidR=\"00A1B2C3\" w:rsidRDefault=\"00A1B2C3\"><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr>";
      doc += "<w:r><w:rPr><w:lang w:val=\"uz-Latn-UZ\"/></w:rPr><w:t xml:space=\"preserve\">" + sentence(rng, 9) +
             " </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>Tosh</w:t></w:r><w:r><w:t xml:space=\"preserve\">kent " +
             sentence(rng, 7) + "</w:t></w:r><w:r><w:tab/><w:t>" + sentence(rng, 3) + "</w:t></w:r></w:p>";
    }
    doc += "</w:body></w:document>";
    std::vector<ZipFixtureEntry> entries = {
        {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels", "<Relationships/>"},
        {"word/document.xml", doc},
        {"word/styles.xml", "<w:styles xmlns:w=\"w\"/>"},
    };
    for (int k = 0; k < 7; ++k) {
      std::string picture(5u << 19, '\0');  // 2.5 MiB of noise: pictures do not compress
      for (auto& c : picture) c = static_cast<char>(rng());
      entries.push_back({"word/media/image" + std::to_string(k + 1) + ".png", picture});
    }
    std::string p = tempFile("dokvela-bench.docx");
    (void)writeFile(p, makeZip(entries));
    return p;
  }();
  return path;
}

const std::string& txtPath() {
  static const std::string path = [] {
    std::mt19937 rng(11);
    std::string text;
    while (text.size() < 50u << 20) text += sentence(rng, 12) + ".\r\n";
    std::string p = tempFile("dokvela-bench.txt");
    (void)writeFile(p, text);
    return p;
  }();
  return path;
}

// A DOCX whose document is one paragraph of about mib MiB: one run (runs 0); runs of a word or
// two each, a word split across two of them now and then, as an editor leaves them after many
// edits (1); or runs of one letter each, the most runs a paragraph of text can hold (2).
const std::string& oneParagraphDocx(int mib, int runs) {
  static std::map<std::pair<int, int>, std::string> paths;
  std::string& path = paths[{mib, runs}];
  if (!path.empty()) return path;
  std::mt19937 rng(13);
  std::string block;  // repeated: a large entry of a small file, like the ones users send
  while (block.size() < 64u << 10) {
    const std::string s = sentence(rng, 2) + " ";
    if (runs == 0) {
      block += s;
    } else if (runs == 2) {
      for (char c : s) block += std::string("<w:t>") + c + "</w:t>";
    } else if (rng() % 4 == 0) {
      block += "<w:r><w:t>" + s.substr(0, 3) + "</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">" +
               s.substr(3) + "</w:t></w:r>";
    } else {
      block += "<w:r><w:t xml:space=\"preserve\">" + s + "</w:t></w:r>";
    }
  }
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document "
                    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p>";
  if (runs == 0) doc += "<w:r><w:t xml:space=\"preserve\">";
  while (doc.size() < (static_cast<size_t>(mib) << 20) - block.size()) doc += block;
  if (runs == 0) doc += "</w:t></w:r>";
  doc += "</w:p></w:body></w:document>";
  const std::vector<ZipFixtureEntry> entries = {
      {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {"_rels/.rels", "<Relationships/>"},
      {"word/document.xml", doc},
  };
  path = tempFile(("dokvela-bench-paragraph-" + std::to_string(mib) + "-" + std::to_string(runs) + ".docx").c_str());
  (void)writeFile(path, makeZip(entries));
  return path;
}

Result<std::string> convertFile(const std::string& path) {
  return smartFileChecked(path, Direction::LatToCyr, SmartOptions{}, [] { return Status{}; });
}

double fileSize(const std::string& path) { return static_cast<double>(std::filesystem::file_size(toPath(path))); }

void convert(benchmark::State& state, const std::string& path) {
  const double size = fileSize(path);
  for (auto _ : state) {
    auto out = convertFile(path);
    if (!out) state.SkipWithError(out.error().message().c_str());
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  state.counters["file_MiB"] = size / (1 << 20);
}

void peak(benchmark::State& state, const std::string& path) {
  double peak = 0;
  for (auto _ : state) {
    malloc_trim(0);
    resetPeakResident();
    long before = statusKiB("VmRSS:");
    auto out = convertFile(path);
    long hwm = statusKiB("VmHWM:");
    if (!out) state.SkipWithError(out.error().message().c_str());
    peak = std::max(peak, static_cast<double>(hwm - before) * 1024.0);
  }
  state.counters["peak_MiB"] = peak / (1 << 20);
  state.counters["peak_x_file"] = peak / fileSize(path);
}

void BM_smartFileDOCX20MiB(benchmark::State& state) { convert(state, docxPath()); }
void BM_smartFileTXT50MiB(benchmark::State& state) { convert(state, txtPath()); }
void BM_smartFilePeakDOCX20MiB(benchmark::State& state) { peak(state, docxPath()); }
void BM_smartFilePeakTXT50MiB(benchmark::State& state) { peak(state, txtPath()); }

// Arguments: MiB of the paragraph, and its runs (see oneParagraphDocx).
void BM_smartFilePeakDOCXOneParagraph(benchmark::State& state) {
  const std::string& path = oneParagraphDocx(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  peak(state, path);
  state.counters["file_KiB"] = fileSize(path) / 1024;
}

// The engine alone on the same text, for comparison with the TXT figure.
void BM_smartTextOfTXT50MiB(benchmark::State& state) {
  auto text = readFile(txtPath());
  for (auto _ : state) benchmark::DoNotOptimize(smartText(*text, Direction::LatToCyr, SmartOptions{}));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text->size()));
}

BENCHMARK(BM_smartFileDOCX20MiB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_smartFileTXT50MiB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_smartTextOfTXT50MiB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_smartFilePeakDOCX20MiB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_smartFilePeakTXT50MiB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_smartFilePeakDOCXOneParagraph)
    ->ArgNames({"MiB", "runs"})
    ->Args({64, 0})
    ->Args({95, 0})
    ->Args({95, 1})
    ->Args({95, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
