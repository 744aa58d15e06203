// The five PDF workers over the web services' loopback mocks (PDF24's conversion, which no
// loopback server can stand for, is the test's own): order, names, progress, errors.
#include "pdf/workers.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <nlohmann/json.hpp>

#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/base/work.h"
#include "pdf/localoffice.h"
#include "tests/pdf_job_harness.h"
#include "tests/test_env.h"

namespace {

// What iLovePDF was asked, request by request: the tool of each task started, whether each
// upload asked for a preview, and the body of each processing.
std::vector<std::string> toolsStarted(MockILove& m) {
  // Each exchange whose path begins with the ten characters "/v1/start/" contributes the rest of
  // the path, in request order. So "/v1/start/compress" yields "compress".
  std::vector<std::string> out;
  for (const auto& x : m.exchanges())
    if (x.Path.starts_with("/v1/start/")) out.push_back(x.Path.substr(10));
  return out;
}
// An upload counts as asking for a preview when it carried a "preview" field at all, whatever its
// value.
std::vector<bool> previewsAsked(MockILove& m) {
  std::vector<bool> out;
  for (const auto& x : m.exchanges())
    if (x.Path == "/v1/upload") out.push_back(x.Fields.count("preview") == 1);
  return out;
}
// Each processing body is parsed with nlohmann's throwing parse, so a body that is not JSON fails
// the test with an exception.
std::vector<nlohmann::json> processed(MockILove& m) {
  std::vector<nlohmann::json> out;
  for (const auto& x : m.exchanges())
    if (x.Path == "/v1/process") out.push_back(nlohmann::json::parse(x.Body));
  return out;
}
using Reply = std::pair<std::string, std::string>;  // body, content type

// Builds the archive in a growable memory source. zip_source_keep holds that source past
// zip_close, which writes the archive into it, and the loop then reads it back whole. Names ending
// in "/" become folder entries. Entry bytes are borrowed, and entries outlives the zip_close that
// reads them.
std::string makeZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* buf = zip_source_buffer_create(nullptr, 0, 0, &err);
  zip_source_keep(buf);
  zip_t* z = zip_open_from_source(buf, ZIP_TRUNCATE, &err);
  for (const auto& [name, data] : entries) {
    if (name.ends_with("/")) {
      zip_dir_add(z, name.c_str(), 0);
      continue;
    }
    zip_file_add(z, name.c_str(), zip_source_buffer(z, data.data(), data.size(), 0), 0);
  }
  zip_close(z);
  std::string out;
  zip_source_open(buf);
  char chunk[4096];
  zip_int64_t n;
  while ((n = zip_source_read(buf, chunk, sizeof chunk)) > 0) out.append(chunk, size_t(n));
  zip_source_close(buf);
  zip_source_free(buf);
  return out;
}

// Twelve bytes that start with the three startsLikeJPEG checks, so pages made from it count as
// JPEGs. One letter appended makes a 13-byte page.
const std::string jpeg = "\xFF\xD8\xFF\xE0jpegdata";

// A small archive of copies entries page_<n>.jpg, each the same (highly compressible) bytes.
std::string zipOfCopies(const std::string& data, int copies) {
  // Uses the same in-memory build as makeZip, with one shared payload. A run of zeros in that
  // payload compresses to a small fraction, so a reply stays small while its pages inflate past a
  // limit.
  std::vector<std::string> names;
  for (int i = 1; i <= copies; ++i) names.push_back("page_" + std::to_string(i) + ".jpg");
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* buf = zip_source_buffer_create(nullptr, 0, 0, &err);
  zip_source_keep(buf);
  zip_t* z = zip_open_from_source(buf, ZIP_TRUNCATE, &err);
  for (const auto& name : names) {
    zip_file_add(z, name.c_str(), zip_source_buffer(z, data.data(), data.size(), 0), 0);
  }
  zip_close(z);
  std::string out;
  zip_source_open(buf);
  char chunk[65536];
  zip_int64_t n;
  while ((n = zip_source_read(buf, chunk, sizeof chunk)) > 0) out.append(chunk, size_t(n));
  zip_source_close(buf);
  zip_source_free(buf);
  return out;
}

