// The rewrite of a large workbook beside the compression it cannot avoid: a generated XLSX of
// 300,000 shared strings (one sheet of cells that refer to them), converted whole, and the
// converted package's content deflated at the rewrite's level. BM_deflateXLSX300kStrings
// deflates the converted shared strings (the one entry that is written anew),
// BM_deflateXLSX300kParts every entry of the converted package. The rewrite's ratios over each,
// x_strings and x_parts, are taken side by side: every iteration of the rewrite is followed by
// both deflates, untimed, and the ratio is that of the fastest of each, so that a machine whose
// load changes from one benchmark to the next does not make them up.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/base/fs.h"
#include "core/base/path.h"
#include "text/engine/document.h"
#include "tests/office_zip_fixture.h"

namespace {

const char* const words[] = {"shahar", "Toshkent", "o'zbek", "maktab", "kecha", "ertaga", "yer", "bog'",
                             "ma'no", "choyxona", "yangi", "yo'l", "hayot", "kitob", "o'qituvchi", "talaba",
                             "qishloq", "daryo", "tog'", "salom", "rahmat", "bugun", "ish", "vaqt",
                             "g'alaba", "shirin", "olma", "uzum", "non", "suv", "Samarqand", "Buxoro"};

const char* const syllables[] = {"ba", "sh", "ko'", "ra", "mi", "to", "g'o", "qa", "ne", "lu", "xo", "yo", "ch",
                                 "ze", "pa", "di", "o'r", "ka", "ti", "su", "va", "jo", "ho", "fe"};

constexpr int stringCount = 300'000;
constexpr int columns = 3;

std::string column(int k) { return std::string(1, static_cast<char>('A' + k)); }

struct Workbook {
  std::string Path;
  std::string Strings, Sheet;                 // the two parts that are read for conversion
  std::vector<std::string> Converted;         // every entry of the converted package
  std::string ConvertedStrings;
};

const Workbook& workbook() {
  static const Workbook w = [] {
    Workbook w;
    std::mt19937 rng(5);
    w.Strings = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<sst xmlns=\"http://schemas."
                "openxmlformats.org/spreadsheetml/2006/main\" count=\"" + std::to_string(stringCount) +
                "\" uniqueCount=\"" + std::to_string(stringCount) + "\">";
    for (int k = 0; k < stringCount; ++k) {
      // A word of the list, and a made-up one of syllables: a sheet's strings repeat less than prose.
      std::string text = std::string(words[rng() % std::size(words)]) + " ";
      for (int n = 1 + static_cast<int>(rng() % 3); n > 0; --n) text += syllables[rng() % std::size(syllables)];
      text += " " + std::to_string(rng() % 100000);
      w.Strings += "<si><t>" + text + "</t></si>";
    }
    w.Strings += "</sst>";
    w.Sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<worksheet xmlns=\"http://schemas."
              "openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    for (int row = 0; row * columns < stringCount; ++row) {
      const std::string r = std::to_string(row + 1);
      w.Sheet += "<row r=\"" + r + "\" spans=\"1:3\">";
      for (int c = 0; c < columns; ++c) {
        w.Sheet += "<c r=\"" + column(c) + r + "\" t=\"s\"><v>" + std::to_string(row * columns + c) + "</v></c>";
      }
      w.Sheet += "</row>";
    }
    w.Sheet += "</sheetData></worksheet>";
    const std::vector<ZipFixtureEntry> entries = {
        {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels", "<Relationships/>"},
        {"xl/workbook.xml", "<workbook><sheets><sheet name=\"Varaq1\" sheetId=\"1\"/></sheets></workbook>"},
        {"xl/worksheets/sheet1.xml", w.Sheet},
        {"xl/sharedStrings.xml", w.Strings},
    };
    w.Path = pathString(std::filesystem::temp_directory_path() / "dokvela-bench.xlsx");
    (void)writeFile(w.Path, makeZip(entries));
    auto converted = smartFileChecked(w.Path, Direction::LatToCyr, SmartOptions{}, [] { return Status{}; });
    auto read = converted ? readZip(*converted) : std::nullopt;
    if (!read) std::abort();
    for (const auto& e : *read) {
      w.Converted.push_back(e.Content);
      if (e.Name == "xl/sharedStrings.xml") w.ConvertedStrings = e.Content;
    }
    return w;
  }();
  return w;
}

// Raw deflate at zlib's default level, as the rewrite and the packages' writers use it.
size_t deflated(const std::string& in) {
  z_stream z{};
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, in.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  deflateEnd(&z);
  return z.total_out;
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Seconds to deflate the parts once.
double deflateSeconds(const std::vector<std::string>& parts) {
  const auto start = Clock::now();
  for (const std::string& part : parts) benchmark::DoNotOptimize(deflated(part));
  return secondsSince(start);
}

void deflateParts(benchmark::State& state, const std::vector<std::string>& parts) {
  for (auto _ : state) deflateSeconds(parts);
  double bytes = 0;
  for (const std::string& part : parts) bytes += static_cast<double>(part.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["parts_MiB"] = bytes / (1 << 20);
}

void BM_deflateXLSX300kStrings(benchmark::State& state) { deflateParts(state, {workbook().ConvertedStrings}); }
void BM_deflateXLSX300kParts(benchmark::State& state) { deflateParts(state, workbook().Converted); }

void BM_smartFileXLSX300kStrings(benchmark::State& state) {
  const Workbook& w = workbook();
  double rewrite = 1e9, strings = 1e9, parts = 1e9;  // the fastest of each
  for (auto _ : state) {
    const auto start = Clock::now();
    auto out = smartFileChecked(w.Path, Direction::LatToCyr, SmartOptions{}, [] { return Status{}; });
    rewrite = std::min(rewrite, secondsSince(start));
    if (!out) state.SkipWithError(out.error().message().c_str());
    benchmark::DoNotOptimize(out);
    state.PauseTiming();
    strings = std::min(strings, deflateSeconds({w.ConvertedStrings}));
    parts = std::min(parts, deflateSeconds(w.Converted));
    state.ResumeTiming();
  }
  state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(toPath(w.Path))) / (1 << 20);
  state.counters["inside_MiB"] = static_cast<double>(w.Strings.size() + w.Sheet.size()) / (1 << 20);
  state.counters["x_strings"] = rewrite / strings;
  state.counters["x_parts"] = rewrite / parts;
}

BENCHMARK(BM_deflateXLSX300kStrings)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_deflateXLSX300kParts)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_smartFileXLSX300kStrings)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
