/*
 * Runs each PDF job one input at a time. Each input is recorded and checkpointed, then converted
 * by a web service or a local converter, then appended to a list. Progress percentages come from
 * the input's index k out of n. Office and image jobs return a PDFWorkResult holding either items
 * only (separate mode) or one PDF in Data and Name. Compression and format conversion return
 * utility items that carry source and result sizes. Any failure returns at once, usually with the
 * input's base name put before the cause.
 */
#include "pdf/workers.h"

#include <filesystem>
#include <system_error>

#include "core/base/fs.h"
#include "core/base/path.h"
#include "core/base/strings.h"
#include "core/base/window.h"
#include "core/shared/window_state.h"
#include "core/shared/wording.h"
#include "core/base/work.h"
#include "core/base/zip.h"
#include "pdf/inputs.h"
#include "pdf/localoffice.h"
#include "pdf/services/folvex.h"
#include "pdf/services/ilove.h"
#include "pdf/services/mergeapi.h"
#include "pdf/services/pdf24.h"
#include "pdf/services/pdfreply.h"
#include "pdf/services/png2pdf.h"

using namespace std::chrono_literals;

namespace {

// Reads the size from the file system. A missing or unreadable file fails with its path and the
// system's message. Callers do this before uploading, so such a file stops the job before any
// request is sent.
Result<int64_t> sizeOfFile(const std::string& path) {
  std::error_code ec;
  const auto n = std::filesystem::file_size(toPath(path), ec);
  if (ec) return fail(path + ": " + ec.message());
  return int64_t(n);
}

// The checkpoint of one input: it is recorded, and a cancelled job ends here.
Status beginInput(const std::string& path) {
  // Callers return this error before any work on the input. So a job cancelled while input k
  // converts ends with a Cancelled error, and input k + 1 is never started.
  trackWorkFile(path);
  return workCheckpoint();
}

// A page is a JPEG by what it holds (its start of image and a marker), whatever its name says.
bool startsLikeJPEG(std::string_view bytes) { return bytes.starts_with("\xFF\xD8\xFF"); }

// The data parameter has been moved into the item, so ResultSize is measured from it.Data,
// whatever the aggregate set. JPEG callers pass size 0 and fill the source size in later.
pdfUtilityResultItem utilityItem(std::string data, std::string name, const std::string& path, int64_t size) {
  pdfUtilityResultItem it{std::move(data), std::move(name), path, size, 0};
  it.ResultSize = int64_t(it.Data.size());
  return it;
}

}  // namespace

// Only the base name's extension is split off, so dots in folders do not count.
// "C:\\a.b\\Hisobot.final.docx" gives "Hisobot.final", and "C:\\a.b\\README" stays "README".
std::string inputStem(std::string_view path) {
  return splitExtension(pathBaseName(path)).Stem;
}

// One global for the whole process. An assignment replaces the conversion for every later
// runOfficePDFConversion call until it is assigned again.
std::function<Result<std::string>(const std::string& path, int k, int n)> officeToPDF =
    [](const std::string& path, int k, int n) { return pdf24ConvertOne(path, k, n); };