// Writes v little-endian into the four bytes starting at position at.
void putLE32(std::string& s, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) s[at + k] = static_cast<char>(v >> (8 * k));
}

// The uncompressed size of every entry overwritten in its local and central headers.
std::string withDeclaredSizes(std::string zip, uint32_t size) {
  // In the ZIP format, the uncompressed size sits 22 bytes into a local file header and 24 into a
  // central directory header. Each signature found is patched, and the search resumes four bytes
  // on. The entry data is untouched, so the archive claims sizes its bytes do not have.
  for (auto [header, offset] : {std::pair<std::string_view, size_t>{"PK\x03\x04", 22}, {"PK\x01\x02", 24}}) {
    for (size_t at = zip.find(header); at != std::string::npos; at = zip.find(header, at + 4)) putLE32(zip, at + offset, size);
  }
  return zip;
}

}  // namespace

// The dot in the folder "a.b" is not taken for an extension, and a name with no dot keeps all of
// itself.
TEST(PDFWorkers, StemsAndLabels) {
  EXPECT_EQ(inputStem("C:\\a.b\\Hisobot.final.docx"), "Hisobot.final");
  EXPECT_EQ(inputStem("C:\\a.b\\README"), "README");
  for (auto [target, label] : {std::pair{ConvertTarget::JPG, "JPG"}, {ConvertTarget::Word, "Word"},
                               {ConvertTarget::PowerPoint, "PowerPoint"}, {ConvertTarget::Excel, "Excel"}})
    EXPECT_EQ(pdfFormatLabel(target), label);
}

TEST(PDFWorkers, OfficeCombinedJoinsInOrderAndReportsEachStage) {
  WorkerHarness h;
  PDFServiceMocks services;
  services.mergeAPI.reply = MockMergeAPI::replyOf("%PDF-joined");
  // The replaced conversion returns "%PDF-" plus its path, so the join's request bodies show which
  // input came in which position.
  officeToPDF = [](const std::string& p, int, int) -> Result<std::string> { return "%PDF-" + p; };
  auto r = runOfficePDFConversion({"C:\\d\\Hisobot.docx", "C:\\d\\b.xlsx"}, PDFMode::Combined);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->Name, "Hisobot_birlashtirilgan.pdf");
  EXPECT_EQ(r->Data, "%PDF-joined");
  ASSERT_EQ(services.mergeAPI.requests(), 1);
  EXPECT_EQ(services.mergeAPI.received(), (std::vector<std::string>{"%PDF-C:\\d\\Hisobot.docx", "%PDF-C:\\d\\b.xlsx"}));
  // With two inputs: upload 4, converted 47, upload 42, converted 82, then the join at 88 and the
  // joined PDF at 97.
  EXPECT_EQ(h.percents(), (std::vector<int>{4, 47, 42, 82, 88, 97}));
  EXPECT_EQ(h.progress.front(), (ProgressRecord{"Hisobot.docx (1/2) PDF24 serveriga yuklanmoqda...", 1, 4}));
  EXPECT_EQ(h.progress.back(), (ProgressRecord{"Umumiy PDF tayyor. Saqlash oynasi tayyorlanmoqda...", 3, 97}));

  // A first stem of one space trims to nothing, so the joined PDF falls back to the "Office" stem.
  auto blank = runOfficePDFConversion({"C:\\d\\ .docx", "C:\\d\\b.xlsx"}, PDFMode::Combined);
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->Name, "Office_birlashtirilgan.pdf");

  // The request count is taken first, to show that a single file adds no join request and that its
  // item's name becomes the result's.
  const int joins = services.mergeAPI.requests();
  auto one = runOfficePDFConversion({"C:\\d\\Hisobot.docx"}, PDFMode::Combined);
  ASSERT_TRUE(one);
  EXPECT_EQ(services.mergeAPI.requests(), joins);
  EXPECT_EQ(one->Name, "Hisobot.pdf");

  auto separate = runOfficePDFConversion({"C:\\d\\a.docx", "C:\\d\\b.pptx"}, PDFMode::Separate);
  ASSERT_TRUE(separate);
  // Separate mode leaves Data empty and keeps each input path as its item's Original.
  EXPECT_TRUE(separate->Data.empty());
  ASSERT_EQ(separate->Items.size(), 2u);
  EXPECT_EQ(separate->Items[1].Suggested, "b.pdf");
  EXPECT_EQ(separate->Items[1].Original, "C:\\d\\b.pptx");
}

