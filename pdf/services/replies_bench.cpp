// Every reader of a web service's reply, over replies made to be slow as a hostile service
// would make them, at 256 KiB and at 2 MiB (the PNG2PDF upload reply's read limit). A reader
// that is linear in the reply takes about 8 times as long at the larger size; one that grows
// with the square, about 64 times. One row a reader and shape:
//   png2pdf_upload   the session id's copies after a long start without one; a long known id
//                    over a text of near copies of it; hexadecimal runs one digit too long;
//   png2pdf_status   an object of many keys, each in another letter case;
//   pdf24_upload     objects within objects, none with a "file";
//   pdf24_job        the job id's prefix over and over, never followed by an id;
//   folvex_result    escaped slashes "\/" only; links on another host (none is fetched: no
//                    processing host is set); a JSON list of plain words;
//   folvex_tmp       near names of a temporary file;
//   docservice       a JSON object of many keys and no link; a text of "<htm" that is no page;
//   spell, ocr       nested lists of texts; a session object of many keys;
//   grammar          marks one after another; mark openings never closed;
//   tavrexa          "result" within "result" down to the depth limit;
//   sejda_*          the editor page's server id, the upload's file token and the task id:
//                    near misses over and over;
//   zip_*            archives of many entries: the first PDF, the JPEG pages, the thumbnails.
// The result page of the Sejda client has its own table in editor/sejda_bench.cpp.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/base/endpoints.h"
#include "core/base/json_decode.h"
#include "editor/sejda_task.h"
#include "pdf/preview_images.h"
#include "pdf/services/folvex.h"
#include "pdf/services/ilove_zip.h"
#include "pdf/services/pdf24.h"
#include "pdf/services/png2pdf.h"
#include "pdf/workers.h"
#include "tests/office_zip_fixture.h"
#include "text/docservice.h"
#include "text/services.h"