Result<PDFWorkResult> runOfficePDFConversion(const std::vector<std::string>& paths, PDFMode mode) {
  if (paths.empty()) return fail("Office fayli tanlanmagan");
  const int n = int(paths.size());
  // No document leaves the computer for a join that cannot be made.
  if (mode == PDFMode::Combined && n > 1)
    if (auto joinable = mergeAPIAddress(); !joinable)
      return fail(wrapError("PDFlarni birlashtirishda xatolik: %w", joinable.error()));
  PDFWorkResult out;
  for (int k = 0; k < n; ++k) {
    const std::string& path = paths[size_t(k)];
    const std::string base = pathBaseName(path);
    if (auto c = beginInput(path); !c) return fail(c.error());
    // The type check runs per input, inside the loop. An unsupported second file fails the job
    // only after the first has already been uploaded and converted.
    if (!isSupportedOfficePDF(path)) return fail("qo‘llab-quvvatlanmaydigan Office fayli: " + base);
    // Worked numbers for n = 2: the upload steps report 4 + 76*0/2 = 4 and 4 + 76*1/2 = 42. The
    // done steps report 12 + 70*1/2 = 47 and 12 + 70*2/2 = 82. So the sequence runs 4, 47, 42, 82,
    // then 88 and 97, falling back between inputs.
    updatePDFWorker(printfText("%s (%d/%d) PDF24 serveriga yuklanmoqda...", base.c_str(), k + 1, n), 1,
                      4 + 76 * k / n);
    auto pdf = officeToPDF(path, k, n);
    if (!pdf) return fail(wrapPrefixed(base, " faylida xatolik: ", pdf.error()));
    out.Items.push_back({std::move(*pdf), inputStem(path) + ".pdf", path});
    updatePDFWorker(printfText("%d/%d Office fayli PDFga aylantirildi.", k + 1, n), 2, 12 + 70 * (k + 1) / n);
  }
  trackWorkFile("");
  if (mode == PDFMode::Separate) {
    updatePDFWorker("Barcha PDF fayllar tayyor. Saqlash oynasi tayyorlanmoqda...", 3, 96);
    return out;
  }
  // One file in a joined mode needs no join. The merge address was not checked above, and no merge
  // request is made. The item's bytes are copied, so Items still holds them.
  if (n == 1) {
    updatePDFWorker("PDF tayyor. Saqlash oynasi tayyorlanmoqda...", 3, 96);
    out.Data = out.Items[0].Data;
    out.Name = out.Items[0].Suggested;
    return out;
  }
  updatePDFWorker(printfText("%d ta PDF bitta umumiy faylga birlashtirilmoqda...", n), 3, 88);
  std::vector<std::string> pdfs;
  for (const auto& it : out.Items) pdfs.push_back(it.Data);
  auto joined = mergePDFsTachytelic(pdfs);
  if (!joined) return fail(wrapError("PDFlarni birlashtirishda xatolik: %w", joined.error()));
  updatePDFWorker("Umumiy PDF tayyor. Saqlash oynasi tayyorlanmoqda...", 3, 97);
  // The joined PDF is named after the first input. A stem that is blank after trimming, such as "
  // " from " .docx", gives "Office_birlashtirilgan.pdf".
  std::string stem(asciiTrim(inputStem(paths[0])).empty() ? std::string("Office") : inputStem(paths[0]));
  out.Data = std::move(*joined);
  out.Name = stem + "_birlashtirilgan.pdf";
  return out;
}

// iLovePDF is tried first. A success with empty Data is treated like a failure and moves on to
// Folvex. The fallback progress message is reported in both cases.
Result<NamedPDF> runProfessionalPDFMerge(const std::vector<mergePDFFile>& files, const std::vector<mergePDFPage>& pages) {
  auto first = runILovePDFPageMerge(files, pages);
  if (first && !first->Data.empty()) return NamedPDF{std::move(first->Data), std::move(first->Suggested)};
  updatePDFWorker("iLovePDF ishlamadi. Zaxira Folvex usuli sinab ko‘rilmoqda...", 2, 45);
  auto second = runFolvexMerge(files, pages);
  if (second && !second->Data.empty()) return NamedPDF{std::move(second->Data), std::move(second->Suggested)};
  if (!first && !second) {
    // The merge is "not set up" only when neither service is; otherwise the service that ran
    // says why. An unreachable server is what the user can mend, whichever service it was.
    ErrorKind a = failureCause(first.error()), b = failureCause(second.error());
    // Worked cases: NotConfigured with Offline gives Offline, and NotConfigured with Generic gives
    // Generic. Offline with Generic gives Offline. Two equal kinds keep that kind.
    ErrorKind cause = a == b                           ? a
                      : a == ErrorKind::NotConfigured ? b
                      : b == ErrorKind::NotConfigured ? a
                      : a == ErrorKind::Offline || b == ErrorKind::Offline ? ErrorKind::Offline
                                                                             : ErrorKind::Generic;
    return fail("iLovePDF: " + first.error().message() + "\n\nFolvex fallback: " + second.error().message(), cause);
  }
  // Here one service ran without error but gave no bytes, so the other's error is returned
  // unchanged. When both gave empty bytes, the fixed Folvex message below is returned instead.
  if (!first) return fail(first.error());
  if (!second) return fail(second.error());
  return fail("Folvex fallback: bo‘sh natija");
}