TEST(PDFWorkers, OfficeErrors) {
  WorkerHarness h;
  PDFServiceMocks services;
  officeToPDF = [](const std::string& p, int, int) -> Result<std::string> {
    if (p.ends_with("bad.docx")) return fail("server 500");
    return std::string("%PDF-");
  };
  // The merge mock answers with an error. Only the last case, two good files, gets as far as the
  // join.
  services.mergeAPI.reply = MockMergeAPI::replyOf("", "join down");
  struct Case {
    std::vector<std::string> paths;
    std::string message;
  };
  // All run in Combined mode: an empty list, an unsupported extension, a conversion failing on the
  // second file after the first succeeded, and a failing join.
  const Case cases[] = {
      {{}, "Office fayli tanlanmagan"},
      {{"C:\\a.doc"}, "qo‘llab-quvvatlanmaydigan Office fayli: a.doc"},
      {{"C:\\ok.docx", "C:\\bad.docx"}, "bad.docx faylida xatolik: server 500"},
      {{"C:\\ok.docx", "C:\\ok2.docx"}, "PDFlarni birlashtirishda xatolik: join down"},
  };
  for (const auto& c : cases) {
    auto r = runOfficePDFConversion(c.paths, PDFMode::Combined);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), c.message);
  }
}

// Without a join address, several files for one PDF fail before the first upload; one file, or
// separate PDFs, need no join and go on.
TEST(PDFWorkers, OfficeCombinedWithoutAJoinUploadsNothing) {
  WorkerHarness h;
  // An empty merge address makes the join check fail as NotConfigured. The overrides are cleared
  // at the end so later tests see the defaults.
  setEndpointOverrides({{"merge_api.address", ""}});
  int uploads = 0;
  officeToPDF = [&](const std::string&, int, int) -> Result<std::string> {
    ++uploads;
    return std::string("%PDF-");
  };
  auto r = runOfficePDFConversion({"C:\\a.docx", "C:\\b.docx"}, PDFMode::Combined);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is(ErrorKind::NotConfigured)) << r.error().message();
  EXPECT_EQ(uploads, 0);
  EXPECT_TRUE(runOfficePDFConversion({"C:\\a.docx"}, PDFMode::Combined));
  EXPECT_TRUE(runOfficePDFConversion({"C:\\a.docx", "C:\\b.docx"}, PDFMode::Separate));
  // One upload for the single file and two for the separate pair; only the combined pair was
  // stopped.
  EXPECT_EQ(uploads, 3);
  setEndpointOverrides({});
}

TEST(PDFWorkers, MergeFallsBackToFolvex) {
  WorkerHarness h;
  PDFServiceMocks services;
  TempDir dir;
  // Counts Folvex merge requests, to tell whether a call reached the fallback.
  auto fallbacks = [&] {
    int n = 0;
    for (const auto& p : services.folvex.paths()) n += p.starts_with("POST /pdf/process_massive");
    return n;
  };
  // One whole file in its own order is iLovePDF's result as it is, with no request.
  auto whole = [&](const std::string& name, const std::string& bytes) {
    EXPECT_TRUE(writeFile(dir.file(name), bytes));
    return std::pair{std::vector<mergePDFFile>{{dir.file(name), name, 1, 1}},
                     std::vector<mergePDFPage>{{1, dir.file(name), name, 1}}};
  };
  // Nothing to merge: iLovePDF refuses before any request; Folvex makes what it is asked.
  auto r = runProfessionalPDFMerge({}, {});
  ASSERT_TRUE(r) << r.error().message();
  // The merged bytes are the Folvex mock's default reply. The first progress record is the
  // fallback message at 45 percent.
  EXPECT_EQ(r->Data, "%PDF-merged");
  EXPECT_EQ(h.progress.at(0), (ProgressRecord{"iLovePDF ishlamadi. Zaxira Folvex usuli sinab ko‘rilmoqda...", 2, 45}));

  auto [files, pages] = whole("a.pdf", "%PDF-i");
  ASSERT_TRUE(runProfessionalPDFMerge(files, pages));
  // Still one Folvex request, the first call's: the single whole file never needed the fallback.
  EXPECT_EQ(fallbacks(), 1);

  // Folvex's reply points elsewhere: no result.
  services.folvex.reply = MockFolvex::Reply::Foreign;
  services.folvex.foreignLink = "https://elsewhere.test/r.pdf";
  const std::string second =
      R"(Folvex natija manzilini aniqlab bo‘lmadi. Server javobi: {"link":"https://elsewhere.test/r.pdf"})";
  // Both fail, so the message joins iLovePDF's refusal for lack of pages with Folvex's
  // unresolvable link.
  auto both = runProfessionalPDFMerge({}, {});
  ASSERT_FALSE(both);
  EXPECT_EQ(both.error().message(), "iLovePDF: birlashtirish uchun sahifalar yo‘q\n\nFolvex fallback: " + second);

  auto [emptyFile, itsPage] = whole("bo‘sh.pdf", "");  // no bytes, no error
  // iLovePDF returns the empty file as an empty success, so only Folvex's error comes back,
  // without the joined form.
  auto onlySecond = runProfessionalPDFMerge(emptyFile, itsPage);
  ASSERT_FALSE(onlySecond);
  EXPECT_EQ(onlySecond.error().message(), second);
}