namespace {

std::string repeatedTo(std::string_view unit, size_t size) {
  std::string s;
  s.reserve(size + unit.size());
  while (s.size() < size) s += unit;
  return s;
}

// A JSON object of keys "k0", "K1", "k2", ... with short values, about size bytes.
std::string manyKeys(size_t size) {
  std::string s = "{";
  for (size_t i = 0; s.size() < size; ++i)
    s += std::string(i ? "," : "") + "\"" + (i % 2 ? "K" : "k") + std::to_string(i) + "\":1";
  return s + "}";
}

// A ZIP of entries named name(i) holding content, about size bytes in all.
std::string manyEntries(size_t size, const std::function<std::string(size_t)>& name, const std::string& content) {
  std::vector<ZipFixtureEntry> entries;
  size_t total = 22;
  for (size_t i = 0; total < size; ++i) {
    entries.push_back({name(i), content, ZIP_CM_STORE});
    total += 2 * entries.back().Name.size() + content.size() + 76;
  }
  return makeZip(entries);
}

struct Reply {
  std::string body;
  std::string known;  // what the reader already knows (PNG2PDF's session id)
};

struct Reader {
  const char* name;
  std::function<Reply(size_t)> make;
  std::function<size_t(const Reply&)> read;  // something of the result, kept from the optimiser
};

const std::string sessionID = "0123456789abcdef";

size_t failed(bool ok) { return ok ? 1 : 0; }

const std::vector<Reader>& readers() {
  static const std::vector<Reader> table = {
      {"png2pdf_upload/ids_after_a_long_start",
       // Half a reply of the id's first digit, then copies of the id.
       [](size_t n) { return Reply{std::string(n / 2, '0') + repeatedTo(sessionID, n / 2), sessionID}; },
       [](const Reply& r) { return failed(bool(parsePNG2PDFUpload(r.body, r.known))); }},
      {"png2pdf_upload/a_long_known_id",
       [](size_t n) { return Reply{std::string(n, 'a'), std::string(n / 2 - 1, 'a') + "b"}; },
       [](const Reply& r) { return failed(bool(parsePNG2PDFUpload(r.body, r.known))); }},
      {"png2pdf_upload/hex_runs_one_too_long",
       [](size_t n) { return Reply{repeatedTo("0123456789abcdef0 ", n), ""}; },
       [](const Reply& r) { return failed(bool(parsePNG2PDFUpload(r.body, r.known))); }},
      {"png2pdf_status/many_keys", [](size_t n) { return Reply{manyKeys(n), ""}; },
       [](const Reply& r) { return failed(bool(decodePNG2PDFStatus(r.body))); }},
      {"pdf24_upload/objects_without_file",
       [](size_t n) { return Reply{"[" + repeatedTo(R"({"a":{"b":{"c":"d"}}},)", n) + "0]", ""}; },
       [](const Reply& r) { return failed(bool(parsePDF24UploadInfo(r.body))); }},
      {"pdf24_job/prefix_without_id", [](size_t n) { return Reply{repeatedTo("convertToPdf_ ", n), ""}; },
       [](const Reply& r) { return failed(parsePDF24JobID(r.body).has_value()); }},
      {"folvex_result/escaped_slashes", [](size_t n) { return Reply{repeatedTo("\\/", n), ""}; },
       [](const Reply& r) { return failed(bool(folvexDownloadFromResponse({}, r.body))); }},
      {"folvex_result/links_elsewhere",
       [](size_t n) { return Reply{repeatedTo("https://x.test/download/f.pdf ", n), ""}; },
       [](const Reply& r) { return failed(bool(folvexDownloadFromResponse({}, r.body))); }},
      {"folvex_result/json_words", [](size_t n) { return Reply{"[" + repeatedTo(R"("w",)", n) + "0]", ""}; },
       [](const Reply& r) { return failed(bool(folvexDownloadFromResponse({}, r.body))); }},
      {"folvex_tmp/near_names", [](size_t n) { return Reply{repeatedTo("s1x.pd s1.pdf ", n), ""}; },
       [](const Reply& r) { return extractFolvexTmpName(r.body).size(); }},
      {"docservice/json_without_link", [](size_t n) { return Reply{manyKeys(n), ""}; },
       [](const Reply& r) {
         return failed(bool(parseAPIResponse(r.body, "application/json", "", 200, "https://docs.example/")));
       }},
      {"docservice/text_of_htm", [](size_t n) { return Reply{repeatedTo("<htm", n), ""}; },
       [](const Reply& r) { return failed(bool(parseAPIResponse(r.body, "", "", 200, "https://docs.example/"))); }},
      {"spell/nested_lists",
       [](size_t n) {
         return Reply{R"({"text":)" + std::string(200, '[') + repeatedTo(R"("so‘z",)", n) + R"("")" +
                          std::string(200, ']') + "}",
                      ""};
       },
       [](const Reply& r) { return failed(bool(parseSpell(r.body))); }},
      {"ocr/session_of_many_keys", [](size_t n) { return Reply{manyKeys(n), ""}; },
       [](const Reply& r) { return failed(bool(parseOCRSession(r.body, false))); }},
      {"grammar/marks",
       [](size_t n) {
         return Reply{R"({"success":true,"correctedText":")" + repeatedTo("~a~_b_", n) + R"("})", ""};
       },
       [](const Reply& r) { return failed(bool(parseGrammar(r.body))); }},
      {"grammar/marks_never_closed",
       [](size_t n) { return Reply{R"({"success":true,"correctedText":")" + repeatedTo("~a~_", n) + R"("})", ""}; },
       [](const Reply& r) { return failed(bool(parseGrammar(r.body))); }},
      {"tavrexa/nested_results",
       [](size_t n) {
         std::string s;
         for (int i = 0; i < 250; ++i) s += R"({"pad":")" + std::string(n / 250, 'x') + R"(","result":)";
         return Reply{s + "5" + std::string(250, '}'), ""};
       },
       [](const Reply& r) { return failed(tavrexaResult(parseReplyJSON(r.body)).has_value()); }},
      {"sejda_server_id/leads_without_digits",
       [](size_t n) { return Reply{repeatedTo("serverId=:'\"s_s:=", n), ""}; },
       [](const Reply& r) { return sejdaServerIdInPage(r.body).size(); }},
      {"sejda_file_token/near_tokens",
       [](size_t n) { return Reply{repeatedTo("00000000-0000-0000-0000-00000000000 ", n), ""}; },
       [](const Reply& r) { return extractSejdaFileToken(r.body).size(); }},
      {"sejda_task_id/near_ids", [](size_t n) { return Reply{repeatedTo("AAAAAAAA-00000000000 ", n), ""}; },
       [](const Reply& r) { return sejdaTaskIdIn(r.body, parseReplyJSON(r.body)).size(); }},
      {"zip_first_pdf/pages_that_are_no_pdf",
       [](size_t n) {
         return Reply{manyEntries(n, [](size_t i) { return "merged_" + std::to_string(i) + ".pdf"; },
                                  "<html><body>Xato</body></html>"),
                      ""};
       },
       [](const Reply& r) {
         auto pdf = firstPDFInZip(r.body, 1 << 20);
         return pdf ? pdf->size() : 0;
       }},
      {"zip_jpeg_pages/pages_that_are_no_jpeg",
       [](size_t n) {
         return Reply{manyEntries(n, [](size_t i) { return "page_" + std::to_string(i) + ".jpg"; }, "<html>"), ""};
       },
       [](const Reply& r) { return failed(bool(jpegPagesFromZip(r.body, "doc", "/tmp/doc.pdf", "doc.pdf"))); }},
      {"zip_thumbnails/long_names",
       [](size_t n) {
         // No digits: every comparison of the page order reads both names whole.
         auto name = [](size_t i) {
           std::string s(900, 'p');
           for (; i; i /= 26) s += char('a' + i % 26);
           return s + ".jpg";
         };
         return Reply{manyEntries(n, name, "\xFF\xD8\xFF"), ""};
       },
       [](const Reply& r) {
         auto images = previewImagesFromReply(r.body, "application/zip", 1 << 20);
         return images ? images->size() : 0;
       }},
  };
  return table;
}

void readReply(benchmark::State& state, const Reader& reader) {
  // The built-in settings: Folvex has no processing host there, so no address found is fetched.
  setEndpointOverrides({});
  const Reply reply = reader.make(size_t(state.range(0)) << 10);
  size_t kept = 0;
  for (auto _ : state) {
    kept = reader.read(reply);
    benchmark::DoNotOptimize(kept);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(reply.body.size()));
}

const bool registered = [] {
  for (const Reader& r : readers())
    benchmark::RegisterBenchmark((std::string("BM_ReplyCrafted/") + r.name).c_str(), readReply, r)
        ->ArgName("KiB")
        ->Arg(256)
        ->Arg(2048)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

// The memory a reply costs its reader: the peak resident size over the reply itself, for
// Folvex's processing reply of 48 MiB (its read limit is 180 MiB) in three shapes: empty
// objects (the costliest to parse of all), short words, and one long text as a reply that
// carries a file in base64 would hold it.
long statusKiB(const char* key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(key)) return std::stol(line.substr(line.find(':') + 1));
  return 0;
}

void replyPeak(benchmark::State& state, const std::function<std::string(size_t)>& make) {
  setEndpointOverrides({});
  const std::string body = make(size_t(48) << 20);
  double peak = 0;
  for (auto _ : state) {
    malloc_trim(0);
    { std::ofstream("/proc/self/clear_refs") << "5"; }  // resets the peak resident size
    const long before = statusKiB("VmRSS:");
    benchmark::DoNotOptimize(folvexDownloadFromResponse({}, body));
    malloc_trim(0);
    peak = std::max(peak, double(statusKiB("VmHWM:") - before) * 1024.0);
  }
  state.counters["reply_MiB"] = double(body.size()) / (1 << 20);
  state.counters["peak_MiB"] = peak / (1 << 20);
  state.counters["peak_x_reply"] = peak / double(body.size());
}

BENCHMARK_CAPTURE(replyPeak, folvex_result_empty_objects,
                  [](size_t n) { return "[" + repeatedTo("{},", n) + "{}]"; })
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(replyPeak, folvex_result_words, [](size_t n) { return "[" + repeatedTo(R"("w",)", n) + "0]"; })
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(replyPeak, folvex_result_one_long_text,
                  [](size_t n) { return R"({"status":"ok","data":")" + std::string(n, 'A') + R"("})"; })
    ->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