// One client with a 600 s timeout serves every upload of the job. For n = 2, the first file
// reports 5 on upload and 45 + 45*1/2 = 67 once compressed.
Result<std::vector<pdfUtilityResultItem>> runPDFCompression(const std::vector<std::string>& paths, Compression level) {
  if (paths.empty()) return fail("kamida bitta PDF tanlang");
  HttpClient client;
  client.Timeout = 600s;
  const int n = int(paths.size());
  std::vector<pdfUtilityResultItem> items;
  for (int k = 0; k < n; ++k) {
    const std::string& path = paths[size_t(k)];
    const std::string base = pathBaseName(path);
    if (auto c = beginInput(path); !c) return fail(c.error());
    auto size = sizeOfFile(path);
    if (!size) return fail(size.error());
    updatePDFWorker(printfText("PDF yuklanmoqda: %s (%d/%d)...", base.c_str(), k + 1, n), 1, 5 + 35 * k / n);
    auto r = runILoveToolOnPDF(client, path, {"compress"}, nlohmann::json{{"compression_level", codeOf(level)}}, false);
    if (!r) return fail(wrapPrefixed(base, " siqilmadi: ", r.error()));
    if (!looksLikePDF(r->Data, r->ContentType))
      return fail(base + " uchun server PDF natija qaytarmadi: " + compact(r->Data));
    // SourceSize is the file on disk and ResultSize is the reply. So a 2048-byte file returned as
    // "%PDF-small" reports 2.0 KB → 10 B.
    items.push_back(utilityItem(std::move(r->Data), inputStem(path) + "_compressed.pdf", path, *size));
    updatePDFWorker(printfText("Siqildi: %s - %s → %s", base.c_str(), humanBytes(*size).c_str(),
                                 humanBytes(items.back().ResultSize).c_str()),
                      2, 45 + 45 * (k + 1) / n);
  }
  updatePDFWorker("PDF hajmini kichraytirish yakunlandi. Saqlash oynasi ochilmoqda...", 3, 98);
  return items;
}

// JPG breaks out of the switch to the return below it. So any value outside the three named cases
// also gets "JPG".
std::string pdfFormatLabel(ConvertTarget target) {
  switch (target) {
    case ConvertTarget::Word: return "Word";
    case ConvertTarget::Excel: return "Excel";
    case ConvertTarget::PowerPoint: return "PowerPoint";
    case ConvertTarget::JPG: break;
  }
  return "JPG";
}

// Works in two passes. First, names are filtered by lowercased suffix, and folder entries are
// skipped, so "A.JPG" counts and "notes.txt" never does, whatever it holds. Then the reader checks
// the declared sizes of the kept entries together before reading any of them, and reads them in
// archive order.
Result<std::vector<pdfUtilityResultItem>> jpegPagesFromZip(std::string_view zip, const std::string& stem,
                                                           const std::string& pdfPath, std::string_view baseName,
                                                           size_t pageLimit, size_t totalLimit) {
  auto opened = openZipBytes(zip);
  if (!opened) return fail(wrapPrefixed(baseName, " JPG ZIP natijasi ochilmadi: ", opened.error()));
  zip_t* z = opened->get();
  std::vector<zip_uint64_t> pages;
  const zip_int64_t count = zip_get_num_entries(z, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* rawName = zip_get_name(z, zip_uint64_t(i), 0);
    if (!rawName) continue;
    const std::string name = asciiLower(rawName);
    if (name.ends_with("/") || !(name.ends_with(".jpg") || name.ends_with(".jpeg"))) continue;
    pages.push_back(zip_uint64_t(i));
  }
  // A page past its limit, or pages past the reply's total, fail the whole result.
  ZipEntryReader reader(z, pageLimit, totalLimit);
  auto refused = [&](const Error& e) { return fail(wrapPrefixed(baseName, " JPG ZIP natijasi ochilmadi: ", e)); };
  if (auto declared = reader.checkDeclared(pages); !declared) return refused(declared.error());
  std::vector<pdfUtilityResultItem> items;
  for (zip_uint64_t index : pages) {
    auto bytes = reader.read(index);
    if (!bytes) return refused(bytes.error());
    // An entry that yields nothing, or whose bytes do not start FF D8 FF, is skipped without
    // error. Page numbers come from the count of kept items, so skipped entries leave no gap. With
    // b.jpg, error.jpg and a.jpeg, the pages are 001 and 002.
    if (!*bytes || !startsLikeJPEG(**bytes)) continue;
    items.push_back(utilityItem(std::move(**bytes), printfText("%s_page_%03d.jpg", stem.c_str(), int(items.size()) + 1), pdfPath, 0));
  }
  if (items.empty()) return fail(std::string(baseName) + " ZIP ichidan JPG topilmadi");
  return items;
}