TEST(PDFWorkers, CompressSendsTheLevelAndChecksThePDF) {
  WorkerHarness h;
  TempDir dir;
  const std::string a = dir.file("a.pdf"), b = dir.file("b.pdf");
  ASSERT_TRUE(writeFile(a, std::string(2048, 'x')));
  ASSERT_TRUE(writeFile(b, std::string(1024, 'y')));
  PDFServiceMocks services;
  // The reply depends on the uploaded file's name: bad.pdf gets an HTML page, and any other file
  // gets a small PDF.
  services.ilove.reply = [](const std::string& name) -> Reply {
    if (name == "bad.pdf") return {"<html>oops</html>", "text/html"};
    return {"%PDF-small", "application/pdf"};
  };
  auto levels = [&] {
    std::vector<std::string> out;
    // body.at throws when a processing body lacks the level, so a missing option fails the test.
    for (const auto& body : processed(services.ilove)) out.push_back(body.at("compression_level"));
    return out;
  };
  auto r = runPDFCompression({a, b}, Compression::Recommended);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(toolsStarted(services.ilove), (std::vector<std::string>{"compress", "compress"}));
  EXPECT_EQ(previewsAsked(services.ilove), (std::vector<bool>{false, false}));
  EXPECT_EQ(levels(), (std::vector<std::string>{"recommended", "recommended"}));
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ((*r)[0].Suggested, "a_compressed.pdf");
  EXPECT_EQ((*r)[0].SourceSize, 2048);
  EXPECT_EQ((*r)[0].ResultSize, 10);
  // With n = 2, the first file's done step is 45 + 45*1/2 = 67.
  EXPECT_EQ(h.progress.at(1), (ProgressRecord{"Siqildi: a.pdf - 2.0 KB → 10 B", 2, 67}));
  EXPECT_EQ(h.progress.back(), (ProgressRecord{"PDF hajmini kichraytirish yakunlandi. Saqlash oynasi ochilmoqda...", 3, 98}));

  ASSERT_TRUE(runPDFCompression({a}, Compression::Extreme));
  EXPECT_EQ(levels().back(), "extreme");

  const std::string bad = dir.file("bad.pdf");
  ASSERT_TRUE(writeFile(bad, "%PDF-"));
  // bad.pdf is the second input, so the first file is compressed and the job still fails on the
  // HTML reply.
  auto notPDF = runPDFCompression({a, bad}, Compression::Low);
  ASSERT_FALSE(notPDF);
  EXPECT_EQ(notPDF.error().message(), "bad.pdf uchun server PDF natija qaytarmadi: <html>oops</html>");
  // gone.pdf was never written, so the size lookup fails before any upload.
  auto missing = runPDFCompression({dir.file("gone.pdf")}, Compression::Low);
  ASSERT_FALSE(missing);
  EXPECT_EQ(runPDFCompression({}, Compression::Low).error().message(), "kamida bitta PDF tanlang");
}

