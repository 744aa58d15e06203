// The scanners of Office parts over crafted files made to be slow, each at two sizes a factor of 4
// apart (the second argument: 1 the smaller, 4 the larger): a scan linear in its input takes about
// 4 times as long at the larger, one that grows with the square 16 times. peak_MiB is the growth of
// resident memory during one conversion. BM_CancelCrafted converts the larger of each three times
// and asks it to stop after 10, 100 and 400 ms: cancel_ms is the longest it took to stop then.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/base/fs.h"
#include "core/base/path.h"
#include "tests/office_zip_fixture.h"
#include "tests/resident_memory.h"
#include "text/engine/document.h"

namespace {

const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
const std::string relsNS = "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"";
const std::string wordNS = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
constexpr size_t MiB = 1 << 20;

std::string relationship(const std::string& id, const std::string& type, const std::string& target) {
  return "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"/>";
}

const std::string coreNS =
    "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"";

// A DOCX with core properties (their content as given), its document body as given.
std::vector<ZipFixtureEntry> document(const std::string& body,
                                      const std::string& core = "<dc:title>Yangi loyiha</dc:title>") {
  return {
      {"[Content_Types].xml", "<Types/>"},
      {"_rels/.rels",
       "<Relationships " + relsNS + ">" +
           relationship("rId1", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
                        "word/document.xml") +
           relationship("rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                        "docProps/core.xml") +
           "</Relationships>"},
      {"docProps/core.xml", "<cp:coreProperties " + coreNS + ">" + core + "</cp:coreProperties>"},
      {"word/document.xml", "<w:document " + wordNS + "><w:body>" + body + "</w:body></w:document>"},
  };
}

// A bound control's start and properties, bound to the core properties at path, to its "<w:sdtContent>".
std::string boundStart(const std::string& alias, const std::string& tagAttribute,
                       const std::string& path = "/ns0:coreProperties[1]/ns1:title[1]") {
  return "<w:sdt" + tagAttribute + "><w:sdtPr><w:alias w:val=\"" + alias + "\"/><w:dataBinding w:xpath=\"" + path +
         "\" w:prefixMappings=\"xmlns:ns0='http://schemas.openxmlformats.org/package/2006/metadata/core-properties' "
         "xmlns:ns1='http://purl.org/dc/elements/1.1/'\" w:storeItemID=\"{6C3C8BC8-F283-45AE-878A-BAB7291924A1}\"/>"
         "</w:sdtPr><w:sdtContent>";
}

std::string boundControl(const std::string& alias, const std::string& tagAttribute,
                         const std::string& path = "/ns0:coreProperties[1]/ns1:title[1]") {
  return "<w:p>" + boundStart(alias, tagAttribute, path) +
         "<w:r><w:t>Yangi loyiha</w:t></w:r></w:sdtContent></w:sdt></w:p>";
}

std::string repeat(std::string_view unit, size_t bytes) {
  std::string out;
  out.reserve(bytes + unit.size());
  while (out.size() < bytes) out += unit;
  return out;
}

// A workbook whose sheet1 holds tables, each a header cell over one row of column A (shared
// string 0, "Ism", renamed Исм), the sheet's other content as given.
std::vector<ZipFixtureEntry> workbook(const std::string& sheetBefore, const std::string& cells, size_t tables,
                                      const std::string& strings = "<si><t>Ism</t></si>",
                                      const std::vector<std::string>& columns = {"Ism"}) {
  std::string rows;
  std::string rels = "<Relationships " + relsNS + ">";
  std::vector<ZipFixtureEntry> entries = {{"[Content_Types].xml", "<Types/>"},
                                          {"xl/workbook.xml", "<workbook " + ns + "/>"},
                                          {"xl/sharedStrings.xml", "<sst " + ns + ">" + strings + "</sst>"}};
  std::string header;
  for (size_t c = 0; c < columns.size(); ++c) header += "<c t=\"s\"><v>0</v></c>";
  std::string tableColumns;
  for (size_t c = 0; c < columns.size(); ++c) {
    tableColumns += "<tableColumn id=\"" + std::to_string(c + 1) + "\" name=\"" + columns[c] + "\"/>";
  }
  for (size_t k = 0; k < tables; ++k) {
    const std::string r = std::to_string(2 * k + 1), next = std::to_string(2 * k + 2), n = std::to_string(k + 1);
    rows += "<row r=\"" + r + "\">" + header + "</row>";
    const std::string ref = "A" + r + ":" + (columns.size() == 1 ? std::string("A") : "ZZZ") + next;
    entries.push_back({"xl/tables/table" + n + ".xml",
                       "<table " + ns + " id=\"" + n + "\" name=\"T" + n + "\" displayName=\"T" + n + "\" ref=\"" +
                           ref + "\"><tableColumns count=\"" + std::to_string(columns.size()) + "\">" + tableColumns +
                           "</tableColumns></table>"});
    rels += relationship("rId" + n, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/table",
                         "../tables/table" + n + ".xml");
  }
  entries.push_back({"xl/worksheets/sheet1.xml",
                     "<worksheet " + ns + ">" + sheetBefore + "<sheetData>" + rows + cells + "</sheetData></worksheet>"});
  entries.push_back({"xl/worksheets/_rels/sheet1.xml.rels", rels + "</Relationships>"});
  return entries;
}

// A sheet whose A1 holds an inline string of `header` bytes, and pivot caches that each read
// A1:A2, their one field named otherwise.
std::vector<ZipFixtureEntry> pivotBook(size_t header, size_t caches) {
  const std::string type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  std::string rels = "<Relationships " + relsNS + ">" + relationship("rId1", type + "worksheet", "worksheets/sheet1.xml");
  std::vector<ZipFixtureEntry> entries = {
      {"[Content_Types].xml", "<Types/>"},
      {"xl/workbook.xml", "<workbook " + ns + " xmlns:r=\"" + type.substr(0, type.size() - 1) +
                              "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/worksheets/sheet1.xml", "<worksheet " + ns + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" +
                                       std::string(header, 'a') + "</t></is></c></row></sheetData></worksheet>"}};
  for (size_t k = 0; k < caches; ++k) {
    const std::string n = std::to_string(k + 2);
    rels += relationship("rId" + n, type + "pivotCacheDefinition", "pivotCache/c" + n + ".xml");
    entries.push_back({"xl/pivotCache/c" + n + ".xml",
                       "<pivotCacheDefinition " + ns + "><cacheSource type=\"worksheet\"><worksheetSource ref=\"A1:A2\" "
                       "sheet=\"S\"/></cacheSource><cacheFields count=\"1\"><cacheField name=\"c\"/></cacheFields>"
                       "</pivotCacheDefinition>"});
  }
  entries.push_back({"xl/_rels/workbook.xml.rels", rels + "</Relationships>"});
  return entries;
}

// One worksheet whose central directory entry is repeated copies times under other names, every
// copy pointing at the same 100 MB of stored data.
std::string overlapping(size_t copies) {
  std::string sheet = "<worksheet " + ns + "><sheetData><row r=\"1\"><c t=\"s\"><v>0</v></c></row></sheetData>";
  sheet += "<extLst>" + std::string(100'000'000 - sheet.size() - 30, ' ') + "</extLst></worksheet>";
  std::vector<ZipFixtureEntry> entries = workbook("", "", 1);
  entries[entries.size() - 2].Content = sheet;
  std::string zip = makeZip(entries);
  const size_t eocd = zip.rfind(std::string("PK\x05\x06", 4));
  const size_t cd = zipGetLE(zip, eocd + 16, 4);
  std::string directory = zip.substr(cd, eocd - cd);
  const size_t at = directory.find("xl/worksheets/sheet1.xml") - 46;
  const std::string one = directory.substr(at, 46 + zipGetLE(directory, at + 28, 2) + zipGetLE(directory, at + 30, 2) +
                                                   zipGetLE(directory, at + 32, 2));
  for (size_t k = 0; k < copies; ++k) {
    std::string copy = one;
    const std::string name = "xl/worksheets/sheet1.xml";
    const std::string other = "xl/worksheets/c" + std::to_string(100000 + k) + ".xml";
    copy.replace(46, name.size(), other);
    zipPutLE(copy, 28, static_cast<uint32_t>(other.size()), 2);
    directory += copy;
  }
  const size_t count = zipGetLE(zip, eocd + 10, 2) + copies;
  std::string end = zip.substr(eocd);
  zipPutLE(end, 8, static_cast<uint32_t>(count), 2);
  zipPutLE(end, 10, static_cast<uint32_t>(count), 2);
  zipPutLE(end, 12, static_cast<uint32_t>(directory.size()), 4);
  return zip.substr(0, cd) + directory + end;
}

// A workbook of one table whose columns are all renamed (header "Ism<c>", shared string c), its
// sheet's other rows as given.
std::vector<ZipFixtureEntry> renamedColumns(size_t columns, const std::string& rows) {
  std::string strings, header, tableColumns;
  for (size_t c = 0; c < columns; ++c) {
    strings += "<si><t>Ism" + std::to_string(c) + "</t></si>";
    header += "<c t=\"s\"><v>" + std::to_string(c) + "</v></c>";
    tableColumns += "<tableColumn id=\"" + std::to_string(c + 1) + "\" name=\"Ism" + std::to_string(c) + "\"/>";
  }
  std::vector<ZipFixtureEntry> entries = workbook("", "", 1, strings);
  for (ZipFixtureEntry& e : entries) {
    if (e.Name == "xl/tables/table1.xml") {
      e.Content = "<table " + ns + " id=\"1\" name=\"T1\" displayName=\"T1\" ref=\"A1:ZZZ2\"><tableColumns count=\"" +
                  std::to_string(columns) + "\">" + tableColumns + "</tableColumns></table>";
    } else if (e.Name == "xl/worksheets/sheet1.xml") {
      e.Content = "<worksheet " + ns + "><sheetData><row r=\"1\">" + header + "</row>" + rows + "</sheetData></worksheet>";
    }
  }
  return entries;
}

struct Crafted {
  const char* Name;
  const char* Extension;
  std::string (*Make)(size_t scale);  // scale: 1 or 4
};

const Crafted crafted[] = {
    // A bound control's start tag of 16 MiB (64 MiB at 4), cut in every piece.
    {"control tag", ".docx",
     [](size_t k) { return makeZip(document(boundControl("x", " w:x=\"" + std::string(16 * MiB * k / 4, 'a') + "\""))); }},
    // "sdt " over 1 MiB (4 MiB) of a bound control's alias.
    {"sdt in alias", ".docx", [](size_t k) { return makeZip(document(boundControl(repeat("sdt ", MiB * k), ""))); }},
    // One tag of 16 MiB (64 MiB) before the table's header row.
    {"sheet tag", ".xlsx",
     [](size_t k) { return makeZip(workbook("<sheetPr codeName=\"" + std::string(16 * MiB * k / 4, 'a') + "\"/>", "", 1)); }},
    // A header cell's string of 2 MiB under 400 columns (8 MiB, 1,600 columns).
    {"header cells", ".xlsx",
     [](size_t k) {
       std::vector<std::string> columns;
       for (size_t c = 0; c < 400 * k; ++c) columns.push_back("c" + std::to_string(c));
       return makeZip(workbook("", "", 1, "<si><t>" + std::string(2 * MiB * k, 'a') + "</t></si>", columns));
     }},
    // One formula of 16 MiB (64 MiB) that names the renamed column.
    {"long formula", ".xlsx",
     [](size_t k) {
       return makeZip(workbook("", "<row r=\"3\"><c r=\"B3\"><f>" + repeat("T1[Ism]+", 16 * MiB * k / 4) + "1</f></c></row>", 1));
     }},
    // 4,000 tables and 250,000 formulas (16,000 and 1,000,000).
    {"many tables", ".xlsx",
     [](size_t k) {
       std::string cells;
       for (size_t r = 0; r < 250'000 * k; ++r) {
         cells += "<row r=\"" + std::to_string(40'000 + r) + "\"><c r=\"B" + std::to_string(40'000 + r) + "\"><f>1+1</f></c></row>";
       }
       return makeZip(workbook("", cells, 4000 * k));
     }},
    // 4,000 tables and 62,500 formulas that name the last of them (16,000 and 250,000).
    {"table names", ".xlsx",
     [](size_t k) {
       std::string cells;
       const std::string formula = "<f>T" + std::to_string(4000 * k) + "[Ism]</f>";
       for (size_t r = 0; r < 62'500 * k; ++r) {
         cells += "<row r=\"" + std::to_string(40'000 + r) + "\"><c r=\"B" + std::to_string(40'000 + r) + "\">" + formula + "</c></row>";
       }
       return makeZip(workbook("", cells, 4000 * k));
     }},
    // 400 pivot caches over one inline header of 2 MiB (1,600 over 8 MiB).
    {"pivot caches", ".xlsx", [](size_t k) { return makeZip(pivotBook(2 * MiB * k, 400 * k)); }},
    // 250 (1,000) directory entries of 100 MB each over one stored stream, read by the look-ahead.
    {"look-ahead", ".xlsx", [](size_t k) { return overlapping(250 * k); }},
    // 100,000 paragraphs (400,000) each held in the one before, a run in each.
    {"nested paragraphs", ".docx",
     [](size_t k) {
       return makeZip(document(repeat("<w:p><w:r><w:t>yer</w:t></w:r>", 30 * 100'000 * k) + repeat("</w:p>", 6 * 100'000 * k)));
     }},
    // One paragraph of 16 MiB (64 MiB) of CDATA runs, a comment holding its end tag between each two.
    {"CDATA runs", ".docx",
     [](size_t k) {
       return makeZip(document("<w:p>" + repeat("<w:r><w:t><![CDATA[yer ]]></w:t></w:r><!-- </w:p> -->", 16 * MiB * k / 4) + "</w:p>"));
     }},
    // One shared string of 4 MiB (16 MiB) of escaped line ends.
    {"escapes", ".xlsx",
     [](size_t k) { return makeZip(workbook("", "", 1, "<si><t>" + repeat("Salom_x000D_\n", 4 * MiB * k) + "</t></si>")); }},
    // One paragraph of 16 MiB (64 MiB) in one run.
    {"long paragraph", ".docx",
     [](size_t k) {
       return makeZip(document("<w:p><w:r><w:t>" + repeat("shahar yo'li ", 16 * MiB * k / 4) + "</w:t></w:r></w:p>"));
     }},
    // 8,192 (32,768) content controls, each inside the one before.
    {"nested controls", ".docx",
     [](size_t k) { return makeZip(document("<w:p>" + repeat("<w:sdt>", 7 * 8192 * k) + repeat("</w:sdt>", 8 * 8192 * k) + "</w:p>")); }},
    // 50 (200) controls bound to titles that are not there, over core properties of 256 KiB (1 MiB).
    {"bound x store", ".docx",
     [](size_t k) {
       std::string body;
       for (size_t c = 0; c < 50 * k; ++c) {
         body += boundControl("x", "", "/ns0:coreProperties[1]/ns1:title[" + std::to_string(c + 2) + "]");
       }
       return makeZip(document(body, "<dc:title>Yangi loyiha</dc:title>" +
                                         repeat("<dc:subject>a</dc:subject>", MiB * k / 4)));
     }},
    // 1,000 (4,000) bound controls, each inside the one before, around one run of 64,000 bytes.
    {"nested bound", ".docx",
     [](size_t k) {
       std::string body = "<w:p>";
       for (size_t c = 0; c < 1000 * k; ++c) body += boundStart("x", "");
       body += "<w:r><w:t>" + repeat("shahar yo'li ", 64'000).substr(0, 64'000) + "</w:t></w:r>";
       for (size_t c = 0; c < 1000 * k; ++c) body += "</w:sdtContent></w:sdt>";
       return makeZip(document(body + "</w:p>"));
     }},
    // 2,048 (8,192) renamed columns and 12,500 (50,000) formulas that cannot be read.
    {"unreadable formulas", ".xlsx",
     [](size_t k) {
       std::string rows;
       for (size_t r = 0; r < 12'500 * k; ++r) {
         rows += "<row r=\"" + std::to_string(3 + r) + "\"><c r=\"B" + std::to_string(3 + r) + "\"><f>x[</f></c></row>";
       }
       return makeZip(renamedColumns(2048 * k, rows));
     }},
    // 100 (400) tables that start on one inline string of 2 MiB (8 MiB).
    {"inline header", ".xlsx",
     [](size_t k) {
       std::vector<ZipFixtureEntry> entries = workbook("", "", 100 * k);
       for (ZipFixtureEntry& e : entries) {
         if (e.Name.starts_with("xl/tables/")) {
           const size_t ref = e.Content.find("ref=\"");
           e.Content.replace(ref, e.Content.find('"', ref + 5) - ref + 1, "ref=\"A1:A2\"");
         } else if (e.Name == "xl/worksheets/sheet1.xml") {
           e.Content = "<worksheet " + ns + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" +
                       std::string(2 * MiB * k, 'a') + "</t></is></c></row></sheetData></worksheet>";
         }
       }
       return makeZip(entries);
     }},
};

const std::string& craftedPath(size_t which, size_t scale) {
  static std::map<std::pair<size_t, size_t>, std::string> paths;
  std::string& path = paths[{which, scale}];
  if (path.empty()) {
    path = pathString(std::filesystem::temp_directory_path() /
                      ("dokvela-bench-crafted-" + std::to_string(which) + "-" + std::to_string(scale) +
                       crafted[which].Extension));
    (void)writeFile(path, crafted[which].Make(scale));
  }
  return path;
}

// Arguments: the crafted file, and its scale.
void BM_ScanCrafted(benchmark::State& state) {
  const size_t which = static_cast<size_t>(state.range(0));
  const std::string& path = craftedPath(which, static_cast<size_t>(state.range(1)));
  state.SetLabel(crafted[which].Name);
  double peak = 0;
  bool converted = false;
  for (auto _ : state) {
    state.PauseTiming();
    malloc_trim(0);
    resetPeakResident();
    const long before = statusKiB("VmRSS:");
    state.ResumeTiming();
    auto out = smartFileChecked(path, Direction::LatToCyr, SmartOptions{}, [] { return Status{}; });
    peak = std::max(peak, static_cast<double>(statusKiB("VmHWM:") - before) * 1024.0);
    converted = out.has_value();
    benchmark::DoNotOptimize(out);
  }
  state.counters["file_KiB"] = static_cast<double>(std::filesystem::file_size(toPath(path))) / 1024;
  state.counters["peak_MiB"] = peak / MiB;
  state.counters["refused"] = converted ? 0 : 1;
}

// Argument: the crafted file (at scale 4).
void BM_CancelCrafted(benchmark::State& state) {
  const size_t which = static_cast<size_t>(state.range(0));
  const std::string& path = craftedPath(which, 4);
  state.SetLabel(crafted[which].Name);
  double slowest = 0;
  int ended = 0;
  for (auto _ : state) {
    for (int delay : {10, 100, 400}) {
      std::atomic<bool> cancel{false}, done{false};
      bool cancelled = false;
      std::thread job([&] {
        auto out = smartFileChecked(path, Direction::LatToCyr, SmartOptions{}, [&]() -> Status {
          if (cancel) return fail(cancelledError());
          return {};
        });
        cancelled = !out && out.error().is(ErrorKind::Cancelled);
        done = true;
      });
      const auto start = std::chrono::steady_clock::now();
      while (!done && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(delay)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      const auto asked = std::chrono::steady_clock::now();
      cancel = true;
      job.join();
      const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - asked;
      if (cancelled) {
        slowest = std::max(slowest, took.count());
      } else {
        ++ended;
      }
    }
  }
  state.counters["cancel_ms"] = slowest;     // the longest of the three
  state.counters["ended_before"] = ended;    // of the three, those that had ended before the cancel came
}

void craftedArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"file", "scale"});
  for (int k = 0; k < static_cast<int>(std::size(crafted)); ++k) {
    b->Args({k, 1});
    b->Args({k, 4});
  }
}

BENCHMARK(BM_ScanCrafted)->Apply(craftedArgs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CancelCrafted)->DenseRange(0, static_cast<int>(std::size(crafted)) - 1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