Result<std::vector<pdfUtilityResultItem>> runPDFFormatConversion(const std::vector<std::string>& paths,
                                                                 ConvertTarget target) {
  if (paths.empty()) return fail("kamida bitta PDF tanlang");
  const std::string label = pdfFormatLabel(target);
  HttpClient client;
  client.Timeout = 720s;
  const int n = int(paths.size());
  std::vector<pdfUtilityResultItem> items;
  for (int k = 0; k < n; ++k) {
    const std::string& path = paths[size_t(k)];
    const std::string base = pathBaseName(path);
    const std::string stem = inputStem(path);
    if (auto c = beginInput(path); !c) return fail(c.error());
    auto size = sizeOfFile(path);
    if (!size) return fail(size.error());
    updatePDFWorker(printfText("%s ga aylantirilmoqda: %s (%d/%d)...", label.c_str(), base.c_str(), k + 1, n), 1,
                      5 + 35 * k / n);
    std::vector<pdfUtilityResultItem> produced;
    if (target == ConvertTarget::JPG) {
      auto r = runILoveToolOnPDF(client, path, {"pdfjpg"}, nlohmann::json{{"pdfjpg_mode", "pages"}}, true);
      if (!r) return fail(wrapPrefixed(base, " → JPG bajarilmadi: ", r.error()));
      const std::string_view body = asciiTrim(r->Data);
      // The shape is decided on the trimmed body. A "PK" start, or a content type containing zip
      // in any case, takes the ZIP path, so "not a zip" sent as application/zip fails as an
      // unopenable archive. Otherwise a body starting as a JPEG becomes one page. Anything else is
      // an unknown reply, such as "GIF89a" sent as image/jpeg.
      if (body.starts_with("PK") || asciiLower(r->ContentType).find("zip") != std::string::npos) {
        auto pages = jpegPagesFromZip(body, stem, path, base);
        if (!pages) return fail(pages.error());
        produced = std::move(*pages);
      } else if (startsLikeJPEG(body)) {
        produced.push_back(utilityItem(std::move(r->Data), stem + ".jpg", path, 0));
      } else {
        return fail(base + " uchun JPG o‘rniga noma’lum javob olindi: " + compact(r->Data));
      }
    } else {
      const bool word = target == ConvertTarget::Word, slides = target == ConvertTarget::PowerPoint;
      const char* ext = word ? ".docx" : slides ? ".pptx" : ".xlsx";
      auto r = word ? convertPDFToWordLocal(path) : slides ? convertPDFToPowerPointLocal(path) : convertPDFToExcelLocal(path);
      if (!r) return fail(wrapPrefixed(base, " → " + label + " bajarilmadi: ", r.error()));
      produced.push_back(utilityItem(std::move(*r), stem + ext, path, 0));
    }
    // Every item from this input takes the PDF's size on disk as its source size, each JPEG page
    // included.
    for (auto& it : produced) {
      it.SourceSize = *size;
      items.push_back(std::move(it));
    }
    updatePDFWorker(printfText("Tayyor: %s → %s", base.c_str(), label.c_str()), 2, 45 + 45 * (k + 1) / n);
  }
  updatePDFWorker(printfText("PDF → %s konvertatsiyasi yakunlandi. Saqlash oynasi ochilmoqda...", label.c_str()), 3,
                    98);
  return items;
}