TEST(PDFWorkers, ConvertToJPGTakesTheJPEGsOfAZip) {
  WorkerHarness h;
  TempDir dir;
  const std::string pdf = dir.file("Kitob.pdf");
  ASSERT_TRUE(writeFile(pdf, "%PDF-1.4"));
  // Only the entries named and made as JPEGs are pages: not an error page named as one.
  std::string reply = makeZip({{"b.jpg", jpeg + "b"},
                               {"error.jpg", "<html><body>502</body></html>"},
                               {"a.jpeg", jpeg + "a"},
                               {"notes.txt", jpeg},
                               {"pics/", ""},
                               {"empty.jpg", ""},
                               {"short.jpg", "\xFF\xD8"}});
  // The content type names no zip, so the archive is recognised by its "PK" start alone.
  std::string contentType = "application/octet-stream";
  PDFServiceMocks services;
  services.ilove.reply = [&](const std::string&) { return Reply{reply, contentType}; };
  auto r = runPDFFormatConversion({pdf}, ConvertTarget::JPG);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(toolsStarted(services.ilove), std::vector<std::string>{"pdfjpg"});
  EXPECT_EQ(previewsAsked(services.ilove), std::vector<bool>{true});
  ASSERT_EQ(processed(services.ilove).size(), 1u);
  EXPECT_EQ(processed(services.ilove)[0].at("pdfjpg_mode"), "pages");
  // Of seven entries, only b.jpg and a.jpeg are pages, kept in archive order rather than sorted.
  // error.jpg and the short or empty entries fail the JPEG start. notes.txt has JPEG bytes but the
  // wrong suffix, and pics/ is a folder.
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ((*r)[0].Suggested, "Kitob_page_001.jpg");
  EXPECT_EQ((*r)[0].Data, jpeg + "b");
  EXPECT_EQ((*r)[1].Suggested, "Kitob_page_002.jpg");
  // Each page carries the PDF's size on disk: "%PDF-1.4" is 8 bytes.
  EXPECT_EQ((*r)[1].SourceSize, 8);
  EXPECT_EQ((*r)[1].ResultSize, int64_t(jpeg.size() + 1));
  EXPECT_EQ(h.progress.front(), (ProgressRecord{"JPG ga aylantirilmoqda: Kitob.pdf (1/1)...", 1, 5}));

  // Two leading spaces are trimmed before the shape is checked, so this is one JPEG named after
  // the stem alone.
  reply = "  " + jpeg;
  auto single = runPDFFormatConversion({pdf}, ConvertTarget::JPG);
  ASSERT_TRUE(single);
  ASSERT_EQ(single->size(), 1u);
  EXPECT_EQ((*single)[0].Suggested, "Kitob.jpg");

  struct Bad {
    std::string body, type, message;
  };
  const Bad bads[] = {
      {"<html>no</html>", "text/html", "Kitob.pdf uchun JPG o‘rniga noma’lum javob olindi: <html>no</html>"},
      {makeZip({{"notes.txt", "x"}}), "application/zip", "Kitob.pdf ZIP ichidan JPG topilmadi"},
      {makeZip({{"page_1.jpg", "<html>Xato</html>"}, {"page_2.jpg", "GIF89a"}}), "application/zip",
       "Kitob.pdf ZIP ichidan JPG topilmadi"},
      {"GIF89a picture", "image/jpeg", "Kitob.pdf uchun JPG o‘rniga noma’lum javob olindi: GIF89a picture"},
  };
  for (const auto& b : bads) {
    reply = b.body;
    contentType = b.type;
    // Each case runs with two inputs; the first one's failure ends the job, so the message names
    // it. GIF89a sent as image/jpeg is still unknown, because only the bytes decide a single JPEG.
    auto f = runPDFFormatConversion({pdf, pdf}, ConvertTarget::JPG);
    ASSERT_FALSE(f);
    EXPECT_EQ(f.error().message(), b.message);
  }
  // A zip content type forces the ZIP path even without a "PK" start, and the archive then fails
  // to open.
  reply = "not a zip";
  contentType = "application/zip";
  auto broken = runPDFFormatConversion({pdf}, ConvertTarget::JPG);
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().message().starts_with("Kitob.pdf JPG ZIP natijasi ochilmadi: ")) << broken.error().message();
}

TEST(PDFWorkers, ConvertToJPGRefusesAZipThatInflatesPastItsLimits) {
  WorkerHarness h;
  TempDir dir;
  const std::string pdf = dir.file("Kitob.pdf");
  ASSERT_TRUE(writeFile(pdf, "%PDF-1.4"));
  std::string reply;
  PDFServiceMocks services;
  services.ilove.reply = [&](const std::string&) { return Reply{reply, "application/zip"}; };
  struct Case {
    const char* name;
    size_t entrySize;
    int entries;
    std::string message;
  };
  // The job's own limits, 120 MiB a page and 512 MiB in all, met by the sizes the archive
  // declares: small pages that claim to be that large.
  const Case declared[] = {
      {"entry over its limit", 125829121, 1,
       "Kitob.pdf JPG ZIP natijasi ochilmadi: page_1.jpg 125829120 bayt chegarasiga yetdi: natija to‘liq yuklab "
       "olinmadi"},
      {"entries over the total", (110u << 20), 5,
       "Kitob.pdf JPG ZIP natijasi ochilmadi: ZIP ichidagi fayllar jami 536870912 bayt chegarasiga yetdi: natija "
       "to‘liq yuklab olinmadi"},
  };
  for (const auto& c : declared) {
    // Only the sizes declared in the headers are raised; the real entries stay 12 bytes, so the
    // refusal comes from the declared check. 125829121 is one byte over the 120 MiB page limit.
    // Five entries of 110 MiB make 550 MiB against the 512 MiB total.
    reply = withDeclaredSizes(zipOfCopies(jpeg, c.entries), uint32_t(c.entrySize));
    auto r = runPDFFormatConversion({pdf}, ConvertTarget::JPG);
    ASSERT_FALSE(r) << c.name << ": " << r->size() << " pages";
    EXPECT_EQ(r.error().message(), c.message) << c.name;
    EXPECT_TRUE(r.error().is(ErrorKind::Cut)) << c.name;
  }
  // The same limits, lowered, on pages that really inflate that far.
  const size_t page = 1 << 20, total = 4 << 20;
  const Case inflated[] = {
      // One page a little over the limit of an entry: never cut and kept as a page.
      {"entry over its limit", page + page / 8, 1,
       "Kitob.pdf JPG ZIP natijasi ochilmadi: page_1.jpg 1048576 bayt chegarasiga yetdi: natija to‘liq yuklab olinmadi"},
      // Pages each within the limit, together over what a reply may inflate to.
      {"entries over the total", page - page / 8, 5,
       "Kitob.pdf JPG ZIP natijasi ochilmadi: ZIP ichidagi fayllar jami 4194304 bayt chegarasiga yetdi: natija "
       "to‘liq yuklab olinmadi"},
  };
  for (const auto& c : inflated) {
    // Each page is the JPEG bytes padded with zeros to entrySize. That is 1 MiB plus 128 KiB for
    // the single page over the 1 MiB limit, and five pages of 896 KiB, 4480 KiB in all, against
    // the 4 MiB total.
    const std::string zip = zipOfCopies(jpeg + std::string(c.entrySize - jpeg.size(), '\0'), c.entries);
    EXPECT_LT(zip.size(), c.entrySize / 50) << c.name;  // a small reply
    // The limits are passed directly, so real inflation is tested at 1 MiB and 4 MiB instead of
    // the job's defaults.
    auto r = jpegPagesFromZip(zip, "Kitob", pdf, "Kitob.pdf", page, total);
    ASSERT_FALSE(r) << c.name << ": " << r->size() << " pages, the first of " << r->front().Data.size() << " bytes";
    EXPECT_EQ(r.error().message(), c.message) << c.name;
    EXPECT_TRUE(r.error().is(ErrorKind::Cut)) << c.name;
  }
  // A page of exactly the limit is kept whole.
  auto ok = jpegPagesFromZip(zipOfCopies(jpeg + std::string(page - jpeg.size(), '\0'), 1), "Kitob", pdf, "Kitob.pdf",
                             page, total);
  ASSERT_TRUE(ok) << ok.error().message();
  ASSERT_EQ(ok->size(), 1u);
  // A page of exactly 1 MiB is accepted; the limit refuses only sizes above it.
  EXPECT_EQ(ok->front().Data.size(), page);
}