// An empty list fails before any client is made. Each image is uploaded, started and waited on
// before the next upload begins.
Result<PDFWorkResult> runImagePDFConversion(const std::vector<std::string>& paths, PDFMode mode) {
  if (paths.empty()) return fail("server yuklash identifikatorlarini qaytarmadi");
  auto client = png2pdfNewClient();
  if (!client) return fail(client.error());
  const int n = int(paths.size());
  std::string session;
  std::vector<std::string> fileIDs, stems;
  for (int k = 0; k < n; ++k) {
    const std::string& path = paths[size_t(k)];
    const std::string base = pathBaseName(path);
    if (auto c = beginInput(path); !c) return fail(c.error());
    updatePDFWorker(printfText("Rasm yuklanmoqda: %d/%d - %s", k + 1, n, base.c_str()), 1, 4 + 68 * k / n);
    auto ids = png2pdfUploadImage(*client, path, session);
    if (!ids) return fail(wrapPrefixed(base, ": ", ids.error()));
    // The first upload is sent with no session and adopts the one its reply names. Later replies
    // may repeat that session or leave it empty, but naming another one fails the job.
    if (session.empty())
      session = ids->SessionID;
    else if (!ids->SessionID.empty() && ids->SessionID != session)
      return fail("server sessiya identifikatorini o‘zgartirib yubordi");
    if (session.empty() || ids->FileID.empty()) return fail("server yuklash identifikatorlarini qaytarmadi");
    fileIDs.push_back(ids->FileID);
    stems.push_back(inputStem(path));
    // Worked numbers for n = 2: upload 4, start 9, then the wait's own reports. The second image
    // then gives 4 + 68*1/2 = 38 and 9 + 68*1/2 = 43.
    updatePDFWorker(printfText("PDF yaratish boshlandi: %d/%d - %s", k + 1, n, base.c_str()), 2, 9 + 68 * k / n);
    if (auto s = png2pdfConvert(*client, session, ids->FileID); !s) return fail(wrapPrefixed(base, ": ", s.error()));
    if (auto s = png2pdfWaitReady(*client, session, ids->FileID, k, n, base); !s)
      return fail(wrapPrefixed(base, ": ", s.error()));
  }
  trackWorkFile("");
  if (fileIDs.empty()) return fail("server yuklash identifikatorlarini qaytarmadi");
  PDFWorkResult out;
  if (mode == PDFMode::Separate) {
    // Separate mode downloads each image's PDF alone from the shared session. Each input is
    // recorded again, at 78 + 21*m/n percent.
    for (int m = 0; m < n; ++m) {
      trackWorkFile(paths[size_t(m)]);
      updatePDFWorker(printfText("Alohida PDF tayyorlanmoqda: %d/%d", m + 1, n), 3, 78 + 21 * m / n);
      auto pdf = png2pdfDownloadAll(*client, session, {fileIDs[size_t(m)]}, {stems[size_t(m)]});
      if (!pdf) return fail(pdf.error());
      out.Items.push_back({std::move(*pdf), safePDFName(stems[size_t(m)]) + ".pdf", paths[size_t(m)]});
    }
    return out;
  }
  updatePDFWorker("Barcha rasmlar tayyor. Yakuniy PDF yuklab olinmoqda...", 3, 92);
  auto pdf = png2pdfDownloadAll(*client, session, fileIDs, stems);
  if (!pdf) return fail(pdf.error());
  out.Data = std::move(*pdf);
  // Several images get a fixed name. A single image is named after its stem through safePDFName,
  // so " a:b? .png" gives "a_b_.pdf".
  out.Name = n == 1 ? safePDFName(stems[0]) + ".pdf" : "rasmlar_birlashtirilgan.pdf";
  return out;
}