// Each job is one session of its own, so each runs against a fresh service.
TEST(PDFWorkers, ImagesInOneSession) {
  WorkerHarness h;
  TempDir dir;
  auto image = [&](const std::string& name) {
    EXPECT_TRUE(writeFile(dir.file(name), "\x89PNG " + name));
    return dir.file(name);
  };
  const std::string a = image("a.png"), b = image("b.jpg");
  {
    PDFServiceMocks services;
    auto two = runImagePDFConversion({a, b}, PDFMode::Combined);
    ASSERT_TRUE(two) << two.error().message();
    EXPECT_EQ(two->Name, "rasmlar_birlashtirilgan.pdf");
    // The session each upload named, and the order of the files downloaded.
    std::vector<std::string> sessionsSent, downloads;
    for (const auto& seen : services.png2pdf.seen()) {
      // An upload's query, past its first four characters, is the session it sent; the first
      // upload sends none.
      if (seen.path == "/api/upload") sessionsSent.push_back(seen.query.empty() ? "" : seen.query.substr(4));
      if (seen.path.starts_with("/api/download-all/")) downloads.push_back(seen.query);
    }
    EXPECT_EQ(sessionsSent, (std::vector<std::string>{"", services.png2pdf.sessionID}));
    ASSERT_FALSE(downloads.empty());
    // Downloads list the file ids in upload order, with the comma encoded as %2C. The percents run
    // 4 and 9 for the first image, 44 from the service, 38 and 43 for the second image, 76 from
    // the service, then 92.
    EXPECT_NE(downloads.back().find("order=a0b0c0d0%2Ca0b0c0d1&"), std::string::npos) << downloads.back();
    // Between the worker's steps, the service's own report of each image's conversion.
    EXPECT_EQ(h.percents(), (std::vector<int>{4, 9, 44, 38, 43, 76, 92}));
  }
  {
    PDFServiceMocks services;
    // One image in combined mode is named after its stem through safePDFName: " a:b? .png" gives
    // "a_b_.pdf".
    auto one = runImagePDFConversion({image(" a:b? .png")}, PDFMode::Combined);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->Name, "a_b_.pdf");
  }
  {
    PDFServiceMocks services;
    auto separate = runImagePDFConversion({a}, PDFMode::Separate);
    ASSERT_TRUE(separate);
    EXPECT_TRUE(separate->Data.empty());
    ASSERT_EQ(separate->Items.size(), 1u);
    EXPECT_EQ(separate->Items[0].Suggested, "a.pdf");
  }
  {
    PDFServiceMocks services;
    // With changeSession set, the second upload's reply does not keep the session, and the job
    // fails on that.
    services.png2pdf.changeSession = true;
    auto changed = runImagePDFConversion({a, image("b.png")}, PDFMode::Combined);
    ASSERT_FALSE(changed);
    EXPECT_EQ(changed.error().message(), "server sessiya identifikatorini o‘zgartirib yubordi");
  }
  {
    PDFServiceMocks services;
    services.png2pdf.sessionID = "";  // an upload reply without the ids
    EXPECT_EQ(runImagePDFConversion({a}, PDFMode::Combined).error().message(),
              R"(a.png: upload javobidan sessiya/fayl ID topilmadi: {"sid":"","fileId":"a0b0c0d0"})");
  }
  // An empty list fails before any client or request.
  EXPECT_EQ(runImagePDFConversion({}, PDFMode::Combined).error().message(), "server yuklash identifikatorlarini qaytarmadi");
}

TEST(PDFWorkers, ACancelledJobStopsAtTheNextInput) {
  WorkerHarness h;
  int converted = 0;
  // The conversion cancels the job under workMu while the first input converts. The checkpoint
  // before the second input then returns Cancelled, so only one conversion runs.
  officeToPDF = [&](const std::string&, int, int) -> Result<std::string> {
    ++converted;
    std::lock_guard lock(workMu);
    workState->cancel();
    return std::string("%PDF-");
  };
  ASSERT_TRUE(startWork("PDF: office", {}));
  auto r = runOfficePDFConversion({"C:\\a.docx", "C:\\b.docx"}, PDFMode::Separate);
  EXPECT_TRUE(finishWork());
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is(ErrorKind::Cancelled));
  EXPECT_EQ(converted, 1);
}

// A file's name is text, never a format: a "%w" or "%s" in it stays where it is, and the
// service's error follows the worker's own words whole.
TEST(PDFWorkers, AFileNameNeverGarblesAnError) {
  WorkerHarness h;
  TempDir dir;
  // Names with "%w" and "%s" in them, one for each kind of input; all three files hold the same
  // "%PDF-1.4" bytes.
  const std::string office = dir.file("Savdo 50%week.docx");
  const std::string pdf = dir.file("Savdo 50%week %s.pdf");
  const std::string image = dir.file("Savdo 50%week.png");
  for (const auto& p : {office, pdf, image}) ASSERT_TRUE(writeFile(p, "%PDF-1.4"));
  // Every service fails with a "%w" in its words.
  const std::string cause = "server 500 (%w)";
  PDFServiceMocks services;
  officeToPDF = [&](const std::string&, int, int) -> Result<std::string> { return fail(cause); };
  services.ilove.processStatus = 500;
  services.ilove.processBody = cause;
  services.png2pdf.uploadFailure = MockPng2pdf::Reply{500, cause};
  // The native build has no PowerShell: the local conversion fails here as on a computer without it.
  const std::string noPowerShell = convertPDFToPowerPointLocal(pdf).error().message();
  ASSERT_EQ(noPowerShell, "Windows PowerShell kompyuterda topilmadi. PDF → PowerPoint uchun Windows PowerShell kerak.");

  struct Case {
    const char* job;
    std::function<Error()> run;
    std::string message, cause;
  };
  // Turns a success into an Error saying "no error", so the checks below fail on a message rather
  // than read an error that is not there.
  auto err = [](const auto& r) { return r ? Error{"no error"} : r.error(); };
  const Case cases[] = {
      {"office", [&] { return err(runOfficePDFConversion({office}, PDFMode::Combined)); },
       "Savdo 50%week.docx faylida xatolik: server 500 (%w)", cause},
      {"compress", [&] { return err(runPDFCompression({pdf}, Compression::Low)); },
       "Savdo 50%week %s.pdf siqilmadi: process HTTP 500: server 500 (%w)", "process HTTP 500: server 500 (%w)"},
      {"jpg", [&] { return err(runPDFFormatConversion({pdf}, ConvertTarget::JPG)); },
       "Savdo 50%week %s.pdf → JPG bajarilmadi: process HTTP 500: server 500 (%w)", "process HTTP 500: server 500 (%w)"},
      {"powerpoint", [&] { return err(runPDFFormatConversion({pdf}, ConvertTarget::PowerPoint)); },
       "Savdo 50%week %s.pdf → PowerPoint bajarilmadi: " + noPowerShell, noPowerShell},
      {"images", [&] { return err(runImagePDFConversion({image}, PDFMode::Combined)); },
       "Savdo 50%week.png: upload HTTP 500: server 500 (%w)", "upload HTTP 500: server 500 (%w)"},
  };
  // Each error must keep the service's words as its Cause, unchanged, besides the full message.
  for (const auto& c : cases) {
    Error e = c.run();
    EXPECT_EQ(e.message(), c.message) << c.job;
    ASSERT_TRUE(e.Cause) << c.job;
    EXPECT_EQ(e.Cause->message(), c.cause) << c.job;
  }

  // A ZIP reply that does not open names the PDF the same way.
  services.ilove.processStatus = 200;
  services.ilove.processBody = "{}";
  services.ilove.reply = [](const std::string&) { return Reply{"PK not a zip", "application/zip"}; };
  auto zip = runPDFFormatConversion({pdf}, ConvertTarget::JPG);
  ASSERT_FALSE(zip);
  const std::string prefix = "Savdo 50%week %s.pdf JPG ZIP natijasi ochilmadi: ";
  EXPECT_TRUE(zip.error().message().starts_with(prefix)) << zip.error().message();
  EXPECT_EQ(zip.error().message().find("%w", prefix.size()), std::string::npos) << zip.error().message();
}
